#include "graphics/coons_patch.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/classes/filer.h"
#include "platform/rtl/little_endian.h"
#include "platform/rtl/streams.h"

VN_PUBLISHED(TCoonsDistortion) {}

namespace vn::graphics {
// On x86 the long double is the 80-bit format itself, so values pass through
// bit for bit; elsewhere they go through double.
long double ReadExtended(const uint8_t Bytes[10]) {
  if constexpr (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384) {
    long double v = 0;
    std::memcpy(&v, Bytes, 10);
    return v;
  } else {
    return vn::ExtendedToDouble(Bytes);
  }
}

void WriteExtended(long double Value, uint8_t Bytes[10]) {
  if constexpr (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384) {
    std::memcpy(Bytes, &Value, 10);
  } else {
    vn::DoubleToExtended(double(Value), Bytes);
  }
}
}  // namespace vn::graphics

namespace {
// The straight sides of the unit square.
const TCoonsPoint kStraight[4][2] = {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{0, 1}, {1, 1}}, {{0, 0}, {0, 1}}};

TCoonsPoint Mid(const TCoonsPoint& a, const TCoonsPoint& b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

long double Param(int k, int n) { return n < 2 ? 0.0L : (long double)k / (n - 1); }

int ClampToInt(long double v) {
  if (!(v == v)) return 0;
  if (v >= (long double)INT_MAX) return INT_MAX;
  if (v <= (long double)INT_MIN) return INT_MIN;
  return int(v);
}

}  // namespace

TCoonsDistortion::TCoonsDistortion() : FId(CreateGUID()) {}

void TCoonsDistortion::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TCoonsDistortion*>(Source);
  if (!src || src == this) return;
  FId = src->FId;
  FSides = src->FSides;
  FSource = src->FSource;
  FTarget = src->FTarget;
  FSourceW = src->FSourceW, FSourceH = src->FSourceH, FSourceRW = src->FSourceRW, FSourceRH = src->FSourceRH;
  FTargetW = src->FTargetW, FTargetH = src->FTargetH, FTargetRW = src->FTargetRW, FTargetRH = src->FTargetRH;
  FNeedsRecalc = src->FNeedsRecalc;
  FEval = src->FEval;
  FTopLeft = src->FTopLeft, FTopRight = src->FTopRight;
  FBottomRight = src->FBottomRight, FBottomLeft = src->FBottomLeft;
}

void TCoonsDistortion::DefineProperties(TFiler& Filer) {
  inherited::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { ReadData(s); }, [this](TStream& s) { WriteData(s); }, true);
}

void TCoonsDistortion::ReadData(TStream& Stream) {
  const int64_t remaining = Stream.Size() - Stream.Position();
  if (remaining < 32) {
    // Too short to hold even the counts: a damaged value reads as no distortion.
    Stream.Seek(0, soEnd);
    Clear();
    return;
  }
  uint8_t head[32];
  Stream.ReadBuffer(head, 32);
  static_assert(sizeof(GUID) == 16);
  std::memcpy(&FId, head, 16);
  int64_t counts[4], total = 0;
  bool sound = true;
  for (int s = 0; s < 4; ++s) {
    counts[s] = int32_t(vn::LoadLE32(head + 16 + 4 * s));
    if (counts[s] < 0) sound = false;
    total += counts[s];
  }
  if (!sound || 32 + 21 * total > remaining) {
    Clear();
    return;
  }
  for (int s = 0; s < 4; ++s) {
    FSides[s].Points.assign(size_t(counts[s]), {});
    FSides[s].Types.assign(size_t(counts[s]), 0);
  }
  uint8_t buf[20];
  for (auto& side : FSides)
    for (auto& p : side.Points) {
      Stream.ReadBuffer(buf, 20);
      p.X = vn::graphics::ReadExtended(buf);
      p.Y = vn::graphics::ReadExtended(buf + 10);
    }
  for (auto& side : FSides)
    if (!side.Types.empty()) Stream.ReadBuffer(side.Types.data(), int(side.Types.size()));
  FNeedsRecalc = true;
}

void TCoonsDistortion::WriteData(TStream& Stream) const {
  uint8_t head[32];
  std::memcpy(head, &FId, 16);
  for (int s = 0; s < 4; ++s) vn::StoreLE32(head + 16 + 4 * s, uint32_t(GetCount(s)));
  Stream.WriteBuffer(head, 32);
  uint8_t buf[20];
  for (const auto& side : FSides)
    for (const auto& p : side.Points) {
      vn::graphics::WriteExtended(p.X, buf);
      vn::graphics::WriteExtended(p.Y, buf + 10);
      Stream.WriteBuffer(buf, 20);
    }
  for (const auto& side : FSides)
    if (!side.Types.empty()) Stream.WriteBuffer(side.Types.data(), int(side.Types.size()));
}

bool TCoonsDistortion::IsIdentity() const {
  for (const auto& side : FSides)
    if (!side.Points.empty()) return false;
  return true;
}

void TCoonsDistortion::Clear() {
  for (int s = 0; s < 4; ++s) SetCount(s, 0);
}

void TCoonsDistortion::SetCount(int Side, int N) {
  if (Side < 0 || Side > 3 || N < 0 || N == GetCount(Side)) return;
  FSides[Side].Points.resize(size_t(N));
  FSides[Side].Types.assign(size_t(N), 0);
  FNeedsRecalc = true;
}

TCoonsPoint TCoonsDistortion::PointAround(int Side, int Index, int Depth) const {
  const int n = GetCount(Side);
  if (Index >= 0 && Index < n) return FSides[Side].Points[size_t(Index)];
  // A walk around sides too short to reach stops here.
  if (Depth >= 4) return n > 0 ? FSides[Side].Points[Index < 0 ? 0 : size_t(n - 1)] : TCoonsPoint{};
  const int before = -Index, after = Index - (n - 1);
  const int nt = GetCount(cdTop), nr = GetCount(cdRight), nb = GetCount(cdBottom), nl = GetCount(cdLeft);
  switch (Side) {
    case cdTop: return Index < 0 ? PointAround(cdLeft, before, Depth + 1) : PointAround(cdRight, after, Depth + 1);
    case cdRight:
      return Index < 0 ? PointAround(cdTop, nt - 1 - before, Depth + 1)
                       : PointAround(cdBottom, nb - 1 - after, Depth + 1);
    case cdBottom:
      return Index < 0 ? PointAround(cdLeft, nl - 1 - before, Depth + 1)
                       : PointAround(cdRight, nr - 1 - after, Depth + 1);
    default: return Index < 0 ? PointAround(cdTop, before, Depth + 1) : PointAround(cdBottom, after, Depth + 1);
  }
}

TCoonsPoint TCoonsDistortion::GetPoint(int Side, int Index) const {
  if (Side < 0 || Side > 3) return {};
  return PointAround(Side, Index, 0);
}

void TCoonsDistortion::SetPoint(int Side, int Index, const TCoonsPoint& P) {
  if (Side < 0 || Side > 3) return;
  const int n = GetCount(Side);
  if (Index < 0 || Index >= n) return;
  FSides[Side].Points[size_t(Index)] = P;
  FNeedsRecalc = true;
  if (FSettingCorner) return;
  FSettingCorner = true;
  const bool first = Index == 0, last = Index == n - 1;
  switch (Side) {
    case cdTop:
      if (first) SetPoint(cdLeft, 0, P);
      if (last) SetPoint(cdRight, 0, P);
      break;
    case cdRight:
      if (first) SetPoint(cdTop, GetCount(cdTop) - 1, P);
      if (last) SetPoint(cdBottom, GetCount(cdBottom) - 1, P);
      break;
    case cdBottom:
      if (first) SetPoint(cdLeft, GetCount(cdLeft) - 1, P);
      if (last) SetPoint(cdRight, GetCount(cdRight) - 1, P);
      break;
    default:
      if (first) SetPoint(cdTop, 0, P);
      if (last) SetPoint(cdBottom, 0, P);
      break;
  }
  FSettingCorner = false;
}

uint8_t TCoonsDistortion::GetPointType(int Side, int Index) const {
  if (Side < 0 || Side > 3 || Index < 0 || Index >= GetCount(Side)) return 0;
  return FSides[Side].Types[size_t(Index)];
}

void TCoonsDistortion::SetRect(const TRect& R, TRect& Dest, long double& W, long double& H, long double& RW,
                               long double& RH) {
  Dest = R;
  W = (long double)R.Right - R.Left;
  H = (long double)R.Bottom - R.Top;
  RW = W == 0 ? 0 : 1 / W;
  RH = H == 0 ? 0 : 1 / H;
}

void TCoonsDistortion::SetSourceRect(const TRect& Value) {
  SetRect(Value, FSource, FSourceW, FSourceH, FSourceRW, FSourceRH);
}
void TCoonsDistortion::SetTargetRect(const TRect& Value) {
  SetRect(Value, FTarget, FTargetW, FTargetH, FTargetRW, FTargetRH);
}

void TCoonsDistortion::BlendEdges(int Ratio) {
  const long double r = Ratio / 100.0L;
  // Top and bottom carry the corners to the right and left sides.
  for (int side : {int(cdTop), int(cdBottom)}) {
    const int n = GetCount(side);
    const long double base = side == cdTop ? 0 : 1;
    for (int j = 0; j < n; ++j) {
      const TCoonsPoint p = FSides[side].Points[size_t(j)];
      const long double t = Param(j, n);
      SetPoint(side, j, {t + r * (p.X - t), base + r * (p.Y - base)});
    }
  }
  for (int side : {int(cdRight), int(cdLeft)}) {
    const int n = GetCount(side);
    const long double base = side == cdRight ? 1 : 0;
    for (int j = 1; j < n - 1; ++j) {
      TCoonsPoint& p = FSides[side].Points[size_t(j)];
      const long double t = Param(j, n);
      p = {base + r * (p.X - base), t + r * (p.Y - t)};
    }
  }
  FNeedsRecalc = true;
}

void TCoonsDistortion::Recalculate() {
  // A side of fewer than two points is evaluated as its straight side.
  std::array<std::vector<TCoonsPoint>, 4> pts;
  for (int s = 0; s < 4; ++s) {
    if (GetCount(s) >= 2) {
      pts[s] = FSides[s].Points;
      FEval[s].Types = FSides[s].Types;
    } else {
      pts[s].assign(kStraight[s], kStraight[s] + 2);
      FEval[s].Types.assign(2, 0);
    }
  }
  const int nt = int(pts[cdTop].size()), nr = int(pts[cdRight].size()), nb = int(pts[cdBottom].size()),
            nl = int(pts[cdLeft].size());
  struct Beyond {
    TCoonsPoint P;
    long double T;
  };
  auto setup = [&](int s, Beyond before, Beyond after) {
    TEvalSide& e = FEval[s];
    const int n = int(pts[s].size());
    e.N = n;
    e.P.resize(size_t(n + 2));
    e.T.resize(size_t(n + 2));
    e.P[0] = before.P;
    e.T[0] = before.T;
    for (int k = 0; k < n; ++k) {
      e.P[size_t(k + 1)] = pts[s][size_t(k)];
      e.T[size_t(k + 1)] = Param(k, n);
    }
    e.P[size_t(n + 1)] = after.P;
    e.T[size_t(n + 1)] = after.T;
  };
  setup(cdTop, {pts[cdLeft][1], -Param(1, nl)}, {pts[cdRight][1], 1 + Param(1, nr)});
  setup(cdRight, {pts[cdTop][size_t(nt - 2)], -(1 - Param(nt - 2, nt))},
        {pts[cdBottom][size_t(nb - 2)], 2 - Param(nb - 2, nb)});
  setup(cdBottom, {pts[cdLeft][size_t(nl - 2)], -(1 - Param(nl - 2, nl))},
        {pts[cdRight][size_t(nr - 2)], 2 - Param(nr - 2, nr)});
  setup(cdLeft, {pts[cdTop][1], -Param(1, nt)}, {pts[cdBottom][1], 1 + Param(1, nb)});
  FTopLeft = pts[cdTop][0];
  FTopRight = pts[cdRight][0];
  FBottomRight = pts[cdBottom][size_t(nb - 1)];
  FBottomLeft = pts[cdLeft][size_t(nl - 1)];
  FNeedsRecalc = false;
}

TCoonsPoint TCoonsDistortion::EvalSide(const TEvalSide& S, long double t) const {
  const int n = S.N;
  auto P = [&](int k) { return S.P[size_t(k + 1)]; };
  auto T = [&](int k) { return S.T[size_t(k + 1)]; };
  int j = n - 2;
  for (int i = 0; i <= n - 2; ++i)
    if (T(i + 1) >= t) {
      j = i;
      break;
    }
  const int k = t - T(j) < T(j + 1) - t ? j : j + 1;
  if (S.Types[size_t(k)] != 0) {
    const TCoonsPoint m1 = Mid(P(k - 1), P(k)), m2 = Mid(P(k), P(k + 1)), c = P(k);
    const long double d = T(k + 1) - T(k - 1);
    if (d == 0) return c;
    const long double s = (2 * t - T(k) - T(k - 1)) / d;
    const long double a = (1 - s) * (1 - s), b = 2 * s * (1 - s), e = s * s;
    return {a * m1.X + b * c.X + e * m2.X, a * m1.Y + b * c.Y + e * m2.Y};
  }
  const TCoonsPoint p0 = P(j), p1 = P(j + 1);
  const long double d = T(j + 1) - T(j);
  if (d == 0) return Mid(p0, p1);
  const long double f = (t - T(j)) / d;
  return {p0.X + f * (p1.X - p0.X), p0.Y + f * (p1.Y - p0.Y)};
}

TCoonsPoint TCoonsDistortion::Evaluate(long double U, long double V) {
  if (FNeedsRecalc) Recalculate();
  const TCoonsPoint top = EvalSide(FEval[cdTop], U), bottom = EvalSide(FEval[cdBottom], U);
  const TCoonsPoint left = EvalSide(FEval[cdLeft], V), right = EvalSide(FEval[cdRight], V);
  const long double w_tl = (1 - U) * (1 - V), w_tr = U * (1 - V), w_br = U * V, w_bl = (1 - U) * V;
  auto blend = [&](long double TCoonsPoint::*c) {
    return (1 - V) * top.*c + V * bottom.*c + (1 - U) * left.*c + U * right.*c - w_tl * FTopLeft.*c -
           w_tr * FTopRight.*c - w_br * FBottomRight.*c - w_bl * FBottomLeft.*c;
  };
  return {blend(&TCoonsPoint::X), blend(&TCoonsPoint::Y)};
}

void TCoonsDistortion::TransformPoint(TPoint& P) {
  if (IsIdentity() || FSourceW == 0 || FSourceH == 0 || FTargetW == 0 || FTargetH == 0) return;
  const long double u = (P.X - (long double)FSource.Left) * FSourceRW;
  const long double v = (P.Y - (long double)FSource.Top) * FSourceRH;
  const TCoonsPoint s = Evaluate(u, v);
  // Points far outside the source extrapolate; keep them within integers.
  P.X = ClampToInt(std::trunc(s.X * FTargetW + 0.01L) + FTarget.Left);
  P.Y = ClampToInt(std::trunc(s.Y * FTargetH + 0.01L) + FTarget.Top);
}
