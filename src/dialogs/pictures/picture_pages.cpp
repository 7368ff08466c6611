/*
 * Builds the tab row and the notebook below it, and puts the picture, clip and quality editors on
 * the notebook's pages. Build must run first, as the other methods use the controls it creates. A
 * tab and its page share one index, and ShowTab moves both together. After a change to the picture
 * the owner calls UpdateTabs, which hides the pages that do not apply.
 */
#include "dialogs/pictures/picture_pages.h"

#include "base/controls/form_panel.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/backgrounds/effect_editor.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/clip_editor.h"
#include "dialogs/pictures/transparent_editor.h"
#include "platform/vcl/containers.h"

using vn::dialogs::Place;

void TPicturePages::Build(TCustomForm* Form, const AnsiString& ImageCaption, const AnsiString& PositionCaption,
                          int Height) {
  Width = TfrmBackEffectEditor::PageWidth;
  Tabs = Place<TTabbedPanel>(Form, Form, "TabbedPanel1", 8, 8, Width, 28);
  TStringList tabs, pages;
  tabs.Add(ImageCaption);
  tabs.Add("切り抜き"_sj);
  tabs.Add("画質調整"_sj);
  for (const char* p : {"Image", "Clip", "Effect"}) pages.Add(p);
  // Tab and page are added as a pair, so the indexes of both rows stay equal.
  if (!PositionCaption.empty()) {
    tabs.Add(PositionCaption);
    pages.Add("Position");
  }
  Tabs->SetTabs(tabs);
  Tabs->SetAnchors(TAnchors{akLeft, akTop, akRight});
  Notebook = Place<TNotebook>(Form, Form, "Notebook1", 8, 36, Width, Height);
  Notebook->SetPages(&pages);
  // The pages take what the dialog grows by.
  Notebook->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  // The handler keeps this pointer, so the struct must not be moved or copied away while the tabs
  // live.
  Tabs->OnChange = [this](TObject*) { ShowTab(Tabs->TabIndex()); };
  auto host = [&](int Index, const char* Name, TForm* Page) {
    auto* panel = Place<TFormPanel>(Notebook->Page(Index), Form, Name, 0, 0, Width, Height);
    panel->SetAlign(alClient);
    panel->SetForm(Page);
    return panel;
  };
  Image = new TfrmTransparentEditor(Form);
  ImagePanel = host(ImageTab, "FormPanel2", Image);
  Clip = new TfrmClipEditor(Form);
  ClipPanel = host(ClipTab, "FormPanel3", Clip);
  Effect = new TfrmBackEffectEditor(Form);
  EffectPanel = host(EffectTab, "FormPanel1", Effect);
}

void TPicturePages::Bind(TImageData* Data) const {
  Effect->SetImageData(Data);
  Image->SetImageData(Data);
  Clip->SetImageData(Data);
}

void TPicturePages::UpdateTabs() const {
  Tabs->SetTabVisible(ClipTab, Clip->CanClip());
  Tabs->SetTabVisible(EffectTab, Effect->HasEffects());
  // Visibility is settled first, then checked for the open page, which may just have lost its tab.
  if (!Tabs->GetTabVisible(Notebook->PageIndex())) ShowTab(ImageTab);
}

void TPicturePages::ShowTab(int Index) const {
  // Checked in this order so that the tab row is asked only about an index the notebook has.
  if (Index < 0 || Index >= Notebook->PageCount() || !Tabs->GetTabVisible(Index)) Index = ImageTab;
  Notebook->SetPageIndex(Index);
  Tabs->SetTabIndex(Index);
}
