#pragma once
// Status returns of the printer-side interfaces: an exception inside an
// operation becomes a failure status, its message kept for the caller,
// whose check raises it again with that message.
#include <exception>

#include "platform/com/hresult.h"

namespace vn::printing {

// Runs f; S_OK when it returns, E_FAIL (message kept) when it throws.
template <class F>
HRESULT SafeCall(F&& f) noexcept;

void KeepFailure(const std::exception& e) noexcept;
void KeepFailure() noexcept;

// Raises EOleSysError with the kept message for a failure status.
HRESULT CheckStatus(HRESULT result);

template <class F>
HRESULT SafeCall(F&& f) noexcept {
  try {
    f();
    return S_OK;
  } catch (const std::exception& e) {
    KeepFailure(e);
  } catch (...) {
    KeepFailure();
  }
  return E_FAIL;
}

}  // namespace vn::printing
