/*
 * Lets the user click a colour in a picture to make it transparent, or choose another picture. The
 * TImageData object holds the state: user actions write to it, and its notifications come back
 * through the listener to PictureChanged and Changed, which bring the controls into line. Picking
 * maps the mouse position to a pixel and reads its colour from a pixel copy that is made on the
 * first pick and dropped when the picture changes.
 */
#include "dialogs/pictures/transparent_editor.h"

#include "base/change_notification.h"
#include "base/controls/form_setup.h"
#include "base/controls/input_helpers.h"
#include "base/controls/panels.h"
#include "base/picture_utils.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/source_dialogs.h"
#include "graphics/image_data.h"
#include "graphics/skin_resources.h"
#include "layout/objects/alpha_mask.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;

namespace {

// The eyedropper's slot in the screen's cursor table, taken once.
TCursor SpuitCursor() {
  // Registered once for all editors; if the cursor cannot be loaded, the default one is used.
  static const TCursor slot = [] {
    HCURSOR c = LoadSkinCursor(vn::graphics::skin::names::CursorSpuit);
    return c ? TCursor(RegisterCursor(c)) : crDefault;
  }();
  return slot;
}

}  // namespace

// Gives no pixel for an empty picture or panel, or for a point outside R, whose right and bottom
// edges are exclusive.
std::optional<TPoint> PickedPixel(TPoint P, const TRect& R, int W, int H) {
  if (W <= 0 || H <= 0 || R.Width() <= 0 || R.Height() <= 0) return std::nullopt;
  if (P.X < R.Left || P.X >= R.Right || P.Y < R.Top || P.Y >= R.Bottom) return std::nullopt;
  // With R 200 wide and a picture 50 wide, offset 100 maps to column 25, but offset 199 gives
  // 49.75, rounded to 50, one past the end.
  const int x = MulDiv(P.X - R.Left, W, R.Width()), y = MulDiv(P.Y - R.Top, H, R.Height());
  // MulDiv rounds: the last column and row of the panel map to the picture's last.
  return TPoint{std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1)};
}

VN_PUBLISHED(TfrmTransparentEditor) {}

TfrmTransparentEditor::TfrmTransparentEditor(TComponent* Owner)
    : TForm(Owner), FListener(std::make_unique<TListener>([this](TObject*, const GUID& Kind) {
        // Forgetting the object first makes the next line return, and later calls no longer touch
        // something that is being destroyed.
        if (Kind == NK_Destroying) FImageData = nullptr;
        if (!FImageData) return;
        if (Kind == NK_PictureChanged) PictureChanged();
        if (Kind == NK_Changed) Changed();
      })) {
  SetName("frmTransparentEditor");
  SetBorderStyle(bsNone);
  SetClientSize(400, 360);
  SetShowHint(true);
  ipImage = Place<TImagePanel>(this, this, "ipImage", 8, 8, 384, 276);
  ipImage->SetColor(TColor(0xE6E6E6));
  ipImage->SetCursor(SpuitCursor());
  ipImage->SetEnabled(false);
  chkTransparent = Place<TCheckBox>(this, this, "chkTransparent", 8, 294, 220, 22, "透明色を指定する"_sj);
  chkTransparent->SetHint("イメージの透過させたい色をクリックしてください"_sj);
  shpColor = Place<TShape>(this, this, "shpColor", 236, 294, 40, 22);
  shpColor->Brush()->SetColor(clWhite);
  btnSelect = Place<TButton>(this, this, "btnSelect", 292, 324, 100, 28, "再選択..."_sj);
  // The picture takes what the page grows by.
  ipImage->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  chkTransparent->SetAnchors(TAnchors{akLeft, akBottom});
  shpColor->SetAnchors(TAnchors{akLeft, akBottom});
  btnSelect->SetAnchors(TAnchors{akRight, akBottom});
  InitializeForm(this);

  chkTransparent->SetOnClick([this](TObject*) { chkTransparentClick(); });
  btnSelect->SetOnClick([this](TObject*) { SelectPicture(); });
  ipImage->SetOnMouseDown([this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button == mbLeft) PickAt({X, Y});
  });
  ipImage->SetOnMouseMove([this](TObject*, TShiftState, int X, int Y) {
    // Dragging with the button held keeps picking, so the colour follows the mouse.
    if (chkTransparent->Checked() && ipImage->MouseCapture()) PickAt({X, Y});
  });
}

// The listener goes first, so no notification arrives while the form is being destroyed.
TfrmTransparentEditor::~TfrmTransparentEditor() { FListener.reset(); }

// The object is borrowed. Both refresh methods run here to show the state it already has.
void TfrmTransparentEditor::SetImageData(TImageData* ImageData) {
  if (FImageData) FListener->Detach(FImageData->Broadcaster());
  FImageData = ImageData;
  if (!FImageData) return;
  FListener->Attach(FImageData->Broadcaster());
  PictureChanged();
  Changed();
}

void TfrmTransparentEditor::SetSelectMode(uint8_t Mode) {
  FSelectMode = Mode;
  // Mode 3 offers no other picture; SelectPicture opens the illustration dialog for mode 2 and the
  // user picture dialog otherwise.
  btnSelect->SetVisible(Mode != 3);
}

void TfrmTransparentEditor::PictureChanged() {
  FPixelsMade = false;
  FPixels = vn::Dib();
  ipImage->SetPicture(FImageData->Picture());
}

void TfrmTransparentEditor::Changed() {
  const bool raster = FImageData->IsRaster();
  chkTransparent->SetEnabled(raster);
  const bool transparent = raster && FImageData->IsTransparent();
  // The swatch is more than display: ticking the box applies its colour, so white is the first
  // choice for a picture with no transparent colour.
  shpColor->Brush()->SetColor(transparent ? FImageData->TransparentColor() : clWhite);
  // Showing the state is no click of the user's.
  FShowing = true;
  // Setting Checked can fire OnClick as a user's click would; FShowing makes the handler return,
  // so nothing is written back to the image data.
  chkTransparent->SetChecked(transparent);
  FShowing = false;
  ipImage->SetEnabled(transparent);
}

void TfrmTransparentEditor::chkTransparentClick() {
  if (!FImageData || FShowing) return;
  ipImage->SetEnabled(chkTransparent->Checked());
  // clNone switches transparency off.
  FImageData->SetTransparentColor(chkTransparent->Checked() ? shpColor->Brush()->Color() : clNone);
}

void TfrmTransparentEditor::PickAt(TPoint P) {
  if (!FImageData || FImageData->IsEmpty()) return;
  const TPictureEx& picture = FImageData->Picture();
  const std::optional<TPoint> at = PickedPixel(P, ipImage->ImageRect(), picture.Width(), picture.Height());
  if (!at) return;
  // Converting the picture once per picture, not on each mouse move, keeps dragging quick.
  if (!FPixelsMade) {
    FPixels = vn::layout::GraphicPixels(*picture.Graphic());
    FPixelsMade = true;
  }
  // The pixel copy may be smaller than the size the picture reports; a point beyond it is ignored.
  if (at->X >= FPixels.Width() || at->Y >= FPixels.Height()) return;
  const TColor c = TColor(FPixels.PixelColor(at->X, at->Y));
  shpColor->Brush()->SetColor(c);
  FImageData->SetTransparentColor(c);
}

// True means the picture was replaced; on cancel the image data and ImageSource stay as they were.
bool TfrmTransparentEditor::SelectPicture() {
  if (!FImageData) return false;
  if (FSelectMode == 2) {
    std::unique_ptr<TfrmIllust2> dialog(new TfrmIllust2(nullptr));
    dialog->SetSource(ImageSource, &FImageData->Picture());
    if (dialog->ShowModal() != mrOk) return false;
    TPictureEx chosen;
    ImageSource = dialog->GetResult(&chosen);
    FImageData->SetPicture(&chosen);
    // Set after the picture, so that the colour applies to the new one.
    if (ImageSource == isOnePoint) FImageData->SetTransparentColor(kClipArtTransparent);
    return true;
  }
  return SelectUserPicture(*FImageData);
}

bool SelectUserPicture(TImageData& Data) {
  std::unique_ptr<TfrmSelectUserImage> dialog(new TfrmSelectUserImage(nullptr));
  dialog->SetPicture(&Data.Picture());
  if (dialog->ShowModal() != mrOk) return false;
  // Handed over while the dialog, which holds the chosen picture, still exists.
  Data.SetPicture(&dialog->Picture());
  return true;
}
