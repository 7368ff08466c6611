/*
 * Carries style values between the tool bar's spec, drawing objects and the settings. Objects are
 * asked for fill, frame, font and alignment one by one through interfaces, and a property that an
 * object does not offer is skipped without an error. Reading and writing go through a spec, while
 * copying goes straight from object to object.
 */
#include "editor/text_style_tools.h"

#include "base/app_frame.h"
#include "base/interface_base.h"
#include "graphics/fill_style.h"
#include "graphics/text_measure.h"
#include "layout/site/draw_objects.h"
#include "platform/rtl/str_utils.h"

bool IsToolFontSize(const AnsiString& Text, int& Size) {
  int32_t n = 0;
  // Both bounds are exclusive, so 6 and 998 pass while 5 and 999 do not. On refusal Size keeps its
  // old value.
  if (!TryStrToInt(Trim(Text), n) || n <= 5 || n >= 999) return false;
  Size = n;
  return true;
}

int ToolFontSize(const AnsiString& Text, int Default) {
  int n = Default;
  return IsToolFontSize(Text, n) ? n : Default;
}

// Fields for which the object has no interface keep what Spec held before, so the caller should
// fill Spec first.
void ReadObjectStyle(TStyleToolSpec& Spec, TDrawObject* Obj) {
  if (!Obj) return;
  IPtr<IDOFillColor> fill;
  if (QueryObjectInterface(Obj, fill)) {
    if (TColorSpec* c = fill->GetFillColor()) Spec.BrushColor = c->Color();
    Spec.BrushClear = fill->GetTransparent();
  }
  IPtr<IDOFrameColor> frame;
  if (QueryObjectInterface(Obj, frame))
    if (TColorSpec* c = frame->GetFrameColor()) Spec.PenColor = c->Color();
  IPtr<IDOFont> font;
  if (QueryObjectInterface(Obj, font))
    if (TFont* f = font->GetFont()) {
      Spec.FontName = f->Name();
      Spec.FontSize = f->Size();
      Spec.Style = f->Style();
    }
  IPtr<IDOAlign> align;
  if (QueryObjectInterface(Obj, align)) Spec.Align = align->GetAlign();
}

void WriteObjectStyle(const TStyleToolSpec& Spec, TDrawObject* Obj) {
  if (!Obj) return;
  IPtr<IDOFillColor> fill;
  if (QueryObjectInterface(Obj, fill)) {
    TColorSpec c;
    // The setter takes a whole colour spec. Starting from a copy of the old one changes the colour
    // alone and carries over whatever else it holds.
    if (TColorSpec* old = fill->GetFillColor()) c.Assign(old);
    c.SetColor(Spec.BrushColor);
    fill->SetFillColor(&c);
    fill->SetTransparent(Spec.BrushClear);
  }
  IPtr<IDOFrameColor> frame;
  if (QueryObjectInterface(Obj, frame)) {
    TColorSpec c;
    if (TColorSpec* old = frame->GetFrameColor()) c.Assign(old);
    c.SetColor(Spec.PenColor);
    frame->SetFrameColor(&c);
  }
  IPtr<IDOFont> font;
  if (QueryObjectInterface(Obj, font)) {
    TFont f;
    if (TFont* old = font->GetFont()) f.Assign(old);
    f.SetName(Spec.FontName);
    // The charset is looked up from the new name, since the one copied from the old font may not
    // suit the new face.
    f.SetCharset(static_cast<TFontCharset>(GetFontCharset(Spec.FontName)));
    f.SetSize(Spec.FontSize);
    f.SetStyle(Spec.Style);
    font->SetFont(&f);
  }
  IPtr<IDOAlign> align;
  if (QueryObjectInterface(Obj, align)) align->SetAlign(Spec.Align);
}

// Here the source's own colour and font objects are handed to the target's setters, so more than
// the fields of a spec can travel. A property is copied only when both sides offer it.
void CopyObjectStyle(TDrawObject* Source, TDrawObject* Target) {
  if (!Source || !Target || Source == Target) return;
  IPtr<IDOFillColor> sf, tf;
  if (QueryObjectInterface(Source, sf) && QueryObjectInterface(Target, tf)) {
    tf->SetFillColor(sf->GetFillColor());
    tf->SetTransparent(sf->GetTransparent());
  }
  IPtr<IDOFrameColor> sc, tc;
  if (QueryObjectInterface(Source, sc) && QueryObjectInterface(Target, tc)) tc->SetFrameColor(sc->GetFrameColor());
  IPtr<IDOFont> sfont, tfont;
  if (QueryObjectInterface(Source, sfont) && QueryObjectInterface(Target, tfont)) tfont->SetFont(sfont->GetFont());
  IPtr<IDOAlign> sa, ta;
  if (QueryObjectInterface(Source, sa) && QueryObjectInterface(Target, ta)) ta->SetAlign(sa->GetAlign());
}

void LoadDefaultStyle(TStyleToolSpec& Spec) {
  Spec.FontName = ReadSettingString("DefFontName", "ＭＳ Ｐゴシック"_sj);
  Spec.FontSize = ReadSettingInteger("DefFontSize", 24);
  Spec.PenColor = static_cast<TColor>(ReadSettingInteger("DefPenColor", 0));
  Spec.BrushColor = static_cast<TColor>(ReadSettingInteger("DefBrushColor", 12632256));
  Spec.Align = ReadSettingInteger("DefAlign", 0);
  // Only the four low bits count, one for each font style: a stored 19 loads as 3.
  Spec.Style = TFontStyles::FromBits(static_cast<uint32_t>(ReadSettingInteger("DefStyle", 0)) & 0x0F);
  Spec.BrushClear = false;
}

// The keys must stay the same as in LoadDefaultStyle, or a saved value would not be found again.
void SaveDefaultStyle(const TStyleToolSpec& Spec) {
  WriteSettingString("DefFontName", Spec.FontName);
  WriteSettingInteger("DefFontSize", Spec.FontSize);
  WriteSettingInteger("DefPenColor", static_cast<int>(Spec.PenColor));
  WriteSettingInteger("DefBrushColor", static_cast<int>(Spec.BrushColor));
  WriteSettingInteger("DefAlign", Spec.Align);
  WriteSettingInteger("DefStyle", static_cast<int>(Spec.Style.Bits() & 0x0F));
}
