#pragma once
// Rectangle and point arithmetic (pixels or 0.1 mm alike) and rounding.
#include "platform/gdi/types.h"

inline TPoint LogPoint(int X, int Y) { return {X, Y}; }
inline TRect LogRect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }
inline int RectWidth(const TRect& R) { return R.Right - R.Left; }
inline int RectHeight(const TRect& R) { return R.Bottom - R.Top; }
// Halves truncate toward zero.
inline TPoint RectCenter(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
void NormalizeRect(TRect& R);
// The overlap of the two is Inner; an all-zero Inner counts as inside, any
// other empty one does not.
bool RectInRect(const TRect& Inner, const TRect& Outer);
inline TPoint AddPoint(const TPoint& A, const TPoint& B) { return {A.X + B.X, A.Y + B.Y}; }
// Rectangles contribute their top-left corners.
inline TPoint AddPoint(const TRect& A, const TPoint& B) { return AddPoint(TPoint{A.Left, A.Top}, B); }
inline TPoint AddPoint(const TPoint& A, const TRect& B) { return AddPoint(A, TPoint{B.Left, B.Top}); }
inline TPoint AddPoint(const TRect& A, const TRect& B) {
  return AddPoint(TPoint{A.Left, A.Top}, TPoint{B.Left, B.Top});
}
TPoint ClampPointToRect(const TPoint& P, const TRect& R);
TRect CenterRectAt(const TRect& R, const TPoint& P);

// The largest rectangle of Source's proportions inside W x H, at Source's
// top-left corner. An empty Source gives an empty rectangle there.
TRect FitRectSize(const TRect& Source, int W, int H);
TRect FitRect(const TRect& Source, const TRect& Target);
// The smallest rectangle of Source's proportions covering W x H.
TRect CoverRectSize(const TRect& Source, int W, int H);
TRect CoverRect(const TRect& Source, const TRect& Target);

// Bounds, on a label OldLabel, carried onto NewLabel: its centre keeps its
// place relative to the label and its size scales by the ratios of the
// labels' widths and heights (halves rounded to even); KeepAspect then fits
// Bounds' proportions into that. An empty OldLabel leaves Bounds as it is.
TRect ScaleRectBetween(const TRect& OldLabel, const TRect& Bounds, const TRect& NewLabel, bool KeepAspect);

// Layout coordinates (0.1 mm) stay within +-2^24 (1.6 km), whatever a file
// held, so that sums and differences of a few of them fit in 32 bits.
constexpr int64_t kMaxLayoutCoordinate = int64_t(1) << 24;
inline int ClampLayoutCoordinate(int64_t V) {
  return int(V < -kMaxLayoutCoordinate  ? -kMaxLayoutCoordinate
             : V > kMaxLayoutCoordinate ? kMaxLayoutCoordinate
                                        : V);
}

// Halves away from zero (unlike Round, which rounds them to even).
int RoundOff(double X);
