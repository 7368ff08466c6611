#include "base/file_version.h"

#include <sys/stat.h>

#include "platform/rtl/streams.h"

bool TFileVer::GetProductVersion(TProductVersion& V) const {
  struct stat self {};
  struct stat file {};
  if (::stat("/proc/self/exe", &self) != 0 || ::stat(vn::SysPath(FFileName).c_str(), &file) != 0) return false;
  if (self.st_dev != file.st_dev || self.st_ino != file.st_ino) return false;
  V = ProgramVersion;
  return true;
}
