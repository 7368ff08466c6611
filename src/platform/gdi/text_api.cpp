#include "platform/gdi/text_api.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/gdi/canvas.h"
#include "platform/gdi/font_faces.h"
#include "platform/gdi/text_render.h"
#include "platform/rtl/mbcs.h"

namespace vn {

namespace {

struct Scale {
  double X = 1, Y = 1;  // device pixels per logical unit (signed)
};

Scale ScaleOf(HDC dc) {
  const Mapping& m = dc->State().Map;
  Scale s;
  if (m.WindowExt.cx != 0) s.X = double(m.ViewportExt.cx) / m.WindowExt.cx;
  if (m.WindowExt.cy != 0) s.Y = double(m.ViewportExt.cy) / m.WindowExt.cy;
  if (s.X == 0) s.X = 1;
  if (s.Y == 0) s.Y = 1;
  return s;
}

// Device lengths as logical ones.
int LenX(HDC dc, double v) { return int(std::lround(v / std::fabs(ScaleOf(dc).X))); }
int LenY(HDC dc, double v) { return int(std::lround(v / std::fabs(ScaleOf(dc).Y))); }

Affine LogicalToDevice(HDC dc) {
  const Mapping& m = dc->State().Map;
  const Scale s = ScaleOf(dc);
  return {s.X, 0, 0, s.Y, m.ViewportOrg.X - m.WindowOrg.X * s.X, m.ViewportOrg.Y - m.WindowOrg.Y * s.Y};
}

Affine DeviceToLogical(HDC dc) {
  const Mapping& m = dc->State().Map;
  const Scale s = ScaleOf(dc);
  return {1 / s.X, 0, 0, 1 / s.Y, m.WindowOrg.X - m.ViewportOrg.X / s.X, m.WindowOrg.Y - m.ViewportOrg.Y / s.Y};
}

struct SelectedCache {
  HFONT Font;  // held, so its address is never another font's
  double X = 0, Y = 0;
  std::shared_ptr<const RealizedFont> Realized;
};

uint32_t CodeAt(const char* text, int length, int i, int& n) {
  n = int(SjisCharLen(text, std::size_t(length), std::size_t(i)));
  return n == 2 ? (uint32_t(uint8_t(text[i])) << 8) | uint8_t(text[i + 1]) : uint8_t(text[i]);
}

bool IsRasterFace(const AnsiString& face) { return face == "System"; }

TEXTMETRIC MetricsOf(const RealizedFont& f, HDC dc) {
  const DeviceFontMetrics& m = f.Metrics();
  const LOGFONT& lf = f.LogFont();
  TEXTMETRIC tm;
  tm.tmHeight = LenY(dc, m.Height);
  tm.tmAscent = LenY(dc, m.Ascent);
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  tm.tmInternalLeading = LenY(dc, m.InternalLeading);
  tm.tmExternalLeading = LenY(dc, m.ExternalLeading);
  tm.tmAveCharWidth = LenX(dc, m.AveCharWidth);
  tm.tmMaxCharWidth = LenX(dc, m.MaxCharWidth);
  tm.tmWeight = f.Bold() ? FW_BOLD : lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
  tm.tmDigitizedAspectX = dc->GetDevice().LogPixelsX();
  tm.tmDigitizedAspectY = dc->GetDevice().LogPixelsY();
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf.lfItalic;
  tm.tmUnderlined = lf.lfUnderline;
  tm.tmStruckOut = lf.lfStrikeOut;
  tm.tmPitchAndFamily = f.FixedPitch() ? 0 : TMPF_FIXED_PITCH;
  if (!IsRasterFace(lf.lfFaceName)) tm.tmPitchAndFamily |= TMPF_VECTOR | TMPF_TRUETYPE;
  tm.tmCharSet = f.CharSet();
  return tm;
}

// Rounds an outline into the context's path recorder.
class PathSink : public OutlineSink {
 public:
  explicit PathSink(PathRecorder& rec) : FRec(rec) {}
  void MoveTo(double x, double y) override { FRec.MoveTo(P(x, y)); }
  void LineTo(double x, double y) override { FRec.LineTo(P(x, y)); }
  void BezierTo(double x1, double y1, double x2, double y2, double x, double y) override {
    FRec.BezierTo(P(x1, y1), P(x2, y2), P(x, y));
  }
  void Close() override { FRec.CloseFigure(); }

 private:
  static TPoint P(double x, double y) {
    auto r = [](double v) { return int(std::clamp(std::round(v), -2147483647.0, 2147483647.0)); };
    return {r(x), r(y)};
  }
  PathRecorder& FRec;
};

// Frame quadrilateral s0..s1 x t0..t1 through m.
void Quad(const Affine& m, double s0, double s1, double t0, double t1, double (&out)[8]) {
  m.Apply(s0, t0, out[0], out[1]);
  m.Apply(s1, t0, out[2], out[3]);
  m.Apply(s1, t1, out[4], out[5]);
  m.Apply(s0, t1, out[6], out[7]);
}

void FillDevice(HDC dc, const DeviceOutline& outline, COLORREF color, bool antialias, const Region* clip) {
  if (outline.Empty()) return;
  Region visible = dc->VisibleRegion();
  if (clip) {
    Region both;
    CombineRgn(both, visible, *clip, RGN_AND);
    visible = both;
  }
  if (visible.IsEmpty()) return;
  if (Dib* dib = dc->GetDevice().Raster()) {
    FillOutline(*dib, outline, color, antialias, &visible);
  } else if (QPainter* painter = dc->GetDevice().Painter()) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, antialias);
    painter->setClipRegion(visible.Q());
    painter->fillPath(outline.ToPainterPath(), QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    painter->restore();
  }
}

// A face's font as Qt reads it, once per face.
std::optional<QRawFont> RawFontOf(const FontFace& face) {
  static std::mutex lock;
  // Kept for the process: Qt's font data must not go before the fonts made from it.
  static auto& fonts = *new std::map<const FontFace*, std::optional<QRawFont>>;
  std::lock_guard<std::mutex> guard(lock);
  // Qt's font database lives with its application.
  if (!QGuiApplication::instance()) return std::nullopt;
  auto it = fonts.find(&face);
  if (it == fonts.end()) {
    std::optional<QRawFont> raw;
    // A font of Qt's own database, so that a PDF can embed it from its file.
    const int id = QFontDatabase::addApplicationFont(QString::fromStdString(face.File()));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (face.FileIndex() < families.size()) {
      QFont f(families[face.FileIndex()]);
      f.setPixelSize(face.UnitsPerEm());
      f.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
      f.setHintingPreference(QFont::PreferNoHinting);
      QRawFont r = QRawFont::fromFont(f);
      if (r.isValid()) raw = r;
    }
    it = fonts.emplace(&face, raw).first;
  }
  return it->second;
}

// The face's font at a pixel size: a new size makes Qt build its font engine
// again, and text is drawn a character at a time.
QRawFont SizedRawFont(const FontFace& face, double pixelSize) {
  struct Sized {
    const FontFace* Face;
    double PixelSize;
    QRawFont Raw;
  };
  constexpr std::size_t kKept = 32;
  // Never destroyed, like the faces' fonts: Qt may be gone when the thread ends.
  thread_local auto& recent = *new std::vector<Sized>;
  for (std::size_t k = 0; k < recent.size(); ++k)
    if (recent[k].Face == &face && recent[k].PixelSize == pixelSize) {
      if (k > 0) std::swap(recent[k], recent[k - 1]);
      return recent[k > 0 ? k - 1 : 0].Raw;
    }
  QRawFont raw = *RawFontOf(face);
  raw.setPixelSize(pixelSize);
  if (recent.size() >= kKept) recent.pop_back();
  recent.push_back({&face, pixelSize, raw});
  return raw;
}

// Characters as glyphs of their fonts on a device that keeps text as text
// (a PDF): searchable, and each font embedded once. False, drawing nothing,
// when some character's glyph is not the face's own unchanged.
bool DrawTextGlyphs(HDC dc, QPainter& painter, const RealizedFont& font, const std::vector<uint32_t>& codes,
                    const std::vector<double>& pens, const Affine& frame, COLORREF color, const Region* clip) {
  struct Piece {
    const FontFace* Face;
    double Kx, Ky;
    std::vector<quint32> Glyphs;
    std::vector<QPointF> Positions;
  };
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < codes.size(); ++k) {
    const FontFace* face = nullptr;
    uint32_t glyph = 0;
    double kx = 0, ky = 0;
    if (!font.PlainGlyph(codes[k], face, glyph, kx, ky)) {
      // A character the face draws as its empty box or as nothing has no glyph to keep.
      if (!RealizedFont::ValidCode(codes[k]) || codes[k] == ' ') continue;
      return false;
    }
    if (kx <= 0 || ky <= 0 || !RawFontOf(*face)) return false;
    if (pieces.empty() || pieces.back().Face != face || pieces.back().Kx != kx || pieces.back().Ky != ky)
      pieces.push_back({face, kx, ky, {}, {}});
    pieces.back().Glyphs.push_back(glyph);
    pieces.back().Positions.push_back({pens[k] * ky / kx, 0});
  }
  Region visible = dc->VisibleRegion();
  if (clip) {
    Region both;
    CombineRgn(both, visible, *clip, RGN_AND);
    visible = both;
  }
  if (visible.IsEmpty() || pieces.empty()) return true;
  // The run frame has y up; glyphs are drawn with y down.
  const QTransform toDevice(frame.xx, frame.yx, -frame.xy, -frame.yy, frame.dx, frame.dy);
  std::vector<QRawFont> raws;
  QRectF ink;
  for (const Piece& p : pieces) {
    raws.push_back(SizedRawFont(*p.Face, p.Ky * p.Face->UnitsPerEm()));
    // A font narrowed or widened by its character width.
    const QTransform narrow = QTransform::fromScale(p.Kx / p.Ky, 1) * toDevice;
    for (std::size_t k = 0; k < p.Glyphs.size(); ++k)
      ink |= narrow.mapRect(raws.back().boundingRect(p.Glyphs[k]).translated(p.Positions[k]));
  }
  painter.save();
  // A clip the glyphs lie inside changes nothing, and each one costs a PDF its path again.
  const QRect inkPixels = ink.toAlignedRect().adjusted(-2, -2, 2, 2);
  if (!(QRegion(inkPixels) - visible.Q()).isEmpty()) painter.setClipRegion(visible.Q());
  painter.setTransform(toDevice, true);
  painter.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const QRawFont& raw = raws[i];
    painter.save();
    painter.scale(p.Kx / p.Ky, 1);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(QVector<quint32>(p.Glyphs.begin(), p.Glyphs.end()));
    run.setPositions(QVector<QPointF>(p.Positions.begin(), p.Positions.end()));
    painter.drawGlyphRun(QPointF(0, 0), run);
    painter.restore();
  }
  painter.restore();
  return true;
}

// The device pixels a call may change: the bitmap, its context's clip and
// the call's own rectangle. Kept per thread, so that drawing one character
// at a time allocates nothing.
const std::vector<TRect>& VisibleRects(HDC dc, const Dib& dib, const TRect* limit) {
  thread_local std::vector<TRect> rects;
  rects.clear();
  TRect area{0, 0, dib.Width(), dib.Height()};
  if (limit && !IntersectRect(area, area, *limit)) return rects;
  if (!dc->State().Clip) {
    rects.push_back(area);
    return rects;
  }
  for (const QRect& q : dc->State().Clip->Q()) {
    TRect part;
    if (IntersectRect(part, TRect{q.left(), q.top(), q.right() + 1, q.bottom() + 1}, area)) rects.push_back(part);
  }
  return rects;
}

bool DrawText(HDC dc, int x, int y, uint32_t options, const TRect* rect, const char* text, int length,
              const int* dx) {
  if (!dc || length < 0 || (length > 0 && !text)) return false;
  if (auto* rec = dc->Recorder()) return rec->Text(*dc, x, y, options, rect, text, length, dx), true;
  auto font = SelectedFont(dc);
  DcState& st = dc->State();
  const Scale s = ScaleOf(dc);
  const DeviceFontMetrics& m = font->Metrics();
  const bool updateCp = (st.TextAlign & TA_UPDATECP) != 0;
  if (updateCp) {
    x = st.CurrentPos.X;
    y = st.CurrentPos.Y;
  }
  // Pen positions along the run in device pixels.
  thread_local std::vector<uint32_t> codes;
  thread_local std::vector<double> pens;
  codes.clear();
  pens.clear();
  double pen = 0;
  const double extra = st.TextCharacterExtra * std::fabs(s.X);
  for (int i = 0; i < length;) {
    int n = 1;
    const uint32_t code = CodeAt(text, length, i, n);
    codes.push_back(code);
    pens.push_back(pen);
    if (dx) {
      double logical = dx[i];
      if (n == 2) logical += dx[i + 1];
      pen += logical * std::fabs(s.X);
    } else {
      pen += font->Advance(code) + extra;
    }
    i += n;
  }
  const double total = pen;
  const uint32_t horz = st.TextAlign & TA_CENTER, vert = st.TextAlign & TA_BASELINE;
  const double shiftS = horz == TA_RIGHT ? -total : horz == TA_CENTER ? -total / 2 : 0;
  const double shiftT = vert == TA_BASELINE ? 0 : vert == TA_BOTTOM ? m.Descent : -m.Ascent;
  double rx, ry;
  LogicalToDevice(dc).Apply(x, y, rx, ry);
  const double e = font->Escapement();
  const Affine unit = RunFrame(0, 0, e);
  double ox, oy;
  unit.Apply(shiftS, shiftT, ox, oy);
  const Affine frame = RunFrame(rx + ox, ry + oy, e);

  const LOGFONT& lf = font->LogFont();
  auto addBars = [&](OutlineSink& sink, const Affine& to) {
    auto bar = [&](double top, double size) {
      double q[8];
      Quad(to, 0, total, top, top - size, q);
      sink.MoveTo(q[0], q[1]);
      for (int k = 1; k < 4; ++k) sink.LineTo(q[2 * k], q[2 * k + 1]);
      sink.Close();
    };
    if (lf.lfUnderline) bar(m.UnderlinePosition, m.UnderlineSize);
    if (lf.lfStrikeOut) bar(m.StrikeoutPosition, m.StrikeoutSize);
  };
  const bool antialias = lf.lfQuality != NONANTIALIASED_QUALITY;

  if (PathRecorder* rec = dc->Path()) {
    // Outlines, never pictures: the path is the text's own shape.
    PathSink sink(*rec);
    const Affine toLogical = DeviceToLogical(dc).After(frame);
    for (std::size_t k = 0; k < codes.size(); ++k) font->EmitChar(codes[k], pens[k], toLogical, sink);
    addBars(sink, toLogical);
  } else {
    const bool clipped = rect && (options & ETO_CLIPPED);
    std::optional<Region> clip;
    if (clipped) clip = Region(dc->ToDeviceRect(*rect));
    if (rect && (options & ETO_OPAQUE)) {
      DeviceOutline bk;
      const TRect r = dc->ToDeviceRect(*rect);
      bk.AddQuad({double(r.Left), double(r.Top), double(r.Right), double(r.Top), double(r.Right), double(r.Bottom),
                  double(r.Left), double(r.Bottom)});
      FillDevice(dc, bk, st.BkColor, false, nullptr);
    }
    if (st.BkMode == OPAQUE && total > 0) {
      DeviceOutline bk;
      double q[8];
      Quad(frame, 0, total, -m.Descent, m.Ascent, q);
      bk.AddQuad(q);
      FillDevice(dc, bk, st.BkColor, false, clip ? &*clip : nullptr);
    }
    if (Dib* dib = dc->GetDevice().Raster()) {
      TRect limit;
      if (clipped) limit = dc->ToDeviceRect(*rect);
      DrawGlyphRun(*dib, *font, codes.data(), pens.data(), codes.size(), frame, st.TextColor, antialias,
                   VisibleRects(dc, *dib, clipped ? &limit : nullptr));
    } else if (QPainter* painter = dc->GetDevice().Painter();
               painter &&
               DrawTextGlyphs(dc, *painter, *font, codes, pens, frame, st.TextColor, clip ? &*clip : nullptr)) {
    } else {
      DeviceOutline glyphs;
      for (std::size_t k = 0; k < codes.size(); ++k) {
        font->EmitChar(codes[k], pens[k], frame, glyphs);
        glyphs.EndGroup();
      }
      FillDevice(dc, glyphs, st.TextColor, antialias, clip ? &*clip : nullptr);
    }
    if (lf.lfUnderline || lf.lfStrikeOut) {
      DeviceOutline bars;
      addBars(bars, frame);
      FillDevice(dc, bars, st.TextColor, antialias, clip ? &*clip : nullptr);
    }
  }
  if (updateCp && horz != TA_CENTER) {
    // The current position moves to the other end of the run.
    const double along = horz == TA_RIGHT ? -total : total;
    double lx, ly;
    DeviceToLogical(dc).Apply(rx + along * std::cos(e), ry - along * std::sin(e), lx, ly);
    st.CurrentPos = {int(std::lround(lx)), int(std::lround(ly))};
  }
  return true;
}

}  // namespace

std::shared_ptr<const RealizedFont> SelectedFont(HDC dc) {
  HFONT font = dc->State().Font ? dc->State().Font : GetStockFont(SYSTEM_FONT);
  const Scale s = ScaleOf(dc);
  auto& data = dc->FontData();
  if (auto* c = static_cast<SelectedCache*>(data.get());
      c && (c->Font == font || c->Font->LogFont == font->LogFont) && c->X == s.X && c->Y == s.Y) {
    c->Font = font;
    return c->Realized;
  }
  auto cache = std::make_shared<SelectedCache>();
  cache->Font = font;
  cache->X = s.X;
  cache->Y = s.Y;
  cache->Realized = RealizedFont::Get(font->LogFont, std::fabs(s.X), std::fabs(s.Y));
  data = cache;
  return cache->Realized;
}

std::vector<AnsiString> ScreenFontNames() {
  std::vector<AnsiString> names;
  for (const FontFaceInfo& f : InstalledFontFaces()) names.push_back(f.Name);
  return names;
}

void InstallCanvasText() {
  CanvasTextHooks hooks;
  hooks.TextOut = [](HDC dc, int x, int y, const AnsiString& text) {
    ::TextOut(dc, x, y, text.data(), int(text.size()));
  };
  hooks.TextRect = [](HDC dc, const TRect& rect, int x, int y, const AnsiString& text) {
    // Clipped to the rectangle, which a brush that is not clear fills first.
    const HBRUSH& brush = dc->State().Brush;
    const uint32_t options = ETO_CLIPPED | (brush && brush->Style != BS_NULL ? ETO_OPAQUE : 0);
    ::ExtTextOut(dc, x, y, options, &rect, text.data(), int(text.size()), nullptr);
  };
  hooks.TextExtent = [](HDC dc, const AnsiString& text) {
    TSize size;
    ::GetTextExtentPoint32(dc, text.data(), int(text.size()), &size);
    return size;
  };
  SetCanvasTextHooks(std::move(hooks));
}

}  // namespace vn

using vn::SelectedFont;

bool GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
  if (!dc || !tm) return false;
  *tm = vn::MetricsOf(*SelectedFont(dc), dc);
  return true;
}

bool GetOutlineTextMetrics(HDC dc, OUTLINETEXTMETRIC* otm) {
  if (!dc || !otm) return false;
  auto font = SelectedFont(dc);
  if (!font->Face() || vn::IsRasterFace(font->LogFont().lfFaceName)) return false;
  const vn::DeviceFontMetrics& m = font->Metrics();
  otm->otmTextMetrics = vn::MetricsOf(*font, dc);
  otm->otmEMSquare = unsigned(font->Face()->UnitsPerEm());
  otm->otmAscent = otm->otmTextMetrics.tmAscent;
  otm->otmDescent = -otm->otmTextMetrics.tmDescent;
  otm->otmLineGap = unsigned(otm->otmTextMetrics.tmExternalLeading);
  otm->otmrcFontBox = {vn::LenX(dc, m.FontBox.Left), vn::LenY(dc, m.FontBox.Top), vn::LenX(dc, m.FontBox.Right),
                       vn::LenY(dc, m.FontBox.Bottom)};
  otm->otmItalicAngle = font->Italic() ? -113 : 0;  // the synthesised slant, atan 0.2
  otm->otmsStrikeoutSize = unsigned(std::max(1, vn::LenY(dc, m.StrikeoutSize)));
  otm->otmsStrikeoutPosition = vn::LenY(dc, m.StrikeoutPosition);
  otm->otmsUnderscoreSize = std::max(1, vn::LenY(dc, m.UnderlineSize));
  otm->otmsUnderscorePosition = vn::LenY(dc, m.UnderlinePosition);
  return true;
}

bool GetCharABCWidths(HDC dc, unsigned first, unsigned last, ABC* abc) {
  if (!dc || !abc || last < first) return false;
  auto font = SelectedFont(dc);
  for (unsigned c = first; c <= last; ++c)
    if (!vn::RealizedFont::ValidCode(c)) return false;
  for (unsigned c = first; c <= last; ++c) {
    const ABC d = font->CharABC(c);
    const int advance = vn::LenX(dc, font->Advance(c));
    ABC& out = abc[c - first];
    out.abcA = vn::LenX(dc, d.abcA);
    out.abcB = unsigned(vn::LenX(dc, d.abcB));
    out.abcC = advance - out.abcA - int(out.abcB);
  }
  return true;
}

bool GetTextExtentPoint32(HDC dc, const char* text, int length, TSize* size) {
  if (!dc || !size || length < 0 || (length > 0 && !text)) return false;
  auto font = SelectedFont(dc);
  double total = 0;
  for (int i = 0; i < length;) {
    int n = 1;
    total += font->Advance(vn::CodeAt(text, length, i, n));
    i += n;
    total += dc->State().TextCharacterExtra * std::fabs(vn::ScaleOf(dc).X);
  }
  size->cx = vn::LenX(dc, total);
  size->cy = vn::LenY(dc, font->Metrics().Height);
  return true;
}

bool GetCharOutline(HDC dc, unsigned code, vn::OutlineSink& sink) {
  if (!dc || !vn::RealizedFont::ValidCode(code)) return false;
  auto font = SelectedFont(dc);
  const vn::Scale s = vn::ScaleOf(dc);
  const vn::Affine toLogical{1 / std::fabs(s.X), 0, 0, 1 / std::fabs(s.Y), 0, 0};
  font->EmitChar(code, 0, toLogical.After(vn::RunFrame(0, 0, font->Escapement())), sink);
  return true;
}

bool TextOut(HDC dc, int x, int y, const char* text, int length) {
  return vn::DrawText(dc, x, y, 0, nullptr, text, length, nullptr);
}

bool ExtTextOut(HDC dc, int x, int y, uint32_t options, const TRect* rect, const char* text, int length,
                const int* dx) {
  return vn::DrawText(dc, x, y, options, rect, text, length, dx);
}

int SetTextCharacterExtra(HDC dc, int extra) {
  if (!dc) return int(0x80000000);
  const int old = dc->State().TextCharacterExtra;
  dc->State().TextCharacterExtra = extra;
  return old;
}

int GetTextCharacterExtra(HDC dc) { return dc ? dc->State().TextCharacterExtra : int(0x80000000); }

AnsiString GetTextFace(HDC dc) { return dc ? SelectedFont(dc)->LogFont().lfFaceName : AnsiString(); }

int GetTextCharset(HDC dc) { return dc ? SelectedFont(dc)->CharSet() : DEFAULT_CHARSET; }

bool TranslateCharsetInfo(unsigned source, CHARSETINFO* info, uint32_t flags) {
  static const unsigned table[][2] = {{0, 1252},   {2, 42},     {128, 932},  {129, 949},  {134, 936},
                                      {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
                                      {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}};
  if (!info) return false;
  for (const auto& row : table) {
    if ((flags == TCI_SRCCHARSET && row[0] == source) || (flags == TCI_SRCCODEPAGE && row[1] == source)) {
      info->ciCharset = row[0];
      info->ciACP = row[1];
      return true;
    }
  }
  return false;
}

unsigned GetACP() { return 932; }

bool IsDBCSLeadByteEx(unsigned codePage, uint8_t byte) {
  if (codePage == 0) codePage = GetACP();
  if (codePage == 932) return IsLeadByte(char(byte));
  if (codePage == 936 || codePage == 949 || codePage == 950) return byte >= 0x81 && byte <= 0xFE;
  return false;
}

int EnumFonts(HDC dc, const char* face, const FONTENUMPROC& proc) {
  if (!dc || !proc) return 0;
  const AnsiString wanted = face ? face : "";
  const vn::FontFaceInfo* only = wanted.empty() ? nullptr : vn::FindInstalledFace(wanted);
  if (!wanted.empty() && !only) return 1;
  int result = 1;
  for (const vn::FontFaceInfo& f : vn::InstalledFontFaces()) {
    if (only && only != &f) continue;
    LOGFONT lf;
    lf.lfHeight = 16;
    lf.lfCharSet = f.CharSet;
    lf.lfFaceName = f.Name;
    const vn::Scale s = vn::ScaleOf(dc);
    const vn::RealizedFont realised(lf, std::fabs(s.X), std::fabs(s.Y));
    TEXTMETRIC tm = vn::MetricsOf(realised, dc);
    if (!f.TrueType) tm.tmPitchAndFamily &= uint8_t(~(TMPF_TRUETYPE | TMPF_VECTOR));
    tm.tmCharSet = f.CharSet;
    result = proc(lf, tm, f.TrueType ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE);
    if (result == 0) break;
  }
  return result;
}
