/*
 * Edits one fill, FSpec, on three pages: solid colour, picture and gradation. Control handlers
 * write into FSpec, whose change notification runs through DoChange to the host's OnChange. The
 * host then fetches the fill with CurrentColorSpec, or with GetColorSpec when the choice is final
 * and belongs in the history. SetColorSpec works the other way, from a fill to the controls, and
 * FLoading keeps the handlers from writing back meanwhile. The history menu feeds stored fills
 * through the same SetColorSpec.
 */
#include "dialogs/fill/color_spec_panel.h"

#include <QApplication>
#include <QTimer>

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/geometry_utils.h"
#include "dialogs/fill/color_spec_history.h"
#include "editor/data_module.h"
#include "platform/vcl/application.h"

namespace {

// Shared by all panels. While a hook is empty its button stays hidden; a panel notices a new hook
// at its next UpdateImagePreview.
TColorSpecPictureHooks gPictureHooks;

}  // namespace

// Fills the 8 x 5 colour grid row by row, so the count must stay 40. The hexadecimal entries are
// in blue, green, red order: "$007f7fff" is a light red.
const char* const FillGridColors[40] = {"clBlack",   "clRed",     "clYellow",  "clLime",    "clAqua",
                                        "clBlue",    "clFuchsia", "clWhite",   "clGray",    "clMaroon",
                                        "clOlive",   "clGreen",   "clTeal",    "clNavy",    "clPurple",
                                        "clSilver",  "$003f3f3f", "$007f7fff", "$007fffff", "$007fff7f",
                                        "$00ffff7f", "$00ff7f7f", "$00ff7fff", "$00bf3f7f", "$00bf7f3f",
                                        "$007f7fbf", "$007fbfbf", "$007fbf7f", "$00bfbf7f", "$00bf7f7f",
                                        "$00bf7fbf", "$003f7fbf", "$007fbf3f", "$007fbfff", "$007fffbf",
                                        "$00bfff7f", "$00ffbf7f", "$00ff7fbf", "$00bf7fff", "$007f3fbf"};

namespace {

// Without a data module the setting is read directly, under the same name SetUseHistory writes.
bool UseHistory() {
  return dataMain ? dataMain->GetUseColorSpecHistory() : ReadSettingBool("UseColorSpecHistory", true);
}

void SetUseHistory(bool Value) {
  if (dataMain)
    dataMain->SetUseColorSpecHistory(Value);
  else
    WriteSettingBool("UseColorSpecHistory", Value);
}

// Owner frees the control and Parent shows it; the two often differ here. An empty Name leaves the
// control unnamed.
template <class T>
T* Make(TComponent* Owner, TWinControl* Parent, const char* Name, int X, int Y, int W, int H) {
  auto* c = new T(Owner);
  if (*Name) c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(X, Y, W, H);
  return c;
}

}  // namespace

VN_PUBLISHED(TfrmColorSpec) {}

void SetColorSpecPictureHooks(TColorSpecPictureHooks Hooks) { gPictureHooks = std::move(Hooks); }

TfrmColorSpec::TfrmColorSpec(TComponent* Owner) : TForm(Owner), FSpec(std::make_unique<TColorSpec>()) {
  // A dialog may host several panels; each gets a name of its own.
  AnsiString name = "frmColorSpec";
  // The second panel of one owner becomes frmColorSpec2, the third frmColorSpec3. Without an owner
  // the first name stands.
  for (int i = 2; Owner && Owner->FindComponent(name); ++i) name = "frmColorSpec" + std::to_string(i);
  SetName(name);
  SetCaption("色の選択"_sj);
  SetBorderStyle(bsNone);
  SetShowHint(true);
  SetClientSize(360, 232);
  ColorSpecHistory1 = new TColorSpecHistory(this);
  ColorSpecHistory1->SetName("ColorSpecHistory1");
  // A macro at this point; ExpandComponentMacros below turns it into the path.
  ColorSpecHistory1->SetFilename("$(ColorSpecHistory)");

  pnlBase = Make<TPanel>(this, this, "pnlBase", 0, 0, 360, 232);
  pnlBase->SetAlign(alClient);
  pnlBase->SetBevelOuter(bvNone);
  pnlBase->SetCaption("");
  struct {
    TRadioButton*& rb;
    const char* name;
    const AnsiString& caption;
    int x, w;
  } radios[3] = {{rbColor, "rbColor", "色指定(&C)"_sj, 8, 84},
                 {rbBitmap, "rbBitmap", "イメージ(&I)"_sj, 96, 88},
                 {rbGradation, "rbGradation", "ｸﾞﾗﾃﾞｰｼｮﾝ(&G)"_sj, 188, 100}};
  // The index i is at once the radio's tag, the notebook page and the TColorSpecKind value, so
  // radios, pages and enum must keep the same order.
  for (int i = 0; i < 3; ++i) {
    auto* rb = Make<TRadioButton>(this, pnlBase, radios[i].name, radios[i].x, 6, radios[i].w, 20);
    rb->SetCaption(radios[i].caption);
    rb->SetTag(i);
    rb->SetHint("指定方法を選びます"_sj);
    rb->SetOnClick([this, i](TObject*) { SelectKindPage(TColorSpecKind(i)); });
    radios[i].rb = rb;
  }
  lblHistory = Make<TLabel>(this, pnlBase, "lblHistory", 290, 9, 46, 16);
  lblHistory->SetCaption("履歴から"_sj);
  btnHistory = Make<TButton>(this, pnlBase, "btnHistory", 336, 5, 20, 22);
  btnHistory->SetCaption("▼"_sj);
  btnHistory->SetHint("色の選択履歴を表示します"_sj);
  btnHistory->SetOnClick([this](TObject*) { DropHistoryMenu(); });

  Notebook1 = Make<TNotebook>(this, pnlBase, "Notebook1", 4, 30, 352, 198);
  Notebook1->Pages()->Clear();
  Notebook1->Pages()->Add("Color");
  Notebook1->Pages()->Add("Bitmap");
  Notebook1->Pages()->Add("Gradation");
  TPage* colorPage = Notebook1->Page(0);
  TPage* bitmapPage = Notebook1->Page(1);
  TPage* gradPage = Notebook1->Page(2);

  ColGrid1 = Make<TColGrid>(this, colorPage, "ColGrid1", 8, 8, 200, 150);
  ColGrid1->SetColCount(8);
  ColGrid1->SetRowCount(5);
  ColGrid1->SetUseOtherColor(true);
  ColGrid1->SetUseTransparent(false);
  ColGrid1->SetDefaultColor(clBlack);
  ColGrid1->SetButtonFrameWidth(2);
  ColGrid1->ColorList().Clear();
  for (const char* c : FillGridColors) ColGrid1->ColorList().Add(c);
  ColGrid1->OnChangeColor = [this](TObject*, TColor Color, bool) { ChooseSolidColor(Color); };
  pnlColorPreview = Make<TPanel>(this, colorPage, "pnlColorPreview", 220, 8, 120, 70);
  pnlColorPreview->SetHint("現在選択されている色です"_sj);
  pnlColorPreview->SetCaption("");
  pnlColorPreview->SetParentColor(false);
  lblCaption = Make<TLabel>(this, pnlColorPreview, "lblCaption", 0, 0, 120, 70);
  lblCaption->SetAutoSize(false);
  lblCaption->SetAlign(alClient);
  lblCaption->SetAlignment(taCenter);
  lblCaption->SetLayout(tlCenter);
  lblCaption->SetTransparent(true);
  lblCaption->SetParentFont(false);
  lblCaption->SetCaption("選択中の色"_sj);

  auto* sample = Make<TGroupBox>(this, bitmapPage, "gbSample", 8, 4, 180, 188);
  sample->SetCaption("サンプル"_sj);
  imgpnlBmpView = Make<TImagePanel>(this, sample, "imgpnlBmpView", 8, 20, 164, 160);
  btnFromFile = Make<TButton>(this, bitmapPage, "btnFromFile", 200, 12, 140, 24);
  btnFromFile->SetCaption("イメージ選択..."_sj);
  btnFromFile->SetHint("BMPなどのイメージファイルを選択します"_sj);
  btnFromFile->SetOnClick([this](TObject*) { SelectPicture(); });
  btnEffect = Make<TButton>(this, bitmapPage, "btnEffect", 200, 44, 140, 24);
  btnEffect->SetCaption("画質調整..."_sj);
  btnEffect->SetHint("イメージの切り抜きやモノトーン効果などを設定できます"_sj);
  btnEffect->SetOnClick([this](TObject*) { EditPictureQuality(); });
  gbOptions = Make<TGroupBox>(this, bitmapPage, "gbOptions", 196, 80, 150, 70);
  gbOptions->SetCaption("表示オプション"_sj);
  cbTile = Make<TCheckBox>(this, gbOptions, "cbTile", 10, 20, 134, 20);
  cbTile->SetCaption("並べて表示(&T)"_sj);
  cbTile->SetHint("ｲﾒｰｼﾞを並べて表示します"_sj);
  cbTile->SetOnClick([this](TObject*) { SetTile(cbTile->Checked()); });
  cbEveryLine = Make<TCheckBox>(this, gbOptions, "cbEveryLine", 10, 42, 134, 20);
  cbEveryLine->SetCaption("交互に並べる(&E)"_sj);
  cbEveryLine->SetHint("ｲﾒｰｼﾞを並べる際に交互にします"_sj);
  cbEveryLine->SetEnabled(false);
  cbEveryLine->SetOnClick([this](TObject*) { SetTileShift(cbEveryLine->Checked()); });

  // The page holds a reference to the panel's own fill. That is why SetColorSpec assigns into
  // FSpec and never replaces the object.
  Gradation =
      new TGradationPage(this, *FSpec,
                         {AnsiString(), AnsiString(), AnsiString(), "グラデーションの種類を選択します"_sj});
  Gradation->SetName("Gradation");
  Gradation->SetParent(gradPage);
  Gradation->SetAlign(alClient);

  // Covers the whole panel while it is disabled; see SetEnabled.
  pnlDisabled = Make<TPanel>(this, this, "pnlDisabled", 0, 0, 360, 232);
  pnlDisabled->SetCaption("");
  pnlDisabled->SetBevelOuter(bvNone);
  pnlDisabled->SetAlign(alClient);
  pnlDisabled->SetVisible(false);

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");

  InitializeForm(this);
  // Must come before BuildHistoryMenu, which opens the history under the expanded file name.
  ExpandComponentMacros(this);
  FSpec->SetOnChange([this](TObject*) { DoChange(); });
  Notebook1->SetPageIndex(0);
  rbColor->SetChecked(true);
  UpdateImagePreview();
  BuildHistoryMenu();
}

// Cuts the callback first, so nothing FSpec does while it is destroyed can call into a
// half-destroyed panel.
TfrmColorSpec::~TfrmColorSpec() { FSpec->SetOnChange(nullptr); }

void TfrmColorSpec::DoChange() {
  if (OnChange) OnChange(FSpec.get());
}

// Copies Spec in; the caller's object is not kept. A null Spec shows the present fill again. The
// update bracket holds notifications back until the controls agree with the fill.
void TfrmColorSpec::SetColorSpec(const TColorSpec* Spec) {
  FLoading = true;
  FSpec->BeginUpdate();
  if (Spec) FSpec->Assign(Spec);
  // Has to precede the reads below, so that the controls show the normalised fill.
  TGradationPage::NormalizeGradKind(*FSpec);
  const TColorSpecKind kind = FSpec->GetKind();
  rbBitmap->SetChecked(kind == cskBitmap);
  rbColor->SetChecked(kind == cskSolid);
  rbGradation->SetChecked(kind == cskGradation);
  Notebook1->SetPageIndex(kind);
  cbTile->SetChecked(FSpec->Tile());
  cbEveryLine->SetChecked(FSpec->TileShift());
  ShowSolidColor();
  Gradation->Loaded();
  UpdateImagePreview();
  FLoading = false;
  // One notification for the whole load, also when nothing differed.
  FSpec->Changed();
  FSpec->EndUpdate();
}

void TfrmColorSpec::ShowSolidColor() {
  ColGrid1->SetDefaultColor(FSpec->Color());
  pnlColorPreview->SetColor(FSpec->Color());
  // Flipping alternate bits keeps the caption readable on any plain RGB colour, since each channel
  // shifts by at least 86. Black gets $AAAAAA and white gets $555555.
  lblCaption->Font()->SetColor(TColor(uint32_t(FSpec->Color()) ^ 0xAAAAAA));
  ColGrid1->Invalidate();
}

// The page turns during loading as well, but the fill's kind changes only when the user picks it.
void TfrmColorSpec::SelectKindPage(TColorSpecKind Kind) {
  Notebook1->SetPageIndex(Kind);
  if (FLoading) return;
  FSpec->SetKind(Kind);
  if (Kind == cskGradation) Gradation->RepaintKindPanels();
}

void TfrmColorSpec::ChooseSolidColor(TColor Color) {
  FSpec->SetColor(Color);
  ShowSolidColor();
}

void TfrmColorSpec::SetTile(bool Value) {
  // Alternating rows make sense only for a tiled picture. This runs during loading too;
  // UpdateImagePreview settles the state again once it knows whether there is a picture.
  cbEveryLine->SetEnabled(Value && cbTile->Enabled());
  if (FLoading) return;
  FSpec->SetTile(Value);
  UpdateImagePreview();
}

void TfrmColorSpec::SetTileShift(bool Value) {
  if (FLoading) return;
  FSpec->SetTileShift(Value);
  UpdateImagePreview();
}

void TfrmColorSpec::SelectPicture() {
  if (!gPictureHooks.SelectPicture) return;
  // The hook works on a copy, so a cancelled choice leaves the fill as it was and raises no
  // change.
  TImageData data;
  data.Assign(&FSpec->ImageData());
  if (!gPictureHooks.SelectPicture(this, data)) return;
  FSpec->SetImageData(&data);
  UpdateImagePreview();
}

void TfrmColorSpec::EditPictureQuality() {
  if (!gPictureHooks.EditQuality || FSpec->ImageData().IsEmpty()) return;
  TImageData data;
  data.Assign(&FSpec->ImageData());
  // The hook gets the tile state from the check box, and again a copy to edit.
  if (!gPictureHooks.EditQuality(this, data, cbTile->Checked())) return;
  FSpec->SetImageData(&data);
  UpdateImagePreview();
}

// Brings the picture page in line with the hooks and the picture: which buttons show, which
// options are enabled, and the sample. Call it after any change to either.
void TfrmColorSpec::UpdateImagePreview() {
  btnFromFile->SetVisible(bool(gPictureHooks.SelectPicture));
  btnEffect->SetVisible(bool(gPictureHooks.EditQuality));
  // With both buttons hidden the options move up into their place, from 80 to 12.
  gbOptions->SetTop(btnFromFile->Visible() || btnEffect->Visible() ? 80 : 12);
  TPictureEx& picture = FSpec->ImageData().GetFilteredPicture();
  const bool has = picture.Graphic() && !picture.Graphic()->Empty();
  btnEffect->SetEnabled(has);
  cbTile->SetEnabled(has);
  cbEveryLine->SetEnabled(has && cbTile->Checked());
  TBitmap view;
  if (has) {
    const TRect box = imgpnlBmpView->ClientRect();
    // A tiled fill is painted over the whole sample box, a single picture in a rectangle fitted to
    // it. A very flat or narrow picture may shrink to nothing in one direction, hence the minimum
    // of 1 pixel below.
    TRect r = FSpec->Tile() ? box : FitRect(Rect(0, 0, picture.Width(), picture.Height()), box);
    view.SetSize(std::max(1, r.Width()), std::max(1, r.Height()));
    FSpec->PaintPreview(view.Canvas(), Rect(0, 0, view.Width(), view.Height()));
  }
  // Without a picture this stays empty, which clears the old sample.
  TPicture shown;
  if (has) shown.Assign(&view);
  imgpnlBmpView->SetPicture(shown);
}

// Drops a picture the fill does not use, because another kind is chosen or the panel is disabled,
// so that it is not carried into the target or the history. Going back to the picture page later
// then finds no picture.
void TfrmColorSpec::StripPicture() {
  if (Enabled() && FSpec->GetKind() == cskBitmap) return;
  // Also ends a recursion: removing the picture may notify a host that answers with
  // CurrentColorSpec, which comes back here and finds nothing left to remove.
  if (FSpec->ImageData().IsEmpty()) return;
  FSpec->BeginUpdate();
  TImageData none;
  FSpec->SetImageData(&none);
  if (FSpec->GetKind() != cskGradation) FSpec->SetKind(FSpec->GetKind());
  FSpec->EndUpdate();
}

// For following edits live. The result is the panel's own object, so a host that wants to keep the
// fill must copy it.
TColorSpec* TfrmColorSpec::CurrentColorSpec() {
  StripPicture();
  return FSpec.get();
}

// For the confirmed fill: the same object as CurrentColorSpec gives, but entered in the history
// first if that is switched on.
TColorSpec* TfrmColorSpec::GetColorSpec() {
  StripPicture();
  if (!UseHistory()) return FSpec.get();
  try {
    ColorSpecHistory1->Add(FSpec.get());
  } catch (const Exception& e) {
    // The edit goes on; the user hears of the history after it is done.
    const Exception failure = e;
    // The exception is copied because e ends with the handler. Tied to qApp and not to the panel,
    // the message still appears if the panel is gone by then.
    QTimer::singleShot(0, qApp, [failure] { Application->ShowException(failure); });
  }
  BuildHistoryMenu();
  return FSpec.get();
}

void TfrmColorSpec::SetEnabled(bool Value) {
  // StripPicture asks Enabled(), so disabling the panel also makes it give up its picture at the
  // next fetch.
  TForm::SetEnabled(Value);
  pnlDisabled->SetVisible(!Value);
  if (!Value) pnlDisabled->BringToFront();
}

// Loads into a temporary fill, so a failing read throws before the panel has changed. Success
// counts as an edit and reaches OnChange.
void TfrmColorSpec::LoadHistoryEntry(int Index) {
  TColorSpec entry;
  ColorSpecHistory1->Load(Index, &entry);
  SetColorSpec(&entry);
}

// History entries come first, so an item's menu index is also its index in the history. Anything
// inserted above them would make the items draw and load the wrong fills.
void TfrmColorSpec::BuildHistoryMenu() {
  PopupMenu1->Items()->Clear();
  if (UseHistory()) {
    const int n = ColorSpecHistory1->GetCount();
    for (int i = 0; i < n; ++i) {
      auto* item = new TMenuItem(PopupMenu1);
      item->SetOnMeasureItem([](TObject*, TCanvas*, int& W, int& H) {
        W = 48;
        H = 48;
      });
      // Each draw reads the preview from the file again. If it cannot be read, the cell stays
      // blank; otherwise it is shrunk by 3 pixels a side, 42 x 42 in a 48 x 48 cell.
      item->SetOnDrawItem([this, item](TObject*, TCanvas* Canvas, const TRect& R, bool) {
        Canvas->FillRect(R);
        TPictureEx preview;
        ColorSpecHistory1->GetPreview(item->MenuIndex(), &preview);
        if (preview.Graphic())
          Canvas->StretchDraw(Rect(R.Left + 3, R.Top + 3, R.Right - 3, R.Bottom - 3), preview.Graphic());
      });
      item->SetOnClick([this, item](TObject*) { LoadHistoryEntry(item->MenuIndex()); });
      PopupMenu1->Items()->Add(item);
    }
  }
  // A null Run leaves the item without a click handler, as the separators and the submenu's parent
  // need.
  auto add = [this](TMenuItem* Parent, const AnsiString& Caption, bool Enabled, std::function<void()> Run) {
    auto* item = new TMenuItem(PopupMenu1);
    item->SetCaption(Caption);
    item->SetEnabled(Enabled);
    if (Run) item->SetOnClick([Run](TObject*) { Run(); });
    Parent->Add(item);
    return item;
  };
  // Of the two switches, the one that would change nothing is disabled.
  const bool on = UseHistory();
  add(PopupMenu1->Items(), "-", true, nullptr);
  TMenuItem* settings = add(PopupMenu1->Items(), "設定"_sj, true, nullptr);
  add(settings, "履歴を使用する"_sj, !on, [] { SetUseHistory(true); });
  add(settings, "履歴を使用しない"_sj, on, [] { SetUseHistory(false); });
  add(settings, "-", true, nullptr);
  add(settings, "履歴の消去"_sj, ColorSpecHistory1->FileExists(), [this] { ColorSpecHistory1->Clear(); });
}

void TfrmColorSpec::DropHistoryMenu() {
  // Built afresh for every drop, so it follows the settings commands.
  BuildHistoryMenu();
  // The menu opens at the button's top right corner, given in screen coordinates.
  const TPoint p = btnHistory->ClientToScreen(Point(btnHistory->Width(), 0));
  PopupMenu1->Popup(p.X, p.Y);
}
