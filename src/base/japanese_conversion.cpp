#include "base/japanese_conversion.h"

#include <unordered_map>
#include <vector>

#include "platform/rtl/mbcs.h"

using vn::SjisCharLen;

namespace {

struct WidthTables {
  std::unordered_map<std::string, std::string> toZenSymbol, toZenDigit, toZenLetter, toZenKana, toZenVoiced;
  std::unordered_map<std::string, std::string> toHanAscii, toHanVoiced, toHanKana;
};

// Splits a Shift-JIS text into its characters.
std::vector<std::string> Chars(const AnsiString& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = SjisCharLen(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Pairs the characters of two texts, one to one.
void Pair(std::unordered_map<std::string, std::string>& m, const AnsiString& from, const AnsiString& to) {
  const auto a = Chars(from), b = Chars(to);
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) m.emplace(a[i], b[i]);
}

// Pairs single characters of `from` with two-character groups of `to`.
void PairVoiced(std::unordered_map<std::string, std::string>& m, const AnsiString& from, const AnsiString& to) {
  const auto a = Chars(from), b = Chars(to);
  for (std::size_t i = 0; i < a.size() && 2 * i + 1 < b.size(); ++i) m.emplace(a[i], b[2 * i] + b[2 * i + 1]);
}

const WidthTables& Tables() {
  static const WidthTables t = [] {
    WidthTables t;
    const AnsiString hanSymbols = "!\"#$%&'()*+,-./:;<=>?@_^[\\]`{|}~"_sj + "｡｢｣､･ｰﾞﾟ"_sj;
    const AnsiString zenSymbols =
        "！”＃＄％＆’（）×＋，－．／：；＜＝＞？＠＿＾［￥］｀｛｜｝″。「」、・ー゛゜"_sj;
    const AnsiString hanDigits = "0123456789", zenDigits = "０１２３４５６７８９"_sj;
    const AnsiString hanLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const AnsiString zenLetters =
        "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"_sj;
    const AnsiString hanKana = "ｦｧｨｩｪｫｬｭｮｯｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝ"_sj;
    const AnsiString zenKana =
        "ヲァィゥェォャュョッアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン"_sj;
    const AnsiString hanVoiced = "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟｳﾞ"_sj;
    const AnsiString zenVoiced = "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ"_sj;
    const AnsiString hiraVoiced = "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ"_sj;
    const AnsiString hiraKana =
        "をぁぃぅぇぉゃゅょっあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん"_sj;

    Pair(t.toZenSymbol, hanSymbols, zenSymbols);
    Pair(t.toZenDigit, hanDigits, zenDigits);
    Pair(t.toZenLetter, hanLetters, zenLetters);
    Pair(t.toZenKana, hanKana, zenKana);
    {
      const auto h = Chars(hanVoiced), z = Chars(zenVoiced);
      for (std::size_t i = 0; i < z.size(); ++i) t.toZenVoiced.emplace(h[2 * i] + h[2 * i + 1], z[i]);
    }

    Pair(t.toHanAscii, zenSymbols, hanSymbols);
    Pair(t.toHanAscii, zenDigits, hanDigits);
    Pair(t.toHanAscii, zenLetters, hanLetters);
    PairVoiced(t.toHanVoiced, zenVoiced, hanVoiced);
    PairVoiced(t.toHanVoiced, hiraVoiced, hanVoiced);
    Pair(t.toHanKana, zenKana, hanKana);
    Pair(t.toHanKana, hiraKana, hanKana);
    // Kana without a half-width form of their own: the nearest sound.
    Pair(t.toHanKana, "ヵヶヮヰヱゎゐゑ"_sj, "ｶｹﾜｲｴﾜｲｴ"_sj);
    return t;
  }();
  return t;
}

const std::string* Lookup(const std::unordered_map<std::string, std::string>& m, const std::string& key) {
  auto it = m.find(key);
  return it == m.end() ? nullptr : &it->second;
}

// One single-byte character to full width, or itself.
std::string ZenOf(const std::string& c) {
  const WidthTables& t = Tables();
  for (auto* m : {&t.toZenSymbol, &t.toZenDigit, &t.toZenLetter, &t.toZenKana})
    if (const std::string* r = Lookup(*m, c)) return *r;
  return c;
}

bool IsVoiceMark(unsigned char c) { return c == 0xDE || c == 0xDF; }

}  // namespace

AnsiString HanToZenExcept(const AnsiString& S, const AnsiString& Keep) {
  AnsiString r;
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = SjisCharLen(S, i);
    const std::string c = S.substr(i, n);
    i += n;
    if (n == 2 || c == Keep) {
      r += c;
      continue;
    }
    if (i < S.size() && IsVoiceMark(static_cast<unsigned char>(S[i]))) {
      const std::string mark = S.substr(i, 1);
      ++i;
      if (const std::string* v = Lookup(Tables().toZenVoiced, c + mark)) {
        r += *v;
      } else {
        r += ZenOf(c);
        r += ZenOf(mark);
      }
      continue;
    }
    r += ZenOf(c);
  }
  return r;
}

AnsiString HanToZen(const AnsiString& S) { return HanToZenExcept(S, AnsiString()); }

AnsiString ZenToHan(const AnsiString& S) {
  const WidthTables& t = Tables();
  AnsiString r;
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = SjisCharLen(S, i);
    const std::string c = S.substr(i, n);
    i += n;
    const std::string* h = nullptr;
    if (n == 2)
      for (auto* m : {&t.toHanAscii, &t.toHanVoiced, &t.toHanKana})
        if ((h = Lookup(*m, c))) break;
    r += h ? *h : c;
  }
  return r;
}

AnsiString HiraganaToKatakana(const AnsiString& S) {
  AnsiString r;
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = SjisCharLen(S, i);
    const auto a = static_cast<unsigned char>(S[i]);
    const auto b = n == 2 ? static_cast<unsigned char>(S[i + 1]) : 0;
    if (a == 0x82 && b >= 0x9F && b <= 0xF1) {
      // The katakana row 0x8340.. skips 0x837F.
      int k = 0x40 + (b - 0x9F);
      if (k >= 0x7F) ++k;
      r += static_cast<char>(0x83);
      r += static_cast<char>(k);
    } else {
      r.append(S, i, n);
    }
    i += n;
  }
  return r;
}

AnsiString NumToKanji(const AnsiString& S) {
  static const auto numerals = Chars("〇一二三四五六七八九"_sj);
  AnsiString r;
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = SjisCharLen(S, i);
    const auto a = static_cast<unsigned char>(S[i]);
    const auto b = n == 2 ? static_cast<unsigned char>(S[i + 1]) : 0;
    if (a == 0x82 && b >= 0x4F && b <= 0x58)
      r += numerals[b - 0x4F];
    else
      r.append(S, i, n);
    i += n;
  }
  return r;
}

namespace {
template <class F>
void ConvertLines(TStrings& list, F&& convert) {
  list.BeginUpdate();
  try {
    for (int i = 0; i < list.Count(); ++i) list.SetStrings(i, convert(list[i]));
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}
}  // namespace

void ListHanToZen(TStrings& List) { ConvertLines(List, HanToZen); }
void ListHanToZenExcept(TStrings& List, const AnsiString& Keep) {
  ConvertLines(List, [&](const AnsiString& s) { return HanToZenExcept(s, Keep); });
}
void ListNumToKanji(TStrings& List) { ConvertLines(List, NumToKanji); }

int MBLength(const AnsiString& S) {
  int count = 0;
  for (std::size_t i = 0; i < S.size(); i += SjisCharLen(S, i)) ++count;
  return count;
}

AnsiString MBLeft(const AnsiString& S, int Count) {
  if (S.empty()) return S;
  if (Count < 1) Count = 1;
  std::size_t i = 0;
  for (int k = 0; k < Count && i < S.size(); ++k) i += SjisCharLen(S, i);
  return S.substr(0, i);
}

AnsiString MBReverse(const AnsiString& S) {
  AnsiString r;
  r.reserve(S.size());
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = SjisCharLen(S, i);
    r.insert(0, S, i, n);
    i += n;
  }
  return r;
}

AnsiString MBRight(const AnsiString& S, int Count) {
  // Walked forwards rather than through MBReverse, which would join a lone
  // final lead byte with the byte before it.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < S.size(); i += SjisCharLen(S, i)) starts.push_back(i);
  if (starts.empty()) return S;
  const std::size_t keep = std::min<std::size_t>(starts.size(), Count < 1 ? 1 : static_cast<std::size_t>(Count));
  return S.substr(starts[starts.size() - keep]);
}

AnsiString MBCopy(const AnsiString& S, int Index, int Count) {
  std::size_t i = 0;
  for (int k = 1; k < Index && i < S.size(); ++k) i += SjisCharLen(S, i);
  std::size_t j = i;
  for (int k = 0; k < Count && j < S.size(); ++k) j += SjisCharLen(S, j);
  return S.substr(i, j - i);
}

bool IsDoubleByteChar(const AnsiString& S) { return !S.empty() && IsLeadByte(S[0]); }

bool FindPos(int& Pos, const AnsiString& SubStr, const AnsiString& S) {
  if (!SubStr.empty())
    for (std::size_t i = 0; i + SubStr.size() <= S.size(); i += SjisCharLen(S, i))
      if (S.compare(i, SubStr.size(), SubStr) == 0) {
        Pos = static_cast<int>(i) + 1;
        return true;
      }
  Pos = 0;
  return false;
}

AnsiString TrimSpaces(const AnsiString& S) {
  std::size_t b = 0;
  while (b < S.size() && S[b] == ' ') ++b;
  AnsiString r = S.substr(b);
  while (!r.empty() && MBRight(r, 1) == " ") r.pop_back();
  return r;
}

AnsiString EscapeControlChars(const AnsiString& S) {
  static const char hex[] = "0123456789ABCDEF";
  AnsiString r;
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = SjisCharLen(S, i);
    const auto c = static_cast<unsigned char>(S[i]);
    if (n == 2) {
      r.append(S, i, 2);
    } else if (c == '\t') {
      r += "\\t";
    } else if (c == '\n') {
      r += "\\n";
    } else if (c == '\r') {
      r += "\\r";
    } else if (c < 32 || c == 127) {
      r += "\\x";
      r += hex[c >> 4];
      r += hex[c & 15];
    } else if (c == '\\') {
      r += "\\\\";
    } else {
      r += static_cast<char>(c);
    }
    i += n;
  }
  return r;
}

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

AnsiString UnescapeControlChars(const AnsiString& S) {
  AnsiString r;
  for (std::size_t i = 0; i < S.size();) {
    const std::size_t n = SjisCharLen(S, i);
    if (n == 2 || S[i] != '\\' || i + 1 >= S.size()) {
      r.append(S, i, n);
      i += n;
      continue;
    }
    const char e = S[i + 1];
    if (e == 'n') {
      r += '\n';
    } else if (e == 'r') {
      r += '\r';
    } else if (e == 't') {
      r += '\t';
    } else if (e == '\\') {
      r += '\\';
    } else if (e == 'x' && i + 3 < S.size() && HexValue(S[i + 2]) >= 0 && HexValue(S[i + 3]) >= 0) {
      r += static_cast<char>(HexValue(S[i + 2]) * 16 + HexValue(S[i + 3]));
      i += 4;
      continue;
    } else {
      // Not an escape this routine writes: keep the backslash (a yen sign in
      // texts stored without doubling) and let the next character be read on
      // its own, so a double-byte character after it stays whole.
      r += '\\';
      i += 1;
      continue;
    }
    i += 2;
  }
  return r;
}
