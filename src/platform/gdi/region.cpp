#include "platform/gdi/region.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vn {

namespace {
QRect ToQ(const TRect& r) {
  return IsRectEmpty(r) ? QRect() : QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}
TRect FromQ(const QRect& r) {
  return r.isEmpty() ? TRect{} : TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
}  // namespace

Region::Region() : FRegion(std::make_unique<QRegion>()) {}
Region::Region(const TRect& r) : FRegion(std::make_unique<QRegion>(ToQ(r))) {}
Region::Region(const QRegion& q) : FRegion(std::make_unique<QRegion>(q)) {}
Region::Region(const Region& other) : FRegion(std::make_unique<QRegion>(*other.FRegion)) {}
Region& Region::operator=(const Region& other) {
  *FRegion = *other.FRegion;
  return *this;
}
Region::Region(Region&& other) noexcept : FRegion(std::make_unique<QRegion>()) { FRegion.swap(other.FRegion); }
Region& Region::operator=(Region&& other) noexcept {
  FRegion.swap(other.FRegion);
  return *this;
}
Region::~Region() = default;

Region Region::FromRects(const std::vector<TRect>& rects) {
  std::vector<QRect> q;
  q.reserve(rects.size());
  for (const TRect& r : rects)
    if (!IsRectEmpty(r)) q.push_back(ToQ(r));
  QRegion out;
  // setRects wants bands; uniting is safe for any list.
  for (const QRect& r : q) out += r;
  return Region(out);
}

bool Region::IsEmpty() const { return FRegion->isEmpty(); }
TRect Region::Box() const { return FromQ(FRegion->boundingRect()); }
int Region::Type() const {
  if (FRegion->isEmpty()) return NULLREGION;
  return FRegion->rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
bool Region::Contains(int x, int y) const { return FRegion->contains(QPoint(x, y)); }
bool Region::Intersects(const TRect& r) const { return !IsRectEmpty(r) && FRegion->intersects(ToQ(r)); }
std::vector<TRect> Region::Rects() const {
  std::vector<TRect> out;
  for (const QRect& r : *FRegion) out.push_back(FromQ(r));
  return out;
}
void Region::Offset(int dx, int dy) { FRegion->translate(dx, dy); }
bool operator==(const Region& a, const Region& b) { return *a.FRegion == *b.FRegion; }

}  // namespace vn

using vn::Region;

namespace {

// Pixels whose centres lie inside path, as a region.
// Regions reach this far from the origin in device pixels: beyond every
// surface we paint on (an A3 sheet at 1200 dpi is 19843 pixels high), and a
// bound for the shapes of damaged documents.
constexpr int kRegionLimit = 1 << 15;
// Pixels of one scratch strip: its memory stays small whatever the shape.
constexpr int kStripPixels = 1 << 22;

// Index of the first byte at or after x (below end) that is zero when
// wantSet is false, non-zero when it is true; end when there is none.
int Scan(const uchar* row, int x, int end, bool wantSet) {
  const uint64_t skip = wantSet ? 0 : ~uint64_t(0);
  while (x + 8 <= end) {
    uint64_t word;
    std::memcpy(&word, row + x, 8);
    if (word != skip) break;
    x += 8;
  }
  while (x < end && (row[x] != 0) != wantSet) ++x;
  return x;
}

// The figures of path cut to r, each on its own, so that every point inside
// r keeps its winding number. The rasteriser's fixed point does not reach
// far beyond the limit, and its own path operations lose such shapes.
QPainterPath CutToRect(const QPainterPath& path, const QRectF& r) {
  QPainterPath out;
  out.setFillRule(path.fillRule());
  for (QPolygonF poly : path.toSubpathPolygons()) {
    struct Edge {
      bool (*inside)(const QPointF&, const QRectF&);
      QPointF (*cross)(const QPointF&, const QPointF&, const QRectF&);
    };
    static const Edge edges[4] = {
        {[](const QPointF& a, const QRectF& k) { return a.x() >= k.left(); },
         [](const QPointF& a, const QPointF& b, const QRectF& k) {
           return QPointF(k.left(), a.y() + (b.y() - a.y()) * (k.left() - a.x()) / (b.x() - a.x()));
         }},
        {[](const QPointF& a, const QRectF& k) { return a.x() <= k.right(); },
         [](const QPointF& a, const QPointF& b, const QRectF& k) {
           return QPointF(k.right(), a.y() + (b.y() - a.y()) * (k.right() - a.x()) / (b.x() - a.x()));
         }},
        {[](const QPointF& a, const QRectF& k) { return a.y() >= k.top(); },
         [](const QPointF& a, const QPointF& b, const QRectF& k) {
           return QPointF(a.x() + (b.x() - a.x()) * (k.top() - a.y()) / (b.y() - a.y()), k.top());
         }},
        {[](const QPointF& a, const QRectF& k) { return a.y() <= k.bottom(); },
         [](const QPointF& a, const QPointF& b, const QRectF& k) {
           return QPointF(a.x() + (b.x() - a.x()) * (k.bottom() - a.y()) / (b.y() - a.y()), k.bottom());
         }}};
    for (const Edge& e : edges) {
      QPolygonF kept;
      for (int i = 0; i < poly.size(); ++i) {
        const QPointF& a = poly[i];
        const QPointF& b = poly[(i + 1) % poly.size()];
        const bool ina = e.inside(a, r), inb = e.inside(b, r);
        if (ina) kept << a;
        if (ina != inb) kept << e.cross(a, b, r);
      }
      poly = kept;
      if (poly.isEmpty()) break;
    }
    if (poly.size() >= 3) out.addPolygon(poly), out.closeSubpath();
  }
  return out;
}

// The rectangle between two corners, its size in doubles (ints may overflow).
QRectF SpanRect(int left, int top, int right, int bottom) {
  return QRectF(std::min(left, right), std::min(top, bottom), std::abs(double(right) - left),
                std::abs(double(bottom) - top));
}

Region RegionOfPath(const QPainterPath& path, Qt::FillRule rule) {
  QPainterPath p = path;
  p.setFillRule(rule);
  const QRectF limit(-kRegionLimit, -kRegionLimit, 2.0 * kRegionLimit, 2.0 * kRegionLimit);
  const QRectF bounds = p.boundingRect();
  if (!(bounds.width() >= 0 && bounds.height() >= 0)) return Region();  // NaN coordinates
  if (!limit.contains(bounds)) p = CutToRect(p, limit.adjusted(-2, -2, 2, 2));
  const QRect box = (p.boundingRect().adjusted(-1, -1, 1, 1) & limit).toAlignedRect();
  if (box.isEmpty()) return Region();
  const int stripRows = std::max(1, kStripPixels / box.width());
  std::vector<QRect> rects;
  // Rows with the spans of the row above grow its rectangles: a straight
  // edge makes one rectangle, not one per pixel row (clip paths stay short).
  size_t bandStart = 0, bandEnd = 0;
  int bandBottom = box.top() - 2;
  for (int top = box.top(); top <= box.bottom(); top += stripRows) {
    QImage mask(box.width(), std::min(stripRows, box.bottom() - top + 1), QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter painter(&mask);
      painter.translate(-box.left(), -top);
      painter.fillPath(p, Qt::black);
    }
    for (int y = 0; y < mask.height(); ++y) {
      const uchar* row = mask.constScanLine(y);
      const size_t rowStart = rects.size();
      for (int x = 0; x < mask.width();) {
        const int start = Scan(row, x, mask.width(), true);
        x = Scan(row, start, mask.width(), false);
        if (x > start) rects.emplace_back(box.left() + start, top + y, x - start, 1);
      }
      const size_t n = rects.size() - rowStart;
      const bool same = n > 0 && bandBottom == top + y - 1 && n == bandEnd - bandStart &&
                        std::equal(rects.begin() + rowStart, rects.end(), rects.begin() + bandStart,
                                   [](const QRect& a, const QRect& b) {
                                     return a.left() == b.left() && a.width() == b.width();
                                   });
      if (same) {
        rects.resize(rowStart);
        for (size_t i = bandStart; i < bandEnd; ++i) rects[i].setHeight(rects[i].height() + 1);
        bandBottom = top + y;
      } else if (n > 0) {
        bandStart = rowStart;
        bandEnd = rects.size();
        bandBottom = top + y;
      }
    }
  }
  QRegion out;
  if (!rects.empty()) out.setRects(rects.data(), int(rects.size()));
  return Region(out);
}

}  // namespace

Region CreateRectRgn(int left, int top, int right, int bottom) {
  return Region(TRect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
}
Region CreateRectRgnIndirect(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }

Region CreateEllipticRgn(int left, int top, int right, int bottom) {
  QPainterPath path;
  path.addEllipse(SpanRect(left, top, right, bottom));
  return RegionOfPath(path, Qt::WindingFill);
}
Region CreateEllipticRgnIndirect(const TRect& r) { return CreateEllipticRgn(r.Left, r.Top, r.Right, r.Bottom); }

Region CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  QPainterPath path;
  path.addRoundedRect(SpanRect(left, top, right, bottom), std::abs(double(ellipseWidth)) / 2.0,
                      std::abs(double(ellipseHeight)) / 2.0);
  return RegionOfPath(path, Qt::WindingFill);
}

namespace {
// The rectangle a polygon of axis-parallel edges with four corners is, if it is one.
bool AsRectangle(const TPoint* points, int count, TRect& rect) {
  TPoint corner[5];
  int n = 0;
  for (int k = 0; k < count; ++k) {
    if (n > 0 && points[k] == corner[n - 1]) continue;
    if (n == 5) return false;
    corner[n++] = points[k];
  }
  if (n == 5 && corner[4] == corner[0]) --n;
  if (n != 4) return false;
  for (int k = 0; k < 4; ++k) {
    const TPoint a = corner[k], b = corner[(k + 1) % 4];
    if (a.X != b.X && a.Y != b.Y) return false;
  }
  // Alternate edges must turn: horizontal, vertical, horizontal, vertical (or the other way).
  const bool firstFlat = corner[0].Y == corner[1].Y;
  for (int k = 0; k < 4; ++k) {
    const TPoint a = corner[k], b = corner[(k + 1) % 4];
    if ((a.Y == b.Y) != ((k % 2 == 0) == firstFlat)) return false;
  }
  const int64_t limit = kRegionLimit;
  auto clamp = [&](int v) { return int(std::clamp<int64_t>(v, -limit, limit)); };
  rect = {clamp(std::min(corner[0].X, corner[2].X)), clamp(std::min(corner[0].Y, corner[2].Y)),
          clamp(std::max(corner[0].X, corner[2].X)), clamp(std::max(corner[0].Y, corner[2].Y))};
  return true;
}
}  // namespace

Region CreatePolyPolygonRgn(const TPoint* points, const int* counts, int polygons, int fillMode) {
  {
    // A plain rectangle (clips of text and pictures) needs no scan.
    int used = 0, at = 0, first = 0, count = 0;
    for (int i = 0; i < polygons; ++i) {
      if (counts[i] >= 2) ++used, first = at, count = counts[i];
      at += std::max(counts[i], 0);
    }
    TRect r;
    if (used == 1 && AsRectangle(points + first, count, r)) return CreateRectRgnIndirect(r);
  }
  QPainterPath path;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) {
      points += std::max(counts[i], 0);
      continue;
    }
    QPolygonF poly;
    for (int k = 0; k < counts[i]; ++k) poly << QPointF(points[k].X, points[k].Y);
    poly << poly.first();
    path.addPolygon(poly);
    points += counts[i];
  }
  return RegionOfPath(path, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
}

Region CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

int CombineRgn(Region& dest, const Region& a, const Region& b, int mode) {
  switch (mode) {
    case RGN_AND: dest = Region(a.Q() & b.Q()); break;
    case RGN_OR: dest = Region(a.Q() | b.Q()); break;
    case RGN_XOR: dest = Region(a.Q() ^ b.Q()); break;
    case RGN_DIFF: dest = Region(a.Q() - b.Q()); break;
    case RGN_COPY: dest = a; break;
    default: return RGN_ERROR;
  }
  return dest.Type();
}

int OffsetRgn(Region& rgn, int dx, int dy) {
  rgn.Offset(dx, dy);
  return rgn.Type();
}
bool PtInRegion(const Region& rgn, int x, int y) { return rgn.Contains(x, y); }
bool RectInRegion(const Region& rgn, const TRect& r) { return rgn.Intersects(r); }
int GetRgnBox(const Region& rgn, TRect& box) {
  box = rgn.Box();
  return rgn.Type();
}
bool EqualRgn(const Region& a, const Region& b) { return a == b; }
void SetRectRgn(Region& rgn, int left, int top, int right, int bottom) {
  rgn = CreateRectRgn(left, top, right, bottom);
}
