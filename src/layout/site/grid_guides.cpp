/*
 * Keeps a regular grid and a fixed set of guide lines, draws them and computes how far a point
 * must shift to meet them. Snap results are offsets to add to the point, with NoSnapDelta on an
 * axis that has no match. Drawing depends on the visible flag and snapping on the enabled flag, so
 * either works without the other. The flags and the pitch are published properties, while guide
 * positions travel as one binary property.
 */
#include "layout/site/grid_guides.h"

#include <cstdlib>

#include "platform/classes/filer.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/format.h"
#include "platform/rtl/little_endian.h"

VN_PUBLISHED(TGrid) {
  p.Bool("LineShape", &TGrid::LineShape, &TGrid::SetLineShape);
  p.Bool("Visible", &TGrid::Visible, &TGrid::SetVisible);
  // Any value is stored unchecked, even zero or less, so code that divides or steps by the pitch
  // has to test it first.
  p.Integer("Size", &TGrid::Size, &TGrid::SetSize);
  p.Bool("Enabled", &TGrid::Enabled, &TGrid::SetEnabled);
}

VN_PUBLISHED(TGuide) {
  p.Bool("Visible", &TGuide::Visible, &TGuide::SetVisible);
  p.Bool("Enabled", &TGuide::Enabled, &TGuide::SetEnabled);
  // Read-only: never written, and a stored value is ignored.
  p.Integer("Count", &TGuide::Count, [](TGuide&, int32_t) {}).Stored(false);
}

namespace {

// Truncating division, as the stored figures were computed; in 64 bits so
// that coordinates near the limits do not overflow.
int32_t SnapOffset(int32_t P, int32_t Size) {
  const int64_t s = Size;
  // Adding half the pitch rounds to the nearer multiple for positions from 0 up. With a pitch of
  // 10, 13 gives q = 1 and an offset of -3, while 15 gives q = 2 and an offset of 5.
  const int64_t q = (static_cast<int64_t>(P) + s / 2) / s;
  return static_cast<int32_t>(s * q - P);
}

// Widened before subtracting, as two 32-bit coordinates can lie further apart than 32 bits can
// hold.
int64_t Distance(int32_t A, int32_t B) { return std::llabs(static_cast<int64_t>(A) - B); }

int32_t ReadInt32LE(TStream& S) {
  uint8_t b[4];
  S.ReadBuffer(b, 4);
  return static_cast<int32_t>(vn::LoadLE32(b));
}

void WriteInt32LE(TStream& S, int32_t V) {
  uint8_t b[4];
  vn::StoreLE32(b, static_cast<uint32_t>(V));
  S.WriteBuffer(b, 4);
}

// X decides first: (5, 7) is a vertical guide at 5. Since zero marks an unset coordinate, no guide
// can lie at position 0.
bool IsVertical(const TPoint& P) { return P.X != 0; }
bool IsHorizontal(const TPoint& P) { return P.X == 0 && P.Y != 0; }

}  // namespace

void TGrid::GetSnapDelta(const TPoint& P, TPoint& D) const {
  if (!FEnabled || FSize <= 0) {
    D = {NoSnapDelta, NoSnapDelta};
    return;
  }
  // There is no tolerance here: while the grid is enabled, both axes get an offset.
  D = {SnapOffset(P.X, FSize), SnapOffset(P.Y, FSize)};
}

void TGrid::Draw(TCanvas& Canvas, const TRect& Rect) const {
  if (!FVisible || FSize <= 0) return;
  if (FLineShape) {
    // A 64-bit counter, because a 32-bit one could overflow on the last step near the limit and
    // never end the loop. Lines start at Rect's corner, while GetSnapDelta counts from 0, so the
    // two agree when that corner is a multiple of the pitch.
    for (int64_t x = Rect.Left; x < Rect.Right; x += FSize) {
      Canvas.MoveTo(static_cast<int>(x), Rect.Top);
      Canvas.LineTo(static_cast<int>(x), Rect.Bottom);
    }
    for (int64_t y = Rect.Top; y < Rect.Bottom; y += FSize) {
      Canvas.MoveTo(Rect.Left, static_cast<int>(y));
      Canvas.LineTo(Rect.Right, static_cast<int>(y));
    }
    return;
  }
  // Dots are set pixel by pixel and do not use the pen itself, so its colour is fetched here.
  const TColor color = Canvas.Pen().Color();
  for (int64_t x = Rect.Left; x < Rect.Right; x += FSize)
    for (int64_t y = Rect.Top; y < Rect.Bottom; y += FSize)
      Canvas.SetPixels(static_cast<int>(x), static_cast<int>(y), color);
}

void TGrid::AssignTo(TPersistent* Dest) const {
  // Copies the fields only into another grid; a different destination type is left to the base
  // class.
  if (auto* grid = dynamic_cast<TGrid*>(Dest)) {
    grid->FVisible = FVisible;
    grid->FLineShape = FLineShape;
    grid->FSize = FSize;
    grid->FEnabled = FEnabled;
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TGuide::CheckIndex(int Index) const {
  if (Index < 0 || Index >= SlotCount) throw EListError(Format("List index out of bounds (%d)", {Index}));
}

void TGuide::GetPosition(int Index, TPoint& P) const {
  CheckIndex(Index);
  P = FSlots[static_cast<std::size_t>(Index)];
}

void TGuide::SetPosition(int Index, const TPoint& P) {
  CheckIndex(Index);
  FSlots[static_cast<std::size_t>(Index)] = P;
}

void TGuide::GetSnapDelta(const TPoint& P, int32_t Tolerance, TPoint& D) const {
  D = {NoSnapDelta, NoSnapDelta};
  if (!FEnabled) return;
  // The axes are searched separately, so one point can snap to a vertical and a horizontal guide
  // at once. The nearest guide wins, and the strict comparison keeps the lower slot on a tie. With
  // vertical guides (100, 0) and (104, 0), tolerance 5 and P.X = 103, the distances are 3 and 1,
  // so D.X becomes 1.
  int64_t bestX = NoSnapDelta, bestY = NoSnapDelta;
  for (const TPoint& s : FSlots) {
    if (IsVertical(s)) {
      if (Distance(s.X, P.X) <= Tolerance && Distance(s.Y, 0) <= Tolerance && Distance(s.X, P.X) < bestX) {
        bestX = Distance(s.X, P.X);
        D.X = static_cast<int32_t>(static_cast<int64_t>(s.X) - P.X);
      }
    } else if (IsHorizontal(s)) {
      if (Distance(s.Y, P.Y) <= Tolerance && Distance(s.Y, P.Y) < bestY) {
        bestY = Distance(s.Y, P.Y);
        D.Y = static_cast<int32_t>(static_cast<int64_t>(s.Y) - P.Y);
      }
    }
  }
}

// Returns the first slot within tolerance, not the nearest, so slot order decides between close
// guides. It asks for the enabled flag, not the visible one.
int TGuide::HitTest(int32_t X, int32_t Y, int32_t Tolerance) const {
  if (!FEnabled) return -1;
  for (int i = 0; i < SlotCount; ++i) {
    const TPoint& s = FSlots[static_cast<std::size_t>(i)];
    if (IsVertical(s) && Distance(s.X, X) <= Tolerance) return i;
    if (IsHorizontal(s) && Distance(s.Y, Y) <= Tolerance) return i;
  }
  return -1;
}

void TGuide::Draw(TCanvas& Canvas, const TRect& Rect) const {
  if (!FVisible) return;
  // Each line spans Rect, but a guide's own position is not checked against it.
  for (const TPoint& s : FSlots) {
    if (IsVertical(s)) {
      Canvas.MoveTo(s.X, Rect.Top);
      Canvas.LineTo(s.X, Rect.Bottom);
    } else if (IsHorizontal(s)) {
      Canvas.MoveTo(Rect.Left, s.Y);
      Canvas.LineTo(Rect.Right, s.Y);
    }
  }
}

// Gives -1 when all slots are taken, so test the result before passing it to SetPosition, which
// raises on that index.
int TGuide::FindFreeSlot() const {
  for (int i = 0; i < SlotCount; ++i)
    if (!IsVertical(FSlots[static_cast<std::size_t>(i)]) && !IsHorizontal(FSlots[static_cast<std::size_t>(i)]))
      return i;
  return -1;
}

bool TGuide::IsEmpty() const {
  for (const TPoint& s : FSlots)
    if (IsVertical(s) || IsHorizontal(s)) return false;
  return true;
}

bool TGuide::GuideInRect(const TPoint& P, const TRect& Rect) {
  // Both edges count as inside, so a guide exactly on the border survives RemoveOutside.
  if (IsVertical(P)) return P.X >= Rect.Left && P.X <= Rect.Right;
  if (IsHorizontal(P)) return P.Y >= Rect.Top && P.Y <= Rect.Bottom;
  return false;
}

void TGuide::RemoveOutside(const TRect& Rect) {
  for (TPoint& s : FSlots)
    if (!GuideInRect(s, Rect)) s = {};
  // Losing the last guide also switches snapping off. Setting a guide later does not switch it on
  // again.
  if (FEnabled && IsEmpty()) FEnabled = false;
}

void TGuide::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "Pos",
      [this](TStream& s) {
        const int32_t n = ReadInt32LE(s);
        // The stored count is not relied on: a negative one reads nothing, and one above ten reads
        // ten pairs. With a smaller count the remaining slots keep their present values.
        const int count = n < 0 ? 0 : (n > SlotCount ? SlotCount : n);
        for (int i = 0; i < count; ++i) {
          const int32_t x = ReadInt32LE(s);
          FSlots[static_cast<std::size_t>(i)] = {x, ReadInt32LE(s)};
        }
      },
      [this](TStream& s) {
        // The block is the count followed by an X and Y pair for each slot, unused ones included:
        // 4 + 10 * 8 = 84 bytes, little-endian on every machine.
        WriteInt32LE(s, SlotCount);
        for (const TPoint& p : FSlots) {
          WriteInt32LE(s, p.X);
          WriteInt32LE(s, p.Y);
        }
      },
      true);
}

void TGuide::AssignTo(TPersistent* Dest) const {
  if (auto* guide = dynamic_cast<TGuide*>(Dest)) {
    guide->FSlots = FSlots;
    guide->FVisible = FVisible;
    guide->FEnabled = FEnabled;
    return;
  }
  TPersistent::AssignTo(Dest);
}
