/*
 * Traces the two curved ends of a barrel on a one-pixel scratch bitmap, joins them into one stroke
 * and replays that as a GDI path on the target canvas. Painting the path is a separate step that
 * uses it up, so each drawing needs it built again.
 */
#include "layout/faces/face_shapes.h"

#include <cmath>

#include "graphics/curve_geometry.h"
#include "graphics/vector_paths.h"
#include "platform/gdi/gdi_path.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/numerics.h"

namespace {

// One arc through three points, traced on a scratch canvas and appended to
// Stroke with its ends put exactly on P1 and P3.
void AppendArc(TStroke& Stroke, TCanvas& Scratch, TPoint P1, TPoint P2, TPoint P3) {
  HDC dc = Scratch.Handle();
  BeginPath(dc);
  DrawCurve(Scratch, P1, P2, P3);
  EndPath(dc);
  const int first = Stroke.GetCount();
  Stroke.AppendPath(dc);
  AbortPath(dc);
  // With no new points, first would index past the end.
  if (Stroke.GetCount() == first) return;
  Stroke.GetPoint(first) = P1;
  Stroke.GetPoint(Stroke.GetCount() - 1) = P3;
}

}  // namespace

void AddBarrelPath(TCanvas& Canvas, const TRect& R) {
  const double w = R.Width(), h = R.Height();
  const double cx = (double(R.Left) + R.Right) / 2, cy = (double(R.Top) + R.Bottom) / 2;
  // Half the length of a flat edge: for R 100 wide and 60 high, sqrt(|900 - 2500|) = 40, so the
  // arcs end at x = 10 and x = 90.
  const double f = std::sqrt(std::fabs((h / 2) * (h / 2) - (w / 2) * (w / 2)));
  TBitmap scratch;
  scratch.SetSize(1, 1);
  TStroke stroke;
  int second = 0;
  if (h < w) {
    const int x1 = int(Round(cx - f)), x2 = int(Round(cx + f)), yc = int(Round(cy));
    AppendArc(stroke, scratch.Canvas(), {x1, R.Bottom}, {R.Left, yc}, {x1, R.Top});
    second = stroke.GetCount();
    AppendArc(stroke, scratch.Canvas(), {x2, R.Top}, {R.Right, yc}, {x2, R.Bottom});
  } else {
    const int y1 = int(Round(cy - f)), y2 = int(Round(cy + f)), xc = int(Round(cx));
    AppendArc(stroke, scratch.Canvas(), {R.Left, y1}, {xc, R.Top}, {R.Right, y1});
    second = stroke.GetCount();
    AppendArc(stroke, scratch.Canvas(), {R.Right, y2}, {xc, R.Bottom}, {R.Left, y2});
  }
  // The second arc's opening move becomes a line, which draws one flat edge and keeps both arcs in
  // a single figure.
  if (second < stroke.GetCount()) stroke.GetPointType(second) = vtLineTo;
  HDC dc = Canvas.Handle();
  BeginPath(dc);
  stroke.DrawTo(Canvas);
  EndPath(dc);
}

namespace vn::layout {

void StrokeAndFillCanvasPath(TCanvas& Canvas) {
  // The raw GDI call bypasses the canvas, so its state and change notices are handled here.
  Canvas.Changing();
  Canvas.RequiredState();
  StrokeAndFillPath(Canvas.Handle());
  Canvas.Changed();
}

}  // namespace vn::layout
