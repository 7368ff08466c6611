/*
 * Reads and writes PNG through libpng on top of a TStream. ReadPNG and WritePNG own the libpng
 * structures and the C++ objects, while RunRead and RunWrite make the calls that can fail. A
 * failure reaches OnError, which stores the text in the shared IoState and jumps back into the Run
 * function; that returns false, and the owner cleans up and throws. TPNGImage adds the alpha flag
 * that travels with the pixels.
 */
#include "graphics/formats/png_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

#include "platform/gdi/picture_budget.h"

VN_PUBLISHED(TPNGImage) {}

namespace {

// Reached through both the error pointer and the I/O pointer of libpng. The message is a plain
// array, so recording an error allocates nothing.
struct IoState {
  TStream* Stream;
  char Message[200];
};

// libpng requires that this does not return. Messages are cut to 199 characters, and the zero is
// set by hand because strncpy adds none when the text fills the space.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* io = static_cast<IoState*>(png_get_error_ptr(png));
  std::strncpy(io->Message, message ? message : "error", sizeof io->Message - 1);
  io->Message[sizeof io->Message - 1] = 0;
  png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, png_size_t length) {
  auto* io = static_cast<IoState*>(png_get_io_ptr(png));
  bool ok = false;
  try {
    ok = io->Stream->Read(data, static_cast<int>(length)) == static_cast<int>(length);
  } catch (...) {
    ok = false;
  }
  // Raised after the handler has ended: a C++ exception must not cross libpng's C frames, and a
  // long jump must not leave a catch block. A short read counts as failure because libpng needs
  // exactly the length it asked for.
  if (!ok) png_error(png, "unexpected end of data");
}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* io = static_cast<IoState*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    io->Stream->WriteBuffer(data, static_cast<int>(length));
  } catch (...) {
    ok = false;
  }
  if (!ok) png_error(png, "write failed");
}

// Given null instead, libpng could fall back on its default flush, which takes the I/O pointer for
// a FILE.
void OnFlush(png_structp) {}

// Deflate packs at most about 1032 bytes into one.
constexpr int64_t kMaxDeflateRatio = 1032;
constexpr int kRowBatch = 32;
// Memory for 32 times the data holds most pictures at once; the rest grows
// as rows arrive.
constexpr int64_t kExpectedExpansion = 32;

// No C++ object with a destructor may live in the frames that setjmp spans.
bool RunRead(png_structp png, png_infop info, IoState* io, std::unique_ptr<vn::DibRows>* out, bool* alpha,
             std::vector<png_bytep>* rows) {
  // Errors in the calls below come back here a second time. What was built so far hangs on
  // pointers to ReadPNG's variables, so it is destroyed there.
  if (setjmp(png_jmpbuf(png))) return false;
  // Must come before png_read_info, which checks the header against these limits.
  png_set_user_limits(png, vn::Dib::kMaxSide, vn::Dib::kMaxSide);
  png_set_chunk_malloc_max(png, 64 * 1024 * 1024);
  png_read_info(png, info);
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const png_uint_32 w0 = png_get_image_width(png, info), h0 = png_get_image_height(png, info);
  if (!vn::FitsPictureBudget(w0, h0)) {
    std::snprintf(io->Message, sizeof io->Message, "%s", vn::PictureTooLargeMessage(w0, h0).c_str());
    return false;
  }
  // The pixels must fit into what is left of the data, however well packed.
  const int64_t packed = int64_t(w0) * h0 * png_get_channels(png, info) * depth / 8;
  const int64_t rest = io->Stream->Size() - io->Stream->Position();
  // A 1000 x 1000 picture with 24-bit pixels needs 3,000,000 bytes; 2000 remaining bytes can
  // unpack to at most 2,064,000, so it is refused before pixel memory is reserved.
  if (packed > rest * kMaxDeflateRatio) png_error(png, "the data end before the picture does");
  *alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Turns palettes into RGB, small grey depths into 8 bits and tRNS into alpha. With the steps
  // below, each colour type ends as 8-bit BGR or BGRA. All must be set before
  // png_read_update_info, which works out the new row layout.
  png_set_expand(png);
  if (depth == 16) png_set_strip_16(png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const size_t channels = *alpha ? 4 : 3;
  // libpng writes rows straight into the bitmap, so its row length must match: 10 pixels with
  // alpha take 40 bytes.
  if (png_get_rowbytes(png, info) != w * channels) png_error(png, "unexpected pixel layout");
  *out = std::make_unique<vn::DibRows>(int(w), int(h), *alpha ? 32 : 24, size_t(rest * kExpectedExpansion));
  vn::DibRows& dib = **out;
  const size_t stride = size_t(dib.Stride());
  if (passes > 1) {
    // Every pass touches rows all over the picture.
    uint8_t* bits = dib.Rows(0, int(h));
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = bits + y * stride;
    png_read_image(png, rows->data());
  } else {
    rows->resize(kRowBatch);
    for (int y = 0; y < int(h); y += kRowBatch) {
      const int n = std::min(kRowBatch, int(h) - y);
      // Row addresses are fetched anew for each batch, since the storage can grow in between. A
      // height of 70 gives batches of 32, 32 and 6.
      uint8_t* first = dib.Rows(y, n);
      for (int i = 0; i < n; ++i) (*rows)[size_t(i)] = first + size_t(i) * stride;
      png_read_rows(png, rows->data(), nullptr, png_uint_32(n));
    }
  }
  // Reads on through the end chunk, which leaves the stream behind the PNG; damage found there
  // still fails the load.
  png_read_end(png, nullptr);
  return true;
}

bool RunWrite(png_structp png, png_infop info, const vn::Dib* image, bool alpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int w = image->Width(), h = image->Height();
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  // On writing, this makes libpng drop the fourth byte of each pixel, so 32-bit rows fit the RGB
  // type declared above. It has to follow png_write_info.
  if (image->BitCount() == 32 && !alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(image->ScanLine(y)));
  png_write_end(png, info);
  return true;
}

}  // namespace

namespace vn::graphics {

Dib ReadPNG(TStream& Stream, bool& Alpha) {
  IoState io{&Stream, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (!png) throw EInvalidGraphic("PNG error: out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw EInvalidGraphic("PNG error: out of memory");
  }
  png_set_read_fn(png, &io, OnRead);
  // These live outside the frame that setjmp spans, so their destructors still run after a jump.
  std::unique_ptr<DibRows> out;
  std::vector<png_bytep> rows;
  bool alpha = false, ok = false;
  try {
    ok = RunRead(png, info, &io, &out, &alpha, &rows);
  } catch (...) {
    // C++ exceptions, such as a failed allocation for the rows, bypass the error jump, so the
    // libpng structures are freed here as well.
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) throw EInvalidGraphic(AnsiString("PNG error: ") + io.Message);
  // The caller's flag changes only once the whole picture has been read.
  Alpha = alpha;
  return out->Finish();
}

void WritePNG(const Dib& Image, bool Alpha, TStream& Stream) {
  if (Image.Empty()) throw EInvalidGraphic("PNG error: empty picture");
  // Rows of 24 and 32 bits can go to libpng directly; other depths are first converted to 24, and
  // src refers to whichever applies without a copy.
  const bool keep = Image.BitCount() == 24 || Image.BitCount() == 32;
  const Dib converted = keep ? Dib() : Image.Converted(24);
  const Dib& src = keep ? Image : converted;
  // Declaring alpha for 24-bit rows would make libpng read four bytes per pixel and run past the
  // row.
  Alpha = Alpha && src.BitCount() == 32;
  IoState io{&Stream, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
  if (!png) throw EInvalidGraphic("PNG error: out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw EInvalidGraphic("PNG error: out of memory");
  }
  png_set_write_fn(png, &io, OnWrite, OnFlush);
  const bool ok = RunWrite(png, info, &src, Alpha);
  png_destroy_write_struct(&png, &info);
  if (!ok) throw EWriteError(AnsiString("PNG error: ") + io.Message);
}

}  // namespace vn::graphics

// A source that is not a TPNGImage, null included, clears the flag.
void TPNGImage::Assign(const TPersistent* Source) {
  if (auto* p = dynamic_cast<const TPNGImage*>(Source))
    FHasAlpha = p->FHasAlpha;
  else
    FHasAlpha = false;
  TBitmap::Assign(Source);
}

void TPNGImage::LoadFromStream(TStream& Stream) {
  bool alpha = false;
  // Decoding finishes before the flag or the pixels change, so damaged data leave the old picture
  // in place.
  vn::Dib image = vn::graphics::ReadPNG(Stream, alpha);
  FHasAlpha = alpha;
  SetHandle(std::make_shared<vn::Dib>(std::move(image)));
}

void TPNGImage::SaveToStream(TStream& Stream) const {
  // An empty picture writes no bytes; WritePNG would raise for it.
  if (Empty()) return;
  vn::graphics::WritePNG(Image(), FHasAlpha, Stream);
}
