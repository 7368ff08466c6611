#pragma once
// What the picture-file browser lists: the picture files of a folder by
// extension, the folder it opens first, and the folder that shows a file.
#include "platform/rtl/string_list.h"

// Whether Ext (".jpg") is one of the ";"-separated Extensions, compared
// whole and without ASCII case (".peg" is not ".jpeg").
bool IsPictureExtension(const AnsiString& Ext, const AnsiString& Extensions);
// The expanded "$(ImageFileExtentions)".
AnsiString PictureFileExtensions();
// The picture files of Folder (not its sub-folders) in name order: full
// paths into Paths and bare names into Names.
void ListPictureFiles(const AnsiString& Folder, const AnsiString& Extensions, TStrings& Paths, TStrings& Names);
// The newest History entry, else the user's picture folder, else the
// documents folder with "My Pictures" when it has one, else ProgramFolder.
AnsiString PictureStartFolder(const TStrings& History, const AnsiString& ProgramFolder);
// The folder to open for FileName: the History entry naming its folder
// (ignoring case; the entry's spelling kept), else the file's folder; empty
// when the file does not exist.
AnsiString FolderShowingFile(const AnsiString& FileName, const TStrings& History);
