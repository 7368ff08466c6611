// The clip art: each figure of a data/clipart/*.txt source drawn through a
// metafile canvas into an EMF. The source is a small language of shapes on
// a 100 x 100 box (y downwards):
//   folder PATH                  where the genre's files go (below the content folder)
//   size W H                     in a figure: its size in 96-dpi pixels (default 120 120)
//   col NAME RRGGBB              a named colour
//   def NAME ... end             a reusable group of lines; "use NAME" draws it
//   fig FILE [title...]          starts a figure (FILE without extension)
//   fill COLOUR|-   pen COLOUR WIDTH|-    the paint of the shapes that follow
//   push DX DY [SX [SY [DEG]]] ... pop     a transform (translate . rotate . scale)
//   circle CX CY R   ellipse CX CY RX RY [DEG]   rect X Y W H [R]
//   poly X Y ...   pline X Y ... (open)   ring CX CY RO RI
//   arc CX CY RX RY A0 A1 (open)   pie CX CY RX RY A0 A1   (degrees, clockwise from 3 o'clock)
//   star CX CY N RO RI [DEG]   petals N CX CY D RX RY [DEG]
//   path M X Y | L X Y | C X1 Y1 X2 Y2 X Y | Q X1 Y1 X Y | Z ...  (several figures make holes)
#include "clipart.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "graphics/formats/metafile_canvas.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_path.h"

namespace vn::content {

namespace {

// Turns one text source into EMF files, one for each figure. Build reads the source line by line,
// keeps colours and groups, and gathers a figure's lines until the next fig, the next def or the
// end of the text has them drawn. DrawFigure then opens a canvas and feeds the lines to Run, which
// parses each command, builds Figures out of cubic segments and passes them to Drawer with the
// transform on top of the stack and the current paint. Drawer rounds to logical units as the last
// step. The paths written go into one set shared by all genres, under a lock.
constexpr double kPi = 3.14159265358979323846;
// Logical units per unit of the source box: fine enough for print at 360 dpi.
constexpr int kLogical = 10;

struct Pt {
  double x = 0, y = 0;
};

struct Xf {  // x' = a x + c y + e, y' = b x + d y + f
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Pt operator()(Pt p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // The order matters: a scale by 2 followed by a move of 10 takes x = 1 to 12, the other way
  // round to 22.
  Xf Then(const Xf& o) const {  // this first, then o
    return {o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
  }
};

// A figure of a path: a start and cubic segments (lines are degenerate cubics).
struct Figure {
  Pt start;
  // The first segment begins at start, each later one at the last point of the segment before it.
  std::vector<Pt> cubic;  // three points a segment
  bool closed = true;
};

// Continues from the last point, so start must be set first. The control points lie at the thirds:
// from (0,0) to (30,0) it adds (10,0), (20,0), (30,0). With lines stored this way, fill and stroke
// handle a single kind of segment.
void LineSeg(Figure& f, Pt to) {
  const Pt from = f.cubic.empty() ? f.start : f.cubic.back();
  f.cubic.push_back({from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3});
  f.cubic.push_back({from.x + (to.x - from.x) * 2 / 3, from.y + (to.y - from.y) * 2 / 3});
  f.cubic.push_back(to);
}

// An elliptic arc from a0 to a1 (degrees) as cubics of at most 90 degrees.
void ArcSegs(Figure& f, double cx, double cy, double rx, double ry, double a0, double a1, bool start) {
  // The small subtraction keeps rounding from adding a piece: 360 degrees gives 4, not 5. An empty
  // sweep still gives one piece.
  const int n = std::max(1, int(std::ceil(std::fabs(a1 - a0) / 90 - 1e-9)));
  // k is the length of the control arms relative to the radius, about 0.5523 for a 90 degree
  // piece. When a1 is below a0, step and k are both negative and the arc runs the other way.
  const double step = (a1 - a0) / n * kPi / 180, k = 4.0 / 3 * std::tan(step / 4);
  double t = a0 * kPi / 180;
  auto at = [&](double a) { return Pt{cx + rx * std::cos(a), cy + ry * std::sin(a)}; };
  // Without start the arc is joined to what the figure already holds, so the caller must have
  // ended exactly at angle a0.
  if (start) f.start = at(t);
  for (int i = 0; i < n; ++i, t += step) {
    const Pt p0 = at(t), p1 = at(t + step);
    f.cubic.push_back({p0.x - k * rx * std::sin(t), p0.y + k * ry * std::cos(t)});
    f.cubic.push_back({p1.x + k * rx * std::sin(t + step), p1.y - k * ry * std::cos(t + step)});
    f.cubic.push_back(p1);
  }
}

Figure Ellipse(double cx, double cy, double rx, double ry) {
  Figure f;
  ArcSegs(f, cx, cy, rx, ry, 0, 360, true);
  return f;
}

struct Paint {
  bool fill = false;
  COLORREF fillColor = 0;
  bool pen = false;
  COLORREF penColor = 0;
  double penWidth = 0;
};

class Drawer {
 public:
  explicit Drawer(HDC dc) : FDC(dc) {}

  // Fills first and strokes afterwards, so the inner half of the line lies over the fill. Open
  // shapes are never filled, even while a fill colour is set.
  void Shape(std::vector<Figure> figures, const Xf& xf, const Paint& paint, bool open) {
    if (paint.fill && !open) {
      SelectObject(FDC, CreateSolidBrush(paint.fillColor));
      SelectObject(FDC, GetStockPen(NULL_PEN));
      // All figures go into one path and are filled together; filled one by one, an inner figure
      // would cover the outer one instead of cutting a hole.
      BeginPath(FDC);
      for (const Figure& f : figures) {
        const TPoint s = L(xf(f.start));
        MoveToEx(FDC, s.X, s.Y, nullptr);
        std::vector<TPoint> pts;
        for (const Pt& p : f.cubic) pts.push_back(L(xf(p)));
        // PolyBezierTo wants three points a segment, which holds because figures only grow by
        // whole segments.
        if (!pts.empty()) PolyBezierTo(FDC, pts.data(), int(pts.size()));
        CloseFigure(FDC);
      }
      EndPath(FDC);
      FillPath(FDC);
    }
    if (!paint.pen) return;
    // A stroke is drawn as what it covers: a band for every piece of the
    // flattened line and a disc for every joint and end, each filled on its
    // own, so bends show neither seams nor overlaps on any renderer.
    const double scale = std::sqrt(std::fabs(xf.a * xf.d - xf.b * xf.c));
    // Half the pen width in logical units. Uneven scales are averaged by area: width 2 under
    // scales 2 and 3 gives 2 * 2.449 * 10 / 2 = 24.49. The minimum of 0.5 keeps very thin lines at
    // about one logical unit.
    const double r = std::max(0.5, paint.penWidth * scale * kLogical / 2);
    SelectObject(FDC, CreateSolidBrush(paint.penColor));
    SelectObject(FDC, GetStockPen(NULL_PEN));
    for (const Figure& f : figures) {
      std::vector<Pt> pts{Logical(xf(f.start))};
      Pt from = f.start;
      for (std::size_t i = 0; i + 2 < f.cubic.size(); i += 3) {
        const Pt &a = f.cubic[i], &b = f.cubic[i + 1], &c = f.cubic[i + 2];
        // Both cross products near zero mean that the control points lie on the chord, so one step
        // is enough; a real curve is cut into 24.
        const bool straight = std::fabs((a.x - from.x) * (c.y - from.y) - (a.y - from.y) * (c.x - from.x)) <
                                  1e-9 &&
                              std::fabs((b.x - from.x) * (c.y - from.y) - (b.y - from.y) * (c.x - from.x)) < 1e-9;
        const int steps = straight ? 1 : 24;
        for (int k = 1; k <= steps; ++k) {
          const double t = double(k) / steps, u = 1 - t;
          pts.push_back(
              Logical(xf({u * u * u * from.x + 3 * u * u * t * a.x + 3 * u * t * t * b.x + t * t * t * c.x,
                          u * u * u * from.y + 3 * u * u * t * a.y + 3 * u * t * t * b.y + t * t * t * c.y})));
        }
        from = c;
      }
      // Adds the closing side. Where the outline already ends at its start, this side has no
      // length and is skipped below.
      if (f.closed && !open) pts.push_back(pts.front());
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Pt p = pts[i], q = pts[i + 1];
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        if (len < 1e-9) continue;
        // The normal of the piece, scaled to the half width: from (0,0) to (100,0) with r = 10 it
        // is (0,10), and the band reaches from y = 10 to y = -10.
        const double nx = -(q.y - p.y) / len * r, ny = (q.x - p.x) / len * r;
        const TPoint band[4] = {I({p.x + nx, p.y + ny}), I({q.x + nx, q.y + ny}), I({q.x - nx, q.y - ny}),
                                I({p.x - nx, p.y - ny})};
        Polygon(FDC, band, 4);
      }
      // Zero-length pieces still get their discs, so a line that goes nowhere shows as a dot. The
      // global scope is needed because the Ellipse helper above hides the GDI function.
      for (const Pt& p : pts)
        ::Ellipse(FDC, I({p.x - r, 0}).X, I({0, p.y - r}).Y, I({p.x + r, 0}).X, I({0, p.y + r}).Y);
    }
  }

 private:
  static Pt Logical(Pt p) { return {p.x * kLogical, p.y * kLogical}; }
  static TPoint I(Pt p) { return {int(std::lround(p.x)), int(std::lround(p.y))}; }
  static TPoint L(Pt p) { return I(Logical(p)); }
  HDC FDC;
};

// Names are looked up first, so a colour named with six hex digits hides that literal value.
// COLORREF keeps red in the low byte: FF8000 becomes 0x0080FF.
COLORREF ParseColour(const std::string& s, const std::map<std::string, COLORREF>& named) {
  if (auto it = named.find(s); it != named.end()) return it->second;
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw std::runtime_error("colour RRGGBB or a named colour expected: " + s);
  const unsigned long v = std::stoul(s, nullptr, 16);
  return COLORREF((v >> 16 & 255) | (v & 0xFF00) | (v & 255) << 16);
}

class Genre {
 public:
  Genre(const fs::path& source, const fs::path& out) : FSource(source), FOut(out) {}

  int Build() {
    std::ifstream in(FSource);
    if (!in) throw std::runtime_error("cannot read " + FSource.string());
    std::vector<std::pair<int, std::string>> figureLines;
    std::string currentFig, defName;
    std::vector<std::string> defBody;
    int count = 0;
    // A figure is drawn only when its end is known, so a size line counts for the whole figure
    // wherever it stands in it, and so does a col line for the commands above it.
    auto flush = [&] {
      if (currentFig.empty()) return;
      DrawFigure(currentFig, figureLines);
      ++count;
      figureLines.clear();
    };
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::istringstream ls(line);
      std::string word;
      if (!(ls >> word)) continue;
      try {
        if (!defName.empty()) {
          if (word == "end") {
            FDefs[defName] = defBody;
            defName.clear();
          } else {
            // Kept as text and parsed at each use, so an error in a group is reported at the line
            // of the use. Folder, size and col are not recognised in here.
            defBody.push_back(line);
          }
        } else if (word == "folder") {
          ls >> FFolder;
        } else if (word == "size") {
          ls >> FW >> FH;
          if (FW < 8 || FH < 8 || FW > 2000 || FH > 2000) throw std::runtime_error("size out of range");
        } else if (word == "col") {
          std::string name, value;
          ls >> name >> value;
          // The empty map means that a colour cannot be defined through another name.
          FColours[name] = ParseColour(value, {});
        } else if (word == "def") {
          // The pending figure is drawn before the group is stored, so redefining a group does not
          // change figures above it. After the group a new fig is needed before any drawing.
          flush();
          currentFig.clear();
          ls >> defName;
          defBody.clear();
        } else if (word == "fig") {
          flush();
          // Reset only after flush, which still needs the previous figure's size.
          FW = FH = 120;
          ls >> currentFig;
          if (FFolder.empty()) throw std::runtime_error("fig before folder");
        } else if (currentFig.empty()) {
          throw std::runtime_error("drawing outside a figure: " + word);
        } else {
          figureLines.emplace_back(lineNo, line);
        }
      } catch (const std::exception& e) {
        throw std::runtime_error(FSource.filename().string() + ":" + std::to_string(lineNo) + ": " + e.what());
      }
    }
    if (!defName.empty()) throw std::runtime_error(FSource.filename().string() + ": def without end");
    flush();
    return count;
  }

 private:
  void DrawFigure(const std::string& name, const std::vector<std::pair<int, std::string>>& lines) {
    auto meta = std::make_unique<TMetafile>();
    meta->SetWidth(FW);
    meta->SetHeight(FH);
    {
      // The inner block destroys the canvas before SaveToFile, since a metafile canvas hands over
      // its recording when it is destroyed.
      TMetafileCanvas canvas(meta.get(), nullptr);
      HDC dc = canvas.Handle();
      SetMapMode(dc, MM_ANISOTROPIC);
      // The height follows the aspect ratio so that units stay square: a 120 x 60 figure shows
      // 1000 x 500 logical units, the upper half of the 100 x 100 box.
      SetWindowExtEx(dc, 100 * kLogical, 100 * kLogical * FH / FW, nullptr);
      SetViewportExtEx(dc, FW, FH, nullptr);
      // With ALTERNATE, a figure inside another is a hole whatever direction either one runs in.
      SetPolyFillMode(dc, ALTERNATE);
      Drawer drawer(dc);
      std::vector<Xf> stack{Xf{}};
      // Each figure starts with neither fill nor pen, so shapes before the first of these commands
      // leave nothing.
      Paint paint;
      int depth = 0;
      for (const auto& [lineNo, text] : lines) {
        try {
          Run(drawer, stack, paint, text, depth);
        } catch (const std::exception& e) {
          throw std::runtime_error(FSource.filename().string() + ":" + std::to_string(lineNo) + ": " + e.what());
        }
      }
      if (stack.size() != 1)
        throw std::runtime_error(FSource.filename().string() + ": " + name + ": push without pop");
    }
    const fs::path path = FOut / FFolder / (name + ".emf");
    fs::create_directories(path.parent_path());
    meta->SaveToFile(path.string());
    NoteWritten(path);
  }

  // Runs one line. Stack and paint belong to the caller and carry over to the next lines; paint is
  // not saved by push or restored by pop, and a fill or pen set in a group stays after its use.
  void Run(Drawer& drawer, std::vector<Xf>& stack, Paint& paint, const std::string& text, int depth) {
    std::istringstream ls(text);
    std::string op;
    ls >> op;
    std::vector<std::string> tok;
    for (std::string t; ls >> t;) tok.push_back(t);
    std::size_t at = 0;
    auto num = [&]() -> double {
      if (at >= tok.size()) throw std::runtime_error(op + ": missing number");
      return std::stod(tok[at++]);
    };
    auto opt = [&](double def) { return at < tok.size() ? num() : def; };
    // Takes all remaining numbers. An odd count leaves a token over and is refused, as is a single
    // point.
    auto nums = [&]() {
      std::vector<Pt> pts;
      while (at + 1 < tok.size()) pts.push_back({num(), num()});
      if (at != tok.size() || pts.size() < 2) throw std::runtime_error(op + ": pairs of numbers expected");
      return pts;
    };
    const Xf& xf = stack.back();
    if (op == "fill") {
      if (tok.empty()) throw std::runtime_error("fill: colour expected");
      paint.fill = tok[0] != "-";
      if (paint.fill) paint.fillColor = ParseColour(tok[0], FColours);
    } else if (op == "pen") {
      if (tok.empty()) throw std::runtime_error("pen: colour expected");
      paint.pen = tok[0] != "-";
      if (paint.pen) {
        paint.penColor = ParseColour(tok[0], FColours);
        at = 1;
        paint.penWidth = num();
      }
    } else if (op == "push") {
      // SY defaults to SX, so "push 10 20 2" scales evenly by 2 and takes (1,0) to (12,20).
      const double dx = num(), dy = num(), sx = opt(1), sy = opt(sx), deg = opt(0) * kPi / 180;
      const Xf local{sx * std::cos(deg), sx * std::sin(deg), -sy * std::sin(deg), sy * std::cos(deg), dx, dy};
      // Local first, then the enclosing transform, so nested pushes work in the coordinates of the
      // outer one.
      stack.push_back(local.Then(xf));
    } else if (op == "pop") {
      if (stack.size() < 2) throw std::runtime_error("pop without push");
      stack.pop_back();
    } else if (op == "use") {
      if (tok.empty() || !FDefs.count(tok[0])) throw std::runtime_error("use: unknown group");
      // Depth is 0 on a figure's own lines, so nine groups can nest; a group that uses itself ends
      // here instead of recursing without end.
      if (depth > 8) throw std::runtime_error("use: groups nested too deep");
      const std::size_t level = stack.size();
      for (const std::string& l : FDefs[tok[0]]) Run(drawer, stack, paint, l, depth + 1);
      if (stack.size() != level) throw std::runtime_error("use: push without pop in the group");
    } else if (op == "circle") {
      const double cx = num(), cy = num(), r = num();
      drawer.Shape({Ellipse(cx, cy, r, r)}, xf, paint, false);
    } else if (op == "ellipse") {
      const double cx = num(), cy = num(), rx = num(), ry = num(), deg = opt(0) * kPi / 180;
      Figure f = Ellipse(0, 0, rx, ry);
      const Xf rot{std::cos(deg), std::sin(deg), -std::sin(deg), std::cos(deg), cx, cy};
      drawer.Shape({f}, rot.Then(xf), paint, false);
    } else if (op == "ring") {
      const double cx = num(), cy = num(), ro = num(), ri = num();
      drawer.Shape({Ellipse(cx, cy, ro, ro), Ellipse(cx, cy, ri, ri)}, xf, paint, false);
    } else if (op == "rect") {
      // The radius is limited to half of each side: a 40 x 20 rect with radius 15 gets 10 and ends
      // in half circles.
      const double x = num(), y = num(), w = num(), h = num(), r = std::min({opt(0), w / 2, h / 2});
      Figure f;
      if (r <= 0) {
        f.start = {x, y};
        LineSeg(f, {x + w, y}), LineSeg(f, {x + w, y + h}), LineSeg(f, {x, y + h}), LineSeg(f, {x, y});
      } else {
        f.start = {x + r, y};
        LineSeg(f, {x + w - r, y});
        ArcSegs(f, x + w - r, y + r, r, r, -90, 0, false);
        LineSeg(f, {x + w, y + h - r});
        ArcSegs(f, x + w - r, y + h - r, r, r, 0, 90, false);
        LineSeg(f, {x + r, y + h});
        ArcSegs(f, x + r, y + h - r, r, r, 90, 180, false);
        LineSeg(f, {x, y + r});
        ArcSegs(f, x + r, y + r, r, r, 180, 270, false);
      }
      drawer.Shape({f}, xf, paint, false);
    } else if (op == "poly" || op == "pline") {
      const std::vector<Pt> pts = nums();
      Figure f;
      f.start = pts[0];
      for (std::size_t i = 1; i < pts.size(); ++i) LineSeg(f, pts[i]);
      f.closed = op == "poly";
      drawer.Shape({f}, xf, paint, op == "pline");
    } else if (op == "arc" || op == "pie") {
      const double cx = num(), cy = num(), rx = num(), ry = num(), a0 = num(), a1 = num();
      Figure f;
      if (op == "pie") {
        f.start = {cx, cy};
        // Only the first side is drawn here; the side back to the centre comes from closing the
        // figure.
        const double t = a0 * kPi / 180;
        LineSeg(f, {cx + rx * std::cos(t), cy + ry * std::sin(t)});
        ArcSegs(f, cx, cy, rx, ry, a0, a1, false);
      } else {
        ArcSegs(f, cx, cy, rx, ry, a0, a1, true);
      }
      f.closed = op == "pie";
      drawer.Shape({f}, xf, paint, op == "arc");
    } else if (op == "star") {
      const double cx = num(), cy = num();
      const int n = int(num());
      const double ro = num(), ri = num(), deg = opt(0);
      if (n < 2 || n > 64) throw std::runtime_error("star: 2 to 64 points");
      Figure f;
      for (int i = 0; i < 2 * n; ++i) {
        // Starts at the top and alternates outer and inner points: 5 points give ten corners 36
        // degrees apart.
        const double a = (deg - 90 + 180.0 * i / n) * kPi / 180, r = i % 2 ? ri : ro;
        const Pt p{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0)
          f.start = p;
        else
          LineSeg(f, p);
      }
      LineSeg(f, f.start);
      drawer.Shape({f}, xf, paint, false);
    } else if (op == "petals") {
      const int n = int(num());
      const double cx = num(), cy = num(), dist = num(), rx = num(), ry = num(), deg = opt(0);
      if (n < 1 || n > 64) throw std::runtime_error("petals: 1 to 64");
      for (int i = 0; i < n; ++i) {
        const double a = (deg - 90 + 360.0 * i / n) * kPi / 180;
        // The petal's long axis (rx) points away from the centre.
        const Xf place{
            std::cos(a), std::sin(a), -std::sin(a), std::cos(a), cx + dist * std::cos(a), cy + dist * std::sin(a)};
        // Each petal is a shape of its own; in one path their overlaps would turn into holes.
        drawer.Shape({Ellipse(0, 0, rx, ry)}, place.Then(xf), paint, false);
      }
    } else if (op == "path") {
      std::vector<Figure> figs;
      Pt cur;
      while (at < tok.size()) {
        const std::string c = tok[at++];
        if (c == "M") {
          figs.emplace_back();
          figs.back().closed = false;
          figs.back().start = cur = {num(), num()};
        } else if (figs.empty()) {
          throw std::runtime_error("path: M first");
        } else if (c == "L") {
          LineSeg(figs.back(), cur = {num(), num()});
        } else if (c == "C") {
          const Pt a{num(), num()}, b{num(), num()};
          cur = {num(), num()};
          figs.back().cubic.insert(figs.back().cubic.end(), {a, b, cur});
        } else if (c == "Q") {
          const Pt q{num(), num()}, to{num(), num()};
          // Raises the quadratic curve to a cubic, two thirds of the way from each end to q:
          // (0,0), q (30,60), (60,0) gives the controls (20,40) and (40,40).
          figs.back().cubic.push_back({cur.x + (q.x - cur.x) * 2 / 3, cur.y + (q.y - cur.y) * 2 / 3});
          figs.back().cubic.push_back({to.x + (q.x - to.x) * 2 / 3, to.y + (q.y - to.y) * 2 / 3});
          figs.back().cubic.push_back(cur = to);
        } else if (c == "Z") {
          figs.back().closed = true;
        } else {
          throw std::runtime_error("path: unknown command " + c);
        }
      }
      // A path without Z anywhere is a stroke.
      bool anyClosed = false;
      // One Z makes the whole path fillable. Figures without Z are then filled too, but their
      // stroke gets no closing side.
      for (const Figure& f : figs) anyClosed |= f.closed;
      drawer.Shape(figs, xf, paint, !anyClosed);
    } else {
      throw std::runtime_error("unknown command: " + op);
    }
  }

  fs::path FSource, FOut;
  std::string FFolder;
  int FW = 120, FH = 120;
  std::map<std::string, COLORREF> FColours;
  std::map<std::string, std::vector<std::string>> FDefs;
};

}  // namespace

namespace {
// Guards inserts only. Written hands out the set without the lock, so read it when no build is
// running.
std::mutex writtenLock;
}

std::set<std::string>& Written() {
  static std::set<std::string> files;
  return files;
}

void NoteWritten(const fs::path& file) {
  std::lock_guard<std::mutex> lock(writtenLock);
  // The canonical form gives one entry per file however the output folder was spelled, so look
  // paths up in that form too.
  Written().insert(fs::weakly_canonical(file).string());
}

// Returns the number of figures drawn. An error throws, and figures finished before it stay on
// disk and in the set.
int BuildClipArt(const fs::path& source, const fs::path& out) { return Genre(source, out).Build(); }

}  // namespace vn::content
