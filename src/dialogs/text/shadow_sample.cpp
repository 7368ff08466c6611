/*
 * Turns a shadow direction and a distance into X and Y offsets and back, and runs the panel where
 * the user picks both. The pressed button and the track bar hold the current choice; the spin edit
 * is a second view of the track bar. User input ends in ApplyDistance, which computes the offsets,
 * reports them through OnChange and moves the sample letter's shadow. FApplying keeps the controls
 * from calling back into it while it or SetShadow changes them.
 */
#include "dialogs/text/shadow_sample.h"

#include "dialogs/text/pack_button.h"
#include "graphics/skin_resources.h"
#include "layout/site/draw_site.h"
#include "layout/text/text_object.h"

VN_PUBLISHED(TfrmShadowSample) {}

namespace {

// A direction number is the row index plus 1, and FButtons uses the same index, so rows cannot be
// reordered on their own.
struct TDirectionInfo {
  const char* Name;
  int Sx, Sy;   // signs of the offsets
  int Picture;  // cell of the "SHADOW" picture
};
// In Shadow order 1..8.
const TDirectionInfo kDirections[8] = {
    {"btnLeftTop", -1, -1, 4}, {"btnTop", 0, -1, 5},        {"btnRightTop", 1, -1, 6}, {"btnLeft", -1, 0, 3},
    {"btnRight", 1, 0, 7},     {"btnLeftBottom", -1, 1, 2}, {"btnBottom", 0, 1, 1},    {"btnRightBottom", 1, 1, 0},
};

}  // namespace

// Direction 3 at distance 7 gives X = 7 and Y = -7. A direction outside 1..8 gives 0, 0.
void ShadowDirectionOffsets(int Direction, int D, int& X, int& Y) {
  X = Y = 0;
  if (Direction < 1 || Direction > 8) return;
  X = kDirections[Direction - 1].Sx * D;
  Y = kDirections[Direction - 1].Sy * D;
}

// The signs select the row, and one number has to stand for both offsets: (-5, 8) gives direction
// 6 at distance 8, while (5, -8) gives direction 3 at distance 5. Converting back with
// ShadowDirectionOffsets therefore yields equal offsets on a diagonal.
bool ShadowDirectionOf(int X, int Y, int& Direction, int& D) {
  if (X == 0 && Y == 0) return false;
  const int sx = X > 0 ? 1 : X < 0 ? -1 : 0, sy = Y > 0 ? 1 : Y < 0 ? -1 : 0;
  for (int i = 0; i < 8; ++i)
    if (kDirections[i].Sx == sx && kDirections[i].Sy == sy) Direction = i + 1;
  // Diagonals take their distance from X, except down-left, which takes Y.
  D = sx == 0 ? (Y > 0 ? Y : -Y) : (sx < 0 && sy > 0) ? Y : (X > 0 ? X : -X);
  return true;
}

TfrmShadowSample::TfrmShadowSample(TComponent* AOwner) : TForm(AOwner) {
  SetName("frmShadowSample");
  SetBorderStyle(bsNone);
  SetClientSize(300, 118);
  FPictures = new TMatrixImagePack(this);
  FPictures->SetCountCol(8);
  FPictures->SetCountRow(4);
  FPictures->ImageLoader().SetResFile(vn::graphics::skin::ProgramResFile);
  FPictures->ImageLoader().SetResType("RT_BITMAP");
  FPictures->ImageLoader().SetResName(vn::graphics::skin::names::Shadow);
  try {
    FPictures->Loaded();
  } catch (const Exception&) {
    // Without the picture the buttons draw as plain buttons.
  }

  TWinControl* group = this;
  SampleSite = new TDrawSite(this);
  SampleSite->SetName("SampleSite");
  SampleSite->Scaler()->SetUnitDPI(96);
  SampleSite->SetLogSize(50, 50);
  SampleSite->SetBorder(false);
  SampleSite->SetDoubleBuffered(true);
  SampleSite->SetEnabled(false);
  SampleSite->SetParent(group);
  SampleSite->SetBounds(41, 34, 50, 50);
  FSample = new TLOText(SampleSite);
  SampleSite->AddObject(FSample);
  TStringList letter;
  letter.Add("Ａ"_sj);
  FSample->SetText(letter);
  FSample->Font().SetSize(28);
  FSample->SetObjectRect(TRect{13, 7, 13 + 50, 7 + 50});
  FSample->ShadowColor().SetColor(TColor(0x808080));
  // A quarter of the distance in whole numbers, as in ApplyDistance: 7 / 4 = 1.
  FSample->SetShadowOffsetX(7 / 4);
  FSample->SetShadowOffsetY(7 / 4);
  // The stride of 8 equals the picture's column count, so a button's states lie below each other:
  // cell 4 is drawn from cell 28 when down. The ring is centred on the sample's middle, 41 + 25 =
  // 66 and 34 + 25 = 59; btnLeftTop lands at 66 - 12 - 43 = 11 and 59 - 12 - 38 = 9.
  for (int i = 0; i < 8; ++i) {
    const TDirectionInfo& info = kDirections[i];
    auto* b = new TPackSpeedButton(this, FPictures, info.Picture, 8);
    b->SetName(info.Name);
    b->SetGroupIndex(1);
    b->SetParent(group);
    // A ring around the sample: columns and rows by the offsets' signs.
    b->SetBounds(66 - 12 + info.Sx * 43, 59 - 12 + info.Sy * 38, 24, 24);
    b->SetOnClick([this](TObject*) { ApplyDistance(); });
    FButtons[i] = b;
  }
  FButtons[7]->SetDown(true);

  auto* caption = new TLabel(this);
  caption->SetCaption("影までの距離"_sj);
  caption->SetParent(this);
  caption->SetBounds(142, 8, 150, 16);
  auto* shorter = new TLabel(this);
  shorter->SetCaption("短"_sj);
  shorter->SetParent(this);
  shorter->SetBounds(142, 34, 16, 16);
  tbDistance = new TTrackBar(this);
  tbDistance->SetName("tbDistance");
  tbDistance->SetMin(0);
  tbDistance->SetMax(40);
  tbDistance->SetLineSize(2);
  tbDistance->SetFrequency(5);
  tbDistance->SetPosition(7);
  tbDistance->SetParent(this);
  tbDistance->SetBounds(158, 28, 118, 30);
  auto* longer = new TLabel(this);
  longer->SetCaption("長"_sj);
  longer->SetParent(this);
  longer->SetBounds(280, 34, 16, 16);
  auto* before = new TLabel(this);
  before->SetCaption("文字サイズの"_sj);
  before->SetParent(this);
  before->SetBounds(142, 72, 80, 16);
  spnDistance = new TExSpinEdit(this);
  spnDistance->SetName("spnDistance");
  spnDistance->SetMinValue(0);
  spnDistance->SetMaxValue(40);
  spnDistance->SetValue(7);
  spnDistance->SetHint("最小0%～最大40%の範囲で入力できます"_sj);
  spnDistance->SetShowHint(true);
  spnDistance->SetParent(this);
  spnDistance->SetBounds(222, 68, 52, 24);
  auto* percent = new TLabel(this);
  percent->SetCaption("%");
  percent->SetParent(this);
  percent->SetBounds(280, 72, 16, 16);
  // The handlers are attached last, so the starting values set above cannot run ApplyDistance
  // while a control is still missing.
  tbDistance->SetOnChange([this](TObject*) { ApplyDistance(); });
  spnDistance->SetOnChange([this](TObject*) { SpinChanged(); });
}

TfrmShadowSample::~TfrmShadowSample() = default;

// Directions 1 to 8 press their button and start at distance 7; 9 is a free shadow, shown as the
// nearest direction and distance. The offsets are then computed again from the controls, so a free
// shadow of (10, 4) is reported as direction 8 with 10, 10. With direction 0 the button pressed
// before stays down and supplies the direction. A caller that must keep its own offsets has to
// ignore this report.
void TfrmShadowSample::SetShadow(int Direction, int OffsetX, int OffsetY) {
  FDirection = Direction;
  FOffsetX = OffsetX;
  FOffsetY = OffsetY;
  FApplying = true;  // one report, below
  if (Direction >= 1 && Direction <= 8) {
    FButtons[Direction - 1]->SetDown(true);
    tbDistance->SetPosition(7);
  } else if (Direction == 0) {
    tbDistance->SetPosition(7);
  } else if (Direction == 9) {
    int dir = 0, d = 0;
    if (ShadowDirectionOf(OffsetX, OffsetY, dir, d)) {
      FButtons[dir - 1]->SetDown(true);
      tbDistance->SetPosition(d);
    }
  }
  FApplying = false;
  ApplyDistance();
}

// The button that is down overrides FDirection; without one, the stored direction is used.
// OnChange runs before the sample is redrawn and while FApplying is set, so a change its handler
// makes to the track bar is not applied.
void TfrmShadowSample::ApplyDistance() {
  if (FApplying) return;
  FApplying = true;
  const int d = tbDistance->Position();
  for (int i = 0; i < 8; ++i)
    if (FButtons[i]->Down()) FDirection = i + 1;
  ShadowDirectionOffsets(FDirection, d, FOffsetX, FOffsetY);
  if (OnChange) OnChange(FDirection, FOffsetX, FOffsetY);
  // Whole-number division towards zero keeps opposite directions alike: 7 gives 1, -7 gives -1,
  // and the largest distance 40 gives 10.
  FSample->SetShadowOffsetX(FOffsetX / 4);
  FSample->SetShadowOffsetY(FOffsetY / 4);
  // The value is written when it differs or when the edit holds invalid text, so an edit that
  // already agrees is not disturbed during typing.
  if (spnDistance->Value() != d || IsSpinEditValueInvalid(spnDistance)) spnDistance->SetValue(d);
  FApplying = false;
}

// The new value goes to the track bar, whose change handler runs ApplyDistance; nothing is
// computed here. Input that is invalid for the moment is ignored until it becomes a valid number.
void TfrmShadowSample::SpinChanged() {
  if (FApplying || IsSpinEditValueInvalid(spnDistance)) return;
  tbDistance->SetPosition(spnDistance->Value());
}
