/*
 * Opens a Photo CD image through the library object, then repackages the bitmap block it hands out
 * as a BMP file. Open finds the resolutions and sets resolution and format; LoadToStream checks
 * the block and puts a 14-byte file header before it; LoadToBitmap feeds that stream to the bitmap
 * loader. TPCDBitmap runs the whole path with an access object that lives for one load. Library
 * statuses pass through Keep, so FLastResult tells callers which one came last.
 */
#include "graphics/formats/photo_cd.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/graphics_errors.h"
#include "platform/gdi/picture_budget.h"
#include "platform/rtl/little_endian.h"

VN_PUBLISHED(TPCDBitmap) {}

namespace {

// Full palette size for a depth. Zero for deeper pixels means the bits follow the header directly:
// a 40-byte header puts them at 40 with 24 bits, at 40 + 256 * 4 = 1064 with 8.
uint64_t DIBColorCount(int bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

[[noreturn]] void Fail(const char* what, int value) {
  throw EPCDError(AnsiString(what) + "(" + std::to_string(value) + ")");
}

int ScreenBitsPerPixel() {
  HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return bits;
}

}  // namespace

TPCDAccess::TPCDAccess(const vn::devices::PCDLibrary& Library) : FLib(Library) {}

TPCDAccess::~TPCDAccess() { Close(); }

bool TPCDAccess::Open(const AnsiString& FileName) {
  if (!Close()) return false;
  uint32_t handle = 0;
  if (Keep(FLib.Open(FileName, &handle)) != 0) return false;
  FHandle = handle;
  int16_t unused = 0;
  uint32_t mask = 0;
  if (Keep(FLib.GetCount(FHandle, &mask, &unused)) != 0) {
    // An image whose resolutions are unknown is of no use: do not keep it open.
    const int16_t failed = FLastResult;
    // Close overwrites FLastResult with its own status, so the one from GetCount is put back
    // afterwards for the caller.
    Close();
    FLastResult = failed;
    return false;
  }
  FResolutions = mask;
  // Bit r of the mask stands for resolution r, so a mask of 0x16 picks 1.
  int r = 0;
  while (r <= 8 && !HasResolution(r)) ++r;
  // A refusal of either setting is recorded but does not make Open fail.
  Keep(FLib.SetResolution(FHandle, int16_t(r)));
  Keep(FLib.SetFormat(FHandle, ScreenBitsPerPixel() <= 8 ? PCD_FORMAT_PALETTE8 : PCD_FORMAT_RGB24));
  return true;
}

bool TPCDAccess::Close() {
  if (!IsOpen()) return true;
  // Handle and mask are cleared only after the library agrees; until then IsOpen stays true and
  // Open refuses another file.
  if (Keep(FLib.Close(FHandle)) != 0) return false;
  FHandle = 0;
  FResolutions = 0;
  return true;
}

int TPCDAccess::GetResolution() {
  int16_t v = 0;
  if (Keep(FLib.GetResolution(FHandle, &v)) != 0) Fail("cannot get Resolution from PCD", FLastResult);
  return v;
}

void TPCDAccess::SetResolution(int Value) {
  // With no image open the mask is zero, so this raises before the library is called.
  if (!HasResolution(Value)) Fail("cannot support specified Resolution", Value);
  if (Keep(FLib.SetResolution(FHandle, int16_t(Value))) != 0) Fail("cannot set Resolution from PCD", FLastResult);
}

int TPCDAccess::GetFormat() {
  int16_t v = 0;
  if (Keep(FLib.GetFormat(FHandle, &v)) != 0) Fail("cannot get Format from PCD", FLastResult);
  return v;
}

void TPCDAccess::SetFormat(int Value) {
  if (Keep(FLib.SetFormat(FHandle, int16_t(Value))) != 0) Fail("cannot set Format from PCD", FLastResult);
}

int TPCDAccess::GetTransform() {
  int16_t v = 0;
  if (Keep(FLib.GetTransform(FHandle, &v)) != 0) Fail("cannot get Transform from PCD", FLastResult);
  return v;
}

void TPCDAccess::SetTransform(int Value) {
  if (Keep(FLib.SetTransform(FHandle, int16_t(Value))) != 0) Fail("cannot set Transform to PCD", FLastResult);
}

bool TPCDAccess::LoadToStream(TStream& Stream) {
  HPCDBITMAP block = nullptr;
  if (Keep(FLib.LoadImage(FHandle, 0, &block)) != 0) return false;
  // Frees the block on each return below and when a stream write throws. It exists only after
  // LoadImage succeeded, so a failed load leaves its own status in FLastResult.
  struct Release {
    TPCDAccess& Self;
    HPCDBITMAP Block;
    ~Release() { Self.Keep(Self.FLib.FreeBitmap(Block)); }
  } release{*this, block};

  const uint64_t size = FLib.BitmapSize(block);
  uint8_t* p = FLib.LockBitmap(block);
  if (!p || size < 12) return false;
  const uint64_t header = vn::LoadLE32(p);
  uint64_t kept = 0, bitsAt = 0;  // header and table written; where the bits start
  if (header == 40) {
    if (size < 40) return false;
    // Negative heights mark top-down rows. The 64-bit type lets even the lowest 32-bit value be
    // negated.
    const int64_t height = int32_t(vn::LoadLE32(p + 8));
    if (!vn::FitsPictureBudget(int32_t(vn::LoadLE32(p + 4)), height < 0 ? -height : height)) return false;
    const int bits = vn::LoadLE16(p + 14);
    const uint64_t used = vn::LoadLE32(p + 32);
    if (used == 0) {
      kept = bitsAt = 40 + DIBColorCount(bits) * 4;
    } else {
      bitsAt = 40 + used * 4;
      if (bits > 8) {
        // A table beside true-colour pixels is only a hint: leave it out.
        p[32] = p[33] = p[34] = p[35] = 0;
        // With 24-bit pixels and 256 colours, bitsAt is 1064 but kept is 40: the 1024 table bytes
        // are skipped and the file's bits start at 54. The zeroed count keeps the header in step.
        kept = 40;
      } else {
        kept = bitsAt;
      }
    }
  } else {
    if (header < 12 || header > size) return false;
    if (!vn::FitsPictureBudget(vn::LoadLE16(p + 4), vn::LoadLE16(p + 6))) return false;
    // This header form has 16-bit sides and 3-byte palette entries: 12 bytes at 8 bits per pixel
    // give 12 + 768 = 780.
    kept = bitsAt = header + DIBColorCount(vn::LoadLE16(p + 10)) * 3;
  }
  // Must precede the unsigned subtraction below, which would wrap if the bits began past the end.
  if (bitsAt > size || kept > size) return false;
  const uint64_t pixels = size - bitsAt;
  if (kept + pixels + 14 > 0xFFFFFFFFull) return false;
  // The size goes to offset 2 and the start of the bits to offset 10, low byte first; the reserved
  // bytes between stay zero.
  uint8_t file[14] = {'B', 'M'};
  const uint32_t fileSize = uint32_t(kept + pixels + 14), offBits = uint32_t(kept + 14);
  for (int i = 0; i < 4; ++i) {
    file[2 + i] = uint8_t(fileSize >> (8 * i));
    file[10 + i] = uint8_t(offBits >> (8 * i));
  }
  Stream.WriteBuffer(file, 14);
  Stream.WriteBuffer(p, int32_t(kept));
  if (pixels > 0) Stream.WriteBuffer(p + bitsAt, int32_t(pixels));
  return true;
}

bool TPCDAccess::LoadToBitmap(TBitmap& Bitmap) {
  TMemoryStream data;
  if (!LoadToStream(data)) return false;
  // Writing left the position at the end, so the loader needs it moved back.
  data.SetPosition(0);
  try {
    Bitmap.LoadFromStream(data);
  } catch (const EInvalidGraphic&) {
    return false;
  } catch (const EReadError&) {
    return false;
  }
  return true;
}

void TPCDBitmap::LoadFromFile(const AnsiString& FileName) {
  TPCDAccess access;
  if (!access.Open(FileName))
    throw EInvalidGraphic("cannot open PCD(" + std::to_string(access.LastResult()) + "): " + FileName);
  if (!access.LoadToBitmap(*this))
    throw EInvalidGraphic("cannot load image from PCD(" + std::to_string(access.LastResult()) + "): " + FileName);
}
