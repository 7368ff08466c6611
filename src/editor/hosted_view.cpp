#include "editor/hosted_view.h"

#include "editor/help_topics.h"
#include "editor/layout_window.h"
#include "editor/sheet_window.h"
#include "editor/main_form.h"

VN_PUBLISHED(THostedView) {}
VN_PUBLISHED(TfrmEmptyView) {}

namespace {

std::vector<std::function<void()>>& ZoomResets() {
  static std::vector<std::function<void()>> resets;
  return resets;
}

}  // namespace

void AddRememberedZoomReset(std::function<void()> Reset) { ZoomResets().push_back(std::move(Reset)); }

void ResetRememberedZooms() {
  for (const std::function<void()>& reset : ZoomResets()) reset();
}

void THostedView::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  if (Action != caNone) Action = caFree;
}

TToolBarEx* THostedView::CreateMenuBar(int ButtonWidth, int ButtonHeight,
                                       std::initializer_list<TMenuBarButton> Buttons) {
  auto* bar = new TToolBarEx(this);
  bar->SetName("tbMenu");
  bar->SetParent(this);
  bar->SetAlign(alTop);
  bar->SetFlat(true);
  bar->SetShowCaptions(true);
  bar->SetButtonWidth(ButtonWidth);
  bar->SetButtonHeight(ButtonHeight);
  bar->SetHeight(ButtonHeight + 2);
  int left = 0;
  for (const TMenuBarButton& m : Buttons) {
    auto* button = new TToolButtonEx(this);
    button->SetName(m.Name);
    button->SetCaption(m.Caption);
    button->SetDropdownMenu(m.Menu);
    button->SetLeft(left++);
    button->SetParent(bar);
    button->SetVisible(m.Visible && m.Menu);
    button->SetOnClick([button](TObject*) { button->CheckMenuDropdown(); });
  }
  return bar;
}

THostedView* CreateSheetWindow(TfrmMain& Main) { return new TfrmSheet(&Main); }
THostedView* CreateLayoutWindow(TfrmMain& Main) { return new TfrmLayout(&Main); }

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
