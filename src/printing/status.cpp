#include "printing/status.h"

#include "platform/rtl/sysutils.h"

namespace vn::printing {

namespace {
thread_local AnsiString tMessage;
}

void KeepFailure(const std::exception& e) noexcept {
  try {
    const auto* ex = dynamic_cast<const Exception*>(&e);
    tMessage = ex ? ex->Message() : AnsiString(e.what());
  } catch (...) {
  }
}

void KeepFailure() noexcept { tMessage.clear(); }

HRESULT CheckStatus(HRESULT result) {
  if (FAILED(result)) {
    AnsiString message;
    message.swap(tMessage);
    if (message.empty()) return OleCheck(result);
    throw EOleSysError(message, result);
  }
  return result;
}

}  // namespace vn::printing
