#pragma once
// The root interface and the reference-counting pointer over it.
#include <compare>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

class IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const GUID& iid, void** obj) = 0;
  virtual int32_t _AddRef() = 0;
  // Never throws: a release runs during unwinding.
  virtual int32_t _Release() = 0;
  virtual ~IUnknown() = default;
};

// Holds one reference to a T (an interface type with a static IID).
template <class T>
class IPtr {
 public:
  IPtr() = default;
  IPtr(std::nullptr_t) {}
  // Takes a new reference, as assigning an object to an interface does.
  IPtr(T* raw) : FPtr(raw) { AddRef(); }
  IPtr(const IPtr& other) : FPtr(other.FPtr) { AddRef(); }
  IPtr(IPtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> IPtr(const IPtr<U>& other) : FPtr(other.get()) { AddRef(); }
  ~IPtr() { Release(); }

  IPtr& operator=(const IPtr& other) {
    reset(other.FPtr);
    return *this;
  }
  IPtr& operator=(IPtr&& other) noexcept {
    if (this != &other) {
      Release();
      FPtr = std::exchange(other.FPtr, nullptr);
    }
    return *this;
  }
  IPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Adopts a reference the caller already owns (no _AddRef).
  static IPtr Attach(T* raw) {
    IPtr p;
    p.FPtr = raw;
    return p;
  }
  // Gives up the reference without releasing it.
  T* Detach() { return std::exchange(FPtr, nullptr); }

  void reset() {
    T* old = std::exchange(FPtr, nullptr);
    if (old) old->_Release();
  }
  void reset(T* raw) {
    if (raw) raw->_AddRef();  // first, so self-assignment is safe
    T* old = std::exchange(FPtr, raw);
    if (old) old->_Release();
  }

  T* get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  T& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

  // For an out parameter of QueryInterface and factories: releases the
  // current reference and hands out the slot.
  void** put() {
    reset();
    return reinterpret_cast<void**>(&FPtr);
  }

  // Asks for another interface; empty when the object lacks it.
  template <class U>
  IPtr<U> As() const {
    IPtr<U> result;
    if (FPtr && FAILED(FPtr->QueryInterface(U::IID, result.put()))) result.reset();
    return result;
  }

  friend bool operator==(const IPtr& a, const IPtr& b) { return a.FPtr == b.FPtr; }
  friend bool operator==(const IPtr& a, std::nullptr_t) { return a.FPtr == nullptr; }
  friend bool operator==(const IPtr& a, const T* b) { return a.FPtr == b; }
  friend std::strong_ordering operator<=>(const IPtr& a, const IPtr& b) {
    return std::compare_three_way{}(a.FPtr, b.FPtr);
  }

 private:
  void AddRef() {
    if (FPtr) FPtr->_AddRef();
  }
  void Release() {
    if (FPtr) std::exchange(FPtr, nullptr)->_Release();
  }
  T* FPtr = nullptr;
};

// Whether source offers iid; on success obj holds a new reference.
inline bool Supports(IUnknown* source, const GUID& iid, void** obj) {
  void* dummy = nullptr;
  void** out = obj ? obj : &dummy;
  *out = nullptr;
  if (!source || FAILED(source->QueryInterface(iid, out)) || !*out) {
    *out = nullptr;
    return false;
  }
  if (!obj) static_cast<IUnknown*>(dummy)->_Release();
  return true;
}

template <class U>
bool Supports(IUnknown* source, IPtr<U>& result) {
  result = nullptr;
  return Supports(source, U::IID, result.put());
}

template <class U, class T>
bool Supports(const IPtr<T>& source, IPtr<U>& result) {
  return Supports<U>(source.get(), result);
}

template <class U>
bool Supports(IUnknown* source) {
  return Supports(source, U::IID, nullptr);
}
