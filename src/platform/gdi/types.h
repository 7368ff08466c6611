/*
 * Plain value types for pixel geometry, with small inline functions that build, test, combine and
 * move them. Rectangles are half-open, so the width is Right minus Left and neighbours with a
 * common edge value share no pixel. Nothing puts the edges in order; inverted ones count as empty.
 */
#pragma once
// Points, sizes and rectangles as the drawing calls take them. A rectangle
// covers Left..Right-1 x Top..Bottom-1.
#include <algorithm>
#include <cstdint>

struct TPoint {
  int X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};
struct TSize {
  int cx = 0, cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
using POINT = TPoint;
using SIZE = TSize;
using RECT = TRect;

inline TPoint Point(int x, int y) { return {x, y}; }
inline TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
inline TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }
inline bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
inline bool PtInRect(const TRect& r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
// The overlap of a and b; false (and an empty dest) when they do not overlap.
inline bool IntersectRect(TRect& dest, const TRect& a, const TRect& b) {
  // The result is built in full before it is assigned, so dest may be a or b. Spans 0..10 and
  // 20..30 give 20..10, which is empty and becomes all zeros.
  dest = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (IsRectEmpty(dest)) {
    dest = {};
    return false;
  }
  return true;
}
// An empty side is left out, or its coordinates would stretch the result; with both empty, dest is
// a copy of b and the answer is false.
inline bool UnionRect(TRect& dest, const TRect& a, const TRect& b) {
  if (IsRectEmpty(a))
    dest = b;
  else if (IsRectEmpty(b))
    dest = a;
  else
    dest = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
  return !IsRectEmpty(dest);
}
inline void OffsetRect(TRect& r, int dx, int dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}
inline void InflateRect(TRect& r, int dx, int dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}
