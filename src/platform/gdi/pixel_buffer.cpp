#include "platform/gdi/pixel_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vn {

namespace {
constexpr std::size_t kPopulateFrom = 1u << 20;

// Pages calloc left unmapped all read as the system's one shared zero page:
// reading a bitmap through it is slow on some processors, and each page
// faults twice when it is first read, then written. Mapped at once, they
// cost less than those faults and never alias.
void Populate(uint8_t* data, std::size_t size) {
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (uintptr_t(data) + page - 1) & ~(page - 1), to = (uintptr_t(data) + size) & ~(page - 1);
  // Kernels without it leave the pages to fault as before.
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}
}  // namespace

PixelBuffer::PixelBuffer(std::size_t Size) {
  if (Size == 0) return;
  // Fresh memory from the system is zero already; calloc knows when.
  FData = static_cast<uint8_t*>(std::calloc(Size, 1));
  if (!FData) throw std::bad_alloc();
  if (Size >= kPopulateFrom) Populate(FData, Size);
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
