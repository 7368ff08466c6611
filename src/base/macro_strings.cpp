#include "base/macro_strings.h"

#include "base/japanese_conversion.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"

AnsiString TMacroString::Expand(const AnsiString& S) {
  // "$", "(" and ")" are never trail bytes, so the bytes can be scanned as
  // they are. Positions in messages are 1-based.
  AnsiString result;
  int depth = 0;
  std::size_t start = 0;  // 1-based position of the open parenthesis, 0: none
  for (std::size_t j = 1; j <= S.size(); ++j) {
    const char c = S[j - 1];
    if (j < S.size() && c == '$' && S[j] == '(') {
      ++depth;
      if (start == 0) start = j + 1;
    }
    if (start == 0) {
      result += c;
    } else if (c == ')') {
      if (depth-- == 1) {
        if (j - start <= 1)
          throw EMacroString(
              Format("%sの%d文字目から始まるマクロが間違っています"_sj, S, static_cast<int>(start)));
        result += ExpandMacro(S.substr(start, j - start - 1));
        start = 0;
      }
    }
  }
  if (start != 0)
    throw EMacroString(Format("%sの%d文字目から始まるマクロが閉じていません"_sj, S, static_cast<int>(start)));
  return FStripQuotes ? UnquoteToken(result) : result;
}

AnsiString TMacroString::ExpandMacro(const AnsiString& Inner) {
  AnsiString name = Expand(Inner), format;
  if (const auto colon = name.find(':'); colon != AnsiString::npos) {
    format = name.substr(colon + 1);
    name.erase(colon);
  }
  if (FExpanding.IndexOf(name) >= 0) throw EMacroString(Format("%s マクロが循環参照されています"_sj, name));
  FExpanding.Add(name);
  struct Pop {
    TStringList& list;
    ~Pop() { list.Delete(list.Count() - 1); }
  } pop{FExpanding};

  const bool optional = SameText(format, "unessential") || SameText(format, "inessential");
  AnsiString value = Values(name);
  if (value.empty() && !optional) throw EMacroString(Format("未定義の%sマクロが使用されています"_sj, name));
  value = Expand(value);
  if (FStripQuotes) value = UnquoteToken(value);
  if (SameText(format, "Drive")) {
    value = MBLeft(value, 1);
  } else if (SameText(format, "shortPath")) {
    // Paths have no short form here; the path itself serves.
    value = value.substr(0, 255);
  } else if (!format.empty() && !optional) {
    throw EMacroString(Format("未定義のフォーマット指定(%s)が使用されています"_sj, format));
  }
  return value;
}

AnsiString UnquoteToken(const AnsiString& S) {
  if (S.size() >= 2 && S.front() == '"' && S.back() == '"') return S.substr(1, S.size() - 2);
  return S;
}

std::unique_ptr<TStringList> SplitTokensEx(const AnsiString& S, const AnsiString& Delimiters, bool KeepEmpty) {
  auto list = std::make_unique<TStringList>();
  constexpr std::size_t none = AnsiString::npos;
  std::size_t start = none;
  bool inQuote = false;
  for (std::size_t j = 0; j < S.size();) {
    const std::size_t n = vn::SjisCharLen(S, j);
    const char c = S[j];
    if (n == 1 && c == '"') {
      inQuote = !inQuote;
      if (inQuote) start = j;
    } else if (!inQuote) {
      if (n == 1 && Delimiters.find(c) != AnsiString::npos) {
        if (KeepEmpty || start != none) list->Add(start == none ? AnsiString() : S.substr(start, j - start));
        start = none;
      } else if (start == none) {
        start = j;
      }
    }
    j += n;
  }
  if (start != none) list->Add(S.substr(start));
  return list;
}

std::unique_ptr<TStringList> SplitTokens(const AnsiString& S, const AnsiString& Delimiters) {
  return SplitTokensEx(S, Delimiters, false);
}

std::unique_ptr<TStringList> SplitTokensKeepEmpty(const AnsiString& S, const AnsiString& Delimiters) {
  return SplitTokensEx(S, Delimiters, true);
}
