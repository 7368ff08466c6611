/*
 * Offers eight ways to move or turn objects on a label and draws a small sample of each. The
 * choice dialog base builds the radio buttons from the table in the constructor, DrawSample paints
 * the sample for an index, and OkClick turns the checked button into the choice that
 * AskLocationChoice returns. The table's order and the cases of DrawSample must agree: 0 to 5
 * move, 6 and 7 turn.
 */
#include "dialogs/shapes/location_dialog.h"

#include <algorithm>

#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"

namespace {
constexpr int kLocationHelp = 5012;
constexpr TColor kObjectColor = TColor(0x9C6A3C);
constexpr TColor kFaceColor = clWhite;

int gLocationChoice = 0;
}  // namespace

VN_PUBLISHED(TfrmLocation) {}

TfrmLocation::TfrmLocation(TComponent* Owner) : TfrmChoice(Owner, gLocationChoice) {
  Build("frmLocation", "位置合わせ"_sj, kLocationHelp, "位置合わせ方法(&L)"_sj, AnsiString(),
        {{{"rbLeft", "0", &"左端に移動する"_sj, &"ラベル面の左端に移動します"_sj},
          {"rbRight", "1", &"右端に移動する"_sj, &"ラベル面の右端に移動します"_sj},
          {"rbTop", "2", &"上端に移動する"_sj, &"ラベル面の上端に移動します"_sj},
          {"rbBottom", "3", &"下端に移動する"_sj, &"ラベル面の下端に移動します"_sj},
          {"rbVCenter", "4", &"上下中央に移動する"_sj,
           &"それぞれのオブジェクトをラベル面の上下の中央に移動します"_sj},
          {"rbHCenter", "5", &"左右中央に移動する"_sj,
           &"それぞれのオブジェクトをラベル面の左右の中央に移動します"_sj},
          {"rbPerpendicular", "6", &"中心に対して垂直にする"_sj,
           &"それぞれのオブジェクトをラベル面の中心に対して垂直になるように回転します"_sj},
          {"rbHorizontal", "7", &"中心に対して水平にする"_sj,
           &"それぞれのオブジェクトをラベル面の中心に対して水平になるように回転します"_sj}}});
}

void TfrmLocation::OkClick() {
  // With no button checked the choice falls back to 0, the left edge.
  FChoice = 0;
  for (TRadioButton* rb : Radios)
    if (rb->Checked()) FChoice = rb->Tag();
}

void TfrmLocation::DrawSample(int Index, TWinControl* Page) {
  // The label face with the object where the choice puts it; the dotted
  // frame is where it was.
  const int w = nbSample->Width(), h = nbSample->Height();
  const int fl = 10, ft = 30, fw = w - 20, fh = h - 60;
  constexpr int ow = 44, oh = 22;
  // The start is 14 pixels right of and 12 above the centre, so the two centring samples show a
  // visible move. On a 200 x 200 sample it lies at 92, 77; case 5 moves l to 78 and case 4 moves t
  // to 89.
  const int startL = fl + fw / 2 - ow / 2 + 14, startT = ft + fh / 2 - oh / 2 - 12;
  if (Index < 6) Box(Page, startL, startT, ow, oh, clGray, true);
  int l = startL, t = startT;
  switch (Index) {
    case 0: l = fl; break;
    case 1: l = fl + fw - ow; break;
    case 2: t = ft; break;
    case 3: t = ft + fh - oh; break;
    case 4: t = ft + (fh - oh) / 2; break;
    case 5: l = fl + (fw - ow) / 2; break;
    default: break;
  }
  if (Index < 6) {
    Box(Page, l, t, ow, oh, kObjectColor);
  } else {
    // Four objects around the centre, turned towards it (6) or along it (7).
    const int cx = fl + fw / 2, cy = ft + fh / 2, r = std::min(fw, fh) / 2 - 14;
    constexpr int len = 26, thick = 10;
    const bool radial = Index == 6;
    // Measured from the centre outwards: radial objects are 10 across and 26 along. The left and
    // right boxes swap the two, as their outward direction is horizontal.
    const int across = radial ? thick : len, along = radial ? len : thick;
    Box(Page, cx - across / 2, cy - r - along / 2, across, along, kObjectColor);
    Box(Page, cx - across / 2, cy + r - along / 2, across, along, kObjectColor);
    Box(Page, cx - r - along / 2, cy - across / 2, along, across, kObjectColor);
    Box(Page, cx + r - along / 2, cy - across / 2, along, across, kObjectColor);
    Box(Page, cx - 2, cy - 2, 4, 4, clGray);
  }
  // The face last, so it lies under the objects.
  TShape* face = Box(Page, fl, ft, fw, fh, kFaceColor);
  face->Pen()->SetColor(clGray);
  face->SendToBack();
}

// Choice is left untouched on cancel.
bool AskLocationChoice(int& Choice) {
  std::unique_ptr<TfrmLocation> dialog(new TfrmLocation(Screen->ActiveForm()));
  if (dialog->ShowModal() != mrOk) return false;
  Choice = dialog->Choice();
  return true;
}
