#include "base/self_extractor_builder.h"

#include <sys/stat.h>

#include "base/packed_archive.h"
#include "base/resource_list.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"

const char* const SMainLZData = "MAINLZDATA";
const char* const SMainInfo = "MAININFO";

void TSelfExtructor::SetMainInfo(const AnsiString& Value) {
  FMainInfo = vn::base::archive::CutShortString(Value, MainInfoSize - 1);
}

AnsiString TSelfExtructor::MainInfoBytes() const {
  AnsiString bytes(MainInfoSize, '\0');
  bytes[0] = static_cast<char>(FMainInfo.size());
  bytes.replace(1, FMainInfo.size(), FMainInfo);
  return bytes;
}

void TSelfExtructor::Build(const AnsiString& TargetFile) {
  try {
    const AnsiString dir = ExtractFileDir(TargetFile);
    if (!dir.empty() && !DirectoryExists(dir)) ForceDirectories(dir);
    {
      TFileStream stub(FStubFile, fmOpenRead | fmShareDenyWrite);
      vn::WriteFileReplacing(TargetFile, [&stub](TStream& out) { out.CopyFrom(stub, 0); });
    }
    TResourceList resources;
    resources.LoadFromFile(TargetFile);
    const int type = resources.Types().IndexOf("RT_RCDATA");
    auto find = [&](const char* name) {
      const int index = type < 0 ? -1 : resources.GetNames(type).IndexOf(name);
      if (index < 0) throw EResourceList(Format("cannot find resource %s(%s)", name, FStubFile));
      return index;
    };
    const int lzData = find(SMainLZData);
    const int mainInfo = find(SMainInfo);

    TZLibFiles archive;
    archive.NewArchive();
    for (int i = 0; i < FFiles.Count(); ++i) archive.AddFile(FFiles[i]);
    TMemoryStream& packed = resources.GetData(type, lzData);
    packed.Clear();
    archive.SaveToStream(packed);
    TMemoryStream& info = resources.GetData(type, mainInfo);
    info.Clear();
    const AnsiString bytes = MainInfoBytes();
    info.WriteBuffer(bytes.data(), MainInfoSize);

    resources.SaveToFile(TargetFile);
    if (::chmod(vn::SysPath(TargetFile).c_str(), 0755) != 0)
      throw EFCreateError(Format("Cannot make %s executable", TargetFile));
  } catch (...) {
    DeleteFile(TargetFile);
    throw;
  }
}
