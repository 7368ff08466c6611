/*
 * Opens Photo CD files, keeps each under a numeric handle with its current resolution, format and
 * transform, and decodes the picture on demand. PCDopen checks the file and puts an Image into one
 * shared table; the get and set calls reach it through WithImage, which holds the table's lock.
 * The setters only store a value. PCDloadImage then reads the planes and passes them through
 * Decode, Transformed and PackedDib, giving a block that no longer depends on the handle.
 */
#include "platform/devices/pcd_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/picture_budget.h"
#include "platform/rtl/little_endian.h"
#include "platform/rtl/streams.h"

struct PCDBitmapBlock {
  std::vector<uint8_t> Bytes;
};

namespace {

using namespace vn::devices::pcd;

// Owns the descriptor, so the early returns of PCDopen and the erase in PCDclose both close the
// file without further code.
struct Image {
  int Fd = -1;
  uint32_t Mask = 0;
  int16_t Resolution = 0;
  int16_t Format = PCD_FORMAT_RGB24;
  int16_t Transform = 0;
  ~Image() {
    if (Fd >= 0) ::close(Fd);
  }
};

struct Images {
  std::mutex Lock;
  std::map<uint32_t, std::unique_ptr<Image>> Open;
  // Handles count up from 1, because 0 is what a failed PCDopen leaves in the caller's variable.
  uint32_t Next = 1;
};

Images& TheImages() {
  static Images images;
  return images;
}

bool ReadAt(int fd, size_t offset, void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  // pread may return fewer bytes than asked, so the loop goes on until count is used up. End of
  // file before that is a failure, like an error. The position is passed each time, so the
  // descriptor's own offset plays no part.
  while (count > 0) {
    const ssize_t got = ::pread(fd, out, count, off_t(offset));
    if (got <= 0) return false;
    out += got;
    offset += size_t(got);
    count -= size_t(got);
  }
  return true;
}

// Runs f on the image of handle under the lock.
template <class F>
int16_t WithImage(uint32_t handle, F f) {
  Images& images = TheImages();
  // Held while f runs, so PCDclose cannot destroy the image in the middle of a decode. The mutex
  // is not recursive: f must not call another PCD function that takes it.
  std::lock_guard<std::mutex> hold(images.Lock);
  auto it = images.Open.find(handle);
  if (it == images.Open.end()) return PCD_ERR_HANDLE;
  return f(*it->second);
}

// Limiting comes before the conversion, as a value outside 0..255 would not fit the byte.
uint8_t Clamp(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

struct Rgb {
  uint8_t R, G, B;
};

// The planes of a base image as RGB, top row first.
std::vector<Rgb> Decode(const std::vector<uint8_t>& planes, int w, int h) {
  std::vector<Rgb> out(size_t(w) * size_t(h));
  const size_t pair = size_t(w) * 3;  // two luma rows and two half rows
  for (int y = 0; y < h; ++y) {
    // Rows y and y + 1 of a pair share one block. With w = 192 a block has 576 bytes: row 5 lies
    // in block 2 at 1152, its luma starts at 1344, C1 at 1536 and C2 at 1632.
    const uint8_t* block = planes.data() + size_t(y / 2) * pair;
    const uint8_t* luma = block + size_t(y % 2) * size_t(w);
    const uint8_t* c1 = block + size_t(w) * 2;
    const uint8_t* c2 = c1 + size_t(w) / 2;
    for (int x = 0; x < w; ++x) {
      // One chroma sample serves 2 x 2 pixels. C1 = 156 and C2 = 137 mean no colour: u and v
      // become 0 and all three channels equal l. Luma 188 already gives 255.4, so brighter samples
      // end at 255.
      const double l = 1.3584 * luma[x];
      const double u = 2.2179 * (c1[x / 2] - 156);
      const double v = 1.8215 * (c2[x / 2] - 137);
      out[size_t(y) * size_t(w) + size_t(x)] = {Clamp(l + v), Clamp(l - 0.194 * u - 0.509 * v), Clamp(l + u)};
    }
  }
  return out;
}

// The picture turned and flipped as the transform says.
std::vector<Rgb> Transformed(const std::vector<Rgb>& in, int& w, int& h, int transform) {
  std::vector<Rgb> cur = in;
  // The turn must come before the flips, which work on the turned rows. It also exchanges the
  // caller's w and h.
  if (transform & PCD_TRANSFORM_ROTATE270) {
    std::vector<Rgb> turned(cur.size());
    const int nw = h, nh = w;
    // The right column of the source becomes the top row: for a 192 x 128 picture, turned pixel
    // (0, 0) comes from row 0, column 191.
    for (int y = 0; y < nh; ++y)
      for (int x = 0; x < nw; ++x)
        turned[size_t(y) * size_t(nw) + size_t(x)] = cur[size_t(x) * size_t(w) + size_t(w - 1 - y)];
    cur.swap(turned);
    w = nw;
    h = nh;
  }
  // Half the rows are enough, since each swap places two of them.
  if (transform & PCD_TRANSFORM_VFLIP)
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(cur.begin() + ptrdiff_t(y) * w, cur.begin() + ptrdiff_t(y + 1) * w,
                       cur.begin() + ptrdiff_t(h - 1 - y) * w);
  if (transform & PCD_TRANSFORM_HFLIP)
    for (int y = 0; y < h; ++y) std::reverse(cur.begin() + ptrdiff_t(y) * w, cur.begin() + ptrdiff_t(y + 1) * w);
  return cur;
}

// Nearest of the six levels 0..5, which stand 51 apart: 25 gives 252 / 255 = 0, 26 gives 257 / 255
// = 1, and 255 gives 5.
int CubeLevel(uint8_t c) { return (c * 5 + 127) / 255; }

std::unique_ptr<PCDBitmapBlock> PackedDib(const std::vector<Rgb>& pixels, int w, int h, int format) {
  const int bits = format == PCD_FORMAT_RGB24 ? 24 : 8;
  const uint32_t colors = format == PCD_FORMAT_GREY8 ? 256 : format == PCD_FORMAT_PALETTE8 ? 216 : 0;
  // DIB rows fill whole groups of four bytes.
  const size_t stride = (size_t(w) * size_t(bits) / 8 + 3) & ~size_t(3);
  const size_t bitsAt = 40 + size_t(colors) * 4;
  auto block = std::make_unique<PCDBitmapBlock>();
  std::vector<uint8_t>& b = block->Bytes;
  // The zero fill matters: fields not stored below, such as the compression, and the fourth byte
  // of each colour entry stay 0.
  b.assign(bitsAt + stride * size_t(h), 0);
  vn::StoreLE32(&b[0], 40);
  vn::StoreLE32(&b[4], uint32_t(w));
  // A positive height declares the rows bottom-up, which the row addresses below must match.
  vn::StoreLE32(&b[8], uint32_t(h));
  vn::StoreLE16(&b[12], 1);
  vn::StoreLE16(&b[14], uint16_t(bits));
  vn::StoreLE32(&b[20], uint32_t(stride * size_t(h)));
  vn::StoreLE32(&b[24], 2835);  // 72 dpi
  vn::StoreLE32(&b[28], 2835);
  // The grey table is the default of 8 bits: only the cube is counted.
  vn::StoreLE32(&b[32], format == PCD_FORMAT_PALETTE8 ? colors : 0);
  for (uint32_t i = 0; i < colors; ++i) {
    uint8_t* q = &b[40 + i * 4];
    if (format == PCD_FORMAT_GREY8)
      q[0] = q[1] = q[2] = uint8_t(i);
    else {
      // Undoes the index built for the pixels, r * 36 + g * 6 + b. A mid grey of 128 has level 3
      // in each channel, index 129, and entry 129 is 153, 153, 153. Entries are stored blue first.
      q[2] = uint8_t(i / 36 * 51);
      q[1] = uint8_t(i / 6 % 6 * 51);
      q[0] = uint8_t(i % 6 * 51);
    }
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* row = &b[bitsAt + size_t(h - 1 - y) * stride];
    for (int x = 0; x < w; ++x) {
      const Rgb& p = pixels[size_t(y) * size_t(w) + size_t(x)];
      if (format == PCD_FORMAT_RGB24) {
        row[x * 3] = p.B;
        row[x * 3 + 1] = p.G;
        row[x * 3 + 2] = p.R;
      } else if (format == PCD_FORMAT_GREY8) {
        // The weights add up to 1000 and the 500 rounds to nearest, so white stays 255.
        row[x] = uint8_t((p.R * 299 + p.G * 587 + p.B * 114 + 500) / 1000);
      } else {
        row[x] = uint8_t(CubeLevel(p.R) * 36 + CubeLevel(p.G) * 6 + CubeLevel(p.B));
      }
    }
  }
  return block;
}

}  // namespace

int16_t PCDopen(const AnsiString& FileName, uint32_t* Handle) {
  if (!Handle) return PCD_ERR_PARAM;
  *Handle = 0;
  auto image = std::make_unique<Image>();
  image->Fd = ::open(vn::SysPath(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (image->Fd < 0 || ::fstat(image->Fd, &st) != 0 || !S_ISREG(st.st_mode)) return PCD_ERR_OPEN;
  char signature[7] = {};
  uint8_t attributes = 0;
  // Exactly seven characters are compared; the buffer has no terminating zero.
  if (!ReadAt(image->Fd, kSignatureOffset, signature, sizeof signature) ||
      std::memcmp(signature, kSignature, sizeof signature) != 0 ||
      !ReadAt(image->Fd, kAttributeOffset, &attributes, 1))
    return PCD_ERR_NOT_PCD;
  // A resolution counts only if the file is long enough for all its planes: 192 x 128 needs 8192 +
  // 36864 = 45056 bytes.
  for (int r = PCD_BASE_16; r <= PCD_BASE; ++r)
    if (uint64_t(st.st_size) >= kBaseOffsets[r] + BaseBytes(r)) image->Mask |= 1u << r;
  if (image->Mask == 0) return PCD_ERR_NOT_PCD;
  // The smallest resolution present becomes the current one.
  for (int r = PCD_BASE_16; r <= PCD_BASE; ++r)
    if (image->Mask & (1u << r)) {
      image->Resolution = int16_t(r);
      break;
    }
  // Indexed by quarter turns counter-clockwise: one is 4, two are both flips (3), three are all of
  // them (7).
  static constexpr int16_t kUpright[4] = {0, 4, 3, 7};
  image->Transform = kUpright[attributes & 3];
  Images& images = TheImages();
  // Taken only now, so reading the file does not hold up calls on other handles.
  std::lock_guard<std::mutex> hold(images.Lock);
  uint32_t h = images.Next++;
  // Skips 0 when the counter wraps.
  if (h == 0) h = images.Next++;
  images.Open[h] = std::move(image);
  *Handle = h;
  return PCD_OK;
}

int16_t PCDclose(uint32_t Handle) {
  Images& images = TheImages();
  std::lock_guard<std::mutex> hold(images.Lock);
  // Erasing destroys the Image and closes its file. Bitmaps loaded from it remain, as they own
  // their bytes.
  return images.Open.erase(Handle) ? PCD_OK : PCD_ERR_HANDLE;
}

int16_t PCDgetCount(uint32_t Handle, uint32_t* Resolutions, int16_t* Unused) {
  return WithImage(Handle, [&](Image& i) -> int16_t {
    if (!Resolutions) return PCD_ERR_PARAM;
    *Resolutions = i.Mask;
    if (Unused) *Unused = 0;
    return PCD_OK;
  });
}

int16_t PCDgetResolution(uint32_t Handle, int16_t* Resolution) {
  return WithImage(Handle, [&](Image& i) -> int16_t {
    if (!Resolution) return PCD_ERR_PARAM;
    *Resolution = i.Resolution;
    return PCD_OK;
  });
}

int16_t PCDsetResolution(uint32_t Handle, int16_t Resolution) {
  return WithImage(Handle, [&](Image& i) -> int16_t {
    // The range test comes first, since the shift needs a small non-negative count. The mask then
    // refuses resolutions the file lacks.
    if (Resolution < 0 || Resolution > 8 || !(i.Mask & (1u << Resolution))) return PCD_ERR_RESOLUTION;
    i.Resolution = Resolution;
    return PCD_OK;
  });
}

int16_t PCDgetFormat(uint32_t Handle, int16_t* Format) {
  return WithImage(Handle, [&](Image& i) -> int16_t {
    if (!Format) return PCD_ERR_PARAM;
    *Format = i.Format;
    return PCD_OK;
  });
}

int16_t PCDsetFormat(uint32_t Handle, int16_t Format) {
  return WithImage(Handle, [&](Image& i) -> int16_t {
    if (Format != PCD_FORMAT_GREY8 && Format != PCD_FORMAT_RGB24 && Format != PCD_FORMAT_PALETTE8)
      return PCD_ERR_PARAM;
    i.Format = Format;
    return PCD_OK;
  });
}

int16_t PCDgetTransform(uint32_t Handle, int16_t* Transform) {
  return WithImage(Handle, [&](Image& i) -> int16_t {
    if (!Transform) return PCD_ERR_PARAM;
    *Transform = i.Transform;
    return PCD_OK;
  });
}

int16_t PCDsetTransform(uint32_t Handle, int16_t Transform) {
  return WithImage(Handle, [&](Image& i) -> int16_t {
    if (Transform < 0 || Transform > 7) return PCD_ERR_PARAM;
    i.Transform = Transform;
    return PCD_OK;
  });
}

int16_t PCDloadImage(uint32_t Handle, int32_t, HPCDBITMAP* Bitmap) {
  if (!Bitmap) return PCD_ERR_PARAM;
  *Bitmap = nullptr;
  return WithImage(Handle, [&](Image& i) -> int16_t {
    const int r = i.Resolution;
    if (r < PCD_BASE_16 || r > PCD_BASE) return PCD_ERR_RESOLUTION;
    int w = kBaseWidths[r], h = kBaseHeights[r];
    if (!vn::FitsPictureBudget(w, h)) return PCD_ERR_TOO_LARGE;
    std::vector<uint8_t> planes(BaseBytes(r));
    // The length was checked at opening, but a file shortened since then still fails here.
    if (!ReadAt(i.Fd, kBaseOffsets[r], planes.data(), planes.size())) return PCD_ERR_READ;
    // Decode has used the stored size before Transformed changes w and h, so PackedDib receives
    // the turned size. The block is then released to the caller.
    const std::vector<Rgb> pixels = Transformed(Decode(planes, w, h), w, h, i.Transform);
    *Bitmap = PackedDib(pixels, w, h, i.Format).release();
    return PCD_OK;
  });
}

int16_t PCDfreeBitmap(HPCDBITMAP Bitmap) {
  if (!Bitmap) return PCD_ERR_PARAM;
  delete Bitmap;
  return PCD_OK;
}

size_t PCDbitmapSize(HPCDBITMAP Bitmap) { return Bitmap ? Bitmap->Bytes.size() : 0; }

// Nothing is really locked: the pointer leads into the block and ends with PCDfreeBitmap.
uint8_t* PCDlockBitmap(HPCDBITMAP Bitmap) { return Bitmap ? Bitmap->Bytes.data() : nullptr; }

namespace vn::devices {

const PCDLibrary& SystemPCDLibrary() {
  // The entries are matched by position. Several share one signature, so a swapped pair would
  // still compile.
  static const PCDLibrary library{PCDopen,          PCDclose,     PCDgetCount,   PCDgetResolution,
                                  PCDsetResolution, PCDgetFormat, PCDsetFormat,  PCDgetTransform,
                                  PCDsetTransform,  PCDloadImage, PCDfreeBitmap, PCDbitmapSize,
                                  PCDlockBitmap};
  return library;
}

}  // namespace vn::devices
