#include "platform/vcl/draw_text.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text_api.h"

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

struct Line {
  AnsiString Text;  // without the accelerator marks
  int Accel = -1;   // byte offset of the underlined character
};

int Width(HDC dc, const AnsiString& s) {
  TSize size{};
  GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// The text with "&" marks removed, remembering which character they marked.
Line StripPrefix(const AnsiString& s, bool prefix) {
  Line out;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsLead(c) && i + 1 < s.size()) {
      out.Text += s.substr(i, 2);
      ++i;
      continue;
    }
    if (prefix && c == '&' && i + 1 < s.size()) {
      if (s[i + 1] != '&' && out.Accel < 0) out.Accel = static_cast<int>(out.Text.size());
      out.Text += s[++i];
      if (IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) out.Text += s[++i];
      continue;
    }
    out.Text += static_cast<char>(c);
  }
  return out;
}

// Splits a paragraph into lines that fit width: after spaces, or between
// double-byte characters; a word longer than the width is cut.
std::vector<Line> Wrap(HDC dc, const Line& para, int width) {
  std::vector<Line> out;
  const AnsiString& t = para.Text;
  size_t start = 0;
  while (start < t.size() || out.empty()) {
    size_t end = start, lastBreak = AnsiString::npos;
    while (end < t.size()) {
      const size_t step = IsLead(static_cast<unsigned char>(t[end])) && end + 1 < t.size() ? 2 : 1;
      if (Width(dc, t.substr(start, end + step - start)) > width && end > start) break;
      if (t[end] == ' ' || step == 2) lastBreak = end + step;
      end += step;
    }
    if (end < t.size() && lastBreak != AnsiString::npos && lastBreak > start) end = lastBreak;
    Line l;
    l.Text = t.substr(start, end - start);
    while (!l.Text.empty() && l.Text.back() == ' ') l.Text.pop_back();
    if (para.Accel >= static_cast<int>(start) && para.Accel < static_cast<int>(end))
      l.Accel = para.Accel - static_cast<int>(start);
    out.push_back(std::move(l));
    start = end;
    while (start < t.size() && t[start] == ' ') ++start;
    if (start >= t.size()) break;
  }
  return out;
}

}  // namespace

int DrawText(HDC dc, const AnsiString& text, TRect& rect, uint32_t format) {
  if (!dc) return 0;
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  const int lineHeight = std::max(1, static_cast<int>(tm.tmHeight));
  const bool prefix = !(format & DT_NOPREFIX);
  AnsiString source = text;
  if (format & DT_EXPANDTABS) {
    AnsiString expanded;
    for (char c : source) expanded += c == '\t' ? AnsiString(8, ' ') : AnsiString(1, c);
    source = expanded;
  }
  // Paragraphs: CR, LF or CR LF; a single line keeps them as they are.
  std::vector<Line> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(StripPrefix(source, prefix));
  } else {
    size_t s = 0;
    for (size_t i = 0; i <= source.size(); ++i) {
      if (i < source.size() && source[i] != '\r' && source[i] != '\n') continue;
      const Line para = StripPrefix(source.substr(s, i - s), prefix);
      if (format & DT_WORDBREAK) {
        for (Line& l : Wrap(dc, para, std::max(1, rect.Width()))) lines.push_back(std::move(l));
      } else {
        lines.push_back(para);
      }
      if (i + 1 < source.size() && source[i] == '\r' && source[i + 1] == '\n') ++i;
      s = i + 1;
    }
  }
  const int height = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int w = 0;
    for (const Line& l : lines) w = std::max(w, Width(dc, l.Text));
    rect.Right = rect.Left + w;
    rect.Bottom = rect.Top + height;
    return height;
  }
  int y = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect.Top + (rect.Height() - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = rect.Bottom - lineHeight;
  }
  const int saved = SaveDC(dc);
  if (!(format & DT_NOCLIP)) IntersectClipRect(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (const Line& l : lines) {
    const int w = Width(dc, l.Text);
    int x = rect.Left;
    if (format & DT_CENTER)
      x = rect.Left + (rect.Width() - w) / 2;
    else if (format & DT_RIGHT)
      x = rect.Right - w;
    TextOut(dc, x, y, l.Text.data(), static_cast<int>(l.Text.size()));
    if (l.Accel >= 0 && l.Accel < static_cast<int>(l.Text.size())) {
      const int ax = x + Width(dc, l.Text.substr(0, l.Accel));
      const size_t n = IsLead(static_cast<unsigned char>(l.Text[l.Accel])) ? 2 : 1;
      const int aw = Width(dc, l.Text.substr(l.Accel, n));
      HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
      const int uy = y + tm.tmAscent + 1;
      FillRect(dc, TRect{ax, uy, ax + aw, uy + 1}, brush);
    }
    y += lineHeight;
  }
  RestoreDC(dc, saved);
  return height;
}
