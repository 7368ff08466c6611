#include "base/stream_array.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "platform/storage/ole_stream.h"

namespace {

const AnsiString kLastID = "LastID";
const AnsiString kIndex = "Index";
constexpr uint32_t kCreateMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

}  // namespace

// ---- TArrayData ----

void TArrayData::Assign(const TPersistent* source) {
  auto* src = dynamic_cast<const TArrayData*>(source);
  if (!src || src == this) return;
  FElementSize = src->FElementSize;
  FCount = src->FCount;
  FData.SetSize(const_cast<TArrayData*>(src)->FData.Size());
  if (FData.Size()) std::memcpy(FData.Memory(), src->FData.Memory(), size_t(FData.Size()));
}

void TArrayData::Clear() {
  FCount = 0;
  FData.SetSize(0);
}

void TArrayData::SetElementSize(int32_t Value) {
  if (Value <= 0 || Value == FElementSize) return;
  FElementSize = Value;
  FData.SetSize(int64_t(Value) * (FCount ? FCount : 1));
  std::memset(FData.Memory(), 0, size_t(FData.Size()));
}

void TArrayData::SetCount(int32_t Value) {
  if (Value <= 0) {
    FCount = 0;
    FData.SetSize(FElementSize);
    return;
  }
  if (Value == FCount) return;
  int64_t old = FData.Size();
  int64_t size = int64_t(Value) * FElementSize;
  FData.SetSize(size);
  if (size > old) std::memset(Bytes() + old, 0, size_t(size - old));
  FCount = Value;
}

void* TArrayData::GetItemAddress(int32_t index) {
  if (index < 0) return nullptr;
  if (FData.Size() < FElementSize) {
    FData.SetSize(FElementSize);
    std::memset(FData.Memory(), 0, size_t(FElementSize));
  }
  if (index >= FCount) SetCount(index + 1);
  return Bytes() + int64_t(index) * FElementSize;
}

void TArrayData::Delete(int32_t index) {
  if (FCount <= 0 || index < 0) return;
  if (index >= FCount) SetCount(index + 1);
  uint8_t* p = Bytes();
  const size_t es = size_t(FElementSize);
  std::memmove(p + index * es, p + (index + 1) * es, size_t(FCount - index - 1) * es);
  FData.SetSize(int64_t(FCount - 1) * FElementSize);
  --FCount;
}

void TArrayData::Insert(int32_t index) {
  if (index < 0) return;
  const int32_t old = FCount;
  SetCount(std::max(old + 1, index + 1));
  if (index < old) {
    uint8_t* p = Bytes();
    const size_t es = size_t(FElementSize);
    std::memmove(p + (index + 1) * es, p + index * es, size_t(old - index) * es);
    std::memset(p + index * es, 0, es);
  }
}

void TArrayData::Move(int32_t curIndex, int32_t newIndex) {
  if (curIndex == newIndex || curIndex < 0 || newIndex < 0) return;
  std::vector<uint8_t> item(static_cast<size_t>(FElementSize));
  if (void* p = GetItemAddress(curIndex)) std::memcpy(item.data(), p, item.size());
  Delete(curIndex);
  Insert(newIndex);
  if (void* p = GetItemAddress(newIndex)) std::memcpy(p, item.data(), item.size());
}

void TArrayData::SaveToStream(TStream& stream) {
  stream.WriteBuffer(&FElementSize, 4);
  stream.WriteBuffer(&FCount, 4);
  int64_t size = int64_t(FCount) * FElementSize;
  if (size > 0) stream.WriteBuffer(FData.Memory(), int32_t(size));
}

void TArrayData::LoadFromStream(TStream& stream) {
  Clear();
  int32_t es = 0, count = 0;
  stream.ReadBuffer(&es, 4);
  stream.ReadBuffer(&count, 4);
  if (es < 0 || count < 0) throw EReadError("Invalid array size");
  const int64_t size = int64_t(es) * count;
  if (size > stream.Size() - stream.Position()) throw EReadError("Array data beyond the end of the stream");
  SetElementSize(es);
  SetCount(count);
  if (size > 0) stream.ReadBuffer(FData.Memory(), int32_t(size));
}

// ---- TIntArray ----

TIntArray::TIntArray() { FData.SetElementSize(4); }

void TIntArray::Assign(const TPersistent* source) {
  if (auto* src = dynamic_cast<const TIntArray*>(source)) FData.Assign(&src->FData);
}

int32_t TIntArray::GetItem(int32_t index) {
  int32_t v = 0;
  if (void* p = FData.GetItemAddress(index)) std::memcpy(&v, p, 4);
  return v;
}

void TIntArray::SetItem(int32_t index, int32_t value) {
  if (void* p = FData.GetItemAddress(index)) std::memcpy(p, &value, 4);
}

void TIntArray::SetCount(int32_t Value) { FData.SetCount(Value); }
int32_t TIntArray::GetCount() const { return FData.Count(); }
void TIntArray::SaveToStream(TStream& stream) { FData.SaveToStream(stream); }

void TIntArray::LoadFromStream(TStream& stream) {
  FData.LoadFromStream(stream);
  if (FData.ElementSize() != 4) {
    FData.Clear();
    FData.SetElementSize(4);
    throw EReadError("Invalid integer array");
  }
}

void TIntArray::Clear() { FData.Clear(); }
void TIntArray::Move(int32_t curIndex, int32_t newIndex) { FData.Move(curIndex, newIndex); }

// ---- TStorage ----

std::unique_ptr<TStorage> OpenStorageFile(const AnsiString& fileName, bool readOnly) {
  IStoragePtr s = FileExists(fileName)
                      ? StgOpenStorage(fileName, (readOnly ? STGM_READ : STGM_READWRITE) | STGM_SHARE_EXCLUSIVE)
                      : StgCreateDocfile(fileName, kCreateMode);
  return std::make_unique<TStorage>(std::move(s), readOnly);
}

bool TStorage::ElementExists(const AnsiString& name) {
  try {
    FStorage->OpenStorage(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
    return true;
  } catch (const EStgFileNotFound&) {
  }
  try {
    FStorage->OpenStream(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
    return true;
  } catch (const EStgFileNotFound&) {
    return false;
  }
}

std::unique_ptr<TStream> TStorage::OpenStream(const AnsiString& name) {
  IStreamPtr s;
  try {
    s = FStorage->OpenStream(name, (FReadOnly ? STGM_READ : STGM_READWRITE) | STGM_SHARE_EXCLUSIVE);
  } catch (const EStgFileNotFound&) {
    s = FStorage->CreateStream(name, kCreateMode);
  }
  return std::make_unique<TOleStream>(std::move(s));
}

std::unique_ptr<TStream> TStorage::CreateStream(const AnsiString& name) {
  return std::make_unique<TOleStream>(FStorage->CreateStream(name, kCreateMode));
}

void TStorage::DeleteElement(const AnsiString& name) { FStorage->DestroyElement(name); }

void TStorage::GetStreamNames(TStrings& list) {
  for (const STATSTG& e : FStorage->EnumElements())
    if (e.type == STGTY_STREAM) list.Add(e.pwcsName);
}

// ---- TStreamArray ----

TStreamArrayUpdate::TStreamArrayUpdate(TStreamArray& Array) : FArray(Array) { FArray.BeginUpdate(); }
TStreamArrayUpdate::~TStreamArrayUpdate() noexcept(false) { FArray.EndUpdate(); }

TStreamArray::~TStreamArray() {
  try {
    CloseStream();
    if (FStorage) Finish();
  } catch (const Exception&) {
    // The file keeps the state of the last commit.
  }
}

TStorage& TStreamArray::Storage() {
  if (!FStorage) throw EStreamArray("No file is open");
  return *FStorage;
}

void TStreamArray::BeginUpdate() {
  if (FUpdateCount++ == 0) FUncaught = std::uncaught_exceptions();
}

void TStreamArray::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount > 0 || !FStorage) return;
  if (std::uncaught_exceptions() > FUncaught) {
    try {
      Finish();
    } catch (...) {
    }
    return;
  }
  Finish();
}

void TStreamArray::Finish() {
  if (FStorage->ReadOnly()) return;
  if (FLastIDChanged) WriteLastID();
  if (FIndexChanged) WriteIndex();
  if (FStorage->ChangeCount() == FCommittedChanges) return;
  FStorage->Commit();
  FCommittedChanges = FStorage->ChangeCount();
}

void TStreamArray::Open(const AnsiString& fileName) {
  CloseStream();
  if (FStorage) {
    Finish();
    FStorage.reset();
  }
  FNextID = 0;
  FIndex.Clear();
  FLastIDChanged = FIndexChanged = false;
  FStorage = OpenStorageFile(fileName, false);
  FCommittedChanges = FStorage->ChangeCount();
  TStreamArrayUpdate action(*this);
  if (FStorage->ElementExists(kLastID)) {
    auto s = FStorage->OpenStream(kLastID);
    s->ReadBuffer(&FNextID, 4);
  } else {
    FLastIDChanged = true;
  }
  if (FStorage->ElementExists(kIndex)) {
    auto s = FStorage->OpenStream(kIndex);
    FIndex.LoadFromStream(*s);
  } else {
    FIndexChanged = true;
  }
  // A damaged "LastID" behind the ids in use would hand one of them out again.
  for (int32_t id : IDs())
    if (id >= FNextID && id < INT32_MAX) {
      FNextID = id + 1;
      FLastIDChanged = true;
    }
}

void TStreamArray::WriteLastID() {
  auto s = Storage().OpenStream(kLastID);
  s->WriteBuffer(&FNextID, 4);
  FLastIDChanged = false;
}

void TStreamArray::WriteIndex() {
  auto s = Storage().OpenStream(kIndex);
  FIndex.SaveToStream(*s);
  FIndexChanged = false;
}

int32_t TStreamArray::NewID() {
  // "LastID" reaches the file in the commit of the element that takes the
  // id, so no committed element ever holds an id that it does not cover.
  FLastIDChanged = true;
  return FNextID++;
}

void TStreamArray::Grow(int32_t index) {
  if (index < 0) throw EStreamArray("Index < 0");
  while (FIndex.GetCount() <= index) {
    int32_t id = NewID();
    FIndex.SetItem(FIndex.GetCount(), id);
    FIndexChanged = true;
  }
}

AnsiString TStreamArray::GetStreamName(int32_t index) {
  Grow(index);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%8.8X", static_cast<unsigned>(FIndex.GetItem(index)));
  return buf;
}

std::vector<int32_t> TStreamArray::IDs() const {
  TIntArray& index = const_cast<TIntArray&>(FIndex);  // reads within the array never grow it
  std::vector<int32_t> ids(static_cast<size_t>(index.GetCount()));
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = index.GetItem(static_cast<int32_t>(i));
  return ids;
}

TStream* TStreamArray::GetStream(int32_t index) {
  Storage();
  CloseStream();
  const bool created = index >= FIndex.GetCount();
  AnsiString name = GetStreamName(index);
  // A new id has no stream yet; creating it at once saves a failed open.
  FCurrentStream = created ? FStorage->CreateStream(name) : FStorage->OpenStream(name);
  FCurrentName = name;
  return FCurrentStream.get();
}

void TStreamArray::CloseStream() {
  if (!FCurrentStream) return;
  FCurrentStream.reset();
  FCurrentName.clear();
  if (FUpdateCount == 0) Finish();
}

void TStreamArray::Delete(int32_t index) {
  if (index < 0) throw EStreamArray("Index < 0");
  if (index >= FIndex.GetCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  TStreamArrayUpdate action(*this);
  AnsiString name = GetStreamName(index);
  if (AnsiSameText(name, FCurrentName)) CloseStream();
  if (Storage().ElementExists(name)) FStorage->DeleteElement(name);
  FIndex.Delete(index);
  FIndexChanged = true;
}

void TStreamArray::Move(int32_t curIndex, int32_t newIndex) {
  TStreamArrayUpdate action(*this);
  Grow(std::max(curIndex, newIndex));
  FIndex.Move(curIndex, newIndex);
  FIndexChanged = true;
}

void TStreamArray::SetOrder(const std::vector<int32_t>& Value) {
  std::vector<int32_t> have = IDs(), want = Value;
  std::sort(have.begin(), have.end());
  std::sort(want.begin(), want.end());
  if (have != want) throw EStreamArray("The new order does not hold the ids of the array");
  TStreamArrayUpdate action(*this);
  for (size_t i = 0; i < Value.size(); ++i) FIndex.SetItem(static_cast<int32_t>(i), Value[i]);
  FIndexChanged = true;
}

void TStreamArray::Clear() {
  TStreamArrayUpdate action(*this);
  CloseStream();
  TStringList names;
  Storage().GetStreamNames(names);
  for (int i = 0; i < names.Count(); ++i) FStorage->DeleteElement(names[i]);
  FNextID = 0;
  FIndex.Clear();
  FLastIDChanged = FIndexChanged = true;
}
