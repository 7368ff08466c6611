// The program. Until the main window exists it runs the start-up that is
// built and says that the editor is not there yet.
#include <cstdio>

#include "base/app_frame.h"
#include "layout/layout_init.h"
#include "graphics/picture_files.h"
#include "graphics/formats/safe_bitmap.h"
#include "label/label_init.h"
#include "paper/paper_source.h"
#include "platform/gdi/text_api.h"

int main() {
  vn::graphics::InitializeBitmapFormats();
  vn::InstallCanvasText();
  vn::paper::RegisterPaperClasses();
  InitializeLayoutModule();
  InitializeLabelModule();
  TAppFrame frame;
  TStringList macros;
  FillDefaultMacroTable(macros);
  frame.SetMacro(macros);
  frame.Loaded();
  // Read once at start, as the picture size limit was.
  vn::graphics::ApplyPictureBudgetSetting();
  try {
    // The first start works on a copy of the shipped paper database.
    vn::paper::InstallPaperDatabase(frame.ExpandMacros("$(SystemPaperInfo)"), frame.ExpandMacros("$(PaperInfo)"));
  } catch (const Exception& e) {
    std::fprintf(stderr, "valdernest: %s\n", vn::SjisToUtf8(e.Message()).c_str());
  }
  std::puts("valdernest: the label editor is not built yet; nothing to show.");
  return 0;
}
