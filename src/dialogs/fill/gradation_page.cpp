/*
 * Builds the gradation controls and keeps them in step with a fill owned by the host. User input
 * runs from a control's handler through a setter such as SetColorCount or SetAngle into FSpec,
 * after which the buttons and kind samples are refreshed. FWork remembers seven colours, including
 * those beyond the current count, and has to match the fill before it is written back. FLoading
 * marks the times when the code itself sets a control, so that the handlers do not treat it as an
 * edit. After replacing the fill's contents, the host calls NormalizeGradKind and then Loaded.
 */
#include "dialogs/fill/gradation_page.h"

#include "dialogs/fill/fill_artwork.h"
#include "dialogs/fill/grade_pattern.h"
#include "graphics/skin_resources.h"

namespace {

const char* const kKindNames[4] = {"img00", "img01", "img03", "img04"};
// Runs parallel to kKindNames: each tag is the gradation kind its sample selects. Kinds 2 and 4
// have no sample because NormalizeGradKind turns them into 1 and 3.
constexpr int kKindTags[4] = {0, 1, 3, 5};

TLabel* AddLabel(TWinControl* Parent, const AnsiString& Caption, int X, int Y) {
  auto* l = new TLabel(Parent);
  l->SetParent(Parent);
  l->SetCaption(Caption);
  l->SetLeft(X);
  l->SetTop(Y);
  return l;
}

TExSpinEdit* AddSpin(TWinControl* Parent, const char* Name, int Min, int Max, int Value, int X, int Y, int W) {
  auto* e = new TExSpinEdit(Parent);
  e->SetName(Name);
  e->SetParent(Parent);
  e->SetBounds(X, Y, W, 22);
  e->SetMinValue(Min);
  e->SetMaxValue(Max);
  e->SetValue(Value);
  return e;
}

}  // namespace

VN_PUBLISHED(TGradationPage) {}

TGradationPage::TGradationPage(TComponent* Owner, TColorSpec& Spec, const THints& Hints)
    : TPanel(Owner), FSpec(Spec) {
  SetBevelOuter(bvNone);
  SetCaption("");
  SetBounds(0, 0, 352, 196);
  SetShowHint(true);

  AddLabel(this, "色数"_sj, 8, 12);
  spnColorCount = AddSpin(this, "spnColorCount", 2, 7, 2, 40, 8, 40);
  spnColorCount->SetMaxLength(1);
  spnColorCount->SetHint(Hints.ColorCount);
  // With unit labels the repeat controls move right to make room for the first one, so the repeat
  // box starts at x = 192 instead of 172.
  const int unit = Hints.Units ? 20 : 0;
  if (Hints.Units) AddLabel(this, "色"_sj, 84, 12);
  AddLabel(this, "色の繰返し"_sj, 100 + unit, 12);
  spnRepeatCount = AddSpin(this, "spnRepeatCount", 1, 10, 1, 172 + unit, 8, 40);
  if (Hints.Units) AddLabel(this, "回"_sj, 216 + unit, 12);
  spnRepeatCount->SetMaxLength(1);
  spnRepeatCount->SetHint(Hints.RepeatCount);

  pnlBtnBase = new TPanel(this);
  pnlBtnBase->SetName("pnlBtnBase");
  pnlBtnBase->SetParent(this);
  pnlBtnBase->SetCaption("");
  pnlBtnBase->SetBevelOuter(bvNone);
  pnlBtnBase->SetBounds(8, 38, 7 * 28, 26);
  for (int i = 0; i < 7; ++i) {
    auto* b = new TSpeedButton(this);
    b->SetName(AnsiString("btnCol0") + char('0' + i));
    b->SetParent(pnlBtnBase);
    b->SetBounds(i * 28, 0, 26, 26);
    b->SetTag(i);
    // One shared group keeps at most one colour button down, and the popup's callback relies on
    // that to find its target. AllowAllUp lets ReleaseColorButtons raise the last one.
    b->SetGroupIndex(10);
    b->SetAllowAllUp(true);
    b->SetHint("グラデーションに使用する色を選択します"_sj);
    b->SetOnClick([this, i](TObject*) { DropColorPopup(i); });
    btnCol[size_t(i)] = b;
  }

  AddLabel(this, "種類"_sj, 8, 92);
  shpFocus = new TShape(this);
  shpFocus->SetName("shpFocus");
  shpFocus->SetParent(this);
  shpFocus->Pen()->SetWidth(4);
  shpFocus->Brush()->SetStyle(bsClear);
  shpFocus->SetVisible(false);
  for (int i = 0; i < 4; ++i) {
    auto* p = new TPaintBox(this);
    p->SetName(kKindNames[i]);
    p->SetParent(this);
    p->SetBounds(52 + i * 62, 76, 48, 48);
    p->SetTag(kKindTags[i]);
    p->SetHint(i == 0 ? Hints.Kind : AnsiString("グラデーションの方向を選択します"_sj));
    p->SetOnPaint([this, p](TObject*) { PaintKind(p); });
    p->SetOnClick([this, p](TObject*) { SelectKind(p->Tag()); });
    imgKind[size_t(i)] = p;
  }

  AddLabel(this, "方向"_sj, 8, 144);
  TrackBar1 = new TTrackBar(this);
  TrackBar1->SetName("TrackBar1");
  TrackBar1->SetParent(this);
  TrackBar1->SetBounds(40, 136, 180, 30);
  TrackBar1->SetMin(0);
  TrackBar1->SetMax(359);
  TrackBar1->SetPageSize(45);
  TrackBar1->SetFrequency(10);
  TrackBar1->SetHint("グラテーションの向きを設定します"_sj);
  ExSpinEdit1 = AddSpin(this, "ExSpinEdit1", 0, 359, 0, 226, 140, 52);
  ExSpinEdit1->SetIncrement(10);
  ExSpinEdit1->SetHint(Hints.Angle);
  AddLabel(this, "度"_sj, 284, 144);

  btnColorSample = new TBitBtn(this);
  btnColorSample->SetName("btnColorSample");
  btnColorSample->SetParent(this);
  btnColorSample->SetCaption("色サンプル..."_sj);
  btnColorSample->SetHint("サンプル一覧からグラデーションを指定できます"_sj);
  btnColorSample->SetBounds(8, 170, 110, 24);
  btnColorReverse = new TBitBtn(this);
  btnColorReverse->SetName("btnColorReverse");
  btnColorReverse->SetParent(this);
  btnColorReverse->SetCaption("色を反転"_sj);
  btnColorReverse->SetHint("グラテーションの向きを反転させます"_sj);
  btnColorReverse->SetBounds(124, 170, 96, 24);
  TBitmap glyph;
  if (LoadFillArtwork(vn::graphics::skin::names::FillGlyphs, 0, 16, 16, 1.0, clBtnFace, glyph))
    btnColorSample->SetGlyph(&glyph);
  if (LoadFillArtwork(vn::graphics::skin::names::FillGlyphs, 1, 16, 16, 1.0, clBtnFace, glyph))
    btnColorReverse->SetGlyph(&glyph);

  // The change handlers are connected after the ranges and start values are set, so construction
  // does not edit the fill. Later they skip input while the text is invalid, as it can be halfway
  // through typing.
  spnColorCount->SetOnChange([this](TObject*) {
    if (!FLoading && !IsSpinEditValueInvalid(spnColorCount)) SetColorCount(spnColorCount->Value());
  });
  spnRepeatCount->SetOnChange([this](TObject*) {
    if (!FLoading && !IsSpinEditValueInvalid(spnRepeatCount)) SetRepeatCount(spnRepeatCount->Value());
  });
  TrackBar1->SetOnChange([this](TObject*) {
    if (!FLoading) SetAngle(TrackBar1->Position());
  });
  // The angle box does not set the fill itself. It moves the track bar, whose handler calls
  // SetAngle, so both controls share one path.
  ExSpinEdit1->SetOnChange([this](TObject*) {
    if (!FLoading && !IsSpinEditValueInvalid(ExSpinEdit1)) TrackBar1->SetPosition(ExSpinEdit1->Value());
  });
  btnColorSample->SetOnClick([this](TObject*) { ChooseSamplePattern(); });
  btnColorReverse->SetOnClick([this](TObject*) { ReverseColors(); });
}

TGradationPage::~TGradationPage() = default;

void TGradationPage::NormalizeGradKind(TColorSpec& Spec) {
  const int k = Spec.GradKind();
  // Any other kind returns untouched, so calling this twice does not reverse the colours back.
  if (k != rgkBoxToCenter && k != rgkCircleToCenter && k != rgkConeCounterClockwise) return;
  Spec.BeginUpdate();
  Spec.SetGradKind(rgGradationKind(k - 1));
  Spec.GradColors().Reverse();
  Spec.EndUpdate();
}

void TGradationPage::Loaded(bool ResetWorkColors) {
  // Without the flag, setting the controls one by one would run their handlers and write
  // half-loaded values back into the fill.
  FLoading = true;
  FCurrentKind = FSpec.GradKind();
  TrackBar1->SetPosition(FSpec.GradAngle());
  ExSpinEdit1->SetValue(FSpec.GradAngle());
  MoveKindFocus();
  // The reset has to come before TakeWorkColors: a fill of three colours then overwrites slots 0
  // to 2, and slots 3 to 6 keep the defaults. Passing false keeps the earlier colours in those
  // slots instead.
  if (ResetWorkColors) FWork = kDefaultWorkColors;
  TakeWorkColors();
  UpdateColorButtons();
  spnColorCount->SetValue(FSpec.GetGradColNum());
  spnRepeatCount->SetValue(FSpec.GradColors().RepeatCount());
  FLoading = false;
  RepaintKindPanels();
}

void TGradationPage::TakeWorkColors() {
  // FWork has seven slots, so further colours of a longer gradation are not copied.
  const int n = std::min(FSpec.GetGradColNum(), 7);
  for (int i = 0; i < n; ++i) FWork[size_t(i)] = FSpec.GetGradColor(i);
}

void TGradationPage::ApplyWorkColors() {
  const int n = std::min(FSpec.GetGradColNum(), 7);
  FSpec.BeginUpdate();
  for (int i = 0; i < n; ++i) FSpec.SetGradColor(i, FWork[size_t(i)]);
  FSpec.EndUpdate();
}

void TGradationPage::SelectKind(int Kind) {
  FCurrentKind = Kind;
  FSpec.SetGradKind(rgGradationKind(Kind));
  MoveKindFocus();
}

// The frame sits 5 outside the sample on each side: a 48 x 48 box at (52, 76) gets a 58 x 58 frame
// at (47, 71). When no sample carries the current kind, the frame is hidden.
void TGradationPage::MoveKindFocus() {
  for (TPaintBox* p : imgKind) {
    if (p->Tag() != FCurrentKind) continue;
    const TRect r = p->BoundsRect();
    shpFocus->SetBounds(r.Left - 5, r.Top - 5, r.Width() + 10, r.Height() + 10);
    shpFocus->SetVisible(true);
    return;
  }
  shpFocus->SetVisible(false);
}

// Colours gained by a higher count come from FWork. Going from 2 to 4 after a default load adds
// 0x0000FF and 0x00FFFF, and going down and up again brings back the colours that were dropped.
// The outer update bracket joins the count and the colours into one change.
void TGradationPage::SetColorCount(int Count) {
  FSpec.BeginUpdate();
  FSpec.SetGradColNum(Count);
  ApplyWorkColors();
  FSpec.EndUpdate();
  UpdateColorButtons();
  RepaintKindPanels();
}

void TGradationPage::SetRepeatCount(int Count) {
  FSpec.GradColors().SetRepeatCount(Count);
  RepaintKindPanels();
}

void TGradationPage::SetAngle(int Angle) {
  FSpec.SetGradAngle(Angle);
  // Setting the track bar and the box would otherwise call back into this method. The flag is
  // cleared at the end, not restored, so this must not be called from within another loading
  // section.
  FLoading = true;
  if (TrackBar1->Position() != Angle) TrackBar1->SetPosition(Angle);
  ExSpinEdit1->SetValue(Angle);
  FLoading = false;
  RepaintKindPanels();
}

void TGradationPage::ReverseColors() {
  FSpec.GradColors().Reverse();
  UpdateColorButtons();
  // FWork has to take over the new order. Otherwise the next ChooseColor or SetColorCount would
  // write the old order back into the fill.
  TakeWorkColors();
  RepaintKindPanels();
}

void TGradationPage::ChooseColor(int Index, TColor Color) {
  if (Index < 0 || Index >= 7) return;
  // An index at or beyond the current count is only remembered here; it reaches the fill once the
  // count grows to include it.
  FWork[size_t(Index)] = Color;
  ApplyWorkColors();
  UpdateColorButtons();
  RepaintKindPanels();
  ReleaseColorButtons();
}

void TGradationPage::DropColorPopup(int Index) {
  TSpeedButton* b = btnCol[size_t(Index)];
  b->SetDown(true);
  // A slot beyond the count has no colour in the fill, so the popup starts from the remembered
  // one.
  const TColor current = Index < FSpec.GetGradColNum() ? FSpec.GetGradColor(Index) : FWork[size_t(Index)];
  FPopup.Drop(
      b->ClientToScreen(Point(4, b->Height() + 4)), current,
      [this](TColor c) {
        // The colour goes to the button that is down when the choice is made, not to the captured
        // Index. With no button down, the choice is dropped.
        for (TSpeedButton* p : btnCol)
          if (p->Down()) return ChooseColor(p->Tag(), c);
        ReleaseColorButtons();
      },
      [this] { ReleaseColorButtons(); });
}

void TGradationPage::ReleaseColorButtons() {
  for (TSpeedButton* b : btnCol) b->SetDown(false);
}

void TGradationPage::ApplyPattern(const TColorArray& Colors) {
  // A pattern outside the range of 2 to 7 colours is ignored and the fill stays as it was.
  if (Colors.size() < 2 || Colors.size() > 7) return;
  FSpec.BeginUpdate();
  FSpec.SetGradColNum(int(Colors.size()));
  for (size_t j = 0; j < Colors.size(); ++j) FSpec.SetGradColor(int(j), Colors[j]);
  FSpec.EndUpdate();
  TakeWorkColors();
  UpdateColorButtons();
  RepaintKindPanels();
  // The fill already has its new count, so the box is only brought into line, without running
  // SetColorCount again.
  FLoading = true;
  spnColorCount->SetValue(int(Colors.size()));
  FLoading = false;
}

bool TGradationPage::ChooseSamplePattern() {
  TColorArray chosen;
  if (!RunGradePatternDialog(this, FSpec, chosen)) return false;
  ApplyPattern(chosen);
  return true;
}

void TGradationPage::UpdateColorButtons() {
  const int n = FSpec.GetGradColNum();
  for (TSpeedButton* b : btnCol) {
    const int i = b->Tag();
    b->SetVisible(i < n);
    if (i >= n) continue;
    const TColor c = FSpec.GetGradColor(i);
    TBitmap glyph;
    // The glyph takes 80 % of the button in whole pixels: 26 * 8 / 10 gives 20.
    glyph.SetSize(b->Width() * 8 / 10, b->Height() * 8 / 10);
    TCanvas& cv = glyph.Canvas();
    // The outer edge is black, or white around a black swatch, so that the swatch stands out from
    // it.
    cv.Brush().SetColor(c == clBlack ? clWhite : clBlack);
    cv.FillRect(Rect(0, 0, glyph.Width(), glyph.Height()));
    cv.Brush().SetColor(c);
    cv.Pen().SetColor(TColor(0x808080));
    cv.Pen().SetWidth(1);
    cv.Pen().SetStyle(psSolid);
    cv.Rectangle(1, 1, glyph.Width() - 2, glyph.Height() - 2);
    b->SetGlyph(&glyph);
  }
}

void TGradationPage::RepaintKindPanels() {
  for (TPaintBox* p : imgKind) p->Invalidate();
}

void TGradationPage::PaintKind(TPaintBox* Box) {
  // A gradation of one colour shows nothing of its kind: the kind's picture does.
  bool one = true;
  for (int i = 1; i < FSpec.GetGradColNum(); ++i) one = one && FSpec.GetGradColor(i) == FSpec.GetGradColor(0);
  // Maps a kind to its cell in the strip: kind 3 uses cell 2 and kind 5 uses cell 3. A kind marked
  // -1 has no picture and is painted as a gradation even in one colour.
  const int cell[] = {0, 1, -1, 2, -1, 3};
  TBitmap art;
  if (one && Box->Tag() >= 0 && Box->Tag() < 6 && cell[Box->Tag()] >= 0 &&
      LoadFillArtwork(vn::graphics::skin::names::GradationKinds, cell[Box->Tag()], 48, 48, ScreenPixelRatio(),
                      clBtnFace, art)) {
    Box->Canvas()->StretchDraw(Box->ClientRect(), &art);
    return;
  }
  // The kind is changed on a copy, so painting the four samples leaves the edited fill and its
  // kind alone.
  TColorSpec sample;
  sample.Assign(&FSpec);
  sample.SetKind(cskGradation);
  sample.SetGradKind(rgGradationKind(Box->Tag()));
  sample.Paint(*Box->Canvas(), Box->ClientRect());
}
