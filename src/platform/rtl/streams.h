#pragma once
// Delphi-style streams: Read/Write move what they can, ReadBuffer/WriteBuffer
// raise on a short count.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/sysutils.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
constexpr TSeekOrigin soBeginning = TSeekOrigin::soBeginning;
constexpr TSeekOrigin soCurrent = TSeekOrigin::soCurrent;
constexpr TSeekOrigin soEnd = TSeekOrigin::soEnd;

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t Value);

  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);
  // Copies count bytes from source (all of it from the start when count is 0).
  int64_t CopyFrom(TStream& source, int64_t count);
};

class TCustomMemoryStream : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }
  const void* Memory() const { return FMemory; }
  void* Memory() { return FMemory; }
  void SaveToStream(TStream& stream);
  void SaveToFile(const AnsiString& fileName);

 protected:
  void SetPointer(void* ptr, int64_t size) {
    FMemory = static_cast<uint8_t*>(ptr);
    FSize = size;
  }
  uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  int32_t Write(const void* buffer, int32_t count) override;
  void SetSize(int64_t Value) override;
  void Clear();
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const AnsiString& fileName);

 private:
  void Reserve(int64_t capacity);
  std::vector<uint8_t> FData;
};

// File modes and share flags as the run-time library spells them.
constexpr uint16_t fmCreate = 0xFFFF;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

// File names are Shift-JIS; the stream converts them for the file system.
class TFileStream : public TStream {
 public:
  TFileStream(const AnsiString& fileName, uint16_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t Value) override;
  const AnsiString& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }
  // Pushes written data to the disk; raises EWriteError when that fails.
  void Flush();

 private:
  AnsiString FFileName;
  int FHandle = -1;
};

// A stream over a Shift-JIS string.
class TStringStream : public TStream {
 public:
  explicit TStringStream(AnsiString data = AnsiString()) : FData(std::move(data)) {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t Value) override;
  const AnsiString& DataString() const { return FData; }

 private:
  AnsiString FData;
  int64_t FPosition = 0;
};

namespace vn {
// Shift-JIS path -> the file system's (UTF-8) name.
std::string SysPath(const AnsiString& fileName);
}  // namespace vn

namespace vn {
// Saves without destroying the old file: write writes a new file beside it,
// which is flushed and renamed over fileName, and the folder is flushed. On
// failure the old file stays.
void WriteFileReplacing(const AnsiString& fileName, const std::function<void(TStream&)>& write);
}  // namespace vn
