// Builds the shipped paper database from its text sources:
//   vn_paper_builder OUTPUT.ppr SOURCE.txt... [SETTINGS.ini]
// A ".ini" source is the printers' media rules, stored as the global text
// "PrinterSetting".
#include <cstdio>
#include <fstream>
#include <sstream>

#include "paper/paper_source.h"
#include "paper/papers.h"
#include "base/compound_storage.h"
#include "platform/rtl/file_utils.h"

// Reads all sources first: paper texts go into one TPaperSource, the media rules into a string.
// Only then is the old output deleted and a new storage filled, so a source that cannot be read
// leaves the existing database in place.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.ppr SOURCE.txt...\n", argv[0]);
    return 2;
  }
  const AnsiString output = vn::Utf8ToSjis(argv[1]);
  try {
    vn::paper::RegisterPaperClasses();
    TPaperSource source;
    std::string settings;
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      // The match is case-sensitive, so "X.INI" goes to the paper parser. With several .ini files
      // the last one counts.
      if (arg.size() > 4 && arg.compare(arg.size() - 4, 4, ".ini") == 0) {
        std::ifstream in(arg, std::ios::binary);
        if (!in) throw Exception("cannot read " + arg);
        std::ostringstream text;
        text << in.rdbuf();
        settings = text.str();
      } else {
        source.ParseFile(vn::Utf8ToSjis(arg));
      }
    }
    if (FileExists(output)) DeleteFile(output);
    TPapersV2 papers(output, false);
    papers.AddStandardExtraInfos();
    StorePaperSource(source, papers);
    if (!settings.empty()) {
      const AnsiString text = vn::Utf8ToSjis(settings);
      // The stream lives only in this block, so it is closed before Save runs.
      TDocStream s(&papers.Root(), fmCreate, "GlobalInfo\\PrinterSetting");
      s.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    }
    papers.Save();
    std::printf("%s: %d papers\n", argv[1], papers.GetCount());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], vn::SjisToUtf8(e.Message()).c_str());
    return 1;
  }
  return 0;
}
