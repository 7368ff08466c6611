#include "platform/rtl/durable_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace vn {

int CreateReplacementFile(const std::string& sysTarget, std::string& sysTemp) {
  struct stat old {};
  const bool hadOld = ::stat(sysTarget.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u.tmp", long(::getpid()), serial++);
    sysTemp = sysTarget + suffix;
    // Private until it holds the old file's bits: nobody else sees a
    // half-written file with wider rights.
    int fd = ::open(sysTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, hadOld ? 0600 : 0666);
    if (fd >= 0) {
      if (hadOld) (void)::fchmod(fd, old.st_mode & 07777);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int CommitReplacement(const std::string& sysTemp, const std::string& sysTarget) {
  if (::rename(sysTemp.c_str(), sysTarget.c_str()) != 0) return errno;
  SyncFolderOf(sysTarget);
  return 0;
}

int CopyFileReplacing(const std::string& sysSource, const std::string& sysTarget) {
  const int in = ::open(sysSource.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  std::string temp;
  const int out = CreateReplacementFile(sysTarget, temp);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return err;
  }
  int err = 0;
  std::vector<char> buffer(1 << 20);
  while (!err) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n && !err;) {
      const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno != EINTR) err = errno;
      if (w > 0) done += w;
    }
  }
  if (!err && ::fdatasync(out) != 0) err = errno;
  if (::close(out) != 0 && !err) err = errno;
  ::close(in);
  if (!err) err = CommitReplacement(temp, sysTarget);
  if (err) ::unlink(temp.c_str());
  return err;
}

int WriteFileReplacing(const std::string& sysTarget, const std::string& data) {
  std::string temp;
  const int fd = CreateReplacementFile(sysTarget, temp);
  if (fd < 0) return errno;
  int err = 0;
  for (size_t done = 0; done < data.size() && !err;) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      err = n < 0 ? errno : EIO;
    else
      done += size_t(n);
  }
  if (!err && ::fdatasync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err) err = CommitReplacement(temp, sysTarget);
  if (err) ::unlink(temp.c_str());
  return err;
}

bool SyncFolderOf(const std::string& sysPath) {
  const size_t slash = sysPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : sysPath.substr(0, slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace vn
