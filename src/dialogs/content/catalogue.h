#pragma once
// The catalogues of the installed picture collections: the background index
// (genres with sub-genres, each naming a folder and whether its pictures
// tile) and the picture-ID lists that map a picture file to the short ID
// printed in the paper catalogue. Both are read-only INI files. Folder
// paths are written the Windows way ("Data\BackGrnd\Hana"); they are found
// through the content locator without regard to case or delimiter.
#include <memory>
#include <vector>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/string_list.h"

VN_DECLARE_EXCEPTION(EImageIDList, Exception)

// The content locator's name for a content path: "\" as "/", without the
// leading "Data" folder (the locator searches the content folder itself).
AnsiString ContentLocatorName(const AnsiString& ContentPath);
// The content file or folder found for ContentPath (wildcards allowed in its
// last part), never asking for the disc; empty when none.
AnsiString LocateContent(const AnsiString& ContentPath);
// A file of the content folder Folder ("Folder\*.*" located), whose folder
// is the found one; empty when the folder is missing or empty.
AnsiString LocateContentFolderFile(const AnsiString& Folder);
// Whether FileName lies in the located content folder Folder.
bool ContentFolderHoldsFile(const AnsiString& Folder, const AnsiString& FileName);

struct TBackGroundGenre {
  AnsiString Name;
  AnsiString Folder;
  bool Tile = false;
};

class TBackGroundInfo {
 public:
  AnsiString Caption;
  AnsiString Genre;  // the folder of a genre without sub-genres
  int SubGenreCount() const { return int(FSubGenres.size()); }
  const TBackGroundGenre& SubGenres(int Index) const { return FSubGenres.at(Index); }

 private:
  friend class TBackGroundList;
  std::vector<TBackGroundGenre> FSubGenres;
  std::vector<AnsiString> FNames;
};

class TBackGroundList {
 public:
  explicit TBackGroundList(const AnsiString& FileName);

  const TIniFile& IniFile() const { return FIniFile; }
  int GenreCount() const { return int(FGenres.size()); }
  const TBackGroundInfo& Genres(int Index) const { return FGenres.at(Index); }
  // The first genre carrying Name, else the first carrying "*"; -1 for none.
  int FindGenreByName(const AnsiString& Name) const;
  // The genre (only GenreIndex when it is >= 0) and sub-genre (-1 for a
  // genre without sub-genres) whose folder holds FileName.
  bool FindFile(const AnsiString& FileName, int& GenreIndex, int& SubGenreIndex) const;

 private:
  TIniFile FIniFile;
  std::vector<TBackGroundInfo> FGenres;
};

// One section of a picture-ID list: its folder and the parallel lists of
// file names (without extension) and IDs, upper-cased.
class TIDHolder {
 public:
  TIDHolder(const TIniFile& IniFile, const AnsiString& Section);
  const AnsiString& Name() const { return FName; }
  const TStringList& FileNames() const { return FFileNames; }
  const TStringList& IDs() const { return FIDs; }

  // A run defined by "ShortStyleDefine" holds at most this many pictures.
  static constexpr int MaxRunLength = 100000;

 private:
  void AddRun(const AnsiString& Value);
  AnsiString FName;
  TStringList FFileNames;
  TStringList FIDs;
};

class TImageIDList {
 public:
  explicit TImageIDList(const AnsiString& FileName);
  ~TImageIDList();

  const TIniFile& IniFile() const { return FIniFile; }
  const TStringList& SectionNames() const { return FSections; }
  // The folder of the first section listing ID, joined with the file name
  // (without extension); empty when no section lists it.
  AnsiString FindFileByID(const AnsiString& ID);
  // The ID of the picture FileName, empty when it has none.
  AnsiString FindIDByFile(const AnsiString& FileName);

 private:
  // The holder of section Index, read on first use; a malformed run raises.
  TIDHolder& Holder(int Index);
  TIniFile FIniFile;
  TStringList FSections;
  std::vector<std::unique_ptr<TIDHolder>> FHolders;
};
