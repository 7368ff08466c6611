#include "empty_view.h"

#include "editor/help_topics.h"
#include "editor/main_form.h"

VN_PUBLISHED(TfrmEmptyView) {}

TfrmEmptyView::TfrmEmptyView(TfrmMain& Main, bool Layout) : THostedView(&Main), FLayout(Layout) {
  SetName(Layout ? "frmLayout" : "frmSheet");
  SetCaption(Main.FindAction(Layout ? "actLayout" : "actSheet")->Caption());
  SetHelpContext(hcMainWindow);
  SetFont(Main.Font());
  SetClientSize(640, 480);

  popupView = new TPopupMenu(this);
  popupView->SetName("popupView");
  popupView->SetImages(Main.ilCommand);
  for (const char* name : {"actSheet", "actLayout"}) {
    auto* item = new TMenuItem(this);
    item->SetAction(Main.FindAction(name));
    popupView->Items()->Add(item);
  }

  tbMenu = CreateMenuBar(84, 24,
                         {{"tbFile", "ファイル(&F)"_sj, Main.popupFile},
                          {"tbView", "表示(&V)"_sj, popupView},
                          {"tbHelp", "ヘルプ(&H)"_sj, Main.popupHelp}});

  pnlPage = new TPanel(this);
  pnlPage->SetName("pnlPage");
  pnlPage->SetParent(this);
  pnlPage->SetAlign(alClient);
  pnlPage->SetBevelOuter(bvNone);
  pnlPage->SetColor(clAppWorkSpace);
}
