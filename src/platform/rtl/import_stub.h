#pragma once
// The program reaches some platform functions through a stub: a call goes to
// whatever function the stub's cell holds. Redirecting the stub changes what
// the program's own calls reach, for as long as the redirection lives; the
// system function itself stays reachable.
namespace vn {

class TImportStub {
 public:
  explicit TImportStub(void* systemProc);
  ~TImportStub();
  TImportStub(const TImportStub&) = delete;
  TImportStub& operator=(const TImportStub&) = delete;

  // The function a call through the stub reaches now.
  void* Target() const { return *FOperand; }
  template <class Fn>
  Fn* Proc() const {
    return reinterpret_cast<Fn*>(Target());
  }
  void* SystemProc() const { return FImportSlot; }

  // The cell the stub jumps through; redirections point it at their own.
  void* const* Operand() const { return FOperand; }
  void SetOperand(void* const* Value) { FOperand = Value; }

  // Whether address is a live stub.
  static bool IsStub(const void* address);

 private:
  void* FImportSlot;
  void* const* FOperand;
};

}  // namespace vn
