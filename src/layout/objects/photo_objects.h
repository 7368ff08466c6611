#pragma once
// Photos bound to the document's profile: the face photo or the mark picture
// of the current profile, fitted undistorted into the object and optionally
// cut to a frame; and the photo classes of older documents, which are only
// read and upgraded.
#include <functional>
#include <memory>

#include "layout/objects/image_objects.h"
#include "platform/com/guid.h"

enum TProfilePhotoType : uint8_t { ptFace, ptMark };
extern const TEnumInfo ProfilePhotoTypeInfo;

// The editor's profile-picture service: copies the face (IsFace) or mark
// picture of the current document's profile into Picture, a placeholder when
// the profile has none. Installed by the editor at start-up.
using TGetProfilePicture = std::function<bool(TPicture& Picture, bool IsFace)>;
void SetProfilePictureService(TGetProfilePicture Service);
// False (and Picture untouched) while no service is installed.
bool GetProfilePicture(TPicture& Picture, bool IsFace);

class TLOProfilePhoto : public TLOImage, public IDOProfileLink {
  VN_CLASS(TLOProfilePhoto, TLOImage)
 public:
  explicit TLOProfilePhoto(TComponent* AOwner = nullptr);
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)

  int32_t FrameNo() const { return FFrameNo; }
  void SetFrameNo(int32_t Value) { FFrameNo = Value; }
  TProfilePhotoType PhotoType() const { return FPhotoType; }
  void SetPhotoType(TProfilePhotoType Value) { FPhotoType = Value; }
  void GetProfileGuid(GUID& Guid) override { Guid = FProfileGuid; }
  void SetProfileGuid(const GUID& Value) override { FProfileGuid = Value; }

  // Remembers the image data's clip rectangle and the picture's bounds (after
  // the photo got its picture from a profile or a document).
  void SaveClipState();
  const TRect& SavedClipRect() const { return FSavedClipRect; }
  const TRect& SavedPictureBounds() const { return FSavedPictureBounds; }
  // A profile's picture put in: an empty one drops the frame; a picture of
  // the saved bounds gets the saved clip back, another one the frame's
  // proportions when there is a frame.
  void ApplyProfilePicture(const TPicture& Picture);
  // The current profile's picture of this photo's type, through the service.
  bool ShowCurrentProfile();

  void DefineProperties(TFiler& Filer) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void ComposeImage(TBitmap& Bitmap) override;
  void ComposeMask(vn::Dib& Mask, TSize Size) override;
  TRect PlainPictureRect() override;
  // The frame is always drawn over the photo.
  bool FrameIsAlpha() const override { return false; }

 private:
  // Shown part A, canvas C and frame rectangle F of the composition.
  void Layout(TRect& A, TRect& C, TRect& F);
  int32_t FFrameNo = 0;
  TProfilePhotoType FPhotoType = ptFace;
  GUID FProfileGuid;
  TRect FSavedClipRect{};
  TRect FSavedPictureBounds{};
};

// The photo of older documents; only read, never placed on a site.
class TLOPhoto : public TLORectBase, public IDORotate {
  VN_CLASS(TLOPhoto, TLORectBase)
 public:
  explicit TLOPhoto(TComponent* AOwner = nullptr);
  ~TLOPhoto() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)

  TPicture& Picture() const { return *FPicture; }
  TPicture& FramePicture() const { return *FFramePicture; }
  int Angle() const { return FRotator.Angle(); }
  void SetAngle(int Value) override;
  int GetAngle() override { return Angle(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value);
  // The shown part's centre from the picture's centre, in picture widths
  // and heights (positive: left and up), and the magnification.
  double OffsetX = 0, OffsetY = 0, Scale = 1.0;

  bool KeepsAspectRatio() override { return true; }
  void SetSize(int W, int H) override { SetWidth(W), SetHeight(H); }
  void DrawOutline(TCanvas*) override {}

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  // A new profile photo assigned from this one (the upgrade).
  TLabelObject* CreateProfilePhoto() const;
  // For a profile photo destination: the type, no frame number, and the
  // picture, frame, angle and shown part.
  void AssignUpgrade(TPersistent* Dest, TProfilePhotoType Type) const;

 private:
  std::unique_ptr<TPicture> FPicture, FFramePicture;
  TRotator FRotator;
  bool FTransparent = false;
  TColor FTransparentColor = kClipArtTransparent;
};

#define VN_LEGACY_PHOTO(Name, Type)                                                 \
  class Name : public TLOPhoto, public IDOUpgrade {                                 \
    VN_CLASS(Name, TLOPhoto)                                                        \
   public:                                                                          \
    explicit Name(TComponent* AOwner = nullptr) : TLOPhoto(AOwner) {}               \
    VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)                                           \
    TLabelObject* CreateUpgraded() override { return CreateProfilePhoto(); }        \
                                                                                    \
   protected:                                                                       \
    bool GetInterface(const GUID& iid, void** obj) override {                       \
      return Offer<IDOUpgrade>(this, iid, obj) || TLOPhoto::GetInterface(iid, obj); \
    }                                                                               \
    void AssignTo(TPersistent* Dest) const override { AssignUpgrade(Dest, Type); }  \
  };
// The face photo and the logo photo of older documents.
VN_LEGACY_PHOTO(TLOFacePhoto, ptFace)
VN_LEGACY_PHOTO(TLOLogoPhoto, ptMark)
#undef VN_LEGACY_PHOTO

// The legacy photo's picture, frame, angle and shown part carried into a
// profile photo (clip rectangle in picture pixels).
void UpgradeLegacyPhoto(const TLOPhoto& Photo, TLOProfilePhoto& Dest);
