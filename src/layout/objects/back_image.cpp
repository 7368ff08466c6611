/*
 * Paints the background of a label face by clipping to the face's region and then laying down
 * frame, fill and centre hole in that order. Paint prepares the clip and the target rectangle and
 * leaves the fill itself to the virtual PaintFill, which goes through PaintBlended when there is a
 * blend picture. The face information is handed in from outside and must be set before anything
 * shows. The V3 class reads older properties into the same blend colour and picture, and can hand
 * them over as a separate mask object through HasFigure and ExtractFigure.
 */
#include "layout/objects/back_image.h"

#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "graphics/blenders.h"
#include "graphics/canvas_helpers.h"
#include "graphics/palettes.h"
#include "platform/classes/filer.h"

VN_PUBLISHED(TLOBackImage) {
  p.Legacy("EllipseClip");
  p.Legacy("CenterClip");
  p.Legacy("CenterRadius");
  p.Object("FillColor", &TLOBackImage::FillColor);
  p.Object("FrameColor", &TLOBackImage::FrameColor);
  p.Integer("FrameWidth", &TLOBackImage::FrameWidth, &TLOBackImage::SetFrameWidth).Default(0);
  p.Object("BlendColor", &TLOBackImage::BlendColor);
  p.Object("BlendPicture", &TLOBackImage::BlendPicture);
  // Takes the place of the object's opacity: the strength of the blend colour.
  p.Integer("BlendRatio", &TLOBackImage::BackBlendRatio, &TLOBackImage::SetBackBlendRatio).Default(100);
  // Read but not written: a stream's old picture ends up in FillColor, which is stored under its
  // own name.
  p.Object("Image", &TLOBackImage::LegacyImage).Stored(false);
}

TLOBackImage::TLOBackImage(TComponent* AOwner)
    : TLORectBase(AOwner),
      FFaceInfo(std::make_unique<TFaceInfo>()),
      FFillColor(std::make_unique<TColorSpec>()),
      FFrameColor(std::make_unique<TColorSpec>()),
      FBlendColor(std::make_unique<TColorSpec>()),
      FBlendPicture(std::make_unique<TPictureEx>()) {
  SetLayerGroup(-100);
  for (TColorSpec* c : {FFillColor.get(), FFrameColor.get(), FBlendColor.get()})
    Listener()->Attach(c->Notifier().AsBroadcaster());
  Listener()->Attach(FBlendPicture->Broadcaster());
}

TLOBackImage::~TLOBackImage() {
  // Detached while the senders are still alive, as the members go only after this body.
  for (TColorSpec* c : {FFillColor.get(), FFrameColor.get(), FBlendColor.get()})
    Listener()->Detach(c->Notifier().AsBroadcaster());
  Listener()->Detach(FBlendPicture->Broadcaster());
}

bool TLOBackImage::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOFaceInfo>(this, iid, obj) || TLORectBase::GetInterface(iid, obj);
}

TPictureEx& TLOBackImage::LegacyImage() const {
  // Even a caller that only wants to look at the picture switches a solid fill to a picture fill
  // here.
  FFillColor->SetKind(cskBitmap);
  return FFillColor->ImageData().Picture();
}

void TLOBackImage::SetFrameWidth(int Value) {
  if (Value == FFrameWidth) return;
  FFrameWidth = Value;
  Changed();
}

void TLOBackImage::SetBackBlendRatio(int Value) {
  if (Value == FBlendRatio) return;
  FBlendRatio = Value;
  Invalidate();
  Changed();
}

void TLOBackImage::Clear() {
  SetFrameWidth(0);
  // Kind and colour change as one update. The blend colour and ratio keep their values, since they
  // have no effect once the blend picture is empty.
  FFillColor->BeginUpdate();
  FFillColor->SetKind(cskSolid);
  FFillColor->SetColor(clWhite);
  FFillColor->EndUpdate();
  FBlendPicture->Assign(nullptr);
}

bool IsBlankBackground(TDrawObject* Object) {
  // A null object gives false, and a TLOBackImageV3 is accepted too. The colour is resolved to RGB
  // first, so a system colour that is currently white also counts as white.
  auto* b = dynamic_cast<TLOBackImage*>(Object);
  return b && b->FrameWidth() == 0 && b->FillColor().GetKind() == cskSolid &&
         ColorToRGB(b->FillColor().Color()) == 0xFFFFFF && IsPictureEmpty(&b->BlendPicture());
}

void TLOBackImage::Notify(TObject* Sender, const GUID& Kind) {
  if (Kind == NK_Changed && (Sender == FFillColor.get() || Sender == FFrameColor.get() ||
                             Sender == FBlendColor.get() || Sender == FBlendPicture.get())) {
    Invalidate();
    Changed();
  }
  TLORectBase::Notify(Sender, Kind);
}

void TLOBackImage::SetSize(int W, int H) {
  SetWidth(W);
  SetHeight(H);
}

void TLOBackImage::DrawOutline(TCanvas* Canvas) {
  const TRect r = ObjectRect();
  // Polyline does not close the figure by itself, so the first corner is repeated at the end.
  Canvas->Polyline({{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}, {r.Left, r.Top}});
}

void TLOBackImage::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOBackImage*>(Dest)) {
    // The face comes from the label, not from the stream: a copy (an undo
    // step, a printed label) must keep it, or nothing of it is drawn.
    d->FFaceInfo->Assign(FFaceInfo.get());
    d->FEllipseClip = FEllipseClip;
    d->FCenterClip = FCenterClip;
    d->FCenterRadius = FCenterRadius;
    d->SetFillColor(FFillColor.get());
    d->SetFrameColor(FFrameColor.get());
    d->SetFrameWidth(FFrameWidth);
    d->SetBlendColor(FBlendColor.get());
    d->SetBlendPicture(FBlendPicture.get());
    d->SetBackBlendRatio(FBlendRatio);
  }
}

namespace {
// Intersects the canvas's clip with the face's area (device pixels).
void ClipToFace(TCanvas& Canvas, const TFaceInfo& Face) {
  TRect bleed;
  Face.GetBleedRect(bleed);
  // With an empty bleed rectangle or no region the clip becomes empty and nothing is painted,
  // rather than the fill running over the whole canvas.
  vn::Region empty;
  std::unique_ptr<vn::Region> area(IsRectEmpty(bleed) ? nullptr : Face.CreateRegion(&Canvas, false));
  ExtSelectClipRgn(Canvas.Handle(), area ? area.get() : &empty, RGN_AND);
}
}  // namespace

void TLOBackImage::Paint() {
  TCanvas& canvas = *GetCanvas();
  // Held until the method ends, because clip, pen and brush are changed below and no later line
  // puts them back.
  IPtr<IUnknown> state = SaveCanvasState(&canvas, true);
  // The face moved so that its bleed starts at the object's corner.
  TFaceInfo face;
  face.Assign(FFaceInfo.get());
  TRect bleed;
  face.GetBleedRect(bleed);
  TRect cut = face.Rect();
  // With a bleed starting at -30 and the object at 0, the face rectangle moves by 30 and the bleed
  // then starts at 0.
  OffsetRect(cut, ObjectRect().Left - bleed.Left, ObjectRect().Top - bleed.Top);
  face.SetRect(cut);
  // A picture that is not tiled covers the face, centred and undistorted.
  TRect r = ObjectRect();
  if (FFillColor->GetKind() == cskBitmap && !FFillColor->Tile()) {
    TImageData& data = FFillColor->ImageData();
    TRect clip = data.ClipFilter().ClipRect();
    // An empty clip rectangle stands for the whole picture. If that is empty as well, r stays the
    // object rectangle.
    if (IsRectEmpty(clip)) clip = {0, 0, data.Picture().Width(), data.Picture().Height()};
    if (!IsRectEmpty(clip)) r = CoverRect(clip, ObjectRect());
  }
  ClipToFace(canvas, face);
  // A negative width from a damaged stream counts as none; one wider than
  // the face leaves no inside.
  if (FFrameWidth > 0) {
    // The frame colour first fills the entire face. The clip is then narrowed by the frame width,
    // so the fill painted later covers only the inside and leaves the band visible.
    FFrameColor->Paint(canvas, ObjectRect());
    face.SetFaceMargin(face.FaceMargin() - FFrameWidth);
    ClipToFace(canvas, face);
    // The margin is put back for DrawCenterHole, which uses the same face; the narrowed clip stays
    // in force.
    face.SetFaceMargin(face.FaceMargin() + FFrameWidth);
  }
  PaintFill(canvas, r);
  // The hole is drawn last and without an outline, so that it covers the fill.
  canvas.Pen().SetStyle(psClear);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clWhite);
  face.DrawCenterHole(canvas);
}

void TLOBackImage::PaintFill(TCanvas& Canvas, const TRect& R) {
  if (IsPictureEmpty(FBlendPicture.get()))
    FFillColor->Paint(Canvas, R);
  else
    PaintBlended(Canvas, R);
}

void TLOBackImage::PaintBlended(TCanvas& Canvas, const TRect& R) {
  HDC dc = Canvas.Handle();
  TRect clip, c;
  GetClipBox(dc, clip);
  InflateRect(clip, 5, 5);
  // c is the part of R inside the slightly widened clip box, and the result is drawn back into it
  // at the end, so the scratch images have to cover that same area. Nothing visible means nothing
  // to do.
  if (!IntersectRect(c, R, clip)) return;
  // The scratch images take the target's own format.
  TPixelFormat format = pf24bit;
  if (dc->GetDevice().Raster() && dc->GetDevice().Raster()->BitCount() == 32) format = pf32bit;
  auto source = CreateCanvasAreaBitmap(&Canvas, R, format, nullptr, false, 5);
  auto alpha = CreateCanvasAreaBitmap(&Canvas, R, pf8bit, GetGrayPalette(), false, 5);
  auto dest = CreateCanvasAreaBitmap(&Canvas, R, format, nullptr, false, 5);
  if (source->Empty() || alpha->Empty() || dest->Empty()) return;
  // All three images are painted in the canvas's own coordinates, so blend colour, grey picture
  // and fill line up pixel by pixel.
  FBlendColor->Paint(source->Canvas(), R);
  alpha->Canvas().StretchDraw(R, FBlendPicture->Graphic());
  FFillColor->Paint(dest->Canvas(), R);
  // From here on the images are addressed in plain pixels from 0,0, so their coordinate mappings
  // have to go first.
  for (TBitmap* b : {source.get(), alpha.get(), dest.get()}) TCoordMap::ResetCanvas(&b->Canvas());
  TGRBlendAlphaMapRatio blender;
  blender.Dest = dest.get();
  blender.DestRect = {0, 0, dest->Width(), dest->Height()};
  blender.Source = source.get();
  blender.SourceRect = {0, 0, source->Width(), source->Height()};
  blender.Alpha = alpha.get();
  blender.AlphaRect = {0, 0, alpha->Width(), alpha->Height()};
  blender.Ratio = FBlendRatio;
  // If blending is not possible, dest still holds the plain fill and that is what appears.
  if (blender.CanBlend()) blender.Blend();
  Canvas.SetCopyMode(cmSrcCopy);
  Canvas.StretchDraw(c, dest.get());
}

// --- V3 ---

VN_PUBLISHED(TLOBackImageV3) {
  // Reading figureColor runs its setter and so marks a figure, while alphaPic fills the blend
  // picture. Neither is written again.
  p.Integer("figureColor", &TLOBackImageV3::FigureColor, &TLOBackImageV3::SetFigureColor).Stored(false);
  p.Object("alphaPic", &TLOBackImageV3::BlendPicture).Stored(false);
  p.Integer("blendRatio", &TLOBackImageV3::FigureBlendRatio, &TLOBackImageV3::SetFigureBlendRatio).NoDefault();
  p.Integer("figureNo", &TLOBackImageV3::FigureNo, &TLOBackImageV3::SetFigureNo);
  p.Bool("shade", &TLOBackImageV3::Shade, &TLOBackImageV3::SetShade);
  p.Integer("SelectNo", &TLOBackImageV3::SelectNo, &TLOBackImageV3::SetSelectNo);
  p.Integer("FitLabelMethod", &TLOBackImageV3::FitLabelMethod, &TLOBackImageV3::SetFitLabelMethod).Default(0);
}

void TLOBackImageV3::SetFitLabelMethod(int32_t Value) {
  if (Value == FFitLabelMethod) return;
  FFitLabelMethod = Value;
  Invalidate();
  Changed();
}

void TLOBackImageV3::SetFigureColor(TColor Value) {
  BlendColor().SetColor(Value);
  FHasFigure = true;
}

void TLOBackImageV3::SetFigureBlendRatio(int Value) {
  // Kept twice: this copy becomes the opacity of the extracted mask, the inherited ratio serves as
  // long as the figure is painted as part of the background.
  FFigureBlendRatio = Value;
  SetBackBlendRatio(Value);
}

bool TLOBackImageV3::HasFigure() {
  // One zero side is enough to reject the place: {10, 10, 10, 50} has no width. The mark is then
  // dropped for good, and FigureBlendRatio falls back to the background's ratio.
  if (FHasFigure && RectWidth(FFilterRect) != 0 && RectHeight(FFilterRect) != 0) return true;
  FHasFigure = false;
  return false;
}

void TLOBackImageV3::ExtractFigure(TLOAlphaMask* Mask) {
  // Meant to follow a HasFigure that returned true, since the place is passed on unchecked. The
  // mask must receive the picture before it is cleared below; afterwards the background paints its
  // plain fill.
  Mask->SetPicture(&BlendPicture());
  Mask->SetFillColorSpec(&BlendColor());
  Mask->SetBlendRatio(FFigureBlendRatio);
  Mask->SetObjectRect(FFilterRect);
  Mask->SetVisible(true);
  Mask->SetEnabled(true);
  BlendPicture().Assign(nullptr);
  FHasFigure = false;
}

void TLOBackImageV3::DefineProperties(TFiler& Filer) {
  TLOBackImage::DefineProperties(Filer);
  Filer.DefineProperty(
      "filterRect",
      [this](TReader& r) {
        // Exactly four integers in the order left, top, right, bottom; reader and writer must stay
        // in step.
        r.ReadListBegin();
        int32_t v[4] = {};
        for (int32_t& x : v) x = r.ReadInteger();
        r.ReadListEnd();
        FFilterRect = {v[0], v[1], v[2], v[3]};
      },
      [this](TWriter& w) {
        w.WriteListBegin();
        for (int32_t x : {FFilterRect.Left, FFilterRect.Top, FFilterRect.Right, FFilterRect.Bottom})
          w.WriteInteger(x);
        w.WriteListEnd();
      },
      true);
}

void TLOBackImageV3::AssignTo(TPersistent* Dest) const {
  TLOBackImage::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOBackImageV3*>(Dest)) {
    d->FSelectNo = FSelectNo;
    d->FFigureNo = FFigureNo;
    d->FShade = FShade;
    d->FFigureBlendRatio = FFigureBlendRatio;
    d->FFilterRect = FFilterRect;
    // Copied explicitly, because the base class copies the blend colour through SetBlendColor,
    // which does not set the mark.
    d->FHasFigure = FHasFigure;
    d->SetFitLabelMethod(FFitLabelMethod);
  }
}

void TLOBackImageV3::PaintFill(TCanvas& Canvas, const TRect& R) {
  // A blend picture takes precedence over the fit method. Without one, a nonzero method uses the
  // object rectangle instead of R, which Paint may have enlarged to keep the picture undistorted.
  if (!IsPictureEmpty(&BlendPicture()))
    PaintBlended(Canvas, R);
  else if (FFitLabelMethod != 0 && FillColor().GetKind() == cskBitmap)
    FillColor().Paint(Canvas, ObjectRect());  // stretched to the label
  else
    FillColor().Paint(Canvas, R);
}
