#pragma once
// Reference-counted interface objects that may be owner-freed, aggregated
// interface implementations, and an ordered array of interface references.
#include <atomic>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/rtl/object.h"

namespace vn::base {
// Lifetime faults (a release below zero, destroying an object that is still
// referenced) happen on release paths and in destructors, where throwing would
// end the program: they are reported here instead. The default handler writes
// to stderr in debug builds and ignores the fault otherwise.
using LifetimeFaultHandler = void (*)(const char* message);
LifetimeFaultHandler SetLifetimeFaultHandler(LifetimeFaultHandler handler);
void ReportLifetimeFault(const char* message);
}  // namespace vn::base

// A class that declares interfaces beyond IUnknown has several IUnknown bases;
// this gives all of them the implementation of Base.
#define VN_IUNKNOWN_IMPL(Base)                                                                            \
  HRESULT QueryInterface(const GUID& iid, void** obj) override { return Base::QueryInterface(iid, obj); } \
  int32_t _AddRef() override { return Base::_AddRef(); }                                                  \
  int32_t _Release() override { return Base::_Release(); }                                                \
                                                                                                          \
 protected:                                                                                               \
  bool HasOwnInterfaces() const override { return true; }                                                 \
                                                                                                          \
 public:

// The plain reference-counted object: freed by the release that reaches zero.
class TInterfacedObject : public TObject, public IUnknown {
 public:
  TInterfacedObject() = default;
  TInterfacedObject(const TInterfacedObject&) = delete;
  TInterfacedObject& operator=(const TInterfacedObject&) = delete;
  ~TInterfacedObject() override;

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  int32_t _AddRef() override;
  int32_t _Release() override;
  int32_t RefCount() const { return FRefCount.load(); }

  // The canonical IUnknown of the object.
  IUnknown* AsUnknown() { return static_cast<IUnknown*>(static_cast<TInterfacedObject*>(this)); }

 protected:
  // The class's own interface table: overrides answer their interfaces with
  // Offer and pass the rest to their base.
  virtual bool GetInterface(const GUID& iid, void** obj);
  // Whether the class declares interfaces of its own (set by VN_IUNKNOWN_IMPL).
  virtual bool HasOwnInterfaces() const { return false; }

  template <class I, class Self>
  static bool Offer(Self* self, const GUID& iid, void** obj) {
    if (!(iid == I::IID)) return false;
    I* p = static_cast<I*>(self);
    p->_AddRef();
    *obj = p;
    return true;
  }

  // Keeps the object alive for the rest of a constructor that hands out
  // references to itself: declare one first in the constructor body.
  class TConstructionHold {
   public:
    explicit TConstructionHold(TInterfacedObject* obj) : FObj(obj) { ++FObj->FRefCount; }
    ~TConstructionHold() { --FObj->FRefCount; }
    TConstructionHold(const TConstructionHold&) = delete;
    TConstructionHold& operator=(const TConstructionHold&) = delete;

   private:
    TInterfacedObject* FObj;
  };

  std::atomic<int32_t> FRefCount{0};
};

// With AutoFree clear, releases through the interfaces the class declares
// only count down: the owner frees the object. Objects that declare nothing
// beyond IUnknown (guard objects) still free themselves.
class TInterfacedObjectEx : public TInterfacedObject {
 public:
  int32_t _Release() override;
  bool AutoFree() const { return FAutoFree; }

 protected:
  bool FAutoFree = false;
};

class TAutoFreeInterface : public TInterfacedObjectEx {
 public:
  TAutoFreeInterface() { FAutoFree = true; }
};

// Answers interface queries on behalf of Owner (when given); freed by its
// creator.
class TInterfaceImplement : public TInterfacedObjectEx {
 public:
  explicit TInterfaceImplement(TObject* Owner) : FOwner(Owner) {}
  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  TObject* Owner() const { return FOwner; }

 protected:
  bool HasOwnInterfaces() const override { return true; }

 private:
  TObject* FOwner;
};

namespace vn::base {
// A class that is no TInterfacedObject but has several interface bases
// (components) names the IUnknown that answers for it.
class IUnknownProvider {
 public:
  virtual IUnknown* ProvidedUnknown() = 0;

 protected:
  ~IUnknownProvider() = default;
};
}  // namespace vn::base

// Asks Obj (not nil) for an interface: through the IUnknown it hands out, if
// any. On success obj holds a new reference.
bool QueryObjectInterface(TObject* Obj, const GUID& IID, void** Intf);
template <class I>
bool QueryObjectInterface(TObject* Obj, IPtr<I>& Intf) {
  return QueryObjectInterface(Obj, I::IID, Intf.put());
}

class IqComparator : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{0075981D-CAF8-4EA1-B7EF-976AA80E5DB1}");
  virtual HRESULT Compare(IUnknown* A, IUnknown* B, int32_t& Result) = 0;
};

class IqItemFinder : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{B46C1897-699E-4843-BD5A-40DE20660A28}");
  // Below zero: Item sorts before the finder's key; zero: it matches.
  virtual HRESULT Compare(IUnknown* Item, int32_t& Result) = 0;
};

// Every operation answers S_OK or E_UNEXPECTED; a failed one leaves the array
// as it was (SetCount may have cleared trailing entries).
class IqInterfaceArray : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{A924278F-68A3-41B1-A129-37120B3BAD0D}");
  virtual HRESULT GetComparator(IPtr<IqComparator>& Value) = 0;
  virtual HRESULT GetSorted(bool& Value) = 0;
  virtual HRESULT GetCount(int32_t& Value) = 0;
  virtual HRESULT Get(int32_t Index, IPtr<IUnknown>& Item) = 0;
  virtual HRESULT SetComparator(IqComparator* Value) = 0;
  virtual HRESULT SetSorted(bool Value) = 0;
  virtual HRESULT SetCount(int32_t Value) = 0;
  virtual HRESULT Put(int32_t Index, IUnknown* Item) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT Delete(int32_t Index) = 0;
  virtual HRESULT Move(int32_t CurIndex, int32_t NewIndex) = 0;
  virtual HRESULT IndexOf(IUnknown* Item, int32_t& Index) = 0;
  virtual HRESULT Add(IUnknown* Item, int32_t& Index) = 0;
  virtual HRESULT Insert(int32_t Index, IUnknown* Item) = 0;
  virtual HRESULT Sort(IqComparator* Comparator) = 0;
  virtual HRESULT Find(IqItemFinder* Finder, int32_t& Index) = 0;
  virtual HRESULT Search(IqItemFinder* Finder, int32_t& Index) = 0;
};

class TInterfaceArray : public TInterfacedObjectEx, public IqInterfaceArray {
 public:
  TInterfaceArray() { FAutoFree = true; }
  VN_IUNKNOWN_IMPL(TInterfacedObjectEx)

  HRESULT GetComparator(IPtr<IqComparator>& Value) override;
  HRESULT GetSorted(bool& Value) override;
  HRESULT GetCount(int32_t& Value) override;
  HRESULT Get(int32_t Index, IPtr<IUnknown>& Item) override;
  HRESULT SetComparator(IqComparator* Value) override;
  HRESULT SetSorted(bool Value) override;
  HRESULT SetCount(int32_t Value) override;
  HRESULT Put(int32_t Index, IUnknown* Item) override;
  HRESULT Clear() override;
  HRESULT Delete(int32_t Index) override;
  HRESULT Move(int32_t CurIndex, int32_t NewIndex) override;
  HRESULT IndexOf(IUnknown* Item, int32_t& Index) override;
  HRESULT Add(IUnknown* Item, int32_t& Index) override;
  HRESULT Insert(int32_t Index, IUnknown* Item) override;
  HRESULT Sort(IqComparator* Comparator) override;
  HRESULT Find(IqItemFinder* Finder, int32_t& Index) override;
  HRESULT Search(IqItemFinder* Finder, int32_t& Index) override;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  using List = std::vector<IPtr<IUnknown>>;
  int CompareItems(IqComparator* comparator, IUnknown* a, IUnknown* b) const;
  bool BinarySearch(IUnknown* item, int32_t& index) const;
  void QuickSort(List& list, IqComparator* comparator, int l, int r) const;
  bool InRange(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(FList.size()); }

  List FList;
  IPtr<IqComparator> FComparator;
  bool FSorted = false;
};

void CreateInterfaceArray(IPtr<IqInterfaceArray>& Intf);
