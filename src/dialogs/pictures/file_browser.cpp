/*
 * Lists a folder's picture files and picks which folder a browser opens at, with no window code of
 * its own. The extensions come from an application macro or a built-in list, and each file name is
 * matched against them before the names are sorted. The choice of folder favours the caller's
 * history.
 */
#include "dialogs/pictures/file_browser.h"

#include "base/app_frame.h"
#include "base/misc_utils.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "platform/shell/shell.h"

bool IsPictureExtension(const AnsiString& Ext, const AnsiString& Extensions) {
  // Without this, a file with no extension would match an empty entry, as in ".bmp;;.jpg".
  if (Ext.empty()) return false;
  auto entries = SplitString(Extensions, ';');
  for (int i = 0; i < entries->Count(); ++i)
    if (SameText(Trim((*entries)[i]), Ext)) return true;
  return false;
}

AnsiString PictureFileExtensions() {
  try {
    return AppExpandMacros("$(ImageFileExtentions)");
  } catch (const Exception&) {
    return ".bmp;.jpg;.jpeg;.pcd;.wmf;.emf;.cbm;.png";
  }
}

void ListPictureFiles(const AnsiString& Folder, const AnsiString& Extensions, TStrings& Paths, TStrings& Names) {
  Paths.Clear();
  Names.Clear();
  const AnsiString dir = IncludeTrailingPathDelimiter(Folder);
  TStringList found;
  TSearchRec rec;
  if (FindFirst(dir + "*.*", faAnyFile, rec) == 0) {
    do {
      if ((rec.Attr & faDirectory) == 0 && IsPictureExtension(ExtractFileExt(rec.Name), Extensions))
        found.Add(rec.Name);
    } while (FindNext(rec) == 0);
    FindClose(rec);
  }
  // Sorting the bare names before they are joined with dir keeps the two outputs in step: Paths[i]
  // and Names[i] are the same file.
  found.Sort();
  for (int i = 0; i < found.Count(); ++i) {
    Paths.Add(dir + found[i]);
    Names.Add(found[i]);
  }
}

AnsiString PictureStartFolder(const TStrings& History, const AnsiString& ProgramFolder) {
  if (History.Count() > 0) return History[0];
  // The special folders may be missing on a bare machine: not an error here.
  try {
    const AnsiString pictures = vn::shell::SpecialFolderPath(vn::shell::CSIDL_MYPICTURES);
    if (!pictures.empty() && DirectoryExists(pictures)) return pictures;
    const AnsiString documents = vn::shell::SpecialFolderPath(vn::shell::CSIDL_PERSONAL);
    if (!documents.empty()) {
      const AnsiString mine = IncludeTrailingPathDelimiter(documents) + "My Pictures";
      if (DirectoryExists(mine)) return mine;
      if (DirectoryExists(documents)) return documents;
    }
  } catch (const Exception&) {
  }
  return ProgramFolder;
}

AnsiString FolderShowingFile(const AnsiString& FileName, const TStrings& History) {
  // An empty result tells the caller there is nothing to open.
  if (FileName.empty() || !FileExists(FileName)) return AnsiString();
  const AnsiString folder = ExcludeTrailingPathDelimiter(ExtractFilePath(FileName));
  // Both sides drop the trailing delimiter, so an entry "C:\Pics\" matches a file in "C:\Pics".
  for (int i = 0; i < History.Count(); ++i)
    if (AnsiSameText(ExcludeTrailingPathDelimiter(History[i]), folder)) return History[i];
  return folder;
}
