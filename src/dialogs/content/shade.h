#pragma once
// The gallery index files of the shade figures, the logo figures and the
// picture frames: one genre a section with its picture folder ("Folder"),
// and one entry a "File..." key naming the thumbnail, the picture without
// and the picture with blurred edges.
#include <memory>
#include <vector>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/string_list.h"

struct TShadeFile {
  AnsiString ThumbName;
  AnsiString PlainName;
  AnsiString BlurName;
};

class TShadeInfo {
 public:
  TShadeInfo(const TIniFile& IniFile, const AnsiString& Section);
  int Count() const { return int(FFiles.size()); }
  TShadeFile Items(int Index) const { return FFiles.at(std::size_t(Index)); }
  const AnsiString& Folder() const { return FFolder; }
  // Whether FileName lies in the located genre folder.
  bool ContainsFile(const AnsiString& FileName) const;
  // The entry whose plain, blurred or thumbnail name is FileName's name
  // (without regard to case); -1 for none.
  int IndexOfFile(const AnsiString& FileName) const;

 private:
  const TIniFile& FIniFile;
  std::vector<TShadeFile> FFiles;
  AnsiString FFolder;
};

class TShadeList {
 public:
  explicit TShadeList(const AnsiString& FileName);
  ~TShadeList();

  int Count() const { return int(FItems.size()); }
  TShadeInfo& Items(int Index) const { return *FItems.at(std::size_t(Index)); }
  const TStringList& Sections() const { return FSections; }
  const TIniFile& IniFile() const { return *FIniFile; }
  // With Index >= 0 whether that genre holds FileName; otherwise the first
  // genre that does goes into Index.
  bool FindGenre(const AnsiString& FileName, int& Index) const;

 private:
  std::unique_ptr<TIniFile> FIniFile;
  std::vector<std::unique_ptr<TShadeInfo>> FItems;
  TStringList FSections;
};
