#pragma once
// QR-code layout objects: a code of arbitrary bytes, and the code a profile
// fills with the address-book or bookmark text that mobile phones read.
#include "platform/rtl/ansi_string.h"

enum TProfileQRType { prqtDoCoMo, qrptVodafone, qrptAU };
enum TProfileQRKind { prqkTel, prqkURL, prqkTEXT };

// The sources of a profile code's text.
struct TProfileQRTexts {
  TProfileQRType QRType = prqtDoCoMo;
  TProfileQRKind QRKind = prqkTel;
  bool QRNameCommaDevide = false;
  bool QRFuriganaHankaku = true;
  AnsiString QRName, QRFurigana, QRTel1, QRTel2, QREmail1, QREmail2, QRUrlTitle, QRUrl, QRNickName;
  // The free text, every line followed by CR LF.
  AnsiString QRText;
};

// A backslash before every single-byte ",", ":", ";" and "\"; double-byte
// characters are copied whole.
AnsiString EscapeMECardValue(const AnsiString& S);
// A name of at least two half-width-blank separated words: the first, and the
// rest joined by single blanks, both escaped.
bool SplitNameAtBlank(const AnsiString& S, AnsiString& First, AnsiString& Rest);
// "http://" in front unless the URL begins with "http://" or "https://" in
// any letter case.
AnsiString EnsureURLScheme(const AnsiString& U);
// The "MECARD:" / "MEBKM:" layouts, and the "MEMORY:" / plain URL layouts.
AnsiString BuildMECardText(const TProfileQRTexts& T);
AnsiString BuildMemoryText(const TProfileQRTexts& T);
