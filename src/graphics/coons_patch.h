#pragma once
// A distortion that bends paths through a Coons patch: four curved sides in
// the unit square map a source rectangle onto a target rectangle.
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/transformer.h"
#include "platform/com/guid.h"

// The sides in their stored order. Top and bottom run left to right, right
// and left top to bottom; neighbouring sides share their end points.
enum TCoonsSide : int { cdTop = 0, cdRight = 1, cdBottom = 2, cdLeft = 3 };

struct TCoonsPoint {
  long double X = 0, Y = 0;
  friend bool operator==(const TCoonsPoint&, const TCoonsPoint&) = default;
};

class TCoonsDistortion : public TTransformer {
  VN_CLASS(TCoonsDistortion, TTransformer)
 public:
  TCoonsDistortion();

  void Assign(const TPersistent* Source) override;
  void DefineProperties(TFiler& Filer) override;
  // The "Data" form: Id, four counts, the points as 80-bit extended pairs,
  // then one type byte per point. Bad counts leave the identity.
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream) const;

  const GUID& Id() const { return FId; }
  bool SameGUID(const TCoonsDistortion& Other) const { return FId == Other.FId; }
  bool IsIdentity() const;
  void Clear();

  int GetCount(int Side) const { return int(FSides[Side].Points.size()); }
  // Resizing makes every point of the side a corner.
  void SetCount(int Side, int N);
  // Outside 0..Count-1 the outline continues into the neighbouring sides.
  TCoonsPoint GetPoint(int Side, int Index) const;
  // Setting an end point sets the shared end of the neighbour too.
  void SetPoint(int Side, int Index, const TCoonsPoint& P);
  // 0 (corner) outside the side.
  uint8_t GetPointType(int Side, int Index) const;

  void SetSourceRect(const TRect& Value);
  void SetTargetRect(const TRect& Value);
  const TRect& SourceRect() const { return FSource; }
  const TRect& TargetRect() const { return FTarget; }

  // Ratio 100 keeps the sides, 0 straightens them.
  void BlendEdges(int Ratio);
  void TransformPoint(TPoint& P) override;
  // The patch at unit coordinates (u, v), unclamped.
  TCoonsPoint Evaluate(long double U, long double V);

 private:
  struct TSide {
    std::vector<TCoonsPoint> Points;
    std::vector<uint8_t> Types;
  };
  // A side as evaluated: at least two points, with one extra point and
  // parameter beyond each end taken from the neighbours.
  struct TEvalSide {
    std::vector<TCoonsPoint> P;  // index k + 1 holds vertex k
    std::vector<long double> T;
    std::vector<uint8_t> Types;
    int N = 0;
  };
  void Recalculate();
  TCoonsPoint EvalSide(const TEvalSide& S, long double t) const;
  TCoonsPoint PointAround(int Side, int Index, int Depth) const;
  static void SetRect(const TRect& R, TRect& Dest, long double& W, long double& H, long double& RW,
                      long double& RH);

  GUID FId;
  std::array<TSide, 4> FSides;
  TRect FSource, FTarget;
  long double FSourceW = 0, FSourceH = 0, FSourceRW = 0, FSourceRH = 0;
  long double FTargetW = 0, FTargetH = 0, FTargetRW = 0, FTargetRH = 0;
  bool FNeedsRecalc = true;
  bool FSettingCorner = false;
  std::array<TEvalSide, 4> FEval;
  TCoonsPoint FTopLeft, FTopRight, FBottomRight, FBottomLeft;
};

namespace vn::graphics {
// 80-bit extended values exactly as stored (little-endian, 10 bytes).
long double ReadExtended(const uint8_t Bytes[10]);
void WriteExtended(long double Value, uint8_t Bytes[10]);
}  // namespace vn::graphics
