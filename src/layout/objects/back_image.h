#pragma once
// The background of a label face: a fill in the face's shape (centre hole
// kept white), an optional frame band along its edge and a second colour
// blended over the fill through a grey picture. It lies under everything
// and is never hit.
#include <memory>

#include "layout/objects/alpha_mask.h"
#include "layout/faces/face_info.h"

class TLOBackImage : public TLORectBase, public IDOFaceInfo {
  VN_CLASS(TLOBackImage, TLORectBase)
 public:
  explicit TLOBackImage(TComponent* AOwner = nullptr);
  ~TLOBackImage() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)

  void SetFaceInfo(TFaceInfo* Value) override { FFaceInfo->Assign(Value); }
  TFaceInfo* GetFaceInfo() override { return FFaceInfo.get(); }
  TColorSpec& FillColor() const { return *FFillColor; }
  void SetFillColor(const TColorSpec* Value) { FFillColor->Assign(Value); }
  TColorSpec& FrameColor() const { return *FFrameColor; }
  void SetFrameColor(const TColorSpec* Value) { FFrameColor->Assign(Value); }
  int FrameWidth() const { return FFrameWidth; }
  void SetFrameWidth(int Value);
  TColorSpec& BlendColor() const { return *FBlendColor; }
  void SetBlendColor(const TColorSpec* Value) { FBlendColor->Assign(Value); }
  TPictureEx& BlendPicture() const { return *FBlendPicture; }
  void SetBlendPicture(const TPicture* Value) { FBlendPicture->Assign(Value); }
  // The strength of the blend colour in percent (not an opacity of the object).
  int BackBlendRatio() const { return FBlendRatio; }
  void SetBackBlendRatio(int Value);
  // Where older streams' "Image" lands: the fill's picture, the fill made a picture fill.
  TPictureEx& LegacyImage() const;

  // No frame, plain white, no blend picture.
  void Clear();
  void Notify(TObject* Sender, const GUID& Kind) override;
  bool HitTest(TPoint) override { return false; }
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  // Paints the fill into R (inside the face's clip).
  virtual void PaintFill(TCanvas& Canvas, const TRect& R);
  // The fill into D, the blend colour mixed in through the blend picture.
  void PaintBlended(TCanvas& Canvas, const TRect& R);

 private:
  bool FEllipseClip = false, FCenterClip = false;
  int32_t FCenterRadius = 0;
  std::unique_ptr<TFaceInfo> FFaceInfo;
  std::unique_ptr<TColorSpec> FFillColor, FFrameColor;
  int32_t FFrameWidth = 0;
  std::unique_ptr<TColorSpec> FBlendColor;
  std::unique_ptr<TPictureEx> FBlendPicture;
  int32_t FBlendRatio = 100;
  friend class TLOBackImageV3;
};

class TLOBackImageV3 : public TLOBackImage {
  VN_CLASS(TLOBackImageV3, TLOBackImage)
 public:
  explicit TLOBackImageV3(TComponent* AOwner = nullptr) : TLOBackImage(AOwner) {}

  bool Shade() const { return FShade; }
  void SetShade(bool Value) { FShade = Value; }
  const TRect& FilterRect() const { return FFilterRect; }
  void SetFilterRect(const TRect& Value) { FFilterRect = Value; }
  int32_t FigureNo() const { return FFigureNo; }
  void SetFigureNo(int32_t Value) { FFigureNo = Value; }
  int32_t SelectNo() const { return FSelectNo; }
  void SetSelectNo(int32_t Value) { FSelectNo = Value; }
  int32_t FitLabelMethod() const { return FFitLabelMethod; }
  void SetFitLabelMethod(int32_t Value);
  // The older figure colour: the blend colour's colour; setting it marks a figure.
  TColor FigureColor() const { return BlendColor().Color(); }
  void SetFigureColor(TColor Value);
  // The figure's opacity while there is a figure, else the blend strength.
  int FigureBlendRatio() const { return FHasFigure ? FFigureBlendRatio : BackBlendRatio(); }
  void SetFigureBlendRatio(int Value);

  // A figure with a place of its own; an empty place clears the mark.
  bool HasFigure();
  // The figure moved out into Mask; the blend picture goes.
  void ExtractFigure(TLOAlphaMask* Mask);
  void DefineProperties(TFiler& Filer) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  void PaintFill(TCanvas& Canvas, const TRect& R) override;

 private:
  bool FShade = false;
  TRect FFilterRect{};
  int32_t FFigureBlendRatio = 100;
  int32_t FFigureNo = 0;
  int32_t FSelectNo = 0;
  bool FHasFigure = false;
  int32_t FFitLabelMethod = 0;
};

// No frame, plain white fill, no blend picture: a label holding only this has no design.
bool IsBlankBackground(TDrawObject* Object);
