#pragma once
// A straight line drawn with a picture: a tile repeated along the line from
// its start point to its end point, the strip as high as the line is wide.
#include <memory>

#include "layout/objects/line_objects.h"
#include "graphics/picture_ex.h"

class TLODecoLine : public TLOLine {
  VN_CLASS(TLODecoLine, TLOLine)
 public:
  explicit TLODecoLine(TComponent* AOwner = nullptr);
  ~TLODecoLine() override;

  // The tile.
  TPictureEx& Image() const { return *FImage; }
  void SetImage(const TPicture* Value) { FImage->Assign(Value); }
  // Whether the strip is mapped onto the line (a test of the cache's life).
  bool RenderCacheBuilt() const { return FRenderCache->Graphic() != nullptr; }
  // The rendering's box minus the line's normalised rectangle, side by side.
  const TRect& RenderOffsets() const { return FRenderOffsets; }

  void MoveBy(int DX, int DY) override;
  void SetStartPoint(TPoint Value) override;
  void SetEndPoint(TPoint Value) override;
  // 0 or less becomes 1.
  void SetLineWidth(int Value) override;
  void DrawOutline(TCanvas* Canvas) override;
  // The rectangle around the segment, LineWidth + 4 wide, ending flat at the
  // end points; corners from the start point's side above the line.
  void BuildOutline(TStroke& Stroke);

 protected:
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  void EnsureRenderCache();

 private:
  void DropRenderCache() { FRenderCache->SetGraphic(nullptr); }
  std::unique_ptr<TPictureEx> FImage;
  TRect FRenderOffsets{};
  std::unique_ptr<TPictureEx> FRenderCache;
};

class TLODecoLineV3 : public TLODecoLine {
  VN_CLASS(TLODecoLineV3, TLODecoLine)
 public:
  explicit TLODecoLineV3(TComponent* AOwner = nullptr) : TLODecoLine(AOwner) {}
  int32_t SelectNo() const { return FSelectNo; }
  void SetSelectNo(int32_t Value) { FSelectNo = Value; }

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  int32_t FSelectNo = 0;
};

// A horizontal line six tiles long at the tile's size at 180 dpi.
void FitDecoLineToImage(TLODecoLine* Line);
