#include "platform/gdi/pixel_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vn {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
// Below this, the heap serves the block.
constexpr std::size_t kMapFrom = 1u << 20;

std::size_t PageRounded(std::size_t n) {
  static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}

uint8_t* Map(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<uint8_t*>(p);
}

}  // namespace

PixelBuffer::PixelBuffer(std::size_t Size) { Grow(Size); }

PixelBuffer::PixelBuffer(const PixelBuffer& Other) {
  Grow(Other.FSize);
  if (FSize) std::memcpy(FData, Other.FData, FSize);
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
    Release();
    swap(Other);
  }
  return *this;
}

PixelBuffer::~PixelBuffer() { Release(); }

void PixelBuffer::swap(PixelBuffer& Other) noexcept {
  std::swap(FData, Other.FData);
  std::swap(FSize, Other.FSize);
  std::swap(FCapacity, Other.FCapacity);
  std::swap(FMapped, Other.FMapped);
}

void PixelBuffer::Release() noexcept {
  if (FMapped) munmap(FData, FCapacity);
  else std::free(FData);
  FData = nullptr;
  FSize = FCapacity = 0;
  FMapped = false;
}

void PixelBuffer::Grow(std::size_t Size) {
  if (Size <= FSize) return;
  if (Size <= FCapacity) {
    // Bytes given back by Shrink may hold old pixels.
    std::memset(FData + FSize, 0, Size - FSize);
    FSize = Size;
    return;
  }
  if (kMapLargeBlocks && Size >= kMapFrom) {
    const std::size_t bytes = PageRounded(Size);
    if (FMapped) {
      void* p = mremap(FData, FCapacity, bytes, MREMAP_MAYMOVE);
      if (p == MAP_FAILED) throw std::bad_alloc();
      FData = static_cast<uint8_t*>(p);
    } else {
      uint8_t* p = Map(bytes);
      if (FSize) std::memcpy(p, FData, FSize);
      std::free(FData);
      FData = p;
      FMapped = true;
    }
    FCapacity = bytes;
  } else {
    void* p = std::realloc(FData, Size);
    if (!p) throw std::bad_alloc();
    FData = static_cast<uint8_t*>(p);
    std::memset(FData + FSize, 0, Size - FSize);
    FCapacity = Size;
  }
  FSize = Size;
}

void PixelBuffer::Shrink(std::size_t Size) {
  if (Size >= FSize) return;
  if (Size == 0) {
    Release();
    return;
  }
  FSize = Size;
  if (FMapped) {
    const std::size_t keep = PageRounded(Size);
    if (keep < FCapacity) {
      munmap(FData + keep, FCapacity - keep);
      FCapacity = keep;
    }
  }
}

}  // namespace vn
