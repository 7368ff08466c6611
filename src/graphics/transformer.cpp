#include "graphics/transformer.h"

#include <cmath>
#include <numbers>

#include "base/geometry_utils.h"

VN_PUBLISHED(TTransformer) {}
VN_PUBLISHED(TRotator) {}

void TTransformer::TransformStroke(TStroke& Stroke) {
  for (int i = 0; i < Stroke.GetCount(); ++i) TransformPoint(Stroke.GetPoint(i));
}

void TRotator::SetAngle(int Value) {
  FAngle = Value;
  const long double a = Value * std::numbers::pi_v<long double> / 180;
  FSin = std::sin(a);
  FCos = std::cos(a);
}

void TRotator::TransformPoint(TPoint& P) {
  const long double dx = P.X - (long double)CX, dy = P.Y - (long double)CY;
  P = {CX + RoundOff(double(dx * FCos - dy * FSin)), CY + RoundOff(double(dx * FSin + dy * FCos))};
}
