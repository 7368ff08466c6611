#include "graphics/text_measure.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "base/geometry_utils.h"
#include "graphics/canvas_helpers.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/dc.h"
#include "platform/rtl/numerics.h"

namespace {
constexpr int kCodePage = 932;

// The canvas's context with its font and text colour selected, as the
// canvas's own text output selects them.
HDC FontDC(TCanvas& Canvas) {
  HDC dc = Canvas.Handle();
  if (dc) {
    SelectObject(dc, Canvas.Font().Handle());
    SetTextColor(dc, ColorToRGB(Canvas.Font().Color()));
  }
  return dc;
}

// FontDC for drawing: under a clear brush the text cells get no background,
// so that characters paint only their ink over what lies below, whatever
// mode the context was last left in.
HDC DrawDC(TCanvas& Canvas) {
  HDC dc = FontDC(Canvas);
  if (dc && Canvas.Brush().Style() == bsClear) SetBkMode(dc, TRANSPARENT);
  return dc;
}

int32_t Wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

int FloorToInt(double v) {
  v = std::floor(v);
  if (!(v == v)) return 0;
  return v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
}

// Walks the characters of text: f(index, byte offset, byte count).
template <typename F>
void ForEachChar(HDC DC, const AnsiString& Text, F f) {
  size_t i = 0;
  for (int j = 0; i < Text.size(); ++j) {
    const size_t len = size_t(CharByteLength(DC, uint8_t(Text[i])));
    if (i + len > Text.size()) break;
    f(j, i, int(len));
    i += len;
  }
}

// Tried in this order when a face is missing.
std::vector<AnsiString> FallbackFaces() {
  return {"ＭＳ Ｐゴシック"_sj, "ＭＳ Ｐ明朝"_sj, "ＭＳ ゴシック"_sj, "ＭＳ 明朝"_sj, "標準ゴシック"_sj,
          "標準明朝"_sj,        "System"};
}

struct FontLists {
  TStringList Usable, Unusable, Vertical;
  // Answers by exact name: the sorted lists compare by collation, too slow for every text drawn.
  std::unordered_map<AnsiString, bool> Missing;
  FontLists() {
    Usable.SetSorted(true);
    Unusable.SetSorted(true);
    Usable.SetDuplicates(dupIgnore);
    Unusable.SetDuplicates(dupIgnore);
    HBITMAP bits = CreateBitmap(1, 1, 24);
    auto dc = CreateBitmapDC(bits);
    TStringList screen;
    for (const AnsiString& name : vn::ScreenFontNames()) screen.Add(name);
    for (int i = screen.Count() - 1; i >= 0; --i) {
      const AnsiString name = screen[i];
      if (!IsTrueTypeFont(dc.get(), name))
        Unusable.Add(name);
      else if (!name.empty() && name[0] == '@')
        Vertical.Add(name);
      else
        Usable.Add(name);
    }
  }
};

// Built on first use, when the font machinery is up.
FontLists& Lists() {
  static FontLists lists;
  return lists;
}
}  // namespace

VN_PUBLISHED(TPointBasedFont) {
  p.Integer("Height", &TFont::Height, &TFont::SetHeight).Stored(false);
  p.Integer("Size", &TFont::Size, &TFont::SetSize);
}

int GetDCCodePage(HDC DC) {
  CHARSETINFO info;
  if (TranslateCharsetInfo(unsigned(GetTextCharset(DC)), &info, TCI_SRCCHARSET)) return int(info.ciACP);
  return int(GetACP());
}

int CharByteLength(HDC, uint8_t LeadByte) { return IsDBCSLeadByteEx(kCodePage, LeadByte) ? 2 : 1; }

int CountChars(HDC DC, const AnsiString& Text) {
  int n = 0;
  ForEachChar(DC, Text, [&](int, size_t, int) { ++n; });
  return n;
}

void GetCharABC(TCanvas& Canvas, const char* CharPointer, ABC& Result) {
  Result = {};
  if (*CharPointer == '\t') {
    Result.abcB = unsigned(Canvas.TextWidth("0"));
    return;
  }
  HDC dc = FontDC(Canvas);
  const int len = CharByteLength(dc, uint8_t(*CharPointer));
  const unsigned lead = uint8_t(CharPointer[0]);
  const unsigned code = len == 2 ? lead * 256 + uint8_t(CharPointer[1]) : lead;
  if (GetCharABCWidths(dc, code, code, &Result)) return;
  if (len == 2 && GetCharABCWidths(dc, lead, lead, &Result)) return;
  Result = {};
  TSize size;
  if (GetTextExtentPoint32(dc, CharPointer, len, &size)) Result.abcB = unsigned(std::max(0, size.cx));
}

void MeasureLineChars(TABCArray& ABCs, TCanvas& Canvas, const AnsiString& Text) {
  ABCs.clear();
  HDC dc = FontDC(Canvas);
  int zero = -1;
  ForEachChar(dc, Text, [&](int j, size_t at, int) {
    ABC abc;
    if (Text[at] == '\t') {
      if (zero < 0) zero = Canvas.TextWidth("0");
      abc.abcB = unsigned(zero * (8 - j % 8));
    } else {
      GetCharABC(Canvas, Text.c_str() + at, abc);
    }
    ABCs.push_back(abc);
  });
}

void LayoutGlyphPositions(TIntArray& Positions, const TABCArray& ABCs, int Width, int AlignType, int Spacing,
                          TRect& Extent) {
  const int n = int(ABCs.size());
  Positions.assign(size_t(n), 0);
  const int64_t s = AlignType == taJustify ? 0 : Spacing;
  int64_t p = 0, lo = n ? INT_MAX : 0, hi = n ? -INT_MAX : 0;
  for (int j = 0; j < n; ++j) {
    const ABC& c = ABCs[size_t(j)];
    const int64_t b = int32_t(c.abcB);
    Positions[size_t(j)] = Wrap32(p);
    p += c.abcA;
    lo = std::min(lo, p);
    hi = std::max(hi, p + b);
    p += b + c.abcC + s;
  }
  if (AlignType == taJustify) {
    Extent.Left = 0;
    Extent.Right = Width;
    // The whole slack goes into the n - 1 gaps, none of it lost to rounding.
    const int64_t slack = Width - (hi - lo);
    int64_t g = 0;
    p = -lo;
    for (int j = 0; j < n; ++j) {
      const ABC& c = ABCs[size_t(j)];
      Positions[size_t(j)] = Wrap32(p);
      p += c.abcA + int64_t(int32_t(c.abcB)) + c.abcC;
      if (n >= 2) {
        const int64_t share = slack * (j + 1) / (n - 1);
        p += share - g;
        g = share;
      }
    }
    return;
  }
  const int64_t d = AlignType == taLeftAlign    ? -lo
                    : AlignType == taRightAlign ? Width - hi
                                                : (Width - hi - lo) / 2;
  for (int32_t& pos : Positions) pos = Wrap32(pos + d);
  Extent.Left = Wrap32(lo + d);
  Extent.Right = Wrap32(hi + d);
}

void LayoutPositionsByWidths(TIntArray& Positions, const TIntArray& Widths, int Width, int AlignType,
                             int Spacing) {
  TABCArray abcs(Widths.size());
  for (size_t i = 0; i < Widths.size(); ++i) abcs[i].abcB = unsigned(Widths[i]);
  TRect extent;
  LayoutGlyphPositions(Positions, abcs, Width, AlignType, Spacing, extent);
}

void LayoutLine(TCanvas& Canvas, TCharLayout& Layout, const AnsiString& Text, int Width, int AlignType,
                int Spacing) {
  MeasureLineChars(Layout.ABCs, Canvas, Text);
  TRect extent;
  LayoutGlyphPositions(Layout.Positions, Layout.ABCs, Width, AlignType, Spacing, extent);
  Layout.Text = Text;
  Layout.Left = extent.Left;
  Layout.Right = extent.Right;
  TEXTMETRIC tm;
  Layout.Height = GetTextMetrics(FontDC(Canvas), &tm) ? tm.tmHeight : 0;
}

void RealignLine(TCharLayout& Layout, int Width, int AlignType, int Spacing) {
  TRect extent;
  LayoutGlyphPositions(Layout.Positions, Layout.ABCs, Width, AlignType, Spacing, extent);
  Layout.Left = extent.Left;
  Layout.Right = extent.Right;
}

TRect HorizontalLineRect(const TRect& Box, const TCharLayout& Layout) {
  return {Box.Left + Layout.Left, Box.Top, Box.Left + Layout.Right, Box.Top + Layout.Height};
}

TRect VerticalLineRect(const TRect& Box, const TCharLayout& Layout) {
  return {Box.Right - Layout.Height, Box.Top + Layout.Left, Box.Right, Box.Top + Layout.Right};
}

void TextOutChar(HDC DC, int X, int Y, int ByteCount, const char* CharPointer) {
  if (ByteCount <= 0 || *CharPointer == '\t') return;
  TextOut(DC, X, Y, CharPointer, ByteCount);
}

namespace {
// Each character of the layout at the point place(j) gives.
template <typename F>
void DrawChars(TCanvas& Canvas, const TCharLayout& Layout, F place) {
  HDC dc = DrawDC(Canvas);
  if (!dc) return;
  Canvas.Changing();
  ForEachChar(dc, Layout.Text, [&](int j, size_t at, int len) {
    if (size_t(j) >= Layout.Positions.size()) return;
    const TPoint p = place(j);
    TextOutChar(dc, p.X, p.Y, len, Layout.Text.c_str() + at);
  });
  Canvas.Changed();
}
}  // namespace

void DrawHorizontalLine(TCanvas& Canvas, const TRect& LineRect, const TCharLayout& Layout) {
  DrawChars(Canvas, Layout, [&](int j) {
    return TPoint{LineRect.Left + Layout.Positions[size_t(j)], LineRect.Top};
  });
}

void DrawVerticalLine(TCanvas& Canvas, const TRect& LineRect, const TCharLayout& Layout) {
  DrawChars(Canvas, Layout, [&](int j) {
    return TPoint{LineRect.Right, LineRect.Top + Layout.Positions[size_t(j)]};
  });
}

void DrawRotatedLine(TCanvas& Canvas, const TCharLayout& Layout, double X, double Y, double Angle) {
  const double half = (Layout.Right - Layout.Left) / 2.0, h = Layout.Height;
  const double a = Angle * std::numbers::pi / 180, sn = std::sin(a), cs = std::cos(a);
  DrawChars(Canvas, Layout, [&](int j) {
    const double m = Layout.Positions[size_t(j)] - Layout.Left - half;
    return TPoint{FloorToInt(X + m * cs + (h / 2) * sn), FloorToInt(Y + m * sn - (h / 2) * cs)};
  });
}

void DrawArcLine(TCanvas& Canvas, const TRect& CircleRect, const TCharLayout& Layout, double StartAngle,
                 double SpanAngle, bool Vertical, bool Clockwise) {
  const double w = double(Layout.Right) - Layout.Left, h = Layout.Height;
  HDC dc = FontDC(Canvas);
  const int n = CountChars(dc, Layout.Text);
  if (w == 0 || h == 0 || n == 0) return;
  const double cx = (double(CircleRect.Left) + CircleRect.Right) / 2,
               cy = (double(CircleRect.Top) + CircleRect.Bottom) / 2;
  const double r =
      std::min(double(CircleRect.Right) - CircleRect.Left, double(CircleRect.Bottom) - CircleRect.Top) / 2;
  const double rm = r - h / 2;
  const double ri = r - h == 0 ? 1 : r - h;
  const double e = n >= 2 ? (SpanAngle - w / ri) / (n - 1) : 0;
  ForEachChar(dc, Layout.Text, [&](int i, size_t at, int len) {
    if (size_t(i) >= Layout.Positions.size() || size_t(i) >= Layout.ABCs.size()) return;
    const ABC& abc = Layout.ABCs[size_t(i)];
    const double c = abc.abcA + double(Layout.Positions[size_t(i)]) + double(int32_t(abc.abcB)) / 2;
    const double turn = i * e + c / ri;
    const double theta = Clockwise ? StartAngle + turn : StartAngle - turn;
    const double phi = theta * 180 / std::numbers::pi + (Clockwise ? 90 : -90);
    const int tenths = RoundOff(10 * phi);
    if (Vertical)
      SetVerticalFontAngle(Canvas.Font(), tenths + 2700);
    else
      SetFontAngle(Canvas.Font(), tenths);
    TCharLayout one;
    LayoutLine(Canvas, one, Layout.Text.substr(at, size_t(len)), 0, taLeftAlign, 0);
    DrawRotatedLine(Canvas, one, cx + rm * std::cos(theta), cy + rm * std::sin(theta), phi);
  });
}

void SetFontAngle(TFont& Font, int Tenths) {
  if (Font.Orientation() != -Tenths) Font.SetOrientation(-Tenths);
}

void SetVerticalFontAngle(TFont& Font, int Tenths) {
  AnsiString name = Font.Name();
  if (name.empty() || name[0] != '@') name = "@" + name;
  if (VerticalFontNames().IndexOf(name) < 0) name.erase(0, 1);
  const int angle = 2700 - Tenths;
  if (Font.Orientation() == angle && Font.Name() == name) return;
  Font.SetName(name);
  Font.SetOrientation(angle);
}

bool IsFontMissing(const AnsiString& FaceName) {
  FontLists& lists = Lists();
  if (auto known = lists.Missing.find(FaceName); known != lists.Missing.end()) return known->second;
  bool missing;
  if (lists.Unusable.IndexOf(FaceName) >= 0) {
    missing = true;
  } else if (lists.Usable.IndexOf(FaceName) >= 0) {
    missing = false;
  } else {
    missing = vn::FindInstalledFace(FaceName) == nullptr;
    (missing ? lists.Unusable : lists.Usable).Add(FaceName);
  }
  lists.Missing.emplace(FaceName, missing);
  return missing;
}

void SelectFallbackFont(TCanvas& Canvas) {
  if (!IsFontMissing(Canvas.Font().Name())) return;
  for (const AnsiString& name : FallbackFaces()) {
    if (!IsFontMissing(name)) {
      Canvas.Font().SetName(name);
      return;
    }
  }
  Canvas.Font().SetName("System");
}

bool IsTrueTypeFont(HDC DC, const AnsiString& FaceName) {
  bool trueType = false;
  EnumFonts(DC, FaceName.c_str(), [&](const LOGFONT&, const TEXTMETRIC& tm, uint32_t) {
    trueType = (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
    return 1;
  });
  return trueType;
}

int GetFontCharset(const AnsiString& FaceName) {
  HBITMAP bits = CreateBitmap(1, 1, 24);
  auto dc = CreateBitmapDC(bits);
  int charset = DEFAULT_CHARSET;
  EnumFonts(dc.get(), FaceName.c_str(), [&](const LOGFONT&, const TEXTMETRIC& tm, uint32_t) {
    charset = tm.tmCharSet;
    return 1;
  });
  return charset;
}

void GetUsableFontNames(TStrings& Strings) { Strings.Assign(Lists().Usable); }

const TStringList& VerticalFontNames() { return Lists().Vertical; }

void GetBarMetrics(TCanvas& Canvas, TBarMetrics& Metrics) {
  HDC dc = FontDC(Canvas);
  OUTLINETEXTMETRIC otm;
  if (GetOutlineTextMetrics(dc, &otm)) {
    const int ascent = otm.otmTextMetrics.tmAscent;
    Metrics.UnderlineOffset = ascent - otm.otmsUnderscorePosition;
    Metrics.UnderlineSize = otm.otmsUnderscoreSize;
    Metrics.StrikeOffset = ascent - otm.otmsStrikeoutPosition;
    Metrics.StrikeSize = int32_t(otm.otmsStrikeoutSize);
    return;
  }
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  Metrics.UnderlineOffset = tm.tmExternalLeading + tm.tmAscent;
  Metrics.StrikeOffset = MulDiv(tm.tmAscent, 3, 4) + tm.tmExternalLeading;
  Metrics.UnderlineSize = Metrics.StrikeSize = 1;
}

namespace {
void AddBar(TStroke& Stroke, int L, int T, int R, int B) {
  Stroke.AddPoint(L, T, vtMoveTo);
  Stroke.AddPoint(R - 1, T, vtLineTo);
  Stroke.AddPoint(R - 1, B - 1, vtLineTo);
  Stroke.AddPoint(L, B - 1, vtLineTo);
}
}  // namespace

void AddHorizontalBars(TStroke& Stroke, const TRect& Box, const TCharLayout& Layout, TFontStyles Style,
                       const TBarMetrics& Metrics) {
  const TRect r = HorizontalLineRect(Box, Layout);
  if (Style.Contains(fsUnderline)) {
    const int t = r.Top + Metrics.UnderlineOffset;
    AddBar(Stroke, r.Left, t, r.Right, t + Metrics.UnderlineSize);
  }
  if (Style.Contains(fsStrikeOut)) {
    const int t = r.Top + Metrics.StrikeOffset;
    AddBar(Stroke, r.Left, t, r.Right, t + Metrics.StrikeSize);
  }
}

void AddVerticalBars(TStroke& Stroke, const TRect& Box, const TCharLayout& Layout, TFontStyles Style,
                     const TBarMetrics& Metrics) {
  const TRect r = VerticalLineRect(Box, Layout);
  if (Style.Contains(fsUnderline)) {
    const int right = r.Right - Metrics.UnderlineOffset;
    AddBar(Stroke, right - Metrics.UnderlineSize, r.Top, right, r.Bottom);
  }
  if (Style.Contains(fsStrikeOut)) {
    const int right = r.Right - Metrics.StrikeOffset;
    AddBar(Stroke, right - Metrics.StrikeSize, r.Top, right, r.Bottom);
  }
}

void FillBars(TCanvas& Canvas, const TStroke& Stroke) {
  if (Stroke.GetCount() == 0) return;
  IPtr<IUnknown> saved = SaveCanvasState(&Canvas, false);
  Canvas.Pen().SetWidth(0);
  Canvas.Pen().SetColor(Canvas.Font().Color());
  Canvas.Brush().SetColor(Canvas.Font().Color());
  Canvas.Brush().SetStyle(bsSolid);
  const auto& pts = Stroke.Points();
  for (size_t i = 0; i + 4 <= pts.size(); i += 4) Canvas.Polygon({pts[i], pts[i + 1], pts[i + 2], pts[i + 3]});
}

void DrawHorizontalBars(TCanvas& Canvas, const TRect& Box, const TCharLayout& Layout, TFontStyles Style,
                        const TBarMetrics& Metrics) {
  TStroke stroke;
  AddHorizontalBars(stroke, Box, Layout, Style, Metrics);
  FillBars(Canvas, stroke);
}

void DrawVerticalBars(TCanvas& Canvas, const TRect& Box, const TCharLayout& Layout, TFontStyles Style,
                      const TBarMetrics& Metrics) {
  TStroke stroke;
  AddVerticalBars(stroke, Box, Layout, Style, Metrics);
  FillBars(Canvas, stroke);
}

namespace {
// Walks strips one unit across over the rectangle's rows (or columns) and
// keeps the extreme edge of the region found in them.
TRect AlignInRegion(const vn::Region& Rgn, const TRect& R, bool Rows, bool Low) {
  TRect box;
  if (GetRgnBox(Rgn, box) == NULLREGION) return R;
  bool found = false;
  int edge = 0;
  const int from = Rows ? R.Top : R.Left, to = Rows ? R.Bottom : R.Right;
  vn::Region strip, part;
  for (int k = from; k < to; ++k) {
    strip = Rows ? CreateRectRgn(box.Left, k, box.Right, k + 1) : CreateRectRgn(k, box.Top, k + 1, box.Bottom);
    if (CombineRgn(part, Rgn, strip, RGN_AND) == NULLREGION) continue;
    TRect b;
    GetRgnBox(part, b);
    const int v = Rows ? (Low ? b.Left : b.Right) : (Low ? b.Top : b.Bottom);
    edge = !found ? v : Low ? std::max(edge, v) : std::min(edge, v);
    found = true;
  }
  if (!found) return R;
  TRect out = R;
  if (Rows) {
    const int dx = Low ? edge - R.Left : edge - R.Right;
    out.Left += dx, out.Right += dx;
  } else {
    const int dy = Low ? edge - R.Top : edge - R.Bottom;
    out.Top += dy, out.Bottom += dy;
  }
  return out;
}
}  // namespace

TRect AlignRectLeftInRegion(const vn::Region& Rgn, const TRect& R) { return AlignInRegion(Rgn, R, true, true); }
TRect AlignRectRightInRegion(const vn::Region& Rgn, const TRect& R) { return AlignInRegion(Rgn, R, true, false); }
TRect AlignRectTopInRegion(const vn::Region& Rgn, const TRect& R) { return AlignInRegion(Rgn, R, false, true); }
TRect AlignRectBottomInRegion(const vn::Region& Rgn, const TRect& R) {
  return AlignInRegion(Rgn, R, false, false);
}
