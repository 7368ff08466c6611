/*
 * Composes the picture of a profile photo and its mask from a filtered picture and an optional
 * frame, and turns the photos of older documents into such objects. ShowCurrentProfile fetches a
 * picture through one process-wide service and passes it to ApplyProfilePicture, which chooses the
 * clip rectangle. ComposeImage and ComposeMask both start from Layout, so their pixels line up
 * only while both use its rectangles. Older photos hold just the streamed values until
 * AssignUpgrade and UpgradeLegacyPhoto carry them over.
 */
#include "layout/objects/photo_objects.h"

#include <algorithm>
#include <cmath>

#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "graphics/formats/safe_bitmap.h"
#include "platform/classes/filer.h"
#include "platform/rtl/numerics.h"

using namespace vn::layout;

const TEnumInfo ProfilePhotoTypeInfo{"TProfilePhotoType", {"ptFace", "ptMark"}};

namespace {
// The static lives inside the function, so it is constructed at the first call and does not depend
// on the order in which other static objects start.
TGetProfilePicture& ProfilePictureService() {
  static TGetProfilePicture service;
  return service;
}
}  // namespace

void SetProfilePictureService(TGetProfilePicture Service) { ProfilePictureService() = std::move(Service); }

bool GetProfilePicture(TPicture& Picture, bool IsFace) {
  const TGetProfilePicture& service = ProfilePictureService();
  return service && service(Picture, IsFace);
}

VN_PUBLISHED(TLOProfilePhoto) {
  p.Enum(
      "PhotoType", [](const TLOProfilePhoto& o) { return int(o.PhotoType()); },
      [](TLOProfilePhoto& o, int v) { o.SetPhotoType(TProfilePhotoType(v)); }, ProfilePhotoTypeInfo);
  p.Integer("FrameNo", &TLOProfilePhoto::FrameNo, &TLOProfilePhoto::SetFrameNo).Default(0);
}

TLOProfilePhoto::TLOProfilePhoto(TComponent* AOwner) : TLOImage(AOwner), FProfileGuid(CreateGUID()) {}

bool TLOProfilePhoto::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOProfileLink>(this, iid, obj) || TLOImage::GetInterface(iid, obj);
}

// The fields are written directly, without the setters. The copy takes over the source's GUID in
// place of the one its constructor created.
void TLOProfilePhoto::AssignTo(TPersistent* Dest) const {
  TLOImage::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOProfilePhoto*>(Dest)) {
    d->FPhotoType = FPhotoType;
    d->FFrameNo = FFrameNo;
    d->FProfileGuid = FProfileGuid;
    d->FSavedClipRect = FSavedClipRect;
    d->FSavedPictureBounds = FSavedPictureBounds;
  }
}

void TLOProfilePhoto::DefineProperties(TFiler& Filer) {
  TLOImage::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "ProfileGuid",
      [this](TStream& s) {
        // The length is checked before the read, so a short block raises the error while the GUID
        // still has its old value.
        if (s.Size() - s.Position() < int64_t(sizeof FProfileGuid)) throw EReadError("ProfileGuid: too short");
        s.ReadBuffer(&FProfileGuid, sizeof FProfileGuid);
      },
      [this](TStream& s) { s.WriteBuffer(&FProfileGuid, sizeof FProfileGuid); }, true);
}

// The clip rectangle and the bounds belong together: ApplyProfilePicture puts the clip back only
// for a picture of exactly these bounds.
void TLOProfilePhoto::SaveClipState() {
  FSavedClipRect = ImageData().ClipFilter().ClipRect();
  const TPictureEx& p = ImageData().Picture();
  FSavedPictureBounds = {0, 0, p.Width(), p.Height()};
}

// With 300 x 400 saved, another 300 x 400 picture gets the saved clip. One of 600 x 800 does not,
// although its proportions are equal, because the clip is in picture pixels.
void TLOProfilePhoto::ApplyProfilePicture(const TPicture& Picture) {
  ImageData().Picture().Assign(&Picture);
  if (IsPictureEmpty(&Picture)) FramePicture().Assign(nullptr);
  const TRect bounds{0, 0, Picture.Width(), Picture.Height()};
  if (bounds == FSavedPictureBounds)
    ImageData().ClipFilter().SetClipRect(FSavedClipRect);
  else if (HasFrame())
    ImageData().ResetClipRect(FramePicture().Width(), FramePicture().Height());
}

bool TLOProfilePhoto::ShowCurrentProfile() {
  TPicture picture;
  if (!GetProfilePicture(picture, FPhotoType == ptFace)) return false;
  ApplyProfilePicture(picture);
  return true;
}

TRect TLOProfilePhoto::PlainPictureRect() {
  TPictureEx& f = ImageData().GetFilteredPicture();
  return FitRect({0, 0, f.Width(), f.Height()}, ObjectRect());
}

// A is the shown part in picture pixels, C the canvas with its origin at 0, 0, and F is A's size
// centred on C. With A 300 x 400 and a cover of 800 x 400, C is {0, 0, 800, 400} and F runs from
// 250 to 550 across.
void TLOProfilePhoto::Layout(TRect& A, TRect& C, TRect& F) {
  TPictureEx& f = ImageData().GetFilteredPicture();
  const TRect P{0, 0, f.Width(), f.Height()};
  A = HasFrame() ? FitRect({0, 0, FramePicture().Width(), FramePicture().Height()}, P) : P;
  const TRect cover = CoverRect(ObjectRect(), A);
  // An empty object takes the shown part's shape; an extreme one is cut to a sane size.
  int cw = RectWidth(cover), ch = RectHeight(cover);
  if (cw <= 0 || ch <= 0) {
    cw = RectWidth(A);
    ch = RectHeight(A);
  }
  // The limit is never below A's own side, so the cut takes away only margin around the shown
  // part.
  cw = std::min(cw, std::max(RectWidth(A), kMaxRenderSide));
  ch = std::min(ch, std::max(RectHeight(A), kMaxRenderSide));
  C = {0, 0, cw, ch};
  F = CenterRectAt({0, 0, RectWidth(A), RectHeight(A)}, RectCenter(C));
}

void TLOProfilePhoto::ComposeImage(TBitmap& Bitmap) {
  TPictureEx& f = ImageData().GetFilteredPicture();
  // Without a picture the bitmap is left as the caller passed it.
  if (IsPictureEmpty(&f)) return;
  TRect A, C, F;
  Layout(A, C, F);
  if (IsRectEmpty(C)) return;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(C.Right, C.Bottom);
  // The picture at its own size, centred; the frame over the shown part.
  const TRect at = CenterRectAt({0, 0, f.Width(), f.Height()}, RectCenter(C));
  // A picture larger than C starts at negative coordinates and the canvas cuts what sticks out.
  // ComposeMask centres the picture's own mask in the same way.
  Bitmap.Canvas().StretchDraw(at, f.Graphic());
  if (HasFrame()) {
    // Frame pixels of the key colour let the photo below show through, so this must be set before
    // the frame is drawn.
    SetPictureTransparent(&FramePicture(), kClipArtTransparent, true);
    Bitmap.Canvas().StretchDraw(F, FramePicture().Graphic());
  }
}

void TLOProfilePhoto::ComposeMask(vn::Dib& Mask, TSize Size) {
  TRect A, C, F;
  Layout(A, C, F);
  Mask = vn::Dib(Size.cx, Size.cy, 1);
  // In this mask 1 hides a pixel and 0 shows it. Everything starts hidden, and the steps below
  // open the parts that show.
  Mask.Fill(1);
  TPictureEx& f = ImageData().GetFilteredPicture();
  vn::Dib own;
  // If the image is not transparent, or its graphic is not a TSafetyBitmap, own stays empty and
  // the whole of F is opened instead.
  if (ImageData().IsTransparent())
    if (auto* s = dynamic_cast<TSafetyBitmap*>(f.Graphic())) s->GetMask(own);
  if (!own.Empty()) {
    // The picture's own mask where the picture is drawn (centred in C).
    const TRect at = CenterRectAt({0, 0, own.Width(), own.Height()}, RectCenter(C));
    // The limits keep both masks in range. A mask 400 wide on a canvas 300 wide has at.Left = -50,
    // so x = 0 reads its column 50.
    for (int y = std::max(at.Top, 0); y < std::min(at.Bottom, Size.cy); ++y)
      for (int x = std::max(at.Left, 0); x < std::min(at.Right, Size.cx); ++x)
        Mask.SetPixel(x, y, own.Pixel(x - at.Left, y - at.Top));
  } else {
    for (int y = std::max(F.Top, 0); y < std::min(F.Bottom, Size.cy); ++y)
      for (int x = std::max(F.Left, 0); x < std::min(F.Right, Size.cx); ++x) Mask.SetPixel(x, y, 0);
  }
  // This comes after the opening of pixels, since the frame works on what they left in the mask.
  ApplyFrameToMask(Mask, F);
  // Outside the frame rectangle nothing shows.
  for (int y = 0; y < Size.cy; ++y)
    for (int x = 0; x < Size.cx; ++x)
      if (!PtInRect(F, {x, y})) Mask.SetPixel(x, y, 1);
}

// --- older photos ---

VN_PUBLISHED(TLOPhoto) {
  p.Object("Picture", &TLOPhoto::Picture);
  p.Object("FramePicture", &TLOPhoto::FramePicture);
  p.Integer("Angle", &TLOPhoto::Angle, &TLOPhoto::SetAngle);
  p.Bool("Transparent", &TLOPhoto::Transparent, &TLOPhoto::SetTransparent).Default(false);
  p.Integer("TransparentColor", &TLOPhoto::TransparentColor, &TLOPhoto::SetTransparentColor)
      .Default(kClipArtTransparent);
  p.Float("OffsetX", &TLOPhoto::OffsetX, &TLOPhoto::OffsetX);
  p.Float("OffsetY", &TLOPhoto::OffsetY, &TLOPhoto::OffsetY);
  p.Float("Scale", &TLOPhoto::Scale, &TLOPhoto::Scale);
}
VN_PUBLISHED(TLOFacePhoto) {}
VN_PUBLISHED(TLOLogoPhoto) {}

TLOPhoto::TLOPhoto(TComponent* AOwner)
    : TLORectBase(AOwner), FPicture(std::make_unique<TPicture>()), FFramePicture(std::make_unique<TPicture>()) {}

TLOPhoto::~TLOPhoto() = default;

bool TLOPhoto::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDORotate>(this, iid, obj) || TLORectBase::GetInterface(iid, obj);
}

void TLOPhoto::SetAngle(int Value) {
  if (Value == FRotator.Angle()) return;
  FRotator.SetAngle(Value);
  UpdateBounds();
}

void TLOPhoto::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
  Invalidate();
}

void TLOPhoto::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor) return;
  FTransparentColor = Value;
  Changed();
  Invalidate();
}

// This copies one older photo to another. For any other destination the cast fails and only the
// base part is copied.
void TLOPhoto::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOPhoto*>(Dest)) {
    d->FPicture->Assign(FPicture.get());
    d->FFramePicture->Assign(FFramePicture.get());
    d->SetAngle(Angle());
    d->SetTransparent(FTransparent);
    d->SetTransparentColor(FTransparentColor);
    d->OffsetX = OffsetX;
    d->OffsetY = OffsetY;
    d->Scale = Scale;
  }
}

void TLOPhoto::AssignUpgrade(TPersistent* Dest, TProfilePhotoType Type) const {
  // The qualified call bypasses virtual dispatch. A plain AssignTo would reach the override in the
  // derived photo classes, which calls this method again without end.
  TLOPhoto::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOProfilePhoto*>(Dest)) {
    d->SetPhotoType(Type);
    d->SetFrameNo(0);
    UpgradeLegacyPhoto(*this, *d);
  }
}

// The unique_ptr frees the new photo if the assignment throws; on success the caller owns it.
TLabelObject* TLOPhoto::CreateProfilePhoto() const {
  auto photo = std::make_unique<TLOProfilePhoto>();
  photo->Assign(this);
  return photo.release();
}

void UpgradeLegacyPhoto(const TLOPhoto& Photo, TLOProfilePhoto& Dest) {
  Dest.SetImageSource(isFile);
  Dest.SetAngle(Photo.Angle());
  Dest.SetFramePicture(&Photo.FramePicture());
  Dest.ImageData().Picture().Assign(&Photo.Picture());
  // The source, angle and frame are already carried over here; an empty picture has no shown part
  // to work out.
  if (IsPictureEmpty(&Photo.Picture())) return;
  const int W = Photo.Picture().Width(), H = Photo.Picture().Height();
  // A scale of 0 or less (or none at all) in a damaged file shows the whole picture.
  const double scale = std::isfinite(Photo.Scale) && Photo.Scale > 0 ? Photo.Scale : 1.0;
  // Converting a double outside the range of int is undefined, hence the clamp before the cast.
  // NaN and infinity become 0.
  const auto whole = [](double v) {
    return std::isfinite(v) ? int(std::clamp(v, -1e9, 1e9)) : 0;  // truncates toward zero
  };
  // A picture of 400 x 300 at scale 2 shows 200 x 150 around its centre, {100, 75, 300, 225}.
  // OffsetX 0.25 then moves that by -100 to {0, 75, 200, 225}. A scale below 1 gives a rectangle
  // larger than the picture.
  TRect r = CenterRectAt({0, 0, whole(W / scale), whole(H / scale)}, RectCenter(TRect{0, 0, W, H}));
  OffsetRect(r, whole(-Photo.OffsetX * W), whole(-Photo.OffsetY * H));
  Dest.ImageData().ClipFilter().SetClipRect(r);
}
