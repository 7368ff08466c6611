/*
 * Tests reference-counted objects of two kinds, those freed by their owner and those that free
 * themselves at the last release, and an array that holds references to them. Small keyed classes
 * supply the items, a comparator and a finder, so array contents can be read as lists of integers.
 * Unsorted arrays work by position and identity; sorted ones order entries by the comparator or,
 * without one, by address. Lifetime faults go to a replaceable handler, which FaultCapture
 * redirects. Items must outlive the references an array holds, which fixes the order of
 * declarations and the final Clear calls.
 */
#include "base/interface_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Filled by CaptureFault, which is a plain function and has nowhere of its own to keep the
// messages.
std::vector<std::string> g_faults;
void CaptureFault(const char* message) { g_faults.emplace_back(message); }

// Captures lifetime faults for the length of a test.
struct FaultCapture {
  // The initialiser installs the new handler and remembers the old one before the constructor body
  // empties the list, so each capture starts without messages from an earlier test.
  vn::base::LifetimeFaultHandler previous = vn::base::SetLifetimeFaultHandler(CaptureFault);
  FaultCapture() { g_faults.clear(); }
  ~FaultCapture() { vn::base::SetLifetimeFaultHandler(previous); }
};

class IKeyed : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{6F1D2A40-0000-4000-8000-000000000001}");
  virtual int Key() = 0;
};

class IOther : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{6F1D2A40-0000-4000-8000-000000000002}");
};

// An owner-freed item with a key; counts its destructions.
class TKeyed : public TInterfaceImplement, public IKeyed {
 public:
  // The counter may be null, for tests that do not follow the destruction.
  explicit TKeyed(int key, int* destroyed = nullptr)
      : TInterfaceImplement(nullptr), FKey(key), FDestroyed(destroyed) {}
  ~TKeyed() override {
    if (FDestroyed) ++*FDestroyed;
  }
  VN_IUNKNOWN_IMPL(TInterfaceImplement)
  int Key() override { return FKey; }
  // Goes through IKeyed each time, so one object always shows the array the same pointer; identity
  // tests compare that pointer.
  IUnknown* Unk() { return static_cast<IKeyed*>(this); }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    // Offers the class's own interface first and leaves other ids to the base class.
    return Offer<IKeyed>(this, iid, obj) || TInterfaceImplement::GetInterface(iid, obj);
  }

 private:
  int FKey;
  int* FDestroyed;
};

// Reports its own destruction through a flag owned by the test, which must therefore outlive it.
class TGuard : public TInterfacedObjectEx {
 public:
  explicit TGuard(bool& undone) : FUndone(undone) {}
  ~TGuard() override { FUndone = true; }

 private:
  bool& FUndone;
};

// The self-freeing counterpart of TKeyed: the last release destroys it, so it is created with new
// and held by an IPtr.
class TAutoKeyed : public TAutoFreeInterface, public IKeyed {
 public:
  explicit TAutoKeyed(int& destroyed) : FDestroyed(destroyed) {}
  ~TAutoKeyed() override { ++FDestroyed; }
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)
  int Key() override { return 7; }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IKeyed>(this, iid, obj) || TAutoFreeInterface::GetInterface(iid, obj);
  }

 private:
  int& FDestroyed;
};

// Orders items by key, counts its calls and can be told to fail, so a test can see whether the
// array compared at all and what it does with an error.
class TKeyComparator : public TAutoFreeInterface, public IqComparator {
 public:
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)
  int calls = 0;
  bool fail = false;
  HRESULT Compare(IUnknown* A, IUnknown* B, int32_t& Result) override {
    ++calls;
    if (fail) return E_FAIL;
    // The sign of the difference gives the order, and 0 means equal. The keys in these tests are
    // small, so the subtraction cannot overflow.
    Result = KeyOf(A) - KeyOf(B);
    return S_OK;
  }
  static int KeyOf(IUnknown* u) {
    IPtr<IKeyed> k;
    // An object without the interface gives -1, which no item here has as its key. The pointer
    // releases its reference on return.
    return Supports(u, k) ? k->Key() : -1;
  }
};

class TKeyFinder : public TAutoFreeInterface, public IqItemFinder {
 public:
  explicit TKeyFinder(int key) : FKey(key) {}
  VN_IUNKNOWN_IMPL(TAutoFreeInterface)
  HRESULT Compare(IUnknown* Item, int32_t& Result) override {
    // Item minus wanted key, the same direction as in the comparator; the other way round, a
    // binary search would turn to the wrong half.
    Result = TKeyComparator::KeyOf(Item) - FKey;
    return S_OK;
  }

 private:
  int FKey;
};

// Reads the array through its interface and gives 0 for an empty slot.
std::vector<int> Keys(IqInterfaceArray& a) {
  int32_t n = 0;
  a.GetCount(n);
  std::vector<int> keys;
  for (int32_t i = 0; i < n; ++i) {
    IPtr<IUnknown> u;
    a.Get(i, u);
    keys.push_back(u ? TKeyComparator::KeyOf(u.get()) : 0);
  }
  return keys;
}

}  // namespace

TEST(InterfaceBase, OwnerFreedObjectsOnlyCountDown) {
  FaultCapture faults;
  int destroyed = 0;
  auto* item = new TKeyed(1, &destroyed);
  EXPECT_EQ(item->_AddRef(), 1);
  // The count is back at 0 and the object still exists, because its owner, here the test, deletes
  // it.
  EXPECT_EQ(item->_Release(), 0);
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(g_faults.empty());
  // A release below zero is reported, never thrown, and the count stays at 0.
  EXPECT_EQ(item->_Release(), 0);
  EXPECT_EQ(g_faults, std::vector<std::string>{"FRefCount is minus value"});
  EXPECT_EQ(item->RefCount(), 0);
  delete item;
  EXPECT_EQ(destroyed, 1);
  // Deleting with a count of 0 is correct and adds no second message.
  EXPECT_EQ(g_faults.size(), 1u);
}

TEST(InterfaceBase, GuardsAndAutoFreeObjectsFreeThemselves) {
  bool undone = false;
  {
    IPtr<IUnknown> guard(static_cast<TInterfacedObject*>(new TGuard(undone))->AsUnknown());
    EXPECT_FALSE(undone);
  }
  EXPECT_TRUE(undone);

  int destroyed = 0;
  {
    IPtr<IKeyed> k(new TAutoKeyed(destroyed));
    IPtr<IUnknown> u = k.As<IUnknown>();
    // The second pointer still holds a reference, so the object lives until the end of the block.
    k = nullptr;
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(InterfaceBase, DestroyingAReferencedObjectIsReported) {
  FaultCapture faults;
  auto* item = new TKeyed(1);
  item->_AddRef();
  // One reference is still out when the object is deleted; the destructor reports that to the
  // handler.
  delete item;
  EXPECT_EQ(g_faults, std::vector<std::string>{"Invalid pointer operation"});
}

TEST(InterfaceBase, ImplementationAnswersForItsOwner) {
  TKeyed owner(5);
  TInterfaceImplement aggregated(&owner);
  IPtr<IKeyed> k;
  // The implementation passes the question to its owner, so the pointer that comes back belongs to
  // the owner and not to the aggregated object.
  EXPECT_EQ(aggregated.QueryInterface(IKeyed::IID, k.put()), S_OK);
  EXPECT_EQ(k.get(), static_cast<IKeyed*>(&owner));
  IPtr<IOther> o;
  EXPECT_EQ(aggregated.QueryInterface(IOther::IID, o.put()), E_NOINTERFACE);
  k = nullptr;

  TObject plain;
  TInterfaceImplement forPlain(&plain);
  IPtr<IUnknown> u;
  // An owner that offers no interfaces makes even IUnknown fail, while with no owner at all,
  // below, the object answers for itself.
  EXPECT_EQ(forPlain.QueryInterface(IUnknown::IID, u.put()), E_NOINTERFACE);
  TInterfaceImplement alone(nullptr);
  EXPECT_EQ(alone.QueryInterface(IUnknown::IID, u.put()), S_OK);
  EXPECT_EQ(u.get(), alone.AsUnknown());
  // u is declared before alone and would outlive it, so its reference must go now or alone would
  // be destroyed while still referenced.
  u = nullptr;

  EXPECT_TRUE(QueryObjectInterface(&owner, k));
  EXPECT_EQ(k->Key(), 5);
  EXPECT_FALSE(QueryObjectInterface(&owner, o));
  EXPECT_FALSE(QueryObjectInterface(&plain, k));
}

TEST(InterfaceArray, UnsortedOperations) {
  // Declared ahead of the array, so the items are still there when it releases them.
  TKeyed a(1), b(2), c(3);
  IPtr<IqInterfaceArray> arr;
  CreateInterfaceArray(arr);
  int32_t at = -1;
  ASSERT_EQ(arr->Add(a.Unk(), at), S_OK);
  ASSERT_EQ(arr->Add(b.Unk(), at), S_OK);
  ASSERT_EQ(arr->Add(a.Unk(), at), S_OK);  // appended again
  EXPECT_EQ(at, 2);
  EXPECT_EQ(a.RefCount(), 2);
  EXPECT_EQ(Keys(*arr), (std::vector<int>{1, 2, 1}));

  EXPECT_EQ(arr->IndexOf(a.Unk(), at), S_OK);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(arr->IndexOf(c.Unk(), at), S_OK);  // identity, not key
  EXPECT_EQ(at, -1);

  EXPECT_EQ(arr->Insert(0, c.Unk()), S_OK);
  // The insert gave 3, 1, 2, 1; moving the first entry to index 3 gives 1, 2, 1, 3. Put then
  // replaces the 2 and releases b, and deleting the first entry leaves 3, 1, 3.
  EXPECT_EQ(arr->Move(0, 3), S_OK);
  EXPECT_EQ(Keys(*arr), (std::vector<int>{1, 2, 1, 3}));
  EXPECT_EQ(arr->Put(1, c.Unk()), S_OK);
  EXPECT_EQ(b.RefCount(), 0);
  EXPECT_EQ(arr->Delete(0), S_OK);
  EXPECT_EQ(Keys(*arr), (std::vector<int>{3, 1, 3}));

  // The calls run in order while the table is being built, on an array of 3 entries. Insert
  // accepts index 3, the end, so its bad index is 4.
  struct Bad {
    const char* what;
    HRESULT hr;
  } bad[] = {
      {"Get past the end",
       [&] {
         IPtr<IUnknown> u;
         return arr->Get(3, u);
       }()},
      {"Get below 0",
       [&] {
         IPtr<IUnknown> u;
         return arr->Get(-1, u);
       }()},
      {"Put past the end", arr->Put(3, a.Unk())},
      {"Delete past the end", arr->Delete(3)},
      {"Move to past the end", arr->Move(0, 3)},
      {"Insert past the end", arr->Insert(4, a.Unk())},
      {"SetCount below 0", arr->SetCount(-1)},
  };
  for (const Bad& x : bad) EXPECT_EQ(x.hr, E_UNEXPECTED) << x.what;
  EXPECT_EQ(Keys(*arr), (std::vector<int>{3, 1, 3}));

  EXPECT_EQ(arr->SetCount(5), S_OK);
  // Starts out holding a, to show that reading an empty slot replaces the old pointer with null
  // and releases it. Only then can the count of a reach 0 below.
  IPtr<IUnknown> slot(a.Unk());
  EXPECT_EQ(arr->Get(4, slot), S_OK);
  EXPECT_FALSE(slot);
  EXPECT_EQ(arr->SetCount(1), S_OK);
  EXPECT_EQ(Keys(*arr), (std::vector<int>{3}));
  EXPECT_EQ(a.RefCount(), 0);
  arr = nullptr;  // the array frees itself and releases its entries
  EXPECT_EQ(c.RefCount(), 0);
}

TEST(InterfaceArray, SortedOperations) {
  std::vector<std::unique_ptr<TKeyed>> items;
  for (int k : {5, 3, 9, 3, 1, 7, 3}) items.push_back(std::make_unique<TKeyed>(k));
  IPtr<TKeyComparator> cmp(new TKeyComparator);
  IPtr<IqInterfaceArray> arr;
  CreateInterfaceArray(arr);
  arr->SetComparator(cmp.get());
  int32_t at = 0;
  for (auto& i : items) arr->Add(i->Unk(), at);
  EXPECT_EQ(arr->Sort(nullptr), S_OK);
  EXPECT_EQ(Keys(*arr), (std::vector<int>{1, 3, 3, 3, 5, 7, 9}));

  IPtr<TKeyFinder> three(new TKeyFinder(3)), four(new TKeyFinder(4)), nine(new TKeyFinder(9));
  EXPECT_EQ(arr->Find(three.get(), at), S_OK);
  EXPECT_EQ(at, 1);  // the lowest of the run
  // Not finding an item is no error: the call succeeds and the index is -1.
  EXPECT_EQ(arr->Find(four.get(), at), S_OK);
  EXPECT_EQ(at, -1);
  EXPECT_EQ(arr->Search(nine.get(), at), S_OK);
  EXPECT_EQ(at, 6);

  // The array may already hold equal entries when it becomes sorted; the three 3s stay. A later
  // Add refuses an equal one.
  ASSERT_EQ(arr->SetSorted(true), S_OK);
  TKeyed extra(3), six(6);
  EXPECT_EQ(arr->Add(extra.Unk(), at), E_UNEXPECTED);  // an equal entry is present
  EXPECT_EQ(arr->Add(six.Unk(), at), S_OK);
  // The order is now 1, 3, 3, 3, 5, 6, 7, 9, which puts the 6 at index 5.
  EXPECT_EQ(at, 5);
  EXPECT_EQ(arr->IndexOf(extra.Unk(), at), S_OK);  // by the comparator: the first 3
  EXPECT_EQ(at, 1);
  const std::vector<int> before = Keys(*arr);
  // These calls choose a position or a length themselves, which could break the order, so a sorted
  // array refuses them and stays as it was.
  for (HRESULT hr : {arr->Insert(0, extra.Unk()), arr->Put(0, extra.Unk()), arr->SetCount(2), arr->Move(0, 1)})
    EXPECT_EQ(hr, E_UNEXPECTED);
  EXPECT_EQ(Keys(*arr), before);
  EXPECT_EQ(arr->Delete(0), S_OK);  // allowed on a sorted array
  // extra and six are declared after the array and are destroyed before it, so the reference to
  // six must be dropped here.
  arr->Clear();
}

TEST(InterfaceArray, ComparatorFailuresLeaveTheArrayAlone) {
  TKeyed a(2), b(1);
  IPtr<TKeyComparator> cmp(new TKeyComparator);
  IPtr<IqInterfaceArray> arr;
  CreateInterfaceArray(arr);
  int32_t at = 0;
  arr->Add(a.Unk(), at);
  cmp->fail = true;
  EXPECT_EQ(arr->SetComparator(cmp.get()), S_OK);
  EXPECT_EQ(arr->SetSorted(true), S_OK);  // one entry: nothing to compare
  EXPECT_EQ(cmp->calls, 0);
  EXPECT_EQ(arr->SetSorted(false), S_OK);
  arr->Add(b.Unk(), at);
  // With no comparator passed, the stored one is used. Its E_FAIL comes out as E_UNEXPECTED, and
  // the entries keep their order 2, 1.
  EXPECT_EQ(arr->Sort(nullptr), E_UNEXPECTED);
  EXPECT_EQ(arr->SetSorted(true), E_UNEXPECTED);
  // Starts as true, so the false below must have been written by the call.
  bool sorted = true;
  arr->GetSorted(sorted);
  EXPECT_FALSE(sorted);
  EXPECT_EQ(Keys(*arr), (std::vector<int>{2, 1}));
  arr->Clear();
}

namespace {
TKeyed g_static(1);  // far from the stack and the heap in the address space
}

TEST(InterfaceArray, IdentityOrderHoldsForDistantAddresses) {
  TKeyed onStack(2);
  auto onHeap = std::make_unique<TKeyed>(3);
  // One object each from static storage, the stack and the heap, given in no particular order of
  // address.
  IUnknown* all[] = {g_static.Unk(), onStack.Unk(), onHeap->Unk()};
  IPtr<IqInterfaceArray> arr;
  CreateInterfaceArray(arr);
  // No comparator is set, so the entries are ordered by address.
  arr->SetSorted(true);
  int32_t at = 0;
  for (IUnknown* u : all) ASSERT_EQ(arr->Add(u, at), S_OK);
  for (IUnknown* u : all) {
    EXPECT_EQ(arr->Add(u, at), E_UNEXPECTED);
    ASSERT_EQ(arr->IndexOf(u, at), S_OK);
    IPtr<IUnknown> got;
    arr->Get(at, got);
    EXPECT_EQ(got.get(), u);
  }
  for (int i = 0; i < 2; ++i) {
    IPtr<IUnknown> x, y;
    arr->Get(i, x);
    arr->Get(i + 1, y);
    // Compared as full-width unsigned integers. The distance between such addresses may not fit 32
    // bits, and an order taken from a shortened difference could come out reversed.
    EXPECT_LT(reinterpret_cast<uintptr_t>(x.get()), reinterpret_cast<uintptr_t>(y.get()));
  }
  arr->Clear();
}
