/*
 * Shows a private copy of a picture object, scaled to fit a panel. The copy lives on a hidden draw
 * site: setting data or an object lays it out anew, works out a scale and marks the drawing stale.
 * Render then draws the site into a bitmap for the panel, but only while the window is visible and
 * has a handle. Until then the stale flag stays set, and the next Paint tries again.
 */
#include "dialogs/pictures/preview_image.h"

#include <algorithm>

#include "base/controls/panels.h"
#include "dialogs/frame/dialog_build.h"
#include "layout/objects/image_objects.h"
#include "layout/site/draw_site.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/ext_controls.h"

using vn::dialogs::Place;

VN_PUBLISHED(TfrmPreviewImageObject) {}

TfrmPreviewImageObject::TfrmPreviewImageObject(TComponent* Owner) : TForm(Owner) {
  SetName("frmPreviewImageObject");
  SetBorderStyle(bsNone);
  SetClientSize(220, 220);
  pnlBase = Place<TPanel>(this, this, "pnlBase", 0, 0, 220, 220);
  pnlBase->SetBevelOuter(bvNone);
  pnlBase->SetCaption(AnsiString());
  pnlBase->SetAlign(alClient);
  ipEffect = Place<TImagePanel>(pnlBase, this, "ipEffect", 0, 0, 220, 220);
  ipEffect->SetColor(TColor(0xE6E6E6));
  ipEffect->SetBorder(true);
  ipEffect->SetBorderColor(clGray);
  ipEffect->SetAlign(alClient);
  dsPreview = new TDrawSite(this);
  dsPreview->SetName("dsPreview");
  dsPreview->Scaler()->SetUnitDPI(96);
  dsPreview->SetLogSize(300, 300);
  dsPreview->SetBorder(false);
  dsPreview->SetVisible(false);
  dsPreview->SetParent(pnlBase);
  // Only notes that the drawing is stale; the bitmap is made by a later Render.
  dsPreview->SetOnPaint([this](TObject*) { FDirty = true; });
  FImage = new TLOImage(dsPreview);
  FImage->SetEnabled(false);
  FImage->SetSelectable(false);
  dsPreview->AddObject(FImage);
}

TfrmPreviewImageObject::~TfrmPreviewImageObject() = default;

void TfrmPreviewImageObject::SetImageData(const TImageData* ImageData) {
  FImage->SetImageData(ImageData);
  const int angle = FImage->Angle();
  // The size is fitted with the angle at 0, so it follows the upright picture and not the bounds
  // of a turned one; the angle is put back afterwards.
  FImage->SetAngle(0);
  FImage->FitToPicture();
  FImage->SetAngle(angle);
  LayoutPreview();
}

void TfrmPreviewImageObject::SetImageObject(const TLOImage* Image) {
  FImage->Assign(Image);
  FImage->SetAngle(0);
  // Repeated after Assign, which may have brought these settings over from the source object.
  FImage->SetEnabled(false);
  FImage->SetSelectable(false);
  LayoutPreview();
}

void TfrmPreviewImageObject::LayoutPreview() {
  TRect b;
  FImage->GetBoundsRect(b);
  // Brings the top left corner of the bounds to the site's origin, so the drawing starts at 0, 0
  // without an empty strip.
  FImage->MoveBy(-b.Left, -b.Top);
  const int lw = std::max(1, b.Width()), lh = std::max(1, b.Height());
  // The site's own layout follows the size at the old scale: keep it small.
  dsPreview->Scaler()->SetScale(1);
  dsPreview->SetLogSize(lw, lh);
  // The site stays hidden: its picture is drawn at a scale that fits the
  // panel, one logical unit a pixel at 100 %.
  const TRect area = ipEffect->ClientRect();
  // The smaller percentage wins so both sides fit. A 300 x 150 object in a 220 x 220 panel gives
  // 73 and 147; at 73 the bitmap becomes 219 x 110.
  const int scale = std::max(1, std::min(MulDiv(100, std::max(1, area.Width()), lw),
                                         MulDiv(100, std::max(1, area.Height()), lh)));
  dsPreview->Scaler()->SetScale(scale);
  FSize = {std::max(1, MulDiv(lw, scale, 100)), std::max(1, MulDiv(lh, scale, 100))};
  FDirty = true;
  Render();
}

void TfrmPreviewImageObject::Render() {
  if (!FDirty || !Visible() || !HandleAllocated()) return;
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(FSize.cx, FSize.cy);
  bitmap.Canvas().Brush().SetColor(ipEffect->Color());
  bitmap.Canvas().FillRect({0, 0, FSize.cx, FSize.cy});
  dsPreview->DrawTo(&bitmap.Canvas(), {0, 0}, dsPreview->Scaler()->Scale());
  TPicture shown;
  shown.SetGraphic(&bitmap);
  ipEffect->SetPicture(shown);
  // Cleared last, so a drawing that throws is tried again at the next paint.
  FDirty = false;
}

void TfrmPreviewImageObject::Paint() {
  TForm::Paint();
  Render();
}

void TfrmPreviewImageObject::Resize() {
  TForm::Resize();
  // Null until the constructor has created the copy; a resize before that has nothing to lay out.
  if (FImage) LayoutPreview();
}
