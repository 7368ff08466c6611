#pragma once
// The pixel budget: the most pixels one decoded picture may have. Every
// decoder checks a picture's claimed size against it before it allocates, and
// every path that makes a picture keeps to it. Safe on any thread.
#include <cstdint>

#include "platform/rtl/ansi_string.h"

namespace vn {

// An A4 page scanned at 1200 dpi has 139 million pixels.
constexpr int64_t kDefaultPictureBudget = 250'000'000;

int64_t PictureBudget();
// Values below 1 restore the default.
void SetPictureBudget(int64_t Pixels);

// Both sides at least 1, at most the largest bitmap side, and the area
// within the budget.
bool FitsPictureBudget(int64_t Width, int64_t Height);
// Raises EInvalidGraphic when the size does not fit.
void CheckPictureBudget(int64_t Width, int64_t Height);
AnsiString PictureTooLargeMessage(int64_t Width, int64_t Height);

}  // namespace vn
