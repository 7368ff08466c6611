#include "platform/gdi/pixel_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vn {

namespace {
// Pages calloc leaves unmapped all read as the system's one shared zero
// page, which is slow to read through on some processors, and fault twice
// when first read, then written; pages mapped by the kernel alone (touched
// or populated) copy at half speed on such machines. Large bitmaps are
// cleared here, as they always were.
constexpr std::size_t kClearFrom = 1u << 20;
}  // namespace

PixelBuffer::PixelBuffer(std::size_t Size) {
  if (Size == 0) return;
  // Fresh memory from the system is zero already; calloc knows when.
  FData = static_cast<uint8_t*>(Size >= kClearFrom ? std::malloc(Size) : std::calloc(Size, 1));
  if (!FData) throw std::bad_alloc();
  if (Size >= kClearFrom) std::memset(FData, 0, Size);
  FSize = FCapacity = Size;
}

PixelBuffer::PixelBuffer(const PixelBuffer& Other) {
  if (Other.FSize == 0) return;
  FData = static_cast<uint8_t*>(std::malloc(Other.FSize));
  if (!FData) throw std::bad_alloc();
  std::memcpy(FData, Other.FData, Other.FSize);
  FSize = FCapacity = Other.FSize;
}

PixelBuffer::PixelBuffer(PixelBuffer&& Other) noexcept { swap(Other); }

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& Other) {
  if (this != &Other) {
    PixelBuffer copy(Other);
    swap(copy);
  }
  return *this;
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& Other) noexcept {
  if (this != &Other) {
    PixelBuffer gone(std::move(Other));
    swap(gone);
  }
  return *this;
}

PixelBuffer::~PixelBuffer() { std::free(FData); }

void PixelBuffer::swap(PixelBuffer& Other) noexcept {
  std::swap(FData, Other.FData);
  std::swap(FSize, Other.FSize);
  std::swap(FCapacity, Other.FCapacity);
}

void PixelBuffer::Reserve(std::size_t Capacity) {
  if (Capacity <= FCapacity) return;
  // Large blocks are remapped, not copied.
  void* p = std::realloc(FData, Capacity);
  if (!p) throw std::bad_alloc();
  FData = static_cast<uint8_t*>(p);
  FCapacity = Capacity;
}

void PixelBuffer::Grow(std::size_t Size, bool Clear) {
  if (Size <= FSize) return;
  Reserve(Size);
  if (Clear) std::memset(FData + FSize, 0, Size - FSize);
  FSize = Size;
}

}  // namespace vn
