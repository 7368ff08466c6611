#include "graphics/skin_resources.h"

#include "graphics/resource_images.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/streams.h"

namespace vn::graphics::skin {

const std::vector<SkinEntry>& SkinTable() {
  using namespace names;
  static const std::vector<SkinEntry> table = {
      {DialogPattern, ImagesResFile, "RT_BITMAP", "dialog_pattern.svg", 64, 64},
      {Ver1Mark, ImagesResFile, "RT_BITMAP", "ver1_mark.svg", 100, 100, 1, 1, 0, 0, 0xFFFFFF},
      {BtnBase, ImagesResFile, "RT_BITMAP", "button_base.svg", 120, 96, 1, 3},
      {BtnProfileEdit, ImagesResFile, "RT_BITMAP", "button_command.svg", 128, 128, 1, 4},
      {BtnProfileSelect, ImagesResFile, "RT_BITMAP", "button_command.svg", 128, 128, 1, 4},
      {BtnPaperSelect, ImagesResFile, "RT_BITMAP", "button_command.svg", 128, 128, 1, 4},
      {ILCommandOn, ImagesResFile, "RT_BITMAP", "menu_commands.svg", 112, 80, 7, 5},
      {UnknownProfile, ImagesResFile, "RT_BITMAP", "unknown_profile.svg", 240, 160, 2, 1, 0, 0, 0xFFFFFF},
      {ILStyleOn, ImagesResFile, "RT_BITMAP", "style_tools.svg", 352, 16, 22, 1},
      {Tool00, ImagesResFile, "RT_BITMAP", "tool_panel_0.svg", 64, 40},
      {Tool01, ImagesResFile, "RT_BITMAP", "tool_panel_1.svg", 64, 40},
      {Tool02, ImagesResFile, "RT_BITMAP", "tool_panel_2.svg", 64, 40},
      {ToolSide, ImagesResFile, "RT_BITMAP", "tool_side.svg", 112, 400},
      {ToolSideSheet, ImagesResFile, "RT_BITMAP", "tool_side_sheet.svg", 112, 400},
      {ImgProfile, ImagesResFile, "RT_BITMAP", "profile_icon.svg", 32, 32},
      {ImgPaper, ImagesResFile, "RT_BITMAP", "paper_icon.svg", 32, 32},
      {BtnPaperSeparately, ImagesResFile, "RT_BITMAP", "paper_arrangement.svg", 96, 24, 4, 1},
      {BtnTemplatePrint, ImagesResFile, "RT_BITMAP", "button_template_print.svg", 128, 256, 1, 8},
      {BtnFrontReverse, ImagesResFile, "RT_BITMAP", "button_front_reverse.svg", 40, 144, 1, 6},
      {ProfileCheck, ImagesResFile, "RT_BITMAP", "profile_check.svg", 16, 16},
      {BtnAutoZoom, ImagesResFile, "RT_BITMAP", "auto_zoom.svg", 24, 24},
      {AboutImage, ImagesResFile, "CBM", "about.svg", 404, 249},
      {Printing, ImagesResFile, "RT_BITMAP", "printing.svg", 320, 120},
      {PrinterSetting, ImagesResFile, "RT_BITMAP", "printer_setting.svg", 192, 64, 3, 1},
      {TransformPattern, ProgramResFile, "RT_BITMAP", "transform_pattern.bmp", 376, 592, 4, 16, 0, 0, 0xFFFFFF},
      {Shadow, ProgramResFile, "RT_BITMAP", "shadow_directions.svg", 192, 96, 8, 4},
      {FillGlyphs, ProgramResFile, "PNG", "fill_glyphs.svg", 32, 16, 2, 1},
      {GradationKinds, ProgramResFile, "PNG", "gradation_kinds.svg", 192, 48, 4, 1},
      {ProgressAnime, ProgramResFile, "RT_BITMAP", "progress_anime.svg", 96, 24, 4, 1},
      {ProfileButtons, ImagesResFile, "RT_BITMAP", "profile_buttons.svg", 160, 16, 10, 1},
      {Progress, ImagesResFile, "RT_BITMAP", "progress.svg", 96, 24, 4, 1},
      {CursorRotate, ProgramResFile, "CURSOR", "cursor_rotate.svg", 32, 32, 1, 1, 15, 15},
      {CursorSpuit, ProgramResFile, "CURSOR", "cursor_spuit.svg", 32, 32, 1, 1, 2, 29},
      {MainIcon, ProgramResFile, "PNG", "program_icon.svg", 32, 32},
      {GlyphOK, ProgramResFile, "PNG", "glyph_ok.svg", 16, 16},
      {GlyphCancel, ProgramResFile, "PNG", "glyph_cancel.svg", 16, 16},
      {GlyphHelp, ProgramResFile, "PNG", "glyph_help.svg", 16, 16},
      {GlyphYes, ProgramResFile, "PNG", "glyph_yes.svg", 16, 16},
      {GlyphNo, ProgramResFile, "PNG", "glyph_no.svg", 16, 16},
      {GlyphClose, ProgramResFile, "PNG", "glyph_close.svg", 16, 16},
      {GlyphRetry, ProgramResFile, "PNG", "glyph_retry.svg", 16, 16},
      {GlyphAbort, ProgramResFile, "PNG", "glyph_abort.svg", 16, 16},
      {GlyphAll, ProgramResFile, "PNG", "glyph_all.svg", 16, 16},
  };
  return table;
}

const SkinEntry* FindSkinEntry(const AnsiString& Name) {
  for (const SkinEntry& e : SkinTable())
    if (SameText(e.Name, Name)) return &e;
  return nullptr;
}

AnsiString DoubleSizeName(const AnsiString& Name) { return Name + "@2X"; }

namespace {

// Every entry of one pack file of the table, at both sizes, registered as a
// module resource. Everything is read first, so that a damaged pack
// registers nothing.
bool RegisterPack(TStream& Pack, const char* PackFile) {
  std::vector<std::pair<const SkinEntry*, std::vector<uint8_t>>> found[2];
  try {
    for (const SkinEntry& e : SkinTable()) {
      if (AnsiString(e.File) != PackFile) continue;
      for (int twice = 0; twice < 2; ++twice) {
        TMemoryStream data;
        LoadResStreamEntry(data, Pack, IsBitmapType(e) ? TResId(2) : TResId(AnsiString(e.Type)),
                           TResId(twice ? DoubleSizeName(e.Name) : e.Name));
        const auto* bytes = static_cast<const uint8_t*>(data.Memory());
        found[twice].emplace_back(&e, std::vector<uint8_t>(bytes, bytes + data.Size()));
      }
    }
  } catch (const Exception&) {
    return false;
  }
  for (int twice = 0; twice < 2; ++twice)
    for (auto& [e, bytes] : found[twice]) {
      const AnsiString name = twice ? DoubleSizeName(e->Name) : AnsiString(e->Name);
      vn::graphics::RegisterModuleResource(IsBitmapType(*e) ? TResId(2) : TResId(AnsiString(e->Type)), name,
                                           std::move(bytes));
    }
  return true;
}

}  // namespace

bool LoadProgramResources(const AnsiString& FileName) {
  const AnsiString path = FileName.empty() ? vn::graphics::ModuleFolder() + ProgramResFile : FileName;
  if (!FileExists(path)) return false;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyWrite);
    return RegisterPack(file, ProgramResFile);
  } catch (const Exception&) {
    return false;
  }
}

bool LoadEmbeddedPack(const void* Data, size_t Size, const char* PackFile) {
  TMemoryStream pack;
  if (Size > 0) pack.WriteBuffer(Data, static_cast<int>(Size));
  return RegisterPack(pack, PackFile);
}

}  // namespace vn::graphics::skin
