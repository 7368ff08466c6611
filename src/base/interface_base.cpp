#include "base/interface_base.h"

#include <cstdio>
#include <utility>

#include "platform/rtl/quick_sort.h"

namespace vn::base {
namespace {
void DefaultLifetimeFault(const char* message) {
#ifndef NDEBUG
  std::fprintf(stderr, "lifetime fault: %s\n", message);
#else
  (void)message;
#endif
}
std::atomic<LifetimeFaultHandler> g_faultHandler{DefaultLifetimeFault};
}  // namespace

LifetimeFaultHandler SetLifetimeFaultHandler(LifetimeFaultHandler handler) {
  return g_faultHandler.exchange(handler ? handler : DefaultLifetimeFault);
}

void ReportLifetimeFault(const char* message) { g_faultHandler.load()(message); }
}  // namespace vn::base

TInterfacedObject::~TInterfacedObject() {
  if (FRefCount.load() != 0) vn::base::ReportLifetimeFault("Invalid pointer operation");
}

HRESULT TInterfacedObject::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

int32_t TInterfacedObject::_AddRef() { return ++FRefCount; }

int32_t TInterfacedObject::_Release() {
  const int32_t n = --FRefCount;
  if (n == 0) delete this;
  return n;
}

bool TInterfacedObject::GetInterface(const GUID& iid, void** obj) {
  if (!(iid == IUnknown::IID)) return false;
  IUnknown* u = AsUnknown();
  u->_AddRef();
  *obj = u;
  return true;
}

int32_t TInterfacedObjectEx::_Release() {
  if (FAutoFree || !HasOwnInterfaces()) return TInterfacedObject::_Release();
  const int32_t n = --FRefCount;
  if (n < 0) {
    ++FRefCount;
    vn::base::ReportLifetimeFault("FRefCount is minus value");
    return 0;
  }
  return n;
}

bool QueryObjectInterface(TObject* Obj, const GUID& IID, void** Intf) {
  *Intf = nullptr;
  // An object with several interfaces has several IUnknown bases; the
  // interfaced base class names the one to ask.
  if (auto* io = dynamic_cast<TInterfacedObject*>(Obj)) return io->QueryInterface(IID, Intf) == S_OK;
  if (auto* pu = dynamic_cast<vn::base::IUnknownProvider*>(Obj)) {
    IUnknown* u = pu->ProvidedUnknown();
    return u && u->QueryInterface(IID, Intf) == S_OK;
  }
  if (auto* u = dynamic_cast<IUnknown*>(Obj)) return u->QueryInterface(IID, Intf) == S_OK;
  return false;
}

HRESULT TInterfaceImplement::QueryInterface(const GUID& iid, void** obj) {
  if (!FOwner) return TInterfacedObjectEx::QueryInterface(iid, obj);
  if (!obj) return E_POINTER;
  return QueryObjectInterface(FOwner, iid, obj) ? S_OK : E_NOINTERFACE;
}

// --- TInterfaceArray ---------------------------------------------------------

namespace {
// Turns any failure inside an operation into E_UNEXPECTED.
template <class F>
HRESULT Guarded(F&& f) {
  try {
    return f() ? S_OK : E_UNEXPECTED;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

struct CompareFailed {};
}  // namespace

bool TInterfaceArray::GetInterface(const GUID& iid, void** obj) {
  return Offer<IqInterfaceArray>(this, iid, obj) || TInterfacedObjectEx::GetInterface(iid, obj);
}

int TInterfaceArray::CompareItems(IqComparator* comparator, IUnknown* a, IUnknown* b) const {
  if (comparator) {
    int32_t r = 0;
    if (FAILED(comparator->Compare(a, b, r))) throw CompareFailed{};
    return r;
  }
  // Identity order: a three-way comparison of the addresses, which stays
  // consistent however far apart they are.
  const auto c = std::compare_three_way{}(a, b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool TInterfaceArray::BinarySearch(IUnknown* item, int32_t& index) const {
  int lo = 0, hi = static_cast<int>(FList.size()) - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    if (CompareItems(FComparator.get(), FList[mid].get(), item) < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (CompareItems(FComparator.get(), FList[mid].get(), item) == 0) found = true;
    }
  }
  index = lo;
  return found;
}

void TInterfaceArray::QuickSort(List& list, IqComparator* comparator, int l, int r) const {
  vn::QuickSort(
      l, r, [&](int i, int j) { return CompareItems(comparator, list[i].get(), list[j].get()); },
      [&](int i, int j) { std::swap(list[i], list[j]); });
}

HRESULT TInterfaceArray::GetComparator(IPtr<IqComparator>& Value) {
  Value = FComparator;
  return S_OK;
}

HRESULT TInterfaceArray::GetSorted(bool& Value) {
  Value = FSorted;
  return S_OK;
}

HRESULT TInterfaceArray::GetCount(int32_t& Value) {
  Value = static_cast<int32_t>(FList.size());
  return S_OK;
}

HRESULT TInterfaceArray::Get(int32_t Index, IPtr<IUnknown>& Item) {
  if (!InRange(Index)) return E_UNEXPECTED;
  Item = FList[Index];
  return S_OK;
}

HRESULT TInterfaceArray::SetComparator(IqComparator* Value) {
  FComparator = Value;
  return S_OK;
}

HRESULT TInterfaceArray::SetSorted(bool Value) {
  return Guarded([&] {
    if (Value == FSorted) return true;
    if (Value && FList.size() > 1) {
      List sorted = FList;
      QuickSort(sorted, FComparator.get(), 0, static_cast<int>(sorted.size()) - 1);
      FList.swap(sorted);
    }
    FSorted = Value;
    return true;
  });
}

HRESULT TInterfaceArray::SetCount(int32_t Value) {
  return Guarded([&] {
    if (FSorted || Value < 0) return false;
    for (auto i = static_cast<int32_t>(FList.size()) - 1; i >= Value; --i) FList[i] = nullptr;
    FList.resize(static_cast<size_t>(Value));
    return true;
  });
}

HRESULT TInterfaceArray::Put(int32_t Index, IUnknown* Item) {
  if (FSorted || !InRange(Index)) return E_UNEXPECTED;
  FList[Index] = Item;
  return S_OK;
}

HRESULT TInterfaceArray::Clear() {
  List old;
  old.swap(FList);  // entries are released after the list is empty
  return S_OK;
}

HRESULT TInterfaceArray::Delete(int32_t Index) {
  if (!InRange(Index)) return E_UNEXPECTED;
  IPtr<IUnknown> gone = std::move(FList[Index]);
  FList.erase(FList.begin() + Index);
  return S_OK;
}

HRESULT TInterfaceArray::Move(int32_t CurIndex, int32_t NewIndex) {
  if (FSorted || !InRange(CurIndex) || !InRange(NewIndex)) return E_UNEXPECTED;
  if (CurIndex == NewIndex) return S_OK;
  IPtr<IUnknown> item = std::move(FList[CurIndex]);
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, std::move(item));
  return S_OK;
}

HRESULT TInterfaceArray::IndexOf(IUnknown* Item, int32_t& Index) {
  return Guarded([&] {
    Index = -1;
    if (FSorted) {
      int32_t at = 0;
      if (BinarySearch(Item, at)) Index = at;
      return true;
    }
    for (size_t i = 0; i < FList.size(); ++i)
      if (CompareItems(FComparator.get(), FList[i].get(), Item) == 0) {
        Index = static_cast<int32_t>(i);
        break;
      }
    return true;
  });
}

HRESULT TInterfaceArray::Add(IUnknown* Item, int32_t& Index) {
  return Guarded([&] {
    int32_t at = static_cast<int32_t>(FList.size());
    if (FSorted && BinarySearch(Item, at)) return false;
    FList.insert(FList.begin() + at, IPtr<IUnknown>(Item));
    Index = at;
    return true;
  });
}

HRESULT TInterfaceArray::Insert(int32_t Index, IUnknown* Item) {
  if (FSorted || Index < 0 || Index > static_cast<int32_t>(FList.size())) return E_UNEXPECTED;
  FList.insert(FList.begin() + Index, IPtr<IUnknown>(Item));
  return S_OK;
}

HRESULT TInterfaceArray::Sort(IqComparator* Comparator) {
  return Guarded([&] {
    if (FList.size() < 2 || FSorted) return true;
    List sorted = FList;  // a failing comparator leaves the array as it was
    QuickSort(sorted, Comparator ? Comparator : FComparator.get(), 0, static_cast<int>(sorted.size()) - 1);
    FList.swap(sorted);
    return true;
  });
}

HRESULT TInterfaceArray::Find(IqItemFinder* Finder, int32_t& Index) {
  return Guarded([&] {
    if (!Finder) return false;
    int lo = 0, hi = static_cast<int>(FList.size()) - 1, found = -1;
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      int32_t r = 0;
      if (FAILED(Finder->Compare(FList[mid].get(), r))) return false;
      if (r < 0) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
        if (r == 0) found = mid;
      }
    }
    Index = found;
    return true;
  });
}

HRESULT TInterfaceArray::Search(IqItemFinder* Finder, int32_t& Index) {
  return Guarded([&] {
    if (!Finder) return false;
    for (size_t i = 0; i < FList.size(); ++i) {
      int32_t r = 0;
      if (FAILED(Finder->Compare(FList[i].get(), r))) return false;
      if (r == 0) {
        Index = static_cast<int32_t>(i);
        return true;
      }
    }
    Index = -1;
    return true;
  });
}

void CreateInterfaceArray(IPtr<IqInterfaceArray>& Intf) { Intf = IPtr<IqInterfaceArray>(new TInterfaceArray); }
