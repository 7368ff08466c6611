/*
 * Holds JPEG pictures and converts between their data and bitmaps through libjpeg. TJPEGImage
 * keeps compressed bytes in FData and a bitmap in FBitmap: with data present the bitmap is a cache
 * that DIBNeeded fills on demand; without data it is the picture itself. New data pass
 * ReadJPEGHeader and CheckJPEGHeader before they replace the old. libjpeg errors jump back to the
 * setjmp in the Run functions, which return false, and their callers raise the exception through
 * Fail. TSafetyJPEGImage adds a marker scan, ProbeJPEG, ahead of each load.
 */
#include "graphics/formats/jpeg_image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "graphics/formats/picture_registry.h"
#include "platform/gdi/picture_budget.h"
#include "platform/rtl/ansi_string.h"

VN_PUBLISHED(TJPEGImage) {}
VN_PUBLISHED(TSafetyJPEGImage) {}

namespace {

// The decoder's own working memory, beyond the output bitmap.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;
// Data of one picture; larger data are refused before they are read.
constexpr int64_t kMaxJPEGData = 256LL * 1024 * 1024;

// pub has to stay the first member: libjpeg hands back a pointer to it, which ErrorExit casts to
// the whole ErrorMgr.
struct ErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg must never end the process: a fatal error unwinds to the caller.
[[noreturn]] void ErrorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorMgr*>(c->err);
  (*c->err->format_message)(c, e->message);
  // The Run function returns false after the jump, and its caller reports the message formatted
  // above.
  std::longjmp(e->jump, 1);
}

// Data that end early, or a scan cut short by a marker, would be padded
// with grey; we call them damaged.
void EmitMessage(j_common_ptr c, int level) {
  // Negative levels are warnings. These two become fatal, the others are just counted and decoding
  // goes on.
  if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER)) ErrorExit(c);
  if (level < 0) c->err->num_warnings++;
}

void OutputMessage(j_common_ptr) {}

void InitErrors(ErrorMgr& e) {
  jpeg_std_error(&e.pub);
  e.pub.error_exit = ErrorExit;
  e.pub.emit_message = EmitMessage;
  e.pub.output_message = OutputMessage;
  e.message[0] = 0;
}

[[noreturn]] void Fail(const char* message) { throw EInvalidGraphic(AnsiString("JPEG error: ") + message); }

// What the header says, and what the data must hold at least.
struct HeaderFacts {
  int Width = 0, Height = 0, Components = 0;
  bool Progressive = false, Arithmetic = false;
  // Blocks of 8 x 8 samples, of the first component and of all of them.
  int64_t FirstBlocks = 0, AllBlocks = 0;
};

// No C++ object with a destructor may live in the frames that setjmp spans.
bool RunHeader(jpeg_decompress_struct* ci, ErrorMgr* err, const uint8_t* data, size_t size, HeaderFacts* f) {
  if (setjmp(err->jump)) return false;
  // libjpeg reads from data in place, so the caller's bytes must outlive the decoding.
  jpeg_mem_src(ci, data, static_cast<unsigned long>(size));
  jpeg_read_header(ci, TRUE);
  f->Width = int(ci->image_width);
  f->Height = int(ci->image_height);
  f->Components = ci->num_components;
  f->Progressive = ci->progressive_mode != 0;
  f->Arithmetic = ci->arith_code != 0;
  for (int i = 0; i < ci->num_components; ++i) {
    const jpeg_component_info& c = ci->comp_info[i];
    const int64_t blocks = int64_t(c.width_in_blocks) * c.height_in_blocks;
    if (i == 0) f->FirstBlocks = blocks;
    f->AllBlocks += blocks;
  }
  return true;
}

// Rows are asked for a batch at a time, so the bitmap grows with the data.
constexpr int kRowBatch = 32;
// A photograph packs to about a tenth of its pixels: memory for 32 times the
// data holds most pictures at once, and the rest grows as rows arrive.
constexpr size_t kExpectedExpansion = 32;

// Each ink, as paper left uncovered, is multiplied by the black part: 200 and 128 give (200 * 128
// + 127) / 255 = 100. Cyan sets red, which comes last in a BGR pixel, hence out[2 - c].
void CMYKToBGR(const uint8_t* in, uint8_t* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, in += 4, out += 3) {
    // Adobe's files store the ink inverted: 255 is no ink.
    const unsigned k = inverted ? in[3] : 255u - in[3];
    for (int c = 0; c < 3; ++c) {
      const unsigned v = inverted ? in[c] : 255u - in[c];
      out[2 - c] = uint8_t((v * k + 127) / 255);
    }
  }
}

bool RunDecode(jpeg_decompress_struct* ci, ErrorMgr* err, const uint8_t* data, size_t size,
               const vn::graphics::JPEGDecodeOptions* o, std::unique_ptr<vn::DibRows>* rows,
               std::vector<uint8_t>* cmyk) {
  if (setjmp(err->jump)) return false;
  ci->mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(ci, data, static_cast<unsigned long>(size));
  jpeg_read_header(ci, TRUE);
  const bool four = ci->num_components == 4;
  ci->scale_num = 1;
  ci->scale_denom = unsigned(o->ScaleDenom);
  // libjpeg turns four-component data into CMYK but not into BGR, so those rows take a detour
  // through the cmyk buffer.
  ci->out_color_space = four ? JCS_CMYK : JCS_EXT_BGR;
  ci->dct_method = o->Fast ? JDCT_IFAST : JDCT_ISLOW;
  ci->do_fancy_upsampling = o->Smoothing && !o->Fast;
  ci->do_block_smoothing = o->Smoothing;
  // What is decoded must keep to the budget; a reduced scale decodes less.
  jpeg_calc_output_dimensions(ci);
  // Comes before jpeg_start_decompress, which allocates the working buffers. The text goes into
  // err->message so that the caller reports it as it does a libjpeg error.
  if (!vn::FitsPictureBudget(ci->output_width, ci->output_height)) {
    std::snprintf(err->message, sizeof err->message, "%s",
                  vn::PictureTooLargeMessage(ci->output_width, ci->output_height).c_str());
    return false;
  }
  jpeg_start_decompress(ci);
  const int width = int(ci->output_width), height = int(ci->output_height);
  *rows = std::make_unique<vn::DibRows>(width, height, 24, size * kExpectedExpansion);
  if (four) cmyk->resize(size_t(width) * 4 * kRowBatch);
  const size_t stride = size_t((*rows)->Stride());
  const bool inverted = ci->saw_Adobe_marker;
  JSAMPROW batch[kRowBatch];
  while (ci->output_scanline < ci->output_height) {
    const int y = int(ci->output_scanline);
    const int n = std::min(kRowBatch, height - y);
    uint8_t* first = (*rows)->Rows(y, n);
    for (int i = 0; i < n; ++i)
      batch[i] = four ? cmyk->data() + size_t(i) * width * 4 : first + size_t(i) * stride;
    // libjpeg may deliver fewer rows than asked for: got limits the conversion, and the next round
    // starts at output_scanline.
    const int got = int(jpeg_read_scanlines(ci, batch, JDIMENSION(n)));
    if (four)
      for (int i = 0; i < got; ++i) CMYKToBGR(batch[i], first + size_t(i) * stride, width, inverted);
  }
  // Reads on to the end marker, so data that stop before it fail here, through EmitMessage.
  jpeg_finish_decompress(ci);
  return true;
}

bool RunEncode(jpeg_compress_struct* ci, ErrorMgr* err, const vn::Dib* image, int quality, unsigned char** buf,
               unsigned long* len) {
  if (setjmp(err->jump)) return false;
  // libjpeg allocates the buffer and stores its address and length through these pointers;
  // EncodeJPEG frees it.
  jpeg_mem_dest(ci, buf, len);
  ci->image_width = unsigned(image->Width());
  ci->image_height = unsigned(image->Height());
  ci->input_components = 3;
  ci->in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(ci);
  jpeg_set_quality(ci, quality, TRUE);
  jpeg_start_compress(ci, TRUE);
  while (ci->next_scanline < ci->image_height) {
    JSAMPROW row = const_cast<uint8_t*>(image->ScanLine(int(ci->next_scanline)));
    jpeg_write_scanlines(ci, &row, 1);
  }
  jpeg_finish_compress(ci);
  return true;
}

// Owns a decoder with our error handling for the caller's frame.
struct Decompressor {
  jpeg_decompress_struct ci;
  ErrorMgr err;
  Decompressor() {
    InitErrors(err);
    // ci keeps a pointer to err in the same object, which is why copying is forbidden. It has to
    // be set before jpeg_create_decompress, which may report errors.
    ci.err = &err.pub;
    jpeg_create_decompress(&ci);
  }
  ~Decompressor() { jpeg_destroy_decompress(&ci); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

int ScaleDenomOf(TJPEGScale s) { return 1 << int(s); }

// Rounds up as libjpeg does, so the size given before decoding matches the bitmap: 1001 at an
// eighth is (1001 + 7) / 8 = 126.
int Scaled(int size, TJPEGScale s) {
  const int d = ScaleDenomOf(s);
  return (size + d - 1) / d;
}

}  // namespace

namespace vn::graphics {

const AnsiString& UnsupportedJPEGMessage() { return "未対応のJPEG形式です"_sj; }

// Notes what it finds in Truncated and DecoderMemory and leaves refusing to CheckJPEGHeader. A
// first component of 1000 x 1000 samples has 125 * 125 = 15625 blocks, so fewer than 1954 bytes
// count as truncated.
JPEGHeader ReadJPEGHeader(const uint8_t* Data, size_t Size) {
  if (Size == 0) Fail("no data");
  Decompressor d;
  HeaderFacts f;
  if (!RunHeader(&d.ci, &d.err, Data, Size, &f)) Fail(d.err.message);
  if (f.Width <= 0 || f.Height <= 0) Fail("empty picture");
  JPEGHeader h;
  h.Width = f.Width;
  h.Height = f.Height;
  h.Components = f.Components;
  // Huffman codes take at least one bit for every block: data that cannot
  // hold the picture are cut short, and are refused before anything is
  // allocated for them.
  h.Truncated = !f.Arithmetic && int64_t(Size) * 8 < f.FirstBlocks;
  // A progressive picture keeps every coefficient until its last scan.
  h.DecoderMemory = f.Progressive ? f.AllBlocks * 64 * int64_t(sizeof(JCOEF)) : 0;
  return h;
}

void CheckJPEGHeader(const JPEGHeader& Header) {
  // The full size is checked here, whatever scale is set; RunDecode checks the scaled size.
  vn::CheckPictureBudget(Header.Width, Header.Height);
  if (Header.Truncated) Fail("the data end before the picture does");
  if (Header.DecoderMemory > kMaxDecoderMemory) Fail("progressive picture too large to decode");
}

Dib DecodeJPEG(const uint8_t* Data, size_t Size, const JPEGDecodeOptions& Options) {
  if (Size == 0) Fail("no data");
  Decompressor d;
  // Owned here: the frame of the decoding call must hold nothing with a destructor.
  std::unique_ptr<vn::DibRows> rows;
  std::vector<uint8_t> cmyk;
  // Throwing here, after RunDecode has returned, lets the destructors of d, rows and cmyk run.
  if (!RunDecode(&d.ci, &d.err, Data, Size, &Options, &rows, &cmyk)) Fail(d.err.message);
  return rows->Finish();
}

std::vector<uint8_t> EncodeJPEG(const Dib& Image, int Quality) {
  if (Image.Empty()) return {};
  const Dib converted = Image.BitCount() == 24 ? Dib() : Image.Converted(24);
  const Dib& src = Image.BitCount() == 24 ? Image : converted;
  jpeg_compress_struct ci;
  ErrorMgr err;
  InitErrors(err);
  ci.err = &err.pub;
  jpeg_create_compress(&ci);
  unsigned char* buf = nullptr;
  unsigned long len = 0;
  const bool ok = RunEncode(&ci, &err, &src, Quality, &buf, &len);
  jpeg_destroy_compress(&ci);
  std::vector<uint8_t> data;
  if (ok) data.assign(buf, buf + len);
  // Freed on success and failure alike, so it has to come before Fail throws.
  std::free(buf);
  if (!ok) Fail(err.message);
  return data;
}

}  // namespace vn::graphics

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::Empty() const { return FData.empty() && (!FBitmap || FBitmap->Empty()); }

int TJPEGImage::Width() const {
  if (!FData.empty()) return Scaled(FImageWidth, FScale);
  return FBitmap ? FBitmap->Width() : 0;
}

int TJPEGImage::Height() const {
  if (!FData.empty()) return Scaled(FImageHeight, FScale);
  return FBitmap ? FBitmap->Height() : 0;
}

void TJPEGImage::SetData(std::vector<uint8_t> Value) {
  // Both checks run before a member changes, so refused data leave the old picture in place.
  const vn::graphics::JPEGHeader h = vn::graphics::ReadJPEGHeader(Value.data(), Value.size());
  // Refused now, not when first drawn.
  vn::graphics::CheckJPEGHeader(h);
  FData = std::move(Value);
  FImageWidth = h.Width;
  FImageHeight = h.Height;
  FBitmap.reset();
  Changed(this);
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
  const int64_t rest = Stream.Size() - Stream.Position();
  if (rest <= 0) Fail("no data");
  if (rest > kMaxJPEGData) Fail("data too large");
  std::vector<uint8_t> data(static_cast<size_t>(rest));
  Stream.ReadBuffer(data.data(), static_cast<int>(rest));
  SetData(std::move(data));
}

void TJPEGImage::SaveToStream(TStream& Stream) const {
  if (!FData.empty()) {
    // Stored data go out unchanged, without a loss from compressing again; a bitmap is encoded for
    // this call and the result is not kept.
    Stream.WriteBuffer(FData.data(), static_cast<int>(FData.size()));
  } else if (FBitmap && !FBitmap->Empty()) {
    const std::vector<uint8_t> data = vn::graphics::EncodeJPEG(FBitmap->Image(), FQuality);
    Stream.WriteBuffer(data.data(), static_cast<int>(data.size()));
  }
}

void TJPEGImage::ReadData(TStream& Stream) {
  // Named with its class so that an override in a derived class is not called; TSafetyJPEGImage
  // has its own ReadData.
  ReadSizedData(Stream, [this](TStream& s) { TJPEGImage::LoadFromStream(s); });
}

void TJPEGImage::WriteData(TStream& Stream) const {
  WriteSizedData(Stream, [this](TStream& s) { SaveToStream(s); });
}

bool TJPEGImage::Equals(const TGraphic* Other) const {
  auto* o = dynamic_cast<const TJPEGImage*>(Other);
  if (!o) return false;
  // If either side holds data the bytes decide, so a compressed picture never equals one held as a
  // bare bitmap.
  if (!FData.empty() || !o->FData.empty()) return FData == o->FData;
  return TGraphic::Equals(Other);
}

void TJPEGImage::Assign(const TPersistent* Source) {
  if (!Source) {
    FData.clear();
    FBitmap.reset();
    Changed(this);
  } else if (auto* j = dynamic_cast<const TJPEGImage*>(Source)) {
    // Without this, FBitmap.reset() below would destroy the picture of an image that holds a
    // bitmap but no data.
    if (j == this) return;
    FData = j->FData;
    FImageWidth = j->FImageWidth;
    FImageHeight = j->FImageHeight;
    FScale = j->FScale;
    FPerformance = j->FPerformance;
    FSmoothing = j->FSmoothing;
    FQuality = j->FQuality;
    FBitmap.reset();
    if (j->FBitmap) {
      FBitmap = std::make_unique<TBitmap>();
      FBitmap->Assign(j->FBitmap.get());
    }
    Changed(this);
  } else if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    FData.clear();
    FBitmap = std::make_unique<TBitmap>();
    if (!b->Empty()) {
      const vn::Dib& img = b->Image();
      // Stored with 24 bits, the form EncodeJPEG takes without converting, in a Dib of its own.
      FBitmap->SetHandle(std::make_shared<vn::Dib>(img.BitCount() == 24 ? img : img.Converted(24)));
    }
    Changed(this);
  } else {
    TGraphic::Assign(Source);
  }
}

void TJPEGImage::SetScale(TJPEGScale Value) {
  if (Value == FScale) return;
  FScale = Value;
  // The cached bitmap has the old scale. Without data it is the picture itself and must stay; the
  // next two setters keep the same rule.
  if (!FData.empty()) FBitmap.reset();
  Changed(this);
}

void TJPEGImage::SetPerformance(TJPEGPerformance Value) {
  if (Value == FPerformance) return;
  FPerformance = Value;
  if (!FData.empty()) FBitmap.reset();
  Changed(this);
}

void TJPEGImage::SetSmoothing(bool Value) {
  if (Value == FSmoothing) return;
  FSmoothing = Value;
  if (!FData.empty()) FBitmap.reset();
  Changed(this);
}

void TJPEGImage::DIBNeeded() {
  if (FBitmap || FData.empty()) return;
  vn::graphics::JPEGDecodeOptions o;
  o.ScaleDenom = ScaleDenomOf(FScale);
  o.Fast = FPerformance == jpBestSpeed;
  o.Smoothing = FSmoothing;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetHandle(std::make_shared<vn::Dib>(vn::graphics::DecodeJPEG(FData.data(), FData.size(), o)));
  // Set once decoding has succeeded; after an exception FBitmap is still null and the next call
  // tries again.
  FBitmap = std::move(bitmap);
}

void TJPEGImage::JPEGNeeded() {
  if (FData.empty() && FBitmap && !FBitmap->Empty()) Compress();
}

void TJPEGImage::Compress() {
  if (!FBitmap || FBitmap->Empty()) return;
  std::vector<uint8_t> data = vn::graphics::EncodeJPEG(FBitmap->Image(), FQuality);
  FImageWidth = FBitmap->Width();
  FImageHeight = FBitmap->Height();
  FData = std::move(data);
  // The data now have the bitmap's size. A picture of 1000 pixels shown at half scale was encoded
  // with 500, and keeping the scale would report 250.
  FScale = jsFullSize;
}

TBitmap& TJPEGImage::Bitmap() {
  DIBNeeded();
  // An empty picture gets an empty bitmap, so the reference is valid; it ends when the bitmap is
  // replaced, for example by SetScale.
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return *FBitmap;
}

void TJPEGImage::Draw(TCanvas& Canvas, const TRect& Rect) {
  DIBNeeded();
  if (FBitmap && !FBitmap->Empty()) FBitmap->Draw(Canvas, Rect);
}

// ---- the checked JPEG ----

TJPEGProbe ProbeJPEG(TStream& Stream) {
  // Walks the marker segments up to the frame header. Without one, r keeps its initial values; the
  // position goes back to start on each way out.
  TJPEGProbe r;
  const int64_t start = Stream.Position();
  auto byte = [&](uint8_t& b) { return Stream.Read(&b, 1) == 1; };
  auto word = [&](int& v) {
    uint8_t b[2];
    if (Stream.Read(b, 2) != 2) return false;
    v = b[0] << 8 | b[1];
    return true;
  };
  try {
    uint8_t soi[2];
    if (Stream.Read(soi, 2) == 2 && soi[0] == 0xFF && soi[1] == 0xD8) {
      uint8_t b = 0;
      bool more = byte(b);
      while (more && b == 0xFF) {
        uint8_t m = 0;
        if (!byte(m)) break;
        if (m == 0xFF) continue;  // fill byte: the next one is the marker
        // The frame types accepted; others are stepped over like any segment, so their size is not
        // found.
        if ((m >= 0xC0 && m <= 0xC2) || m == 0xC9 || m == 0xCA) {
          uint8_t skip[3], comps = 0;
          int h = 0, w = 0;
          if (Stream.Read(skip, 3) == 3 && word(h) && word(w) && byte(comps)) {
            r.Height = h;
            r.Width = w;
            r.Components = comps;
          }
          break;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
          more = byte(b);
          continue;
        }
        int len = 0;
        if (!word(len) || len < 2) break;
        // The length counts its own two bytes, which are already read: 16 leaves 14 to skip.
        const int64_t to = Stream.Position() + (len - 2);
        if (to > Stream.Size()) break;
        Stream.SetPosition(to);
        more = false;
        // Moves to the next 0xFF, passing over stray bytes between segments.
        while (byte(b))
          if (b == 0xFF) {
            more = true;
            break;
          }
      }
    }
  } catch (...) {
    Stream.SetPosition(start);
    throw;
  }
  Stream.SetPosition(start);
  return r;
}

namespace {
void CheckProbe(TStream& Stream) {
  const TJPEGProbe p = ProbeJPEG(Stream);
  // Four components are refused here although TJPEGImage can decode them.
  if (p.Width <= 0 || p.Height <= 0 || p.Components < 1 || p.Components > 3)
    throw EInvalidGraphic(vn::graphics::UnsupportedJPEGMessage());
}
}  // namespace

void TSafetyJPEGImage::LoadFromStream(TStream& Stream) {
  // The probe puts the position back, so the load that follows reads from the first byte.
  CheckProbe(Stream);
  TJPEGImage::LoadFromStream(Stream);
}

void TSafetyJPEGImage::ReadData(TStream& Stream) {
  // The size comes first, so a refused picture is skipped as a whole.
  ReadSizedData(Stream, [this](TStream& s) {
    CheckProbe(s);
    TJPEGImage::LoadFromStream(s);
  });
}

void TSafetyJPEGImage::Draw(TCanvas& Canvas, const TRect& Rect) {
  // The handler is taken off while drawing, which may decode, and is put back on both paths.
  TNotifyEvent saved = OnChange();
  SetOnChange({});
  try {
    TJPEGImage::Draw(Canvas, Rect);
  } catch (...) {
    SetOnChange(std::move(saved));
    throw;
  }
  SetOnChange(std::move(saved));
}

// Pictures stored by older versions under the framework's class name are
// read with the same checks.
namespace {
class TStoredJPEGImage : public TSafetyJPEGImage {
 public:
  using inherited = TSafetyJPEGImage;
  static const TClassInfo& StaticClass() {
    // Carries the stored class name but descends from TSafetyJPEGImage, so its checked ReadData is
    // the one that runs.
    static const TClassInfo info("TJPEGImage", &TSafetyJPEGImage::StaticClass(),
                                 &vn::CreateInstance<TStoredJPEGImage>, [](TClassInfo&) {});
    return info;
  }
  const TClassInfo& ClassType() const override { return StaticClass(); }
};
}  // namespace

const TClassInfo& vn::graphics::StoredJPEGImageClass() { return TStoredJPEGImage::StaticClass(); }
