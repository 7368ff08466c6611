// Builds the shipped paper database from its text sources:
//   vn_paper_builder OUTPUT.ppr SOURCE.txt...
#include <cstdio>

#include "paper/paper_source.h"
#include "paper/papers.h"
#include "platform/rtl/file_utils.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.ppr SOURCE.txt...\n", argv[0]);
    return 2;
  }
  const AnsiString output = vn::Utf8ToSjis(argv[1]);
  try {
    vn::paper::RegisterPaperClasses();
    TPaperSource source;
    for (int i = 2; i < argc; ++i) source.ParseFile(vn::Utf8ToSjis(argv[i]));
    if (FileExists(output)) DeleteFile(output);
    TPapersV2 papers(output, false);
    papers.AddStandardExtraInfos();
    StorePaperSource(source, papers);
    papers.Save();
    std::printf("%s: %d papers\n", argv[1], papers.GetCount());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], vn::SjisToUtf8(e.Message()).c_str());
    return 1;
  }
  return 0;
}
