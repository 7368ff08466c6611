#include "platform/gdi/picture_budget.h"

#include <atomic>
#include <string>

#include "platform/gdi/dib.h"

namespace vn {

namespace {
std::atomic<int64_t> g_budget{kDefaultPictureBudget};
}  // namespace

int64_t PictureBudget() { return g_budget.load(std::memory_order_relaxed); }

void SetPictureBudget(int64_t Pixels) {
  g_budget.store(Pixels < 1 ? kDefaultPictureBudget : Pixels, std::memory_order_relaxed);
}

bool FitsPictureBudget(int64_t Width, int64_t Height) {
  return Width >= 1 && Height >= 1 && Width <= Dib::kMaxSide && Height <= Dib::kMaxSide &&
         Width * Height <= PictureBudget();
}

AnsiString PictureTooLargeMessage(int64_t Width, int64_t Height) {
  return "Picture too large: " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels (at most " +
         std::to_string(PictureBudget()) + " pixels, " + std::to_string(Dib::kMaxSide) + " on a side)";
}

void CheckPictureBudget(int64_t Width, int64_t Height) {
  if (!FitsPictureBudget(Width, Height)) throw EInvalidGraphic(PictureTooLargeMessage(Width, Height));
}

}  // namespace vn
