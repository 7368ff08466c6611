/*
 * Draws a background into a bitmap through a hidden draw site and shows it in an image panel.
 * SetObject takes over the face shape, fits the site to the panel and then passes on to
 * UpdateFrom, which sets the fill values and renders. A resize fits and renders again with the
 * values already held.
 */
#include "dialogs/backgrounds/back_preview.h"

#include "base/controls/panels.h"
#include "base/geometry_utils.h"
#include "dialogs/frame/dialog_build.h"
#include "graphics/canvas_helpers.h"
#include "graphics/scaler.h"
#include "layout/objects/back_image.h"
#include "layout/site/draw_site.h"

VN_PUBLISHED(TfrmPreviewBackImage) {}

TfrmPreviewBackImage::TfrmPreviewBackImage(TComponent* Owner) : TForm(Owner) {
  SetName("frmPreviewBackImage");
  SetBorderStyle(bsNone);
  SetClientSize(200, 200);
  ipPreview = vn::dialogs::Place<TImagePanel>(this, this, "ipPreview", 0, 0, 200, 200);
  ipPreview->SetAlign(alClient);
  ipPreview->SetBorder(false);
  // Never shown: it only lays the background out and draws it.
  dsPreview = new TDrawSite(this);
  dsPreview->SetName("dsPreview");
  dsPreview->SetBorder(false);
  dsPreview->SetEnabled(false);
  dsPreview->SetVisible(false);
  dsPreview->Scaler()->SetUnitDPI(96);
  dsPreview->SetLogSize(300, 300);
  FBack = new TLOBackImage(dsPreview);
  FBack->SetEnabled(false);
  dsPreview->AddObject(FBack);
}

TfrmPreviewBackImage::~TfrmPreviewBackImage() = default;

// Does not refit, so a background with another face shape has to go through SetObject.
void TfrmPreviewBackImage::UpdateFrom(TLOBackImage* Background) {
  FBack->SetFillColor(&Background->FillColor());
  FBack->SetFrameColor(&Background->FrameColor());
  FBack->SetFrameWidth(Background->FrameWidth());
  FBack->SetBlendColor(&Background->BlendColor());
  FBack->SetBlendPicture(&Background->BlendPicture());
  FBack->SetBackBlendRatio(Background->BackBlendRatio());
  Render();
}

void TfrmPreviewBackImage::SetObject(TLOBackImage* Background) {
  FBack->SetFaceInfo(Background->GetFaceInfo());
  Fit();
  UpdateFrom(Background);
}

// Sizes the site to the bleed rectangle moved to the origin: a bleed from -10 to 310 gives a width
// of 320 and an object from 0 to 320. The logical size is set before the scale is computed from
// it. The lower limits of 1 keep an empty face or panel from giving a zero size or scale.
void TfrmPreviewBackImage::Fit() {
  TRect bleed;
  FBack->GetFaceInfo()->GetBleedRect(bleed);
  const int w = std::max(1, int(bleed.Right - bleed.Left)), h = std::max(1, int(bleed.Bottom - bleed.Top));
  dsPreview->SetLogSize(w, h);
  const TRect area = ipPreview->ClientRect();
  TRect fit = FitRect(TRect{0, 0, w, h}, area);
  if (IsRectEmpty(fit)) fit = TRect{0, 0, 1, 1};
  dsPreview->SetBounds(fit.Left, fit.Top, fit.Width(), fit.Height());
  dsPreview->Scaler()->SetScale(std::max(1, dsPreview->GetFitScale(dsPreview->Canvas(), fit, true, true)));
  dsPreview->UpdateLayout();
  FBack->SetObjectRect(TRect{0, 0, w, h});
}

void TfrmPreviewBackImage::Render() {
  const TRect area = ipPreview->ClientRect();
  if (area.Width() <= 0 || area.Height() <= 0) return;
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(std::max(1, dsPreview->Width()), std::max(1, dsPreview->Height()));
  TCanvas& c = bitmap.Canvas();
  c.Brush().SetColor(ipPreview->Color());
  c.FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()});
  const int scale = dsPreview->Scaler()->Scale();
  dsPreview->DrawTo(&c, TPoint{0, 0}, scale);
  {
    // Restores the pen, brush and mapping at the end of this block, before the bitmap is handed
    // on.
    IPtr<IUnknown> saved = SaveCanvasState(&c, true);
    // Puts the face lines in the same logical units as the background just drawn.
    dsPreview->Scaler()->ApplyToCanvas(&c, 96);
    c.Brush().SetStyle(bsClear);
    c.Pen().SetWidth(0);
    // White in XOR mode inverts what lies below, so the outline shows on both black and white.
    c.Pen().SetMode(pmXor);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetColor(clWhite);
    FBack->GetFaceInfo()->Draw(c, true, false);
    // Back to plain drawing, or the grey of the trim line would be mixed with the picture.
    c.Pen().SetMode(pmCopy);
    c.Pen().SetStyle(psDot);
    c.Pen().SetColor(TColor(0x808080));
    FBack->GetFaceInfo()->DrawTrimLine(c, true);
  }
  TPicture picture;
  picture.SetGraphic(&bitmap);
  ipPreview->SetPicture(picture);
}

void TfrmPreviewBackImage::Resize() {
  TForm::Resize();
  // SetClientSize in the constructor can lead here before FBack is created.
  if (!FBack) return;
  Fit();
  Render();
}
