#pragma once
// The program's own artwork: every picture the code takes from a resource,
// by name, in one table. The skin builder (tools/skin_builder) renders each
// entry from its SVG under data/skin at its size and at twice its size into
// the pack file the entry names; the code asks for pictures by these names.
#include <vector>

#include "platform/rtl/ansi_string.h"

namespace vn::graphics::skin {

// The pack files, beside the program.
constexpr const char* ImagesResFile = "Images.res";    // the main window's packs and other RT_BITMAP pictures
constexpr const char* ProgramResFile = "Program.res";  // the program's own resources (module resources)

struct SkinEntry {
  const char* Name;                // resource name
  const char* File;                // ImagesResFile or ProgramResFile
  const char* Type;                // "RT_BITMAP" (a DIB), "PNG" (with alpha), "CURSOR" (PNG, hot spot below)
  const char* Svg;                 // source file under data/skin; a ".bmp" one is drawn by a content builder
  int Width, Height;               // size in logical pixels
  int Cols = 1, Rows = 1;          // the grid the users cut it into
  int HotX = 0, HotY = 0;          // cursors only
  uint32_t Background = 0xF0F0F0;  // RGB under a RT_BITMAP picture
};

// The resource type of an entry as the pack stores it (RT_BITMAP is type 2).
inline bool IsBitmapType(const SkinEntry& e) { return AnsiString(e.Type) == "RT_BITMAP"; }
// Rendered opaque over the entry's background: RT_BITMAP and CBM.
inline bool IsOpaqueType(const SkinEntry& e) { return IsBitmapType(e) || AnsiString(e.Type) == "CBM"; }

// The whole table, in the order the pack files hold it.
const std::vector<SkinEntry>& SkinTable();
// The entry of that name (case-insensitive), null when there is none.
const SkinEntry* FindSkinEntry(const AnsiString& Name);
// The name of the picture at twice the size.
AnsiString DoubleSizeName(const AnsiString& Name);
// Device pixel ratios from this on draw the double-size picture.
constexpr double DoubleSizeRatio = 1.5;

// Resource names, so that no caller spells one of its own.
namespace names {
constexpr const char* DialogPattern = "DIALOGBASEPATTERN";
constexpr const char* Ver1Mark = "VER1MARK";
constexpr const char* BtnBase = "BTNBASE";
constexpr const char* BtnProfileEdit = "BTNPROFILEEDIT";
constexpr const char* BtnProfileSelect = "BTNPROFILESELECT";
constexpr const char* BtnPaperSelect = "BTNPAPERSELECT";
constexpr const char* TransformPattern = "TransformPattern";
constexpr const char* Shadow = "SHADOW";
// The fill panel's button glyphs (sample gradations, reversal) and the four
// gradation kinds its kind samples show for a gradation of one colour.
constexpr const char* FillGlyphs = "FILLGLYPHS";
constexpr const char* GradationKinds = "GRADATIONKINDS";
constexpr const char* ProgressAnime = "PROGRESSANIME";
constexpr const char* Printing = "PRINTING";
// The printer setting dialog: a printer, a portrait page, a landscape page.
constexpr const char* PrinterSetting = "PRINTERSETTING";
// The profile window's button pictures by tag, and the progress popup's walker.
constexpr const char* ProfileButtons = "PROFILEBUTTONS";
constexpr const char* Progress = "PROGRESS";
constexpr const char* ILCommandOn = "ILCOMMANDON";
constexpr const char* UnknownProfile = "UNKNOWNPROFILE";
// The rest of the main window's packs, which the hosted windows draw from.
constexpr const char* ILStyleOn = "ILSTYLEON";
constexpr const char* Tool00 = "TOOL00";
constexpr const char* Tool01 = "TOOL01";
constexpr const char* Tool02 = "TOOL02";
constexpr const char* ToolSide = "TOOLSIDE";
constexpr const char* ToolSideSheet = "TOOLSIDESHEET";
constexpr const char* ImgProfile = "IMGPROFILE";
constexpr const char* ImgPaper = "IMGPAPER";
constexpr const char* BtnPaperSeparately = "BTNPAPERSEPARATELY";
constexpr const char* BtnTemplatePrint = "BTNTEMPLATEPRINT";
constexpr const char* BtnFrontReverse = "BTNFRONTREVERSE";
constexpr const char* ProfileCheck = "PROFILECHECK";
constexpr const char* BtnAutoZoom = "BTNAUTOZOOM";
constexpr const char* AboutImage = "ABOUTIMAGE";
constexpr const char* MainIcon = "MAINICON";
constexpr const char* CursorRotate = "Rotate";
constexpr const char* CursorSpuit = "SPUIT";
// Glyphs of the standard bitmap-button kinds.
constexpr const char* GlyphOK = "BBOK";
constexpr const char* GlyphCancel = "BBCANCEL";
constexpr const char* GlyphHelp = "BBHELP";
constexpr const char* GlyphYes = "BBYES";
constexpr const char* GlyphNo = "BBNO";
constexpr const char* GlyphClose = "BBCLOSE";
constexpr const char* GlyphRetry = "BBRETRY";
constexpr const char* GlyphAbort = "BBABORT";
constexpr const char* GlyphAll = "BBALL";
}  // namespace names

// Registers every entry of the program's pack (at both sizes) as a module
// resource; FileName empty: ProgramResFile beside the program. A missing
// or damaged pack registers nothing and answers false.
bool LoadProgramResources(const AnsiString& FileName = AnsiString());
// The entries of pack file PackFile (ImagesResFile or ProgramResFile) from a
// copy compiled into the program, registered as module resources: the
// pictures are found without the pack beside the program.
bool LoadEmbeddedPack(const void* Data, size_t Size, const char* PackFile);

}  // namespace vn::graphics::skin
