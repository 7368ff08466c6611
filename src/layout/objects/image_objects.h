#pragma once
// Picture layout objects: a picture with its filters, an optional frame
// picture laid over it (or used as an opacity mask), any angle, and a cached
// composition with its transparency mask.
#include <memory>

#include "layout/objects/alpha_mask.h"
#include "graphics/image_data.h"

enum TImageSource : uint8_t { isFile, isOnePoint, isTwain, isPlugin };
extern const TEnumInfo ImageSourceInfo;

// Frame pixels of exactly this colour punch transparent holes.
constexpr TColor kFrameHoleColor = TColor(0x607090);
// The transparent colour of clip art and frame pictures.
constexpr TColor kClipArtTransparent = TColor(0xF0F0F0);

class TLOImage : public TLORectBase, public IDOBlend, public IDORotate {
  VN_CLASS(TLOImage, TLORectBase)
 public:
  explicit TLOImage(TComponent* AOwner = nullptr);
  ~TLOImage() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  VN_DO_BLEND_FORWARD

  TImageData& ImageData() const { return *FImageData; }
  void SetImageData(const TImageData* Value) { FImageData->Assign(Value); }
  TPictureEx& FramePicture() const { return *FFramePicture; }
  void SetFramePicture(const TPicture* Value) { FFramePicture->Assign(Value); }
  bool AlphaFrame() const { return FAlphaFrame; }
  void SetAlphaFrame(bool Value);
  int Angle() const { return FRotator.Angle(); }
  void SetAngle(int Value) override;
  int GetAngle() override { return Angle(); }
  TImageSource ImageSource() const { return FImageSource; }
  void SetImageSource(TImageSource Value) { FImageSource = Value; }
  // The image data's source picture; both mark the older picture property as used.
  TPictureEx& GetPicture() const;
  void SetPicture(const TPicture* Value);
  bool LegacyPictureRead() const { return FLegacyPictureRead; }

  TSize GetPictureFitSize(const TPicture* Picture);
  void FitToPicture();
  // Whether the composed picture is built (a test of the cache's life).
  bool RenderCacheBuilt() const { return FRenderCache->Graphic() != nullptr; }

  void Loaded() override;
  bool NeedsBlendPaint() override;
  void PaintMask(TBitmap* Mask) override;
  void Notify(TObject* Sender, const GUID& Kind) override;
  bool HitTest(TPoint LogicalPoint) override;
  void GetBoundsRect(TRect& Rect) override;
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  bool KeepsAspectRatio() override { return true; }
  void SetObjectRect(const TRect& Value) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  void ObjectRectChanged() override;

  bool HasFrame() const;
  void DropRenderCache() { FRenderCache->SetGraphic(nullptr); }
  void EnsureRenderCache();
  // The colour part of the composition, into a new 24-bit bitmap.
  virtual void ComposeImage(TBitmap& Bitmap);
  // The transparency of a composition of Size (1 bit, white = transparent).
  virtual void ComposeMask(vn::Dib& Mask, TSize Size);
  // Where angle 0 without a frame paints the filtered picture.
  virtual TRect PlainPictureRect();
  // Whether the frame limits the coverage instead of being drawn.
  virtual bool FrameIsAlpha() const { return FAlphaFrame && HasFrame(); }
  // The frame laid over Rect of Mask: opaque only where the frame is, holes
  // where it has the hole colour.
  void ApplyFrameToMask(vn::Dib& Mask, const TRect& Rect);
  TRotator& Rotator() { return FRotator; }

 private:
  bool FAlphaFrame = false;
  std::unique_ptr<TImageData> FImageData;
  TRotator FRotator;
  std::unique_ptr<TPictureEx> FFramePicture;
  std::unique_ptr<TPictureEx> FRenderCache;
  TImageSource FImageSource = isFile;
  mutable bool FLegacyPictureRead = false;
  bool FRendering = false;
};

class TLOImageV3 : public TLOImage {
  VN_CLASS(TLOImageV3, TLOImage)
 public:
  explicit TLOImageV3(TComponent* AOwner = nullptr) : TLOImage(AOwner) {}
  int32_t SelectNo() const { return FSelectNo; }
  void SetSelectNo(int32_t Value) { FSelectNo = Value; }
  int32_t FrameNo() const { return FFrameNo; }
  void SetFrameNo(int32_t Value) { FFrameNo = Value; }

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  int32_t FSelectNo = 0;
  int32_t FFrameNo = 0;
};

// A one-colour gallery figure turned into a mask of the same place whose
// fill is the figure's colour.
void ConvertImageToAlphaMask(TLOImageV3* Image, TLOAlphaMask* Mask);
// Whether the document reader converts this image: a one-colour gallery
// figure (item ranges 0 and 4), transparent, without active filters.
bool IsOneColorFigure(TLOImageV3* Image);
