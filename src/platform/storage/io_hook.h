#pragma once
// A test seam in the compound-file engine: it sees every write, flush and
// size change the engine makes to a file, in order, and can stop the engine
// at a chosen write as a kill or a power loss would.
//
//   vn::storage::IoHook hook(fileName);   // only this file; "" for all
//   hook.CutAtWrite(3);                   // optional
//   ... work that commits ...             // the fourth write raises EStgIoError
//   hook.Events();                        // what reached the file, in order
//
// After a cut the engine never touches that file again: later writes,
// flushes and commits of it raise EStgIoError, and releasing its objects
// writes nothing. What the file holds then is what a killed process leaves;
// what a power loss leaves is the bytes as of the last flush plus any subset
// of the writes after it. One hook at a time, on the interface thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rtl/ansi_string.h"

namespace vn::storage {

struct IoEvent {
  enum class Kind { Write, Flush, Resize };
  Kind kind = Kind::Write;
  std::string file;            // the system path
  uint64_t offset = 0;         // Write: where; Resize: the new size
  std::vector<uint8_t> bytes;  // Write: what
};

class IoHook {
 public:
  // fileName is Shift-JIS as given to StgOpenStorage.
  explicit IoHook(const AnsiString& fileName = AnsiString());
  ~IoHook();
  IoHook(const IoHook&) = delete;
  IoHook& operator=(const IoHook&) = delete;

  const std::vector<IoEvent>& Events() const { return FEvents; }
  void Clear();
  // The write with this index, counted from 0 since the hook was installed
  // or cleared, is not made.
  void CutAtWrite(size_t index) { FCutAt = index; }
  bool WasCut() const { return FCut; }

  // Called by the engine. Write answers false when the write must not be made.
  static IoHook* Current();
  bool Watches(const std::string& sysPath) const { return FFile.empty() || sysPath == FFile; }
  bool OnWrite(const std::string& sysPath, uint64_t offset, const void* data, size_t size);
  void OnFlush(const std::string& sysPath);
  void OnResize(const std::string& sysPath, uint64_t size);

 private:
  std::string FFile;
  std::vector<IoEvent> FEvents;
  size_t FWrites = 0;
  size_t FCutAt = SIZE_MAX;
  bool FCut = false;
};

}  // namespace vn::storage
