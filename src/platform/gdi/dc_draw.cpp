// Lines, outlines and fills of the context. Every figure becomes pen and
// brush coverage in device pixels, which is then mixed into the bitmap with
// the pen's mode (or painted through a painter on devices without pixels).
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <cmath>

#include "platform/gdi/dc.h"
#include "platform/gdi/raster_ops.h"

namespace {

using vn::Dib;

// Corner pixels joined in order by ThinSegment. When Closed is set, Render adds the segment from
// the last point back to the first, so the first point must not be repeated at the end.
struct ThinLine {
  std::vector<QPoint> Points;
  bool Closed = false;
};

// One drawing call reduced to what Render needs. Fill gets the brush and the other two get the
// pen. A null pen makes Render skip both Thin and Wide, whatever they hold.
struct Figure {
  QPainterPath Fill;  // pixel edges at integers: pixel (x, y) is [x, x+1) x [y, y+1)
  bool HasFill = false;
  std::vector<ThinLine> Thin;  // pixel indexes
  QPainterPath Wide;           // filled with the pen colour
  bool HasWide = false;
};

// The selected pen in device terms. The defaults describe a missing pen, so PenOf can return the
// struct untouched when there is nothing to draw with.
struct PenInfo {
  bool Null = true, Thin = true, InsideFrame = false;
  int Width = 1;
  // Even positions are drawn and odd ones are gaps. ThinSegment tests the lowest bit of the index,
  // so a pattern needs an even number of entries to keep that meaning after it wraps round.
  std::vector<int> Dashes;  // on, off, ... in pixels; empty = solid
  Qt::PenCapStyle Cap = Qt::RoundCap;
  Qt::PenJoinStyle Join = Qt::RoundJoin;
  COLORREF Color = 0;
};

// Reads the pen selected in the context and scales its width through the current mapping. The
// result holds only for that mapping and must be fetched again for each drawing call.
PenInfo PenOf(HDC dc) {
  PenInfo info;
  const vn::PenObject* pen = dc->State().Pen.get();
  if (!pen || pen->Kind() == PS_NULL) return info;
  info.Null = false;
  info.Color = pen->Color;
  info.InsideFrame = pen->Kind() == PS_INSIDEFRAME;
  // Width 0 means one pixel under any mapping. Other widths are scaled but never fall below one
  // pixel, so a pen cannot vanish when the mapping shrinks it.
  info.Width = pen->Width == 0 ? 1 : std::max(1, dc->DeviceLengthX(pen->Width));
  info.Thin = info.Width <= 1;
  const bool geometric = (pen->Style & PS_TYPE_MASK) == PS_GEOMETRIC;
  // Only one-pixel or geometric pens keep their pattern. A dashed pen that is wider and not
  // geometric leaves Dashes empty and is drawn solid.
  if (info.Thin || geometric) {
    switch (pen->Kind()) {
      case PS_DASH: info.Dashes = {18, 6}; break;
      case PS_DOT: info.Dashes = {3, 3}; break;
      case PS_DASHDOT: info.Dashes = {9, 6, 3, 6}; break;
      case PS_DASHDOTDOT: info.Dashes = {9, 3, 3, 3, 3, 3}; break;
      default: break;
    }
  }
  if (geometric) {
    const uint32_t cap = pen->Style & PS_ENDCAP_MASK, join = pen->Style & PS_JOIN_MASK;
    info.Cap = cap == PS_ENDCAP_FLAT ? Qt::FlatCap : cap == PS_ENDCAP_SQUARE ? Qt::SquareCap : Qt::RoundCap;
    info.Join = join == PS_JOIN_BEVEL ? Qt::BevelJoin : join == PS_JOIN_MITER ? Qt::MiterJoin : Qt::RoundJoin;
  }
  return info;
}

// Turns a centre line into the area covered by a wide pen, so that wide lines can be filled like
// any other shape.
QPainterPath Stroke(const QPainterPath& path, const PenInfo& pen) {
  QPainterPathStroker s;
  s.setWidth(pen.Width);
  s.setCapStyle(pen.Cap);
  s.setJoinStyle(pen.Join);
  s.setMiterLimit(5);
  if (!pen.Dashes.empty()) {
    QList<qreal> d;
    // Qt measures dashes in pen widths, so the pixel pattern is divided by 3 and then grows with
    // the pen. The 18, 6 pattern becomes 6, 2, which at width 5 gives dashes of 30 pixels and gaps
    // of 10, before caps are added.
    for (int v : pen.Dashes) d << qreal(v) / 3;  // the pattern in pen widths
    s.setDashPattern(d);
  }
  QPainterPath out = s.createStroke(path);
  out.setFillRule(Qt::WindingFill);
  return out;
}

// Pen and fill coverage over a box of device pixels: 0 nothing, 1 the
// background of a styled pen's gap, 255 drawn.
class Coverage {
 public:
  // One byte per pixel, all starting at 0. The stride is the width rounded up to a multiple of
  // four, so a box 5 pixels wide uses 8 bytes per row. Indexing must go through the stride and not
  // the width.
  explicit Coverage(const QRect& box)
      : FBox(box), FStride((box.width() + 3) & ~3), FV(std::size_t(FStride) * box.height(), 0) {}
  const QRect& Box() const { return FBox; }
  // Does no range check, unlike Plot: the caller must stay inside the box.
  uint8_t At(int x, int y) const { return FV[std::size_t(y - FBox.top()) * FStride + (x - FBox.left())]; }
  // Row y, from the box's left column.
  const uint8_t* Row(int y) const { return FV.data() + std::size_t(y - FBox.top()) * FStride; }
  // Points outside the box are dropped, so lines may run past it freely. Keeping the larger value
  // lets a drawn pixel win over a gap where lines cross, in whichever order they are plotted.
  void Plot(int x, int y, uint8_t v) {
    if (!FBox.contains(x, y)) return;
    uint8_t& c = FV[std::size_t(y - FBox.top()) * FStride + (x - FBox.left())];
    c = std::max(c, v);
  }
  void FillPath(const QPainterPath& path) {
    // The image wraps the coverage bytes without copying them, so painting writes straight into
    // FV. FV must not be resized while the image exists.
    QImage view(FV.data(), FBox.width(), FBox.height(), FStride, QImage::Format_Alpha8);
    QPainter painter(&view);
    // The path is in device pixels while the image starts at 0, 0. With a box at 100, 50, device
    // pixel 103, 52 lands in column 3 of row 2.
    painter.translate(-FBox.left(), -FBox.top());
    // Antialiasing is left off, so opaque black writes 255 or leaves the byte alone. Render relies
    // on this, because it compares pen coverage with exactly 255.
    painter.fillPath(path, Qt::black);
  }

 private:
  QRect FBox;
  int FStride;
  std::vector<uint8_t> FV;
};

// A one-pixel line from a to b without b, continuing the pen's style.
void ThinSegment(Coverage& c, QPoint a, QPoint b, const std::vector<int>& dashes, int& dash, int& left) {
  // The differences are taken in 64 bits because two int coordinates can lie further apart than an
  // int can hold.
  int64_t dx = std::llabs(int64_t(b.x()) - a.x()), dy = std::llabs(int64_t(b.y()) - a.y());
  const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  const QRect near = c.Box().adjusted(-2, -2, 2, 2);
  const int64_t steps = std::max(dx, dy);
  int64_t start = 0, stop = steps;
  // Walking every step of a huge line would cost time for pixels that Plot drops anyway. Up to
  // this length the whole line is walked, which also keeps the dash pattern exact.
  if (steps > 65536) {
    // Far outside only the part near the box is walked (a style restarts there).
    double t0 = 0, t1 = 1;
    const double px[2] = {double(a.x()), double(a.y())}, d[2] = {double(b.x()) - a.x(), double(b.y()) - a.y()};
    const double lo[2] = {double(near.left()), double(near.top())},
                 hi[2] = {double(near.right()), double(near.bottom())};
    // Narrows the range t0 to t1, as fractions of the line, to the part inside the enlarged box,
    // one axis at a time.
    for (int k = 0; k < 2; ++k) {
      // A line parallel to this axis's limits never crosses them: it lies outside for its whole
      // length, or this axis sets no limit. This also avoids dividing by zero below.
      if (d[k] == 0) {
        if (px[k] < lo[k] || px[k] > hi[k]) return;
        continue;
      }
      double ta = (lo[k] - px[k]) / d[k], tb = (hi[k] - px[k]) / d[k];
      // A line running towards smaller coordinates meets the high limit first, so the two
      // crossings are put in order.
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
    }
    if (t0 > t1) return;
    // Rounding outwards, with one more step at the end, keeps pixels at the edge of the box from
    // being lost. The end is still capped at steps, so b stays out.
    start = int64_t(std::floor(t0 * steps));
    stop = std::min(steps, int64_t(std::ceil(t1 * steps)) + 1);
  }
  // Bresenham along the major axis, started at step `start`.
  const bool xMajor = dx >= dy;
  const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int64_t err = 2 * minor - major;
  int64_t x = a.x(), y = a.y();
  if (start > 0) {
    // Jump ahead: minor position = round(start * minor / major) by the same rule.
    const int64_t m = (start * 2 * minor + major) / (2 * major);
    const int64_t adv = m;
    if (xMajor) {
      x += sx * start;
      y += sy * adv;
    } else {
      y += sy * start;
      x += sx * adv;
    }
    // Each step adds twice minor and each minor move takes off twice major, so the error can be
    // computed directly. In the same example it is 0 + 8 - 8 = 0, the value the loop would have
    // reached by walking.
    err = 2 * minor - major + 2 * minor * start - 2 * major * adv;
  }
  for (int64_t i = start; i < stop; ++i) {
    uint8_t v = 255;
    if (!dashes.empty()) {
      // A gap is plotted as 1 and not skipped, so that Render can paint it in the background
      // colour when the mode is opaque.
      v = (dash & 1) ? 1 : 255;
      if (--left <= 0) {
        dash = (dash + 1) % int(dashes.size());
        left = dashes[dash];
      }
    }
    // The walk runs in 64 bits and may leave the int range, so the position is tested before it is
    // narrowed for Plot.
    if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) c.Plot(int(x), int(y), v);
    if (err > 0) {
      if (xMajor)
        y += sy;
      else
        x += sx;
      err -= 2 * major;
    }
    if (xMajor)
      x += sx;
    else
      y += sy;
    err += 2 * minor;
  }
}

// The pixels a figure may touch inside the visible box.
QRect BoundsOf(const Figure& f, int penWidth, const TRect& visible) {
  QRectF box;
  if (f.HasFill) box = box.united(f.Fill.controlPointRect());
  if (f.HasWide) box = box.united(f.Wide.controlPointRect());
  for (const ThinLine& t : f.Thin)
    for (const QPoint& p : t.Points) box = box.united(QRectF(p.x(), p.y(), 1, 1));
  const double m = double(penWidth) + 1;
  // Clipping happens in double, before the conversion to int, so far-off coordinates cannot
  // overflow.
  const double l = std::max<double>(box.left() - m, visible.Left),
               t = std::max<double>(box.top() - m, visible.Top);
  const double r = std::min<double>(box.right() + m, visible.Right),
               b = std::min<double>(box.bottom() + m, visible.Bottom);
  if (r <= l || b <= t) return QRect();
  const int il = int(std::floor(l)), it = int(std::floor(t));
  // QRect takes inclusive corners here, hence the - 1. Edges at 2.5 and 7.2 give columns 2 to 7.
  return QRect(QPoint(il, it), QPoint(int(std::ceil(r)) - 1, int(std::ceil(b)) - 1));
}

// Used only for devices drawn through a painter; bitmaps sample the brush with BrushSampler
// instead.
QBrush QtBrushOf(const HBRUSH& brush) {
  if (!brush || brush->Style == BS_NULL) return Qt::NoBrush;
  const QColor color(GetRValue(brush->Color), GetGValue(brush->Color), GetBValue(brush->Color));
  if (brush->Style == BS_HATCHED) {
    static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                            Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The hatch number indexes the table directly, so it must be 0 to 5 and the table must keep
    // the order of the platform's hatch styles.
    return QBrush(color, styles[brush->Hatch]);
  }
  return QBrush(color);
}

QColor QtColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Draws the finished figure by one of two routes: coverage mixed into a bitmap, or calls on a
// painter. Being entirely clipped away counts as success.
bool Render(HDC dc, const Figure& fig, const PenInfo& pen) {
  const vn::Region visible = dc->VisibleRegion();
  if (visible.IsEmpty()) return true;
  const DcState& st = dc->State();
  const bool brushNull = !st.Brush || st.Brush->Style == BS_NULL;
  if (Dib* dib = dc->GetDevice().Raster()) {
    const QRect box = BoundsOf(fig, pen.Width, visible.Box());
    if (box.isEmpty()) return true;
    // Pen and fill are kept apart so that each pixel is mixed only once. Painting the fill first
    // and the pen over it would apply the raster mode twice along the outline.
    Coverage penCov(box), fillCov(box);
    if (!pen.Null) {
      // The pattern state lives outside the loop, so it carries on from one line of the figure to
      // the next.
      int dash = 0, left = pen.Dashes.empty() ? 0 : pen.Dashes[0];
      for (const ThinLine& t : fig.Thin) {
        for (std::size_t i = 0; i + 1 < t.Points.size(); ++i)
          ThinSegment(penCov, t.Points[i], t.Points[i + 1], pen.Dashes, dash, left);
        if (t.Closed && t.Points.size() > 1)
          ThinSegment(penCov, t.Points.back(), t.Points.front(), pen.Dashes, dash, left);
      }
      if (fig.HasWide) penCov.FillPath(fig.Wide);
    }
    const bool fill = fig.HasFill && !brushNull;
    if (fill) fillCov.FillPath(fig.Fill);
    const vn::BrushSampler brush(*dib, st.Brush, st, false);
    const uint32_t penValue = vn::DeviceValue(*dib, pen.Color), gapValue = vn::DeviceValue(*dib, st.BkColor);
    const uint32_t mask = dib->ValueMask();
    const int bits = dib->BitCount();
    // A solid brush has one value; the copying pen on colour rows stores bytes.
    uint32_t solidValue = 0;
    // A solid brush is sampled once here and its value reused, which saves a call for each filled
    // pixel.
    const bool solid = brush.Solid() && brush.At(0, 0, solidValue);
    // Only a plain copy at 24 or 32 bits can skip reading the old pixel. Other modes need it, and
    // other depths go through SetRowPixel.
    const bool gaps = st.BkMode == OPAQUE, stores = st.Rop2 == R2_COPYPEN && (bits == 24 || bits == 32);
    for (const TRect& r : visible.Rects()) {
      // The visible region may consist of several rectangles, and each is cut to the box because
      // the coverage rows exist only inside it.
      const QRect part = box.intersected(QRect(r.Left, r.Top, r.Width(), r.Height()));
      for (int y = part.top(); y <= part.bottom(); ++y) {
        uint8_t* row = dib->ScanLine(y);
        const uint8_t *pens = penCov.Row(y), *fills = fillCov.Row(y);
        for (int x = part.left(); x <= part.right(); ++x) {
          const uint8_t p = pens[x - box.left()];
          uint32_t value;
          // The pen takes precedence over the fill. Gaps are painted only in opaque mode, and a
          // pixel that matches no branch keeps its old value. That includes pixels for which the
          // brush's At returns false.
          if (p == 255)
            value = penValue;
          else if (p == 1 && gaps)
            value = gapValue;
          else if (p == 0 && fill && fills[x - box.left()] &&
                   (solid ? (value = solidValue, true) : brush.At(x, y, value))) {
          } else
            continue;
          if (stores) {
            uint8_t* out = row + std::size_t(x) * std::size_t(bits / 8);
            // The value is written lowest byte first, and the fourth byte exists only at 32 bits.
            out[0] = uint8_t(value), out[1] = uint8_t(value >> 8), out[2] = uint8_t(value >> 16);
            if (bits == 32) out[3] = uint8_t(value >> 24);
          } else {
            // The mask cuts the mixed result back to the bits the bitmap can store, since modes
            // that invert may set bits above them.
            vn::SetRowPixel(row, bits, x, vn::Rop2(st.Rop2, value, vn::RowPixel(row, bits, x)) & mask);
          }
        }
      }
    }
    return true;
  }
  if (QPainter* painter = dc->GetDevice().Painter()) {
    // The painter belongs to the device, so its pen, clip and hints are restored after the figure.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setClipRegion(visible.Q());
    if (fig.HasFill && !brushNull) painter->fillPath(fig.Fill, QtBrushOf(st.Brush));
    if (!pen.Null) {
      // Width 0 gives Qt's cosmetic pen, one pixel wide under any transform. Its dashes therefore
      // count in pixels and are not divided by 3 as in Stroke.
      QPen qpen(QtColorOf(pen.Color), 0);
      if (!pen.Dashes.empty()) {
        QList<qreal> d;
        for (int v : pen.Dashes) d << v;
        qpen.setDashPattern(d);
      }
      painter->setPen(qpen);
      for (const ThinLine& t : fig.Thin) {
        QPolygonF poly;
        // The points are pixel indexes; adding a half moves the line to the pixel centres.
        for (const QPoint& p : t.Points) poly << QPointF(p.x() + 0.5, p.y() + 0.5);
        if (t.Closed)
          painter->drawPolygon(poly);
        else
          painter->drawPolyline(poly);
      }
      if (fig.HasWide) painter->fillPath(fig.Wide, QtColorOf(pen.Color));
    }
    painter->restore();
    return true;
  }
  return true;  // the screen context shows nothing
}

QPoint Dev(HDC dc, TPoint p) {
  const TPoint d = dc->ToDevice(p);
  return {d.X, d.Y};
}

// A flattened curve through pixel centres, as pixel indexes without repeats.
std::vector<QPoint> PixelPoints(const QPainterPath& centres) {
  std::vector<QPoint> out;
  for (const QPolygonF& poly : centres.toSubpathPolygons())
    for (const QPointF& p : poly) {
      // Floor, not a cast, finds the pixel on both sides of zero: -0.5 belongs to pixel -1, while
      // a cast would give 0. Dropping repeats removes the many short steps of a flattened curve
      // that stay within one pixel.
      const QPoint q(int(std::floor(p.x())), int(std::floor(p.y())));
      if (out.empty() || out.back() != q) out.push_back(q);
    }
  return out;
}

// Removes the repeated first point that ends a closed path, because Render closes the ring itself.
std::vector<QPoint> PixelRing(const QPainterPath& centres) {
  std::vector<QPoint> out = PixelPoints(centres);
  if (out.size() > 1 && out.front() == out.back()) out.pop_back();
  return out;
}

// The vertical counterpart of DeviceLengthX. The sign is dropped, so an axis that points up still
// gives a positive length: 10 units at a scale of -3 / 2 become 15 pixels.
int DeviceLengthY(HDC dc, int length) {
  const vn::Mapping& m = dc->State().Map;
  return int(std::llabs(std::llround(double(length) * m.ViewportExt.cy / m.WindowExt.cy)));
}

// Outline and fill of a box figure (ellipse, round rectangle) given by the
// path maker applied to a rectangle.
template <typename MakePath>
bool BoxFigure(HDC dc, int left, int top, int right, int bottom, MakePath make) {
  const TRect d = dc->ToDeviceRect({left, top, right, bottom});
  const int w = d.Width(), h = d.Height();
  if (w <= 0 || h <= 0) return true;
  const PenInfo pen = PenOf(dc);
  Figure fig;
  fig.HasFill = true;
  if (pen.Null) {
    fig.Fill = make(QRectF(d.Left, d.Top, w - 1, h - 1));
  } else {
    fig.Fill = make(QRectF(d.Left, d.Top, w, h));
    if (pen.Thin) {
      // The ring runs through pixel centres. A box from 0 to 10 has its line from 0.5 to 9.5,
      // which is pixels 0 to 9, so the outline stays inside the exclusive right and bottom edges.
      fig.Thin.push_back({PixelRing(make(QRectF(d.Left + 0.5, d.Top + 0.5, w - 1, h - 1))), true});
    } else {
      const double pw = pen.Width;
      // An inside-frame pen moves its centre line in by half its width. With a box from 0 to 10
      // and width 4 the line runs from 2 to 8 and the stroke covers exactly 0 to 10. A box too
      // small for that uses the ordinary outline, where the stroke spreads to both sides.
      const QRectF frame = pen.InsideFrame && w > pw && h > pw
                               ? QRectF(d.Left + pw / 2, d.Top + pw / 2, w - pw, h - pw)
                               : QRectF(d.Left + 0.5, d.Top + 0.5, w - 1, h - 1);
      PenInfo p = pen;
      if (pen.InsideFrame) p.Join = Qt::MiterJoin;
      fig.Wide = Stroke(make(frame), p);
      fig.HasWide = true;
    }
  }
  return Render(dc, fig, pen);
}

// Open or closed polylines in device pixels, drawn with the pen.
bool Lines(HDC dc, const std::vector<std::vector<QPoint>>& lines, bool closed, bool fill) {
  const PenInfo pen = PenOf(dc);
  Figure fig;
  if (fill) {
    fig.HasFill = true;
    // The fill mode decides whether areas enclosed more than once are filled. All polygons go into
    // one path, so it also applies between them and can leave holes.
    fig.Fill.setFillRule(dc->State().PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& l : lines) {
      if (l.size() < 2) continue;
      QPolygonF poly;
      for (const QPoint& p : l) poly << QPointF(p);
      poly << QPointF(l.front());
      fig.Fill.addPolygon(poly);
    }
  }
  for (const auto& l : lines) {
    if (l.size() < 2) continue;
    if (pen.Thin) {
      fig.Thin.push_back({l, closed});
    } else {
      QPainterPath path;
      path.moveTo(l[0].x() + 0.5, l[0].y() + 0.5);
      for (std::size_t i = 1; i < l.size(); ++i) path.lineTo(l[i].x() + 0.5, l[i].y() + 0.5);
      if (closed) path.closeSubpath();
      fig.Wide.addPath(Stroke(path, pen));
      fig.HasWide = true;
    }
  }
  return Render(dc, fig, pen);
}

// Needs at least one point, because the first is read without a check. Points go in as logical
// coordinates, not device pixels.
void RecordPolyline(vn::PathRecorder* rec, const TPoint* pts, int count, bool close) {
  rec->MoveTo(pts[0]);
  for (int i = 1; i < count; ++i) rec->LineTo(pts[i]);
  if (close) rec->CloseFigure();
}

// Starts a figure at the drawing position unless one is already open, so a run of LineTo calls
// extends a single figure. Call it only while a path is being recorded.
void EnsureFigure(HDC dc) {
  if (!dc->Path()->FigureOpen()) dc->Path()->MoveTo(dc->State().CurrentPos);
}

// The points after start come in threes: two control points and an end point that begins the next
// curve. The half-pixel shift puts the curve on pixel centres, where PixelPoints can floor it back
// to indexes.
std::vector<QPoint> Bezier(HDC dc, TPoint start, const TPoint* pts, int count) {
  QPainterPath path;
  const QPoint s = Dev(dc, start);
  path.moveTo(s.x() + 0.5, s.y() + 0.5);
  for (int i = 0; i + 2 < count; i += 3) {
    const QPoint a = Dev(dc, pts[i]), b = Dev(dc, pts[i + 1]), c = Dev(dc, pts[i + 2]);
    path.cubicTo(a.x() + 0.5, a.y() + 0.5, b.x() + 0.5, b.y() + 0.5, c.x() + 0.5, c.y() + 0.5);
  }
  return PixelPoints(path);
}

// Distance of a control point as a fraction of the radius, for a cubic curve that stands in for a
// quarter ellipse. A radius of 100 gives 55 after rounding.
constexpr double kKappa = 0.5522847498;

// Four quarter curves from the middle of the right side over the top, left and bottom. For a box
// from 0, 0 to 10, 10 the first goes from 10,5 through controls 10,2 and 8,0 to 5,0.
void RecordEllipse(vn::PathRecorder* rec, double l, double t, double r, double b) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  auto P = [](double x, double y) { return TPoint{int(std::lround(x)), int(std::lround(y))}; };
  rec->MoveTo(P(r, cy));
  rec->BezierTo(P(r, cy - ry * kKappa), P(cx + rx * kKappa, t), P(cx, t));
  rec->BezierTo(P(cx - rx * kKappa, t), P(l, cy - ry * kKappa), P(l, cy));
  rec->BezierTo(P(l, cy + ry * kKappa), P(cx - rx * kKappa, b), P(cx, b));
  rec->BezierTo(P(cx + rx * kKappa, b), P(r, cy + ry * kKappa), P(r, cy));
  rec->CloseFigure();
}

}  // namespace

bool MoveToEx(HDC dc, int x, int y, TPoint* old) {
  if (!dc) return false;
  // The old position must be stored before it is overwritten on the next line.
  if (old) *old = dc->State().CurrentPos;
  dc->State().CurrentPos = {x, y};
  if (dc->Path()) dc->Path()->MoveTo({x, y});
  return true;
}

bool GetCurrentPositionEx(HDC dc, TPoint* p) { return dc && p && (*p = dc->State().CurrentPos, true); }

// The pixel at the end point is not drawn with a one-pixel pen, so the next LineTo can begin there
// without plotting it twice.
bool LineTo(HDC dc, int x, int y) {
  if (!dc) return false;
  if (auto* rec = dc->Recorder()) {
    const TPoint p{x, y};
    // The recorder is handed the context while it still holds the old position, and the position
    // moves only afterwards. It has to move here too, so that the next relative call starts from
    // the right point.
    rec->Poly(*dc, vn::DrawRecorder::rpLineTo, &p, nullptr, 1);
    dc->State().CurrentPos = p;
    return true;
  }
  const TPoint from = dc->State().CurrentPos;
  if (dc->Path()) EnsureFigure(dc);  // from the position before the call
  dc->State().CurrentPos = {x, y};
  if (dc->Path()) {
    dc->Path()->LineTo({x, y});
    return true;
  }
  return Lines(dc, {{Dev(dc, from), Dev(dc, {x, y})}}, false, false);
}

// Neither starts from the drawing position nor changes it, unlike PolylineTo.
bool Polyline(HDC dc, const TPoint* points, int count) {
  if (!dc || count < 2 || !points) return false;
  if (auto* rec = dc->Recorder())
    return rec->Poly(*dc, vn::DrawRecorder::rpPolyline, points, nullptr, count), true;
  if (dc->Path()) {
    RecordPolyline(dc->Path(), points, count, false);
    return true;
  }
  std::vector<QPoint> line;
  for (int i = 0; i < count; ++i) line.push_back(Dev(dc, points[i]));
  return Lines(dc, {line}, false, false);
}

// One point is enough here, because the drawing position supplies the start of the line.
bool PolylineTo(HDC dc, const TPoint* points, int count) {
  if (!dc || count < 1 || !points) return false;
  if (auto* rec = dc->Recorder()) {
    rec->Poly(*dc, vn::DrawRecorder::rpPolylineTo, points, nullptr, count);
    dc->State().CurrentPos = points[count - 1];
    return true;
  }
  const TPoint from = dc->State().CurrentPos;
  if (dc->Path()) EnsureFigure(dc);  // from the position before the call
  dc->State().CurrentPos = points[count - 1];
  if (dc->Path()) {
    for (int i = 0; i < count; ++i) dc->Path()->LineTo(points[i]);
    return true;
  }
  std::vector<QPoint> line{Dev(dc, from)};
  for (int i = 0; i < count; ++i) line.push_back(Dev(dc, points[i]));
  return Lines(dc, {line}, false, false);
}

bool PolyPolygon(HDC dc, const TPoint* points, const int* counts, int polygons) {
  if (!dc || !points || !counts || polygons < 1) return false;
  if (auto* rec = dc->Recorder()) {
    // All counts are checked before recording, so a bad one leaves no partial record.
    for (int k = 0; k < polygons; ++k)
      if (counts[k] < 2) return false;
    rec->Poly(*dc, vn::DrawRecorder::rpPolyPolygon, points, counts, polygons);
    return true;
  }
  std::vector<std::vector<QPoint>> lines;
  const TPoint* p = points;
  for (int k = 0; k < polygons; ++k) {
    if (counts[k] < 2) return false;
    if (dc->Path()) RecordPolyline(dc->Path(), p, counts[k], true);
    std::vector<QPoint> line;
    for (int i = 0; i < counts[k]; ++i) line.push_back(Dev(dc, p[i]));
    lines.push_back(std::move(line));
    // The polygons lie one after another in a single array, so the next begins where this one's
    // count ends. Counts of 3 and 4 put the second at index 3.
    p += counts[k];
  }
  if (dc->Path()) return true;
  return Lines(dc, lines, true, true);
}

bool Polygon(HDC dc, const TPoint* points, int count) { return PolyPolygon(dc, points, &count, 1); }

bool PolyBezier(HDC dc, const TPoint* points, int count) {
  // One start point plus three for each curve, so 4, 7 or 10 points are accepted and 5 or 6 are
  // refused.
  if (!dc || !points || count < 4 || (count - 1) % 3) return false;
  if (auto* rec = dc->Recorder())
    return rec->Poly(*dc, vn::DrawRecorder::rpPolyBezier, points, nullptr, count), true;
  if (dc->Path()) {
    dc->Path()->MoveTo(points[0]);
    for (int i = 1; i + 2 < count; i += 3) dc->Path()->BezierTo(points[i], points[i + 1], points[i + 2]);
    return true;
  }
  return Lines(dc, {Bezier(dc, points[0], points + 1, count - 1)}, false, false);
}

bool PolyBezierTo(HDC dc, const TPoint* points, int count) {
  // The start is the drawing position, so the count must be a plain multiple of three.
  if (!dc || !points || count < 3 || count % 3) return false;
  if (auto* rec = dc->Recorder()) {
    rec->Poly(*dc, vn::DrawRecorder::rpPolyBezierTo, points, nullptr, count);
    dc->State().CurrentPos = points[count - 1];
    return true;
  }
  const TPoint from = dc->State().CurrentPos;
  if (dc->Path()) EnsureFigure(dc);  // from the position before the call
  dc->State().CurrentPos = points[count - 1];
  if (dc->Path()) {
    for (int i = 0; i + 2 < count; i += 3) dc->Path()->BezierTo(points[i], points[i + 1], points[i + 2]);
    return true;
  }
  return Lines(dc, {Bezier(dc, from, points, count)}, false, false);
}

// Takes a short route for the common case of a bitmap with a solid one-pixel pen or no pen. Dashed
// and wide pens, and devices with a painter, go through Render.
bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return false;
  if (auto* rec = dc->Recorder())
    return rec->Box(*dc, vn::DrawRecorder::rbRectangle, {left, top, right, bottom}, {}), true;
  if (dc->Path()) {
    const TPoint pts[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    RecordPolyline(dc->Path(), pts, 4, true);
    return true;
  }
  const TRect d = dc->ToDeviceRect({left, top, right, bottom});
  const int w = d.Width(), h = d.Height();
  if (w <= 0 || h <= 0) return true;
  const PenInfo pen = PenOf(dc);
  if (dc->GetDevice().Raster() && (pen.Null || (pen.Thin && pen.Dashes.empty()))) {
    // Plain frames and fills are rectangles of pixels: no coverage needed.
    const DcState& st = dc->State();
    // PaintRegion takes a three-operand code, so the pen's mode is translated to keep the result
    // in line with the general route.
    const uint8_t rop = vn::Rop3OfRop2(st.Rop2);
    // With a pen the fill leaves out the one-pixel frame, so no pixel is mixed twice. For a box
    // from 0 to 10 the inner part is 1 to 9 and the frame has 36 pixels.
    const TRect inner = pen.Null ? TRect{d.Left, d.Top, d.Right - 1, d.Bottom - 1}
                                 : TRect{d.Left + 1, d.Top + 1, d.Right - 1, d.Bottom - 1};
    if (!IsRectEmpty(inner)) vn::PaintRegion(dc, vn::Region(inner), st.Brush, rop, true);
    if (!pen.Null) {
      vn::Region frame;
      CombineRgn(frame, vn::Region(d), vn::Region(inner), RGN_DIFF);
      vn::PaintRegion(dc, frame, CreateSolidBrush(pen.Color), rop);
    }
    return true;
  }
  Figure fig;
  fig.HasFill = true;
  if (pen.Null) {
    // Without a pen the figure is one pixel smaller, as on the platform.
    fig.Fill.addRect(QRectF(d.Left, d.Top, w - 1, h - 1));
  } else {
    fig.Fill.addRect(QRectF(d.Left, d.Top, w, h));
    if (pen.Thin) {
      // Right and bottom are exclusive edges, so the last column and row of the outline are one
      // less.
      fig.Thin.push_back(
          {{{d.Left, d.Top}, {d.Right - 1, d.Top}, {d.Right - 1, d.Bottom - 1}, {d.Left, d.Bottom - 1}}, true});
    } else {
      const double pw = pen.Width;
      QPainterPath frame;
      PenInfo p = pen;
      if (pen.InsideFrame && w > pw && h > pw) {
        frame.addRect(QRectF(d.Left + pw / 2, d.Top + pw / 2, w - pw, h - pw));
        p.Join = Qt::MiterJoin;
      } else {
        frame.addRect(QRectF(d.Left + 0.5, d.Top + 0.5, w - 1, h - 1));
      }
      fig.Wide = Stroke(frame, p);
      fig.HasWide = true;
    }
  }
  return Render(dc, fig, pen);
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return false;
  if (auto* rec = dc->Recorder())
    return rec->Box(*dc, vn::DrawRecorder::rbEllipse, {left, top, right, bottom}, {}), true;
  if (dc->Path()) {
    RecordEllipse(dc->Path(), left, top, right, bottom);
    return true;
  }
  return BoxFigure(dc, left, top, right, bottom, [](const QRectF& r) {
    QPainterPath p;
    p.addEllipse(r);
    return p;
  });
}

bool RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  if (!dc) return false;
  if (auto* rec = dc->Recorder())
    return rec->Box(*dc, vn::DrawRecorder::rbRoundRect, {left, top, right, bottom}, {width, height}), true;
  if (dc->Path()) {
    // Corners as quarter ellipses.
    const int rx = std::min(std::abs(width) / 2, std::abs(right - left) / 2),
              ry = std::min(std::abs(height) / 2, std::abs(bottom - top) / 2);
    // The corners may be given in any order. Sorting them keeps the offsets below pointing into
    // the box.
    const int l = std::min(left, right), r = std::max(left, right), t = std::min(top, bottom),
              b = std::max(top, bottom);
    const int kx = int(std::lround(rx * kKappa)), ky = int(std::lround(ry * kKappa));
    vn::PathRecorder* rec = dc->Path();
    rec->MoveTo({r, t + ry});
    rec->BezierTo({r, t + ry - ky}, {r - rx + kx, t}, {r - rx, t});
    rec->LineTo({l + rx, t});
    rec->BezierTo({l + rx - kx, t}, {l, t + ry - ky}, {l, t + ry});
    rec->LineTo({l, b - ry});
    rec->BezierTo({l, b - ry + ky}, {l + rx - kx, b}, {l + rx, b});
    rec->LineTo({r - rx, b});
    rec->BezierTo({r - rx + kx, b}, {r, b - ry + ky}, {r, b - ry});
    rec->CloseFigure();
    return true;
  }
  // Drawing works in device pixels, so the corner size is scaled on each axis separately.
  const double rx = dc->DeviceLengthX(width) / 2.0, ry = DeviceLengthY(dc, height) / 2.0;
  return BoxFigure(dc, left, top, right, bottom, [rx, ry](const QRectF& r) {
    QPainterPath p;
    // The radii are capped against the rectangle passed in, because the pen's centre line can be
    // smaller than the fill.
    p.addRoundedRect(r, std::min(rx, r.width() / 2), std::min(ry, r.height() / 2));
    return p;
  });
}

// Writes the colour directly, without the pen's raster mode. A point outside the visible region
// gives CLR_INVALID and changes nothing.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  if (!dc) return CLR_INVALID;
  if (auto* rec = dc->Recorder()) return rec->Pixel(*dc, {x, y}, color), color & 0xFFFFFF;
  const TPoint d = dc->ToDevice({x, y});
  if (!dc->VisibleRegion().Contains(d.X, d.Y)) return CLR_INVALID;
  if (Dib* dib = dc->GetDevice().Raster()) {
    const uint32_t v = vn::DeviceValue(*dib, color);
    dib->SetPixel(d.X, d.Y, v);
    // Returns the colour the bitmap really holds, which can differ from the one asked for when the
    // format has fewer colours.
    return dib->ValueToColor(v);
  }
  if (QPainter* painter = dc->GetDevice().Painter()) painter->fillRect(QRect(d.X, d.Y, 1, 1), QtColorOf(color));
  return color & 0xFFFFFF;
}

// A clipped point counts as failure here, since SetPixel reports it as CLR_INVALID.
bool SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

// Only a bitmap can be read back; painter devices give CLR_INVALID, as do points outside the
// visible region.
COLORREF GetPixel(HDC dc, int x, int y) {
  if (!dc) return CLR_INVALID;
  const TPoint d = dc->ToDevice({x, y});
  Dib* dib = dc->GetDevice().Raster();
  if (!dib || !dc->VisibleRegion().Contains(d.X, d.Y)) return CLR_INVALID;
  return dib->PixelColor(d.X, d.Y);
}
