#pragma once
// Gradations over a list of colours in seven geometric kinds, rendered
// through a 128 x 128 index map (0..1023) and a 1024-entry colour table
// into a 128 x 128 picture that is then stretched into the target.
#include <array>
#include <memory>
#include <vector>

#include "platform/classes/properties.h"
#include "platform/gdi/graphic.h"

using TColorArray = std::vector<TColor>;

enum rgGradationKind {
  rgkSimple,
  rgkBoxToRim,
  rgkBoxToCenter,
  rgkCircleToRim,
  rgkCircleToCenter,
  rgkConeClockwise,
  rgkConeCounterClockwise
};
enum rgGradationDir {
  rgdLeftToRight,
  rgdRightToLeft,
  rgdTopToBottom,
  rgdBottomToTop,
  rgdLeftTopToRightBottom,
  rgdRightTopToLeftBottom,
  rgdRightBottomToLeftTop,
  rgdLeftBottomToRightTop,
  rgdCenterToRim,
  rgdRimToCenter
};
extern const TEnumInfo rgGradationKindInfo;
extern const TEnumInfo rgGradationDirInfo;

constexpr int kGradSize = 128;
constexpr int kGradLevels = 1024;

class TGradFill {
 public:
  TGradFill() = default;
  virtual ~TGradFill() = default;

  int Count() const { return FCount; }
  void SetCount(int Value);
  // Indices outside 0..255 are ignored; one at or past Count grows the list.
  void SetColor(int Index, TColor Color);
  bool Reverse = false;

  virtual void BuildColorTable();
  virtual void BuildMap() = 0;
  // Builds map and table, then paints the 128 x 128 picture (pf24bit).
  void Render(TBitmap& Bitmap);

  uint16_t MapAt(int Row, int Col) const { return FMap[Row * kGradSize + Col]; }
  // Red, green, blue of table entry i.
  const std::array<uint8_t, 3>& TableAt(int i) const { return FTable[i]; }

 protected:
  std::vector<TColor> FColors{0};  // Count + 1 entries
  int FCount = 0;
  std::array<uint16_t, kGradSize * kGradSize> FMap{};
  std::array<std::array<uint8_t, 3>, kGradLevels> FTable{};
};

class TGradFillAngled : public TGradFill {
 public:
  void SetAngle(int Value);
  int Angle() const { return FAngle; }
  void BuildMap() override;

 protected:
  int FAngle = 0;
};

class TGradFillDiamond : public TGradFillAngled {
 public:
  void BuildMap() override;
};

class TGradFillCircle : public TGradFill {
 public:
  void BuildMap() override;

 private:
  int FMaxDistance = 0;
};

class TGradFillCone : public TGradFill {
 public:
  void SetAngle(int Value);
  int Angle() const { return FAngle; }
  void BuildColorTable() override;
  void BuildMap() override;

 private:
  int FAngle = 0, FOffset = 0;
};

// 0 at or below Low, 1023 at or above High, else MulDiv(Value - Low, 1024, High - Low).
int GradIndex(int Value, int Low, int High);

// The filler of a kind with its colours, reverse flag and angle set.
std::unique_ptr<TGradFill> MakeGradFill(const TColorArray& Colors, int Angle, rgGradationKind Kind);
// Paints the gradation into Rect; nothing for an empty colour list.
void PaintGradient(TCanvas& Canvas, const TRect& Rect, const TColorArray& Colors, int Angle, rgGradationKind Kind);

int GradDirToAngle(rgGradationDir Dir);
rgGradationDir GradKindAngleToDir(rgGradationKind Kind, int Angle);
