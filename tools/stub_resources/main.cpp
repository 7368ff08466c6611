// Gives the linked extractor stub its resource table: the two RT_RCDATA
// entries that the package builder fills, "MAINLZDATA" (an archive without
// files) and "MAININFO" (no program named).
//   vn_stub_resources <linked stub> <stub with resources>
#include <sys/stat.h>

#include <cstdio>

#include "base/packed_archive.h"
#include "base/resource_list.h"
#include "base/self_extractor_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <linked stub> <stub with resources>\n", argv[0]);
    return 2;
  }
  try {
    TResourceList resources;
    resources.LoadFromFile(argv[1]);
    TZLibFiles empty;
    empty.NewArchive();
    empty.SaveToStream(resources.Add("RT_RCDATA", SMainLZData));
    TSelfExtructor unnamed;
    const AnsiString info = unnamed.MainInfoBytes();
    resources.Add("RT_RCDATA", SMainInfo).WriteBuffer(info.data(), MainInfoSize);
    resources.SaveToFile(argv[2]);
    if (::chmod(argv[2], 0755) != 0) {
      std::perror(argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vn_stub_resources: %s\n", e.what());
    return 1;
  }
  return 0;
}
