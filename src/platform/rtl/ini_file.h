#pragma once
// INI files as the platform's profile functions read them: Shift-JIS text,
// "[section]" heads and "key=value" lines, ";" comments. Section and key
// names compare without ASCII case, values are trimmed (one pair of quotes
// around a whole value is dropped), and lists keep the file's order. The
// file is read once when the object is made; this reader never writes.
#include <cstdint>
#include <vector>

#include "platform/rtl/ansi_string.h"
#include "platform/rtl/sysutils.h"

class TStrings;

class TIniFile {
 public:
  // A missing or unreadable file gives an empty one, as the profile
  // functions see it; a file past the size limit raises EInOutError.
  explicit TIniFile(const AnsiString& FileName);

  const AnsiString& FileName() const { return FFileName; }
  // Whether the file was there and read.
  bool Loaded() const { return FLoaded; }

  void ReadSections(TStrings& Strings) const;
  // The section's key names, in file order.
  void ReadSection(const AnsiString& Section, TStrings& Strings) const;
  bool SectionExists(const AnsiString& Section) const;
  bool ValueExists(const AnsiString& Section, const AnsiString& Ident) const;
  AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) const;
  // Decimal or "$"/"0x" hex; Default when missing or not a number.
  int32_t ReadInteger(const AnsiString& Section, const AnsiString& Ident, int32_t Default) const;
  bool ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default) const;

  // Larger files are refused: index files are small, and a huge one is damage.
  static constexpr int64_t MaxFileSize = 16 << 20;

 private:
  struct Entry {
    AnsiString Key;
    AnsiString Value;
  };
  struct Section {
    AnsiString Name;
    std::vector<Entry> Entries;
  };
  void Parse(const AnsiString& Text);
  const Section* Find(const AnsiString& Name) const;
  const Entry* FindEntry(const AnsiString& Section, const AnsiString& Ident) const;

  AnsiString FFileName;
  bool FLoaded = false;
  std::vector<Section> FSections;
};
