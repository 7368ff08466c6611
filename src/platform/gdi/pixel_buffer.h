#pragma once
// The memory of a bitmap's pixels, from the ordinary heap. It can grow
// without clearing what it adds, so that a decoder writes each row once and
// takes memory as its rows arrive.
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
  std::size_t capacity() const { return FCapacity; }
  void swap(PixelBuffer& Other) noexcept;

  // Room for Capacity bytes without moving again. Raises std::bad_alloc.
  void Reserve(std::size_t Capacity);
  // Grows to Size bytes; the new bytes are zero unless Clear is false (the
  // caller writes them). Raises std::bad_alloc.
  void Grow(std::size_t Size, bool Clear = true);

 private:
  uint8_t* FData = nullptr;
  std::size_t FSize = 0, FCapacity = 0;
};

}  // namespace vn
