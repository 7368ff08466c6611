#pragma once
// The straight line and the arc between two end points: their centre line
// widened by the line width and filled with the line's fill.
#include <memory>

#include "layout/objects/label_object.h"
#include "layout/objects/rect_objects.h"
#include "graphics/fill_style.h"
#include "graphics/transformer.h"

class TLOLine : public TLabelObject,
                public IDOBlend,
                public IDORotate,
                public IDOLine,
                public IDORect,
                public IDOFrameColor,
                public IDODraw,
                public IDOEncloseBounds {
  VN_CLASS(TLOLine, TLabelObject)
 public:
  explicit TLOLine(TComponent* AOwner = nullptr);
  ~TLOLine() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  VN_DO_BLEND_FORWARD

  int StartX() const { return FStart.X; }
  int StartY() const { return FStart.Y; }
  int EndX() const { return FEnd.X; }
  int EndY() const { return FEnd.Y; }
  void SetStartX(int Value) { SetStartPoint({Value, FStart.Y}); }
  void SetStartY(int Value) { SetStartPoint({FStart.X, Value}); }
  void SetEndX(int Value) { SetEndPoint({Value, FEnd.Y}); }
  void SetEndY(int Value) { SetEndPoint({FEnd.X, Value}); }
  TColorSpec& LineColor() const { return *FLineColor; }
  void SetLineColor(const TColorSpec* Value);
  int LineWidth() const { return FLineWidth; }
  virtual void SetLineWidth(int Value);
  // Degrees from the end points: 0 points right, positive turns clockwise.
  int Angle() const;
  // The centre the line turns about.
  TPoint RotationCentre() const { return {FRotator.CX, FRotator.CY}; }

  // End points (IDOLine).
  void GetStartPoint(TPoint& P) override { P = FStart; }
  void GetEndPoint(TPoint& P) override { P = FEnd; }
  void SetStartPoint(TPoint Value) override;
  void SetEndPoint(TPoint Value) override;
  // IDORotate: turns both end points about the rotation centre; ignored
  // while the object is read from a stream.
  int GetAngle() override { return Angle(); }
  void SetAngle(int Value) override;
  // IDORect: the rectangle spanned by the end points.
  void GetRect(TRect& Rect) override;
  TColorSpec* GetFrameColor() override { return FLineColor.get(); }
  void SetFrameColor(TColorSpec* Value) override { SetLineColor(Value); }

  void MoveBy(int DX, int DY) override;
  void SetSize(int W, int H) override;
  void GetBoundsRect(TRect& Rect) override;
  void DrawTo(TCanvas* Canvas) override { TLabelObject::DrawTo(Canvas); }
  void DrawOutline(TCanvas* Canvas) override;
  bool HitTest(TPoint LogicalPoint) override;
  void PaintMask(TBitmap* Mask) override;

  // The centre line, built on first use after a change.
  const TStroke& CentreLine();

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  virtual void BuildCentreLine(TStroke& Line);
  // Drops the centre line and the bounds.
  void DropGeometry();
  // A changed end point: stored (within the layout range), then the centre,
  // bounds and notification follow.
  void StorePoint(TPoint& Field, const TPoint& P);
  // The midpoint of the end points.
  virtual void PlaceRotationCentre();
  TRotator FRotator;
  TPoint FStart{}, FEnd{};
  // The bounds follow the centre line and the width.
  bool FBoundsValid = false;
  TRect FBounds{};
  vn::layout::TWidenedBand FBand;

 private:
  void ColorChanged(TObject* Sender);
  std::unique_ptr<TColorSpec> FLineColor;
  int FLineWidth = 10;
  TStroke FCentreLine;
  bool FCentreValid = false;
};

class TLOCurve : public TLOLine, public IDOCurve {
  VN_CLASS(TLOCurve, TLOLine)
 public:
  explicit TLOCurve(TComponent* AOwner = nullptr) : TLOLine(AOwner) {}
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)

  // Signed distance of the curve's middle from the chord's middle.
  int Bulge() const { return FBulge; }
  void SetBulge(int Value);

  void GetStartPoint(TPoint& P) override { TLOLine::GetStartPoint(P); }
  void GetEndPoint(TPoint& P) override { TLOLine::GetEndPoint(P); }
  void SetStartPoint(TPoint Value) override { TLOLine::SetStartPoint(Value); }
  void SetEndPoint(TPoint Value) override { TLOLine::SetEndPoint(Value); }
  void BeginCurveEdit() override {}
  void EndCurveEdit() override {}
  void GetBulgePos(TPoint& P) override;
  void SetBulgePos(TPoint Value) override;

  void SetSize(int W, int H) override;
  void GetBoundsRect(TRect& Rect) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  void BuildCentreLine(TStroke& Line) override;
  // The centre of the bounds.
  void PlaceRotationCentre() override;

 private:
  int FBulge = 30;
};
