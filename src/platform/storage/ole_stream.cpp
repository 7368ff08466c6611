#include "platform/storage/ole_stream.h"

int32_t TOleStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  return int32_t(FStream->Read(buffer, uint32_t(count)));
}

int32_t TOleStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  return int32_t(FStream->Write(buffer, uint32_t(count)));
}

int64_t TOleStream::Seek(int64_t offset, TSeekOrigin origin) {
  int o = origin == soBeginning ? 0 : origin == soCurrent ? 1 : 2;
  return int64_t(FStream->Seek(offset, o));
}

void TOleStream::SetSize(int64_t Value) {
  if (Value < 0) vn::storage::RaiseStg(STG_E_INVALIDFUNCTION, "negative size");
  FStream->SetSize(uint64_t(Value));
}
