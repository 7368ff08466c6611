#include "document/qr_objects.h"

#include "base/japanese_conversion.h"
#include "base/macro_strings.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"

AnsiString EscapeMECardValue(const AnsiString& S) {
  AnsiString r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    const size_t n = vn::SjisCharLen(S, i);
    if (n == 1 && (S[i] == ',' || S[i] == ':' || S[i] == ';' || S[i] == '\\')) r += '\\';
    r.append(S, i, n);
    i += n;
  }
  return r;
}

bool SplitNameAtBlank(const AnsiString& S, AnsiString& First, AnsiString& Rest) {
  auto pieces = SplitTokens(Trim(S), " ");
  if (pieces->Count() < 2) return false;
  AnsiString rest = pieces->Strings(1);
  for (int i = 2; i < pieces->Count(); ++i) rest += " " + pieces->Strings(i);
  First = EscapeMECardValue(pieces->Strings(0));
  Rest = EscapeMECardValue(rest);
  return true;
}

AnsiString EnsureURLScheme(const AnsiString& U) {
  const AnsiString upper = UpperCase(U);
  if (upper.starts_with("HTTP://") || upper.starts_with("HTTPS://")) return U;
  return "http://" + U;
}

namespace {

AnsiString Reading(const TProfileQRTexts& T) {
  return T.QRFuriganaHankaku ? ZenToHan(T.QRFurigana) : T.QRFurigana;
}

// "Key:" value ";" for a value that is there; a split name as first,rest.
void AddName(AnsiString& parts, const char* key, const AnsiString& value, bool split) {
  if (value.empty()) return;
  AnsiString first, rest;
  if (split && SplitNameAtBlank(value, first, rest))
    parts += key + first + "," + rest + ";";
  else
    parts += key + EscapeMECardValue(value) + ";";
}

void AddEscaped(AnsiString& parts, const char* key, const AnsiString& value) {
  if (!value.empty()) parts += key + EscapeMECardValue(value) + ";";
}

void AddLine(AnsiString& parts, const char* key, const AnsiString& value) {
  if (!value.empty()) parts += key + value + "\r\n";
}

}  // namespace

AnsiString BuildMECardText(const TProfileQRTexts& T) {
  AnsiString parts;
  switch (T.QRKind) {
    case prqkTel:
      AddName(parts, "N:", T.QRName, T.QRNameCommaDevide);
      AddName(parts, "SOUND:", Reading(T), T.QRNameCommaDevide);
      AddEscaped(parts, "TEL:", T.QRTel1);
      AddEscaped(parts, "TEL:", T.QRTel2);
      AddEscaped(parts, "EMAIL:", T.QREmail1);
      AddEscaped(parts, "EMAIL:", T.QREmail2);
      AddEscaped(parts, "URL:", T.QRUrl);
      AddEscaped(parts, "NICKNAME:", T.QRNickName);
      return parts.empty() ? parts : "MECARD:" + parts + ";";
    case prqkURL:
      AddEscaped(parts, "TITLE:", T.QRUrlTitle);
      AddEscaped(parts, "URL:", T.QRUrl);
      return parts.empty() ? parts : "MEBKM:" + parts + ";";
    case prqkTEXT:
      return T.QRText;
  }
  return {};
}

AnsiString BuildMemoryText(const TProfileQRTexts& T) {
  AnsiString parts;
  switch (T.QRKind) {
    case prqkTel:
      AddLine(parts, "NAME1:", T.QRName);
      AddLine(parts, "NAME2:", Reading(T));
      AddLine(parts, "TEL1:", T.QRTel1);
      AddLine(parts, "TEL2:", T.QRTel2);
      AddLine(parts, "MAIL1:", T.QREmail1);
      AddLine(parts, "MAIL2:", T.QREmail2);
      return parts.empty() ? parts : "MEMORY:\r\n" + parts;
    case prqkURL:
      return T.QRUrl.empty() ? AnsiString() : EnsureURLScheme(ZenToHan(T.QRUrl));
    case prqkTEXT:
      return T.QRText;
  }
  return {};
}
