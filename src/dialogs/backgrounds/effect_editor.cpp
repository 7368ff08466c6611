/*
 * Lets the user change the light, monotone and blur filters of a borrowed TImageData, either by
 * picking a ready style or through detailed controls. The handlers write straight into the image
 * data, and its change notifications come back through a listener to ImageDataChanged, which
 * refreshes the visible half of the form. Two flags break that circle: FLoading while controls are
 * filled from the data, and FBusy while a style is being applied. SetImageData attaches the data
 * and may be called again with other data or null.
 */
#include "dialogs/backgrounds/effect_editor.h"

#include "base/change_notification.h"
#include "base/controls/form_panel.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "base/picture_utils.h"
#include "dialogs/backgrounds/effect_styles.h"
#include "dialogs/frame/dialog_build.h"
#include "graphics/image_data.h"
#include "graphics/picture_files.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/range_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

constexpr int kEffectHelp = 5023;
// Indexed by the items of rgBlur, from strongest soft to strongest sharp: positive counts soften,
// negative ones sharpen, and 0 at index 3 is no effect.
constexpr int kBlurCounts[7] = {10, 5, 1, 0, -1, -3, -6};
// "一覧から選択" or "詳細指定", kept for the run.
int gMode = 0;

TExSpinEdit* PutPercentEdit(TWinControl* Parent, TComponent* Owner, const char* Name, int X, int Y) {
  auto* e = Place<TExSpinEdit>(Parent, Owner, Name, X, Y, 56, 22);
  e->SetMinValue(-100);
  e->SetMaxValue(100);
  e->SetValue(0);
  PlaceLabel(Parent, AnsiString(Name) + "Unit", X + 60, Y + 3, "%");
  return e;
}

// The range equals that of PutPercentEdit, so a position can be copied to the edit and back
// without clamping.
TTrackBar* PutTrack(TWinControl* Parent, TComponent* Owner, const char* Name, int X, int Y,
                    const AnsiString& Hint) {
  auto* t = Place<TTrackBar>(Parent, Owner, Name, X, Y, 170, 28);
  t->SetMin(-100);
  t->SetMax(100);
  t->SetPageSize(10);
  t->SetFrequency(20);
  t->SetPosition(0);
  t->SetHint(Hint);
  return t;
}

}  // namespace

VN_PUBLISHED(TfrmBackEffectEditor) {}

// Maps an arbitrary count to the item whose band contains it, so values outside the table still
// select something: 4 gives item 1 and -2 gives item 5. The seven table values map back to their
// own items.
int BlurItemOfCount(int Count) {
  if (Count > 5) return 0;
  if (Count >= 2) return 1;
  if (Count == 1) return 2;
  if (Count == 0) return 3;
  if (Count == -1) return 4;
  if (Count >= -3) return 5;
  return 6;
}

// An index outside the list gives 0, the count for no effect.
int BlurCountOfItem(int Item) { return Item >= 0 && Item < 7 ? kBlurCounts[Item] : 0; }

TfrmBackEffectEditor::TfrmBackEffectEditor(TComponent* Owner) : TForm(Owner) {
  SetName("frmBackEffectEditor");
  SetBorderStyle(bsNone);
  SetHelpContext(kEffectHelp);
  SetShowHint(true);
  SetClientSize(PageWidth, PageHeight);

  rgMode = Place<TRadioGroup>(this, this, "rgMode", 8, 2, PageWidth - 16, 44, "指定方法"_sj);
  rgMode->SetColumns(2);
  rgMode->Items()->Add("一覧から選択"_sj);
  rgMode->Items()->Add("詳細指定"_sj);

  const int top = 52, h = PageHeight - top - 4;
  // The style panel and the detail panel occupy the same rectangle; rgModeClick shows one and
  // hides the other.
  fpnlStyles = Place<TFormPanel>(this, this, "fpnlStyles", 8, top, PageWidth - 16, h);
  actStyleClick = new TAction(this);
  actStyleClick->SetName("actStyleClick");
  actStyleClick->SetOnExecute([this](TObject*) { StyleClick(); });
  StyleBrowser = new TfrmEffectStyleBrowser(this);
  StyleBrowser->SetClickAction(actStyleClick);
  fpnlStyles->SetForm(StyleBrowser);

  pnlDetail = Place<TPanel>(this, this, "pnlDetail", 8, top, PageWidth - 16, h);
  pnlDetail->SetBevelOuter(bvNone);
  pnlDetail->SetCaption(AnsiString());
  PlaceLabel(pnlDetail, "lblSource", 4, 2, "元絵"_sj);
  ipSource = Place<TImagePanel>(pnlDetail, this, "ipSource", 4, 20, 160, 124);
  PlaceLabel(pnlDetail, "lblBrightness", 178, 2, "明るさ"_sj);
  tbBrightness = PutTrack(pnlDetail, this, "tbBrightness", 174, 20, "スライドさせて明るさを調整してください"_sj);
  seBrightness = PutPercentEdit(pnlDetail, this, "seBrightness", 346, 23);
  PlaceLabel(pnlDetail, "lblContrast", 178, 72, "コントラスト"_sj);
  tbContrast = PutTrack(pnlDetail, this, "tbContrast", 174, 90, "スライドさせてコントラストを調整してください"_sj);
  seContrast = PutPercentEdit(pnlDetail, this, "seContrast", 346, 93);

  gbMonotone = Place<TGroupBox>(pnlDetail, this, "gbMonotone", 4, 154, 196, 144, "単色効果"_sj);
  rbMTNone = Place<TRadioButton>(gbMonotone, this, "rbMTNone", 12, 22, 120, 22, "なし"_sj);
  rbMTWhite = Place<TRadioButton>(gbMonotone, this, "rbMTWhite", 12, 52, 120, 22, "白黒"_sj);
  rbMTSepia = Place<TRadioButton>(gbMonotone, this, "rbMTSepia", 12, 82, 120, 22, "セピア"_sj);
  rbMTNoneColors = Place<TRadioButton>(gbMonotone, this, "rbMTNoneColors", 12, 112, 84, 22, "指定色"_sj);
  btnMTColor = Place<TSpeedButton>(gbMonotone, this, "btnMTColor", 100, 110, 72, 26, "色"_sj);
  btnMTColor->SetHint("単色効果に使う色を設定します"_sj);
  // A speed button can stay down only when it belongs to a group, and AllowAllUp lets this single
  // member come up again. btnMTColorClick needs both to show the button pressed while the popup is
  // open.
  btnMTColor->SetGroupIndex(1);
  btnMTColor->SetAllowAllUp(true);
  btnMTColor->SetEnabled(false);
  rbMTNone->SetChecked(true);

  rgBlur = Place<TRadioGroup>(pnlDetail, this, "rgBlur", 208, 154, 208, 144, "フォーカス"_sj);
  rgBlur->SetColumns(2);
  for (const AnsiString& s :
       {"ソフト強"_sj, "ソフト中"_sj, "ソフト弱"_sj, "なし"_sj, "シャープ弱"_sj, "シャープ中"_sj, "シャープ強"_sj})
    rgBlur->Items()->Add(s);
  rgBlur->SetHint("フォーカスの度合いを指定してください"_sj);
  rgBlur->SetItemIndex(3);

  // The handlers are connected after the controls have their starting values, so building the form
  // triggers none of them.
  tbBrightness->SetOnChange([this](TObject*) { BrightnessTrackChange(); });
  tbContrast->SetOnChange([this](TObject*) { ContrastTrackChange(); });
  seBrightness->SetOnChange([this](TObject*) { LightEditChange(); });
  seContrast->SetOnChange([this](TObject*) { LightEditChange(); });
  for (TRadioButton* b : {rbMTNone, rbMTWhite, rbMTSepia, rbMTNoneColors})
    b->SetOnClick([this](TObject*) { MonotoneClick(); });
  btnMTColor->SetOnClick([this](TObject*) { btnMTColorClick(); });
  rgBlur->SetOnClick([this](TObject*) { rgBlurClick(); });
  rgMode->SetOnClick([this](TObject*) { rgModeClick(); });

  DrawColorGlyph();
  // The stored mode is selected with the handler muted, and the handler is then called once by
  // hand. That sets the panels' visibility even if selecting the item raises no click.
  FLoading = true;
  rgMode->SetItemIndex(gMode == 1 ? 1 : 0);
  FLoading = false;
  rgModeClick();
}

// Keeps the mode for the next instance, then lets go of the popup and the listener first, since
// their callbacks use this object.
TfrmBackEffectEditor::~TfrmBackEffectEditor() {
  gMode = rgMode->ItemIndex() == 1 ? 1 : 0;
  FPopup.Release();
  FListener.reset();
}

void TfrmBackEffectEditor::SetImageData(TImageData* ImageData) {
  // The old listener goes first, so no notification from the previous image data arrives while the
  // pointer changes. The data is not owned; with null the form is merely detached and its handlers
  // stop writing.
  FListener.reset();
  FImageData = ImageData;
  if (!ImageData) return;
  FListener = std::make_unique<TListener>([this](TObject*, const GUID& Kind) {
    if (Kind == NK_Changed) ImageDataChanged();
  });
  FListener->Attach(ImageData->Broadcaster());
  ImageDataChanged();
}

bool TfrmBackEffectEditor::HasEffects() const {
  return FImageData && FImageData->BlurFilter().IsApplicable(&FImageData->Picture());
}

void TfrmBackEffectEditor::rgModeClick() {
  if (FLoading) return;
  const bool detail = rgMode->ItemIndex() == 1;
  fpnlStyles->SetVisible(!detail);
  pnlDetail->SetVisible(detail);
  // ImageDataChanged updates just the visible mode, so the panel that was hidden until now may be
  // out of date and is refreshed here.
  if (FImageData) ImageDataChanged();
}

// Brings the visible panel in line with the image data. In style mode the browser gets a new
// source image, except while StyleClick is applying a style, when the notification is the form's
// own doing. In detail mode the values are read from the filters into the controls.
void TfrmBackEffectEditor::ImageDataChanged() {
  if (!FImageData) return;
  const bool empty = FImageData->IsEmpty();
  if (rgMode->ItemIndex() != 1) {
    if (!FBusy && !empty) StyleBrowser->SetSourceImage(FImageData);
    return;
  }
  // Set before the test for empty data, so the preview also follows when the picture is removed.
  ipSource->SetPicture(FImageData->Picture());
  if (empty) return;
  // Filling the controls raises their change events; the flag keeps those from writing half-loaded
  // values back. It is reset on an exception as well, or the controls would stay dead.
  FLoading = true;
  try {
    rgBlur->SetItemIndex(BlurItemOfCount(FImageData->BlurFilter().BlurCount()));
    const TColor c = FImageData->MonotoneFilter().RefColor();
    // If "指定色" is already on, a custom colour that happens to equal the white or sepia constant
    // stays custom, instead of the selection jumping to another button under the user's hand.
    const bool custom = rbMTNoneColors->Checked();
    if (c == clNone) {
      rbMTNone->SetChecked(true);
    } else if (!custom && c == MonotoneWhite) {
      rbMTWhite->SetChecked(true);
    } else if (!custom && c == MonotoneSepia) {
      rbMTSepia->SetChecked(true);
    } else {
      rbMTNoneColors->SetChecked(true);
      // A colour coming from the image becomes the custom colour, and the swatch is redrawn only
      // when it really differs.
      if (c != FCustomColor) {
        FCustomColor = c;
        DrawColorGlyph();
      }
    }
    btnMTColor->SetEnabled(rbMTNoneColors->Checked());
    const int b = FImageData->LightFilter().Brightness(), k = FImageData->LightFilter().Contrast();
    tbBrightness->SetPosition(b);
    seBrightness->SetValue(b);
    tbContrast->SetPosition(k);
    seContrast->SetValue(k);
  } catch (...) {
    FLoading = false;
    throw;
  }
  FLoading = false;
}

void TfrmBackEffectEditor::StyleClick() {
  if (FBusy || !FImageData) return;
  // Applying a style can change several filters, each with its notification; the flag prevents the
  // browser from being reloaded from them. It is cleared on failure too, so later clicks still
  // work.
  FBusy = true;
  try {
    TEffectStyle style;
    StyleBrowser->GetSelectedStyle(style);
    TfrmEffectStyleBrowser::ApplyStyle(style, FImageData);
  } catch (...) {
    FBusy = false;
    throw;
  }
  FBusy = false;
}

void TfrmBackEffectEditor::BrightnessTrackChange() {
  // The track bar does not touch the image itself: it sets the edit, whose change handler does the
  // writing. Moving to 30 puts 30 in the edit, LightEditChange stores it, and as the position
  // already matches, the exchange ends there.
  if (!FLoading) seBrightness->SetValue(tbBrightness->Position());
}

void TfrmBackEffectEditor::ContrastTrackChange() {
  if (!FLoading) seContrast->SetValue(tbContrast->Position());
}

// Serves both edits and writes both values each time. An edit with invalid text is skipped, so its
// filter and track bar keep the last good value while the other still takes effect.
void TfrmBackEffectEditor::LightEditChange() {
  if (FLoading || !FImageData) return;
  if (!IsSpinEditValueInvalid(seBrightness)) {
    FImageData->LightFilter().SetBrightness(seBrightness->Value());
    if (tbBrightness->Position() != seBrightness->Value()) tbBrightness->SetPosition(seBrightness->Value());
  }
  if (!IsSpinEditValueInvalid(seContrast)) {
    FImageData->LightFilter().SetContrast(seContrast->Value());
    if (tbContrast->Position() != seContrast->Value()) tbContrast->SetPosition(seContrast->Value());
  }
}

void TfrmBackEffectEditor::MonotoneClick() {
  // Done before the guard so that the colour button follows the radio buttons while loading and
  // without image data, too.
  btnMTColor->SetEnabled(rbMTNoneColors->Checked());
  if (FLoading || !FImageData) return;
  // With "なし" none of the tests below applies and clNone is stored, which ImageDataChanged reads
  // back as no effect.
  TColor c = clNone;
  if (rbMTWhite->Checked()) c = MonotoneWhite;
  if (rbMTSepia->Checked()) c = MonotoneSepia;
  if (rbMTNoneColors->Checked()) c = FCustomColor;
  FImageData->MonotoneFilter().SetRefColor(c);
}

void TfrmBackEffectEditor::btnMTColorClick() {
  btnMTColor->SetDown(true);
  // The popup opens at the button's lower left corner. The button is released on both ways out, by
  // choosing a colour or by closing the popup without one.
  FPopup.Drop(
      btnMTColor->ClientToScreen(Point(0, btnMTColor->Height())), FCustomColor,
      [this](TColor c) { CustomColorChosen(c); }, [this] { btnMTColor->SetDown(false); });
}

void TfrmBackEffectEditor::CustomColorChosen(TColor Color) {
  btnMTColor->SetDown(false);
  FCustomColor = Color;
  DrawColorGlyph();
  // The colour is remembered in any case, but reaches the image only while "指定色" is on; otherwise
  // it waits for that button to be chosen.
  if (FImageData && rbMTNoneColors->Checked()) FImageData->MonotoneFilter().SetRefColor(Color);
}

void TfrmBackEffectEditor::rgBlurClick() {
  // A negative index means no item is selected, so there is nothing to store.
  if (FLoading || !FImageData || rgBlur->ItemIndex() < 0) return;
  FImageData->BlurFilter().SetBlurCount(BlurCountOfItem(rgBlur->ItemIndex()));
}

void TfrmBackEffectEditor::DrawColorGlyph() {
  std::unique_ptr<TUtilityBitmap> glyph(CreateColorSwatchBitmap(FCustomColor, 17, 15));
  btnMTColor->SetGlyph(glyph.get());
}
