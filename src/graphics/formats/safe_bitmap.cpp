/*
 * Decodes BMP data, plain or inside a zlib container, and wraps the result in a bitmap that can be
 * drawn with a transparent colour. TDIB does the reading into a plain pixel image; TSafetyBitmap
 * runs a local TDIB for stream and clipboard data and takes over its pixels once decoding has
 * succeeded. The mask object depends on those pixels: Changed invalidates it, and drawing or
 * GetMask prepares it again from the current image and transparent colour. The registration
 * function at the end ties the class to its file and clipboard formats and puts TDIB behind the
 * shared bitmap codec.
 */
#include "graphics/formats/safe_bitmap.h"

#include "base/zlib_container.h"
#include "graphics/canvas_helpers.h"
#include "graphics/formats/picture_registry.h"
#include "platform/classes/class_registry.h"
#include "platform/gdi/picture_budget.h"
#include "platform/gdi/picture_formats_extra.h"

namespace {

// The largest BMP file image a container may announce: headers, a full
// colour table and 32-bit pixels of the largest bitmap.
constexpr int64_t kMaxPackedBitmap = 14 + 124 + 1024 + int64_t(vn::Dib::kMaxSide) * vn::Dib::kMaxSide * 4;
// Deflate never packs better than about 1032 : 1.
constexpr int64_t kMaxDeflateRatio = 1032;

}  // namespace

void TDIB::LoadFromStream(TStream& Stream) {
  int32_t size = 0;
  if (ReadZLIBHeader(Stream, size)) {
    const int64_t packed = Stream.Size() - Stream.Position();
    // Refuses an announced size that the remaining bytes could not inflate to: 10 packed bytes
    // allow at most 10 * 1032 + 64 = 10384. The product is 64-bit, so a long stream does not
    // overflow it.
    if (size < 0 || size > kMaxPackedBitmap || size > packed * kMaxDeflateRatio + 64)
      throw EInvalidGraphic(vn::graphics::InvalidBitmapMessage());
    // The size the packed picture announces is checked before it is unpacked.
    uint8_t head[26];
    int64_t width = 0, height = 0;
    // 26 bytes cover the 14-byte file header and the first 12 bytes of the info header, where
    // width and height stand. The peek must not consume them, because the unpacking below starts
    // from the same place.
    const int32_t got = ZLIBPeekStream(Stream, head, sizeof head);
    if (!vn::graphics::PeekBmpSize(head, size_t(got), width, height) || width < 1 || height < 1)
      throw EInvalidGraphic(vn::graphics::InvalidBitmapMessage());
    vn::CheckPictureBudget(width, height);
    TMemoryStream unpacked;
    try {
      ZLIBDecompressStream(Stream, unpacked, size);
    } catch (const EZLibError&) {
      throw EInvalidGraphic(vn::graphics::InvalidBitmapMessage());
    }
    unpacked.SetPosition(0);
    // The unpacked bytes are an ordinary BMP file image, so both forms end in the same reader.
    // FDib changes only after it returns; a throw leaves the former pixels.
    FDib = vn::graphics::ReadBmp(unpacked);
    return;
  }
  FDib = vn::graphics::ReadBmp(Stream);
}

void TDIB::LoadFromClipboardDIB(const void* Data, size_t Size) {
  TMemoryStream s;
  // The count is cast to 32 bits, so a larger Size is cut to INT32_MAX instead of turning
  // negative.
  if (Size > 0) s.WriteBuffer(Data, int32_t(std::min<size_t>(Size, INT32_MAX)));
  s.SetPosition(0);
  FDib = vn::graphics::ReadBmp(s, false);
}

void TDIB::AssignFromBitmap(TBitmap& Bitmap) { FDib = Bitmap.Image(); }

// The bitmap gets its own copy in a new shared image, so later changes to this object do not reach
// it.
void TDIB::AssignToBitmap(TBitmap& Bitmap) const { Bitmap.SetHandle(std::make_shared<vn::Dib>(FDib)); }

bool TDIB::DrawBits(TCanvas& Canvas, const TRect& Dest, const TRect& Src) const {
  HDC dc = Canvas.Handle();
  if (Dest.Width() == 0 && Dest.Height() == 0 && Src.Width() == 0 && Src.Height() == 0) return false;
  if (!RectVisible(dc, Dest)) return false;
  // The platform counts source rows from the bottom of a bottom-up bitmap.
  const int top = FDib.TopDown() ? Src.Top : FDib.Height() - Src.Bottom;
  SetStretchBltMode(dc, COLORONCOLOR);
  return StretchDIBits(dc, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Src.Left, top, Src.Width(),
                       Src.Height(), FDib, Canvas.CopyMode()) != 0;
}

void TDIB::StretchDraw(TCanvas& Canvas, const TRect& DestRect, const TRect& SrcRect) const {
  // The corners are converted while the canvas still has its own mapping; after ResetCanvas the
  // same logical numbers would land elsewhere. DrawBits then works in device pixels.
  TPoint corners[2] = {{DestRect.Left, DestRect.Top}, {DestRect.Right, DestRect.Bottom}};
  LPtoDP(Canvas.Handle(), corners, 2);
  IPtr<IUnknown> saved = SaveCanvasState(&Canvas, true);
  TCoordMap::ResetCanvas(&Canvas);
  if (!FDib.Empty()) DrawBits(Canvas, {corners[0].X, corners[0].Y, corners[1].X, corners[1].Y}, SrcRect);
}

// ---------------------------------------------------------------------------
// Safe bitmap

VN_PUBLISHED(TSafetyBitmap) {}

TSafetyBitmap::TSafetyBitmap() : FMaskedImage(std::make_unique<TMaskedImageNT>()) {}

void TSafetyBitmap::Changed(TObject* Sender) {
  TBitmap::Changed(Sender);
  // During a copy from another safe bitmap the mask is left alone, because Assign takes over the
  // source's mask as well.
  if (!Assigning && FMaskedImage) FMaskedImage->Invalidate();
}

bool TSafetyBitmap::Equals(const TGraphic* Other) const {
  if (auto* b = dynamic_cast<const TBitmap*>(Other)) return SharesImageWith(*b);
  return TBitmap::Equals(Other);
}

void TSafetyBitmap::Assign(const TPersistent* Source) {
  auto* safe = dynamic_cast<const TSafetyBitmap*>(Source);
  if (safe) Assigning = true;
  try {
    auto* bitmap = dynamic_cast<const TBitmap*>(Source);
    if (bitmap && bitmap != this && Equals(bitmap)) {
      // Same pixels: only the transparency settings.
      auto* b = const_cast<TBitmap*>(bitmap);
      SetTransparent(b->Transparent());
      SetTransparentMode(b->TransparentMode());
      if (b->TransparentMode() == tmFixed) SetTransparentColor(b->TransparentColor());
    } else {
      TBitmap::Assign(Source);
    }
    // Comes last, since the mask has to match the pixels and transparency settings that the steps
    // above put in place.
    if (safe) FMaskedImage->AssignFrom(*safe->FMaskedImage);
  } catch (...) {
    // Left set, the flag would keep later changes from invalidating the mask.
    Assigning = false;
    throw;
  }
  Assigning = false;
}

void TSafetyBitmap::TakeImage(vn::Dib image) { SetHandle(std::make_shared<vn::Dib>(std::move(image))); }

void TSafetyBitmap::LoadFromStream(TStream& Stream) {
  // One reader for every thread: it needs no device context.
  TDIB dib;
  dib.LoadFromStream(Stream);
  TakeImage(std::move(dib.Bitmap()));
}

void TSafetyBitmap::ReadData(TStream& Stream) {
  ReadSizedData(Stream, [this](TStream& s) { LoadFromStream(s); });
}

void TSafetyBitmap::LoadFromClipboardFormat(uint16_t Format, const void* Data, size_t Size) {
  if (Format != CF_DIB) throw EInvalidGraphic("Unsupported clipboard format");
  TDIB dib;
  dib.LoadFromClipboardDIB(Data, Size);
  TakeImage(std::move(dib.Bitmap()));
}

void TSafetyBitmap::UpdateMask() {
  if (Transparent()) FMaskedImage->Prepare(Image(), TransparentColor());
}

void TSafetyBitmap::GetMask(vn::Dib& Dest) {
  // Unlike UpdateMask, this does not ask Transparent() first, so an opaque bitmap yields a mask
  // too.
  FMaskedImage->UpdateMask(Image(), TransparentColor());
  FMaskedImage->GetMask(Dest);
}

void TSafetyBitmap::SetMask(const vn::Dib& Value) { FMaskedImage->SetMask(Value); }

void TSafetyBitmap::Draw(TCanvas& Canvas, const TRect& Rect) {
  // Monochrome pictures draw black on white; everything is put back after.
  struct Restore {
    TCanvas& Canvas;
    HDC DC;
    COLORREF Bk, Text;
    TCopyMode Mode;
    ~Restore() {
      Canvas.SetCopyMode(Mode);
      SetBkColor(DC, Bk);
      SetTextColor(DC, Text);
      Canvas.Unlock();
    }
  };
  HDC dc = Canvas.Handle();
  // SetBkColor and SetTextColor return the former colours, so this both installs white and black
  // and records what the destructor puts back.
  Restore restore{Canvas, dc, SetBkColor(dc, RGB(255, 255, 255)), SetTextColor(dc, RGB(0, 0, 0)),
                  Canvas.CopyMode()};
  Canvas.Lock();
  if (Transparent()) {
    UpdateMask();
    if (!Empty()) FMaskedImage->Draw(Canvas, Rect);
  } else {
    TBitmap::Draw(Canvas, Rect);
  }
}

void vn::graphics::InitializeBitmapFormats() {
  RegisterClass(TSafetyBitmap::StaticClass());
  RegisterFileFormat("BMP", "Bitmaps", TSafetyBitmap::StaticClass());
  // Packed and plain files share one class, because the reader tells them apart by the container
  // header, not by the extension.
  RegisterFileFormat("CBM", "Compressed Bitmaps", TSafetyBitmap::StaticClass());
  RegisterClipboardFormat(CF_DIB, TSafetyBitmap::StaticClass());
  vn::SetBitmapCodec({[](TStream& s) {
                        TDIB dib;
                        dib.LoadFromStream(s);
                        return std::move(dib.Bitmap());
                      },
                      [](const vn::Dib& d, TStream& s) { WriteBmp(d, s); }});
}
