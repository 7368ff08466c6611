#pragma once
// The builder of the self-extracting package: a copy of the extractor stub
// whose two resources receive the packed archive of the files and the name
// of the program to start after unpacking.
#include "platform/rtl/string_list.h"

// The stub's resources (type RT_RCDATA) and what they receive.
extern const char* const SMainLZData;  // the packed archive
extern const char* const SMainInfo;    // 256 bytes: a short string, the program's name
constexpr int MainInfoSize = 256;

class TSelfExtructor : public TObject {
 public:
  // The full paths of the files to pack, in order.
  TStringList& Files() { return FFiles; }
  const AnsiString& StubFile() const { return FStubFile; }
  void SetStubFile(const AnsiString& Value) { FStubFile = Value; }
  const AnsiString& MainInfo() const { return FMainInfo; }
  // Text cut to 255 bytes, never inside a double-byte character.
  void SetMainInfo(const AnsiString& Value);
  // The 256 bytes of the "MAININFO" resource: the length, the text and zeros.
  AnsiString MainInfoBytes() const;

  // Copies the stub to TargetFile (making its folder), fills the two
  // resources and writes the package, mode 0755. On any failure (a stub
  // without the two resources, a file that is not there) TargetFile is
  // removed and the error passed on.
  void Build(const AnsiString& TargetFile);

 private:
  TStringList FFiles;
  AnsiString FStubFile;
  AnsiString FMainInfo;
};
