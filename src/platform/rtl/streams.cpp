/*
 * Implements byte streams over memory, files and strings behind one interface. Each concrete
 * stream supplies Read, Write and Seek, which may move fewer bytes than asked, and the base class
 * builds the exact-count calls, sizing and stream-to-stream copying on top of them. Loads, saves
 * and copies run through those exact-count calls, so a short transfer surfaces as an exception.
 * vn::WriteFileReplacing uses a file stream on a temporary name, and the finished file then takes
 * the target's place.
 */
#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/rtl/durable_save.h"

namespace vn {
std::string SysPath(const AnsiString& fileName) { return SjisToUtf8(fileName); }
}  // namespace vn

// Measures by seeking to the end and back, so the position is unchanged afterwards. File and
// string streams rely on this; memory streams answer from FSize.
int64_t TStream::Size() {
  int64_t pos = Seek(0, soCurrent);
  int64_t end = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return end;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

// A zero count succeeds without calling Read. On a short read the bytes that did arrive are
// already in buffer and the position has moved when the exception leaves.
void TStream::ReadBuffer(void* buffer, int32_t count) {
  if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

// A positive count copies from the source's current position; zero rewinds the source first.
// Blocks written before a failure stay in this stream.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (count < 0) throw EReadError("Stream read error");
  const int64_t result = count;
  // The block is capped at 0xF000 + 1 = 61441 bytes, so copying 100000 bytes takes one round of
  // 61441 and one of 38559.
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(count, 0xF000)) + 1);
  while (count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(buf.size())));
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    count -= n;
  }
  return result;
}

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || FPosition >= FSize) return 0;
  int64_t n = std::min<int64_t>(count, FSize - FPosition);
  std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return static_cast<int32_t>(n);
}

// Clamps at zero but not at the end. A position past FSize is legal: Read returns 0 there, and
// TMemoryStream::Write fills the gap.
int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = FSize + offset; break;
  }
  if (FPosition < 0) FPosition = 0;
  return FPosition;
}

// Writes the whole content whatever FPosition is, and leaves FPosition alone. Blocks stop at 1 <<
// 30 bytes because WriteBuffer takes a 32-bit count.
void TCustomMemoryStream::SaveToStream(TStream& stream) {
  if (FSize > 0) {
    int64_t done = 0;
    while (done < FSize) {
      int32_t n = static_cast<int32_t>(std::min<int64_t>(FSize - done, 1 << 30));
      stream.WriteBuffer(FMemory + done, n);
      done += n;
    }
  }
}

void TCustomMemoryStream::SaveToFile(const AnsiString& fileName) {
  TFileStream f(fileName, fmCreate);
  SaveToStream(f);
}

// FData.size() is the capacity, while FSize is the logical length. Growth is by half plus 64 at
// least: with 100 bytes held, a request for 101 gives 214. The pointer is set again on each call
// because resize may move the storage, so addresses taken from Memory() earlier can become
// invalid.
void TMemoryStream::Reserve(int64_t capacity) {
  if (capacity > static_cast<int64_t>(FData.size())) {
    int64_t grown = std::max<int64_t>(capacity, static_cast<int64_t>(FData.size()) * 3 / 2 + 64);
    FData.resize(static_cast<size_t>(grown));
  }
  SetPointer(FData.data(), FSize);
}

// With 10 bytes held and the position at 15, writing 5 bytes zeroes 10 to 14, fills 15 to 19 and
// makes the size 20.
int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int64_t end = FPosition + count;
  Reserve(end);
  // A gap left by seeking past the end reads as zeros, never as old bytes.
  if (FPosition > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
  std::memcpy(FMemory + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  if (end > FSize) FSize = end;
  return count;
}

// Shrinking keeps the storage and its old bytes, which is why growing again has to zero the range
// from the old size up, even where FData already reaches that far.
void TMemoryStream::SetSize(int64_t Value) {
  if (Value < 0) throw EStreamError("Invalid stream size");
  int64_t old = FSize;
  Reserve(Value);
  if (Value > old) std::memset(FMemory + old, 0, static_cast<size_t>(Value - old));
  FSize = Value;
  if (FPosition > Value) FPosition = Value;
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  // Drops the pointer along with the storage, so Memory() gives null rather than a released block.
  SetPointer(nullptr, 0);
  FPosition = 0;
}

// Takes the source from its beginning, whatever its position, and replaces the content here. The
// size is set first, so the blocks land directly in FMemory.
void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  int64_t n = stream.Size();
  SetSize(n);
  int64_t done = 0;
  while (done < n) {
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(n - done, 1 << 30));
    stream.ReadBuffer(FMemory + done, chunk);
    done += chunk;
  }
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
  TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

TFileStream::TFileStream(const AnsiString& fileName, uint16_t mode) : FFileName(fileName) {
  std::string path = vn::SysPath(fileName);
  // fmCreate must be compared whole before the mode is masked: 0xFFFF & 3 is 3, which would fall
  // into the read-only default below.
  if (mode == fmCreate) {
    FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    return;
  }
  int flags = O_CLOEXEC;
  // Only the low two bits select the access. fmOpenRead | fmShareDenyWrite is 0x0020, whose low
  // bits are 0, so it opens read-only.
  switch (mode & 3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  FHandle = ::open(path.c_str(), flags);
  if (FHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  struct stat st {};
  // A directory can be opened read-only, so it has to be turned down here. The handle is closed by
  // hand because the destructor does not run when a constructor throws.
  if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError("Cannot open file \"" + fileName + "\". Is a directory");
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// Repeats until count is met, as one system call may deliver less. An interrupted call is retried;
// end of file or an error ends the loop, and the caller sees a short count.
int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = ::read(FHandle, static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(FHandle, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(FHandle, offset, whence);
  if (r < 0) throw EStreamError("Stream seek error");
  return r;
}

void TFileStream::SetSize(int64_t Value) {
  if (Value < 0 || ::ftruncate(FHandle, Value) != 0) throw EWriteError("Stream write error");
  // ftruncate leaves the file offset where it was. Pulling it back to the new end keeps the next
  // write from leaving a hole.
  if (Position() > Value) Seek(Value, soBeginning);
}

void TFileStream::Flush() {
  if (::fsync(FHandle) != 0) throw EWriteError("Cannot write file \"" + FFileName + "\".");
}

int32_t TStringStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || FPosition >= static_cast<int64_t>(FData.size())) return 0;
  int64_t n = std::min<int64_t>(count, static_cast<int64_t>(FData.size()) - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return static_cast<int32_t>(n);
}

// Overwrites in place and extends only as needed: 3 bytes written at position 4 of a 6-byte string
// make it 7 long. No gap can arise, since Seek and SetSize keep FPosition within the data.
int32_t TStringStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  if (FPosition + count > static_cast<int64_t>(FData.size())) FData.resize(FPosition + count);
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition += count;
  return count;
}

int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t size = static_cast<int64_t>(FData.size());
  int64_t p = origin == soBeginning ? offset : origin == soCurrent ? FPosition + offset : size + offset;
  FPosition = std::clamp<int64_t>(p, 0, size);
  return FPosition;
}

void TStringStream::SetSize(int64_t Value) {
  if (Value < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(Value));
  if (FPosition > Value) FPosition = Value;
}

namespace vn {
// The temporary name is fileName plus a suffix, which puts it in the same folder as the target.
// The callback gets a stream that can also read and seek; whatever it throws is passed on after
// the temporary file is removed.
void WriteFileReplacing(const AnsiString& fileName, const std::function<void(TStream&)>& write) {
  const std::string target = SysPath(fileName);
  struct stat old {};
  const bool hadOld = ::stat(target.c_str(), &old) == 0;
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  AnsiString tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".~%08X", static_cast<unsigned>(gen()));
    tempName = fileName + suffix;
    // O_EXCL makes the open fail if the name exists, so no other file is overwritten. Only that
    // clash earns another random name, up to 100 tries; a different error ends the loop at once.
    fd = ::open(SysPath(tempName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  // Carries the old file's permission bits over, as the new file would otherwise get the defaults
  // for created files.
  if (hadOld) (void)::fchmod(fd, old.st_mode & 07777);
  ::close(fd);
  try {
    {
      // The inner block closes the file before the replacement is committed. Flush comes last
      // inside it, so a failure to reach the disk throws while the old file is still in place.
      TFileStream f(tempName, fmOpenReadWrite);
      write(f);
      f.Flush();
    }
    if (int err = CommitReplacement(SysPath(tempName), target))
      throw EWriteError("Cannot write file \"" + fileName + "\". " + std::strerror(err));
  } catch (...) {
    ::unlink(SysPath(tempName).c_str());
    throw;
  }
}
}  // namespace vn
