#pragma once
// The template catalogue: labels of document files that can serve as
// templates for a label of a given shape, as (file, sheet, label) entries;
// the user's favourites among them; and the index of the template
// collection installed with the program.
#include <memory>
#include <vector>

#include "platform/rtl/string_list.h"

class TFaceInfo;
class TPaperInfo;
class TIniFile;

class TTemplateInfo : public TObject {
 public:
  AnsiString FileName;  // the full path in memory
  int SheetNo = 0;
  int LabelNo = 0;
  // A whole document with no label that fits: shown as a blank square.
  bool WholeFile = false;
  // Stored relative to the collection; kept for saving while it is missing.
  bool Relative = false;

  void Assign(const TTemplateInfo& Source) { *this = Source; }
  // File names compared ignoring case.
  bool Equals(const TTemplateInfo& Other) const;
};

// The label's bleed rectangle has the face's purpose ("*": any) and the
// same shape class (square within 10 %, landscape, portrait); a face
// without a rectangle takes any shape, a null face anything.
bool LabelFitsFace(const TPaperInfo& Paper, int LabelIndex, const TFaceInfo* FaceInfo);

class TTemplateList : public TObject {
 public:
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TTemplateInfo* GetItem(int Index) const;
  int IndexOf(const TTemplateInfo& Info) const;
  // Appends a copy unless an equal entry is there; true when added.
  bool Add(const TTemplateInfo& Info);
  void Remove(const TTemplateInfo& Info);
  void Clear() { FItems.clear(); }
  // Favourites under it are stored relative to it.
  const AnsiString& BaseFolder() const { return FBaseFolder; }
  void SetBaseFolder(const AnsiString& Value) { FBaseFolder = Value; }

  // The labels of one document that fit FaceInfo (and the filters, when
  // both are 0 or more); a document yielding none stands as a whole-file
  // entry when any purpose is wanted. Errors while reading are swallowed.
  void AddFile(const AnsiString& FileName, const TFaceInfo* FaceInfo, int SheetFilter, int LabelFilter);
  // Every document of Folder (not its sub-folders).
  void LoadFolder(const AnsiString& Folder, const TFaceInfo* FaceInfo);
  // Scans the entries again: those whose file is gone or whose label no
  // longer fits drop out.
  void Refresh(const TFaceInfo* FaceInfo);
  // The favourites file: CSV, five fields a line. Saving writes a new file
  // beside the old one and renames it over.
  void SaveToFile(const AnsiString& FileName) const;
  void LoadFromFile(const AnsiString& FileName);

 private:
  std::vector<std::unique_ptr<TTemplateInfo>> FItems;
  AnsiString FBaseFolder;
};

// "Data\Template\Template.dat": per label purpose the collection's folders
// ("Dir") and their names ("Name": Genre[/SubGenre]|H or |V).
class TTemplateGroup : public TObject {
 public:
  explicit TTemplateGroup(const AnsiString& IniName);
  ~TTemplateGroup() override;
  bool NotFound() const { return FNotFound; }
  void SetSection(const AnsiString& Section);
  void GetNames(TStrings& List) const;
  // The index's folder joined with folder Index; empty without an index.
  void GetDir(int Index, AnsiString& Path) const;
  void GetFileName(AnsiString& Name) const { Name = FFileName; }
  void Delete(int Index);

 private:
  AnsiString FFileName, FSection;
  bool FNotFound = false;
  std::unique_ptr<TIniFile> FIni;
  TStringList FDirs, FNames;
};

// Document file extensions (".kd6" ...), first-generation binders and
// second-generation files, by the file's extension ignoring case.
bool IsDocumentFileName(const AnsiString& FileName);
