// The print-only viewer "VN6Pr", which a print-only package starts on the
// document it unpacked. It opens that document and the paper file beside it
// read-only, writes nothing under the user's folders and needs no content
// folder: its pictures are the packs linked into it.
#include <memory>

#include "base/app_frame.h"
#include "base/single_instance.h"
#include "editor/program.h"
#include "graphics/skin_resources.h"
#include "paper/extra_paper_info.h"
#include "paper/papers.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/application.h"
#include "printing/print_only_viewer.h"

// The packs, linked in as they were built (see tools/CMakeLists.txt).
extern "C" {
extern const char _binary_Images_res_start[], _binary_Images_res_end[];
extern const char _binary_Program_res_start[], _binary_Program_res_end[];
}

namespace {

void LoadLinkedPacks() {
  using namespace vn::graphics::skin;
  LoadEmbeddedPack(_binary_Images_res_start, size_t(_binary_Images_res_end - _binary_Images_res_start),
                   ImagesResFile);
  LoadEmbeddedPack(_binary_Program_res_start, size_t(_binary_Program_res_end - _binary_Program_res_start),
                   ProgramResFile);
}

}  // namespace

int main(int argc, char** argv) {
  Application->Initialize(argc, argv);
  InitializeProgramModules();
  LoadLinkedPacks();
  InstallSkin();
  auto frame = std::make_unique<TAppFrame>(nullptr);
  TStringList macros;
  FillDefaultMacroTable(macros);
  frame->SetMacro(macros);
  frame->Loaded();
  // An identity of its own: the design program may run beside it.
  if (IsAlreadyRunning("valdernest-print-only")) {
    AppMessageBoxText("印刷専用ビューアはすでに起動しています"_sj, {bkOK}, 0, 0);
    return 0;
  }
  const AnsiString exeDir = AppExpandMacros("$(ExeDir)");
  const AnsiString viewer = AppExpandMacros("$(PrintOnlyExe)");
  const AnsiString document = argc > 1 ? vn::Utf8ToSjis(argv[1]) : exeDir + ChangeFileExt(viewer, ".kd6");
  // The papers that came with the document, opened read-only.
  std::unique_ptr<TPapersV2> papers;
  const AnsiString paperFile = ExtractFilePath(document) + ChangeFileExt(viewer, ".ppr");
  try {
    if (FileExists(paperFile)) {
      papers = std::make_unique<TPapersV2>(paperFile, true);
      vn::paper::SetPaperDatabase(papers.get());
    }
  } catch (const Exception&) {
    papers.reset();
  }
  int rc = 0;
  {
    TfrmPrintOnly form;
    try {
      form.LoadDocument(document);
    } catch (const Exception& e) {
      AppMessageBoxText(Format("ファイル「%s」を開けませんでした\r\n\r\n%s"_sj,
                               {ExtractFileName(document), e.Message()}),
                        {bkOK}, 0, 0);
      rc = 1;
    }
    if (rc == 0) {
      Application->SetMainForm(&form);
      form.Show();
      Application->Run();
      Application->SetMainForm(nullptr);
    }
  }
  vn::paper::SetPaperDatabase(nullptr);
  return rc;
}
