#include "platform/gdi/gdi_path.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

#include "platform/gdi/raster_ops.h"

namespace {

// The path of one context. A move only starts a figure once something is
// drawn from it, so repeated moves leave a single move vertex.
class GdiPath : public vn::PathRecorder {
 public:
  std::vector<TPoint> Points;
  std::vector<uint8_t> Types;
  bool Open = true;

  bool FigureOpen() const override { return FFigure; }
  void MoveTo(TPoint p) override {
    FPending = true;
    FPendingPoint = p;
    FFigure = true;
  }
  void LineTo(TPoint p) override {
    Start();
    Add(p, PT_LINETO);
  }
  void BezierTo(TPoint c1, TPoint c2, TPoint p) override {
    Start();
    Add(c1, PT_BEZIERTO);
    Add(c2, PT_BEZIERTO);
    Add(p, PT_BEZIERTO);
  }
  void CloseFigure() override {
    if (!FPending && !Types.empty() && Types.back() != PT_MOVETO) Types.back() |= PT_CLOSEFIGURE;
    FPending = FFigure = false;
  }
  void Finish() { FPending = FFigure = false; }

 private:
  void Start() {
    if (!FFigure || FPending) {
      Add(FPending ? FPendingPoint : (Points.empty() ? TPoint{} : Points.back()), PT_MOVETO);
      FPending = false;
      FFigure = true;
    }
  }
  void Add(TPoint p, uint8_t type) {
    Points.push_back(p);
    Types.push_back(type);
  }

  bool FPending = false, FFigure = false;
  TPoint FPendingPoint;
};

GdiPath* PathOf(HDC dc) { return dc ? static_cast<GdiPath*>(dc->PathData().get()) : nullptr; }

GdiPath* ClosedPathOf(HDC dc) {
  GdiPath* path = PathOf(dc);
  return path && !path->Open ? path : nullptr;
}

void Drop(HDC dc) {
  dc->SetPath(nullptr);
  dc->PathData().reset();
}

struct DeviceFigure {
  QPolygonF Points;
  bool Closed = false;
};

// The figures in device pixels, curves cut into pieces of about a pixel.
std::vector<DeviceFigure> DeviceFigures(HDC dc, const GdiPath& path) {
  std::vector<DeviceFigure> out;
  auto dev = [dc](TPoint p) {
    const TPoint d = dc->ToDevice(p);
    return QPointF(d.X, d.Y);
  };
  const std::size_t n = path.Types.size();
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t type = path.Types[i] & ~PT_CLOSEFIGURE;
    if (type == PT_MOVETO || out.empty()) {
      out.push_back({});
      out.back().Points << dev(path.Points[i]);
      if (type == PT_MOVETO) continue;
    }
    DeviceFigure& fig = out.back();
    if (type == PT_BEZIERTO && i + 2 < n) {
      const QPointF p0 = fig.Points.back(), p1 = dev(path.Points[i]), p2 = dev(path.Points[i + 1]),
                    p3 = dev(path.Points[i + 2]);
      const double length = QLineF(p0, p1).length() + QLineF(p1, p2).length() + QLineF(p2, p3).length();
      const int steps = std::clamp(int(std::ceil(length)), 1, 1024);
      for (int k = 1; k <= steps; ++k) {
        const double t = double(k) / steps, s = 1 - t;
        fig.Points << p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
      }
      i += 2;
    } else {
      fig.Points << dev(path.Points[i]);
    }
    if (path.Types[i] & PT_CLOSEFIGURE) fig.Closed = true;
  }
  return out;
}

std::vector<TPoint> Rounded(const QPolygonF& poly) {
  std::vector<TPoint> pts;
  for (const QPointF& p : poly) pts.push_back({int(std::lround(p.x())), int(std::lround(p.y()))});
  return pts;
}

vn::Region RegionOf(HDC dc, const GdiPath& path) {
  std::vector<TPoint> pts;
  std::vector<int> counts;
  for (const DeviceFigure& fig : DeviceFigures(dc, path)) {
    const std::vector<TPoint> p = Rounded(fig.Points);
    pts.insert(pts.end(), p.begin(), p.end());
    counts.push_back(int(p.size()));
  }
  if (counts.empty()) return vn::Region();
  return CreatePolyPolygonRgn(pts.data(), counts.data(), int(counts.size()), dc->State().PolyFillMode);
}

// Draws the outlines with the pen, in device pixels (the pen width is
// converted once, so the mapping is set aside for the calls).
void Stroke(HDC dc, const GdiPath& path) {
  DcState& st = dc->State();
  const HPEN pen = st.Pen;
  const HBRUSH brush = st.Brush;
  const vn::Mapping map = st.Map;
  const TPoint pos = st.CurrentPos;
  if (pen && pen->Width != 0) {
    auto devicePen = std::make_shared<vn::PenObject>(*pen);
    devicePen->Width = std::max(1, dc->DeviceLengthX(pen->Width));
    st.Pen = devicePen;
  }
  st.Brush = GetStockBrush(NULL_BRUSH);
  // Converted while the mapping is still in place.
  const std::vector<DeviceFigure> figures = DeviceFigures(dc, path);
  st.Map = vn::Mapping{};
  for (const DeviceFigure& fig : figures) {
    std::vector<TPoint> p = Rounded(fig.Points);
    if (p.size() == 1) p.push_back(p[0]);
    if (fig.Closed)
      Polygon(dc, p.data(), int(p.size()));
    else
      Polyline(dc, p.data(), int(p.size()));
  }
  st.Map = map;
  st.Pen = pen;
  st.Brush = brush;
  st.CurrentPos = pos;
}

bool Fill(HDC dc, const GdiPath& path) {
  // The region is in device pixels already (FillRgn would map it once more).
  const vn::Region rgn = RegionOf(dc, path);
  return dc->State().Brush ? vn::PaintRegion(dc, rgn, dc->State().Brush, 0xF0) : true;
}

}  // namespace

bool BeginPath(HDC dc) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcBegin, 0), true;
  if (!dc) return false;
  auto path = std::make_shared<GdiPath>();
  dc->SetPath(path.get());
  dc->PathData() = path;
  return true;
}

bool EndPath(HDC dc) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcEnd, 0), true;
  GdiPath* path = PathOf(dc);
  if (!path || !path->Open) return false;
  path->Finish();
  path->Open = false;
  dc->SetPath(nullptr);
  return true;
}

bool CloseFigure(HDC dc) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcClose, 0), true;
  GdiPath* path = PathOf(dc);
  if (!path || !path->Open) return false;
  path->CloseFigure();
  return true;
}

bool AbortPath(HDC dc) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcAbort, 0), true;
  if (!dc) return false;
  Drop(dc);
  return true;
}

int GetPath(HDC dc, TPoint* points, uint8_t* types, int count) {
  const GdiPath* path = ClosedPathOf(dc);
  if (!path) return -1;
  const int n = int(path->Types.size());
  if (count == 0) return n;
  if (count < n || !points || !types) return -1;
  std::copy(path->Points.begin(), path->Points.end(), points);
  std::copy(path->Types.begin(), path->Types.end(), types);
  return n;
}

bool StrokePath(HDC dc) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcStroke, 0), true;
  GdiPath* path = ClosedPathOf(dc);
  if (!path) return false;
  Stroke(dc, *path);
  Drop(dc);
  return true;
}

bool FillPath(HDC dc) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcFill, 0), true;
  GdiPath* path = ClosedPathOf(dc);
  if (!path) return false;
  Fill(dc, *path);
  Drop(dc);
  return true;
}

bool StrokeAndFillPath(HDC dc) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcStrokeAndFill, 0), true;
  GdiPath* path = ClosedPathOf(dc);
  if (!path) return false;
  Fill(dc, *path);
  Stroke(dc, *path);
  Drop(dc);
  return true;
}

bool WidenPath(HDC dc) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcWiden, 0), true;
  GdiPath* path = ClosedPathOf(dc);
  if (!path) return false;
  const vn::PenObject* pen = dc->State().Pen.get();
  if (!pen || pen->Kind() == PS_NULL) return false;
  QPainterPath outline;
  for (const DeviceFigure& fig : DeviceFigures(dc, *path)) {
    outline.moveTo(fig.Points.first());
    for (qsizetype i = 1; i < fig.Points.size(); ++i) outline.lineTo(fig.Points[i]);
    if (fig.Closed) outline.closeSubpath();
  }
  QPainterPathStroker stroker;
  stroker.setWidth(pen->Width == 0 ? 1 : std::max(1, dc->DeviceLengthX(pen->Width)));
  const bool geometric = (pen->Style & PS_TYPE_MASK) == PS_GEOMETRIC;
  const uint32_t cap = pen->Style & PS_ENDCAP_MASK, join = pen->Style & PS_JOIN_MASK;
  stroker.setCapStyle(!geometric                ? Qt::RoundCap
                      : cap == PS_ENDCAP_FLAT   ? Qt::FlatCap
                      : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                                                : Qt::RoundCap);
  stroker.setJoinStyle(!geometric              ? Qt::RoundJoin
                       : join == PS_JOIN_BEVEL ? Qt::BevelJoin
                       : join == PS_JOIN_MITER ? Qt::MiterJoin
                                               : Qt::RoundJoin);
  stroker.setMiterLimit(10);
  QPainterPath wide = stroker.createStroke(outline);
  wide.setFillRule(Qt::WindingFill);
  wide = wide.simplified();  // no overlaps: both fill modes give the covered area
  path->Points.clear();
  path->Types.clear();
  for (const QPolygonF& poly : wide.toSubpathPolygons()) {
    std::vector<TPoint> pts = Rounded(poly);
    if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    if (pts.size() < 2) continue;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      path->Points.push_back(dc->ToLogical(pts[i]));
      path->Types.push_back(i == 0 ? PT_MOVETO : PT_LINETO);
    }
    path->Types.back() |= PT_CLOSEFIGURE;
  }
  return true;
}

bool SelectClipPath(HDC dc, int mode) {
  if (dc && dc->Recorder()) return dc->Recorder()->Path(*dc, vn::DrawRecorder::rcSelectClip, mode), true;
  std::optional<vn::Region> rgn = PathToRegion(dc);
  if (!rgn) return false;
  return ExtSelectClipRgn(dc, &*rgn, mode) != RGN_ERROR;
}

std::optional<vn::Region> PathToRegion(HDC dc) {
  GdiPath* path = ClosedPathOf(dc);
  if (!path) return std::nullopt;
  vn::Region rgn = RegionOf(dc, *path);
  Drop(dc);
  return rgn;
}
