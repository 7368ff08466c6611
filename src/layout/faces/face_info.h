#pragma once
// The shape of one label face: its cut rectangle, outline, centre hole,
// bleed and purpose, and how it is drawn and clipped.
#include "platform/classes/persistent.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/region.h"

enum TFaceShape { fsRect, fsDoughnut, fsEllipse, fsRoundRect, fsRectCD, fsBarrelCD };
using TFaceShapes = TSet<TFaceShape>;

enum TCenterShape { csEllipse, csBarrel };

namespace vn::layout {
extern const TEnumInfo FaceShapeInfo;
extern const TEnumInfo CenterShapeInfo;
}  // namespace vn::layout

class TFaceInfo : public TPersistent {
  VN_CLASS(TFaceInfo, TPersistent)
 public:
  TFaceInfo() = default;

  void Assign(const TPersistent* Source) override;

  // Document units (0.1 mm); the cut line.
  const TRect& Rect() const { return FRect; }
  void SetRect(const TRect& Value) { FRect = Value; }
  int32_t CutCenterWidth() const { return FCutCenterWidth; }
  void SetCutCenterWidth(int32_t Value) { FCutCenterWidth = Value; }
  int32_t CutCenterHeight() const { return FCutCenterHeight; }
  void SetCutCenterHeight(int32_t Value) { FCutCenterHeight = Value; }
  TFaceShape FaceShape() const { return FFaceShape; }
  void SetFaceShape(TFaceShape Value) { FFaceShape = Value; }
  const AnsiString& FacePurpose() const { return FFacePurpose; }
  void SetFacePurpose(const AnsiString& Value) { FFacePurpose = Value; }
  // Bleed beyond the cut line on every side and into the hole.
  int32_t FaceMargin() const { return FFaceMargin; }
  void SetFaceMargin(int32_t Value) { FFaceMargin = Value; }
  TCenterShape CenterShape() const { return FCenterShape; }
  void SetCenterShape(TCenterShape Value) { FCenterShape = Value; }
  int32_t RoundSize() const { return FRoundSize; }
  void SetRoundSize(int32_t Value) { FRoundSize = Value; }

  void GetBleedRect(TRect& R) const;
  // The inverse of GetBleedRect.
  void SetBleedRect(const TRect& Value);
  void GetCenterHoleRect(TRect& R) const;
  void GetBleedCenterHoleRect(TRect& R) const;
  bool HasCenterHole() const;

  // With the canvas's pen, brush and mapping; coordinates in document units.
  void Draw(TCanvas& Canvas, bool AtOrigin, bool CenterMark) const;
  void DrawTrimLine(TCanvas& Canvas, bool AtOrigin) const;
  void DrawCenterHole(TCanvas& Canvas) const;
  // A new region (device units with a canvas, else document units); the
  // caller deletes it.
  HRGN CreateRegion(TCanvas* Canvas, bool WithHole) const;

  static AnsiString GetShapeCaptions();
  // The integer "FaceType" of older paper data.
  void SetFaceType(int32_t Value);

 private:
  TRect DrawOutline(TCanvas& Canvas, TRect R, TRect Hole, int dx, int dy) const;

  TRect FRect{};
  int32_t FCutCenterWidth = 410;
  int32_t FCutCenterHeight = 410;
  TFaceShape FFaceShape = fsRect;
  AnsiString FFacePurpose;
  int32_t FFaceMargin = 0;
  TCenterShape FCenterShape = csEllipse;
  int32_t FRoundSize = 100;
};
