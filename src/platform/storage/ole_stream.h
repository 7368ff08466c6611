#pragma once
// A library stream over an IStream: counts of 0 or less do nothing, errors of
// the storage pass through as its exceptions.
#include "platform/rtl/streams.h"
#include "platform/storage/structured_storage.h"

class TOleStream : public TStream {
 public:
  explicit TOleStream(IStreamPtr stream) : FStream(std::move(stream)) {}
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t Value) override;
  const IStreamPtr& Stream() const { return FStream; }

 protected:
  TOleStream() = default;
  void SetStream(IStreamPtr Value) { FStream = std::move(Value); }

 private:
  IStreamPtr FStream;
};
