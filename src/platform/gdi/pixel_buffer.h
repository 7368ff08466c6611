#pragma once
// The memory of a bitmap's pixels. Large blocks are mapped from the system,
// so they start zeroed, cost physical memory only where they are written,
// and grow in place without being copied: a decoder that grows its bitmap
// row by row pays for the rows its data delivered. The sanitizer builds use
// the ordinary heap, so that they watch pixel memory too.
#include <cstddef>
#include <cstdint>

namespace vn {

class PixelBuffer {
 public:
  PixelBuffer() = default;
  // Size bytes, all zero.
  explicit PixelBuffer(std::size_t Size);
  PixelBuffer(const PixelBuffer& Other);
  PixelBuffer(PixelBuffer&& Other) noexcept;
  PixelBuffer& operator=(const PixelBuffer& Other);
  PixelBuffer& operator=(PixelBuffer&& Other) noexcept;
  ~PixelBuffer();

  uint8_t* data() { return FData; }
  const uint8_t* data() const { return FData; }
  std::size_t size() const { return FSize; }
  void swap(PixelBuffer& Other) noexcept;

  // Grows to Size bytes; the new bytes are zero. Raises std::bad_alloc.
  void Grow(std::size_t Size);
  // Gives back what lies beyond Size bytes.
  void Shrink(std::size_t Size);

 private:
  void Release() noexcept;
  uint8_t* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;  // bytes taken (a mapping rounds up to pages)
  bool FMapped = false;
};

}  // namespace vn
