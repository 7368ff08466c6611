#pragma once
// Photo CD image files: open one, report the resolutions it holds and
// decode the three uncompressed base resolutions from their YCC planes into
// a packed DIB (info header, colour table, bottom-up rows). The higher
// resolutions need the coded residuals and are never reported available.
// Every call answers a status, 0 on success. Safe on any thread.
#include <cstddef>
#include <cstdint>

#include "platform/rtl/ansi_string.h"

// Statuses.
constexpr int16_t PCD_OK = 0;
constexpr int16_t PCD_ERR_OPEN = -1;        // the file cannot be read
constexpr int16_t PCD_ERR_NOT_PCD = -2;     // no image pack, or no complete base image
constexpr int16_t PCD_ERR_HANDLE = -3;      // no image open under that handle
constexpr int16_t PCD_ERR_PARAM = -4;       // a format or transform not offered
constexpr int16_t PCD_ERR_RESOLUTION = -5;  // a resolution the file does not hold
constexpr int16_t PCD_ERR_READ = -6;        // the file ended or failed while reading
constexpr int16_t PCD_ERR_TOO_LARGE = -7;   // the picture exceeds the pixel budget

// Resolutions (bit r of the count mask).
constexpr int PCD_BASE_16 = 1;  // 192 x 128
constexpr int PCD_BASE_4 = 2;   // 384 x 256
constexpr int PCD_BASE = 3;     // 768 x 512
constexpr int PCD_4BASE = 4;    // 1536 x 1024, coded: not available
constexpr int PCD_16BASE = 5;   // 3072 x 2048, coded: not available

// Output formats.
constexpr int PCD_FORMAT_GREY8 = 10;     // 8 bits, 256 greys of the luma
constexpr int PCD_FORMAT_RGB24 = 11;     // 24 bits
constexpr int PCD_FORMAT_PALETTE8 = 13;  // 8 bits, a 6 x 6 x 6 colour cube (216 entries)

// Transforms: bit value 4 turns the picture a quarter turn counter-clockwise
// (270 degrees clockwise), then 1 flips it vertically and 2 horizontally.
// 0, 7, 3 and 4 are the turns by 0, 90, 180 and 270 degrees clockwise.
constexpr int PCD_TRANSFORM_VFLIP = 1;
constexpr int PCD_TRANSFORM_HFLIP = 2;
constexpr int PCD_TRANSFORM_ROTATE270 = 4;

// The image pack layout read here, in bytes from the start of the file.
namespace vn::devices::pcd {
constexpr size_t kSignatureOffset = 0x800;  // "PCD_IPI"
constexpr const char* kSignature = "PCD_IPI";
// Bits 0-1: quarter turns counter-clockwise that show the picture upright.
constexpr size_t kAttributeOffset = 0xE02;
// A base image: per pair of rows, two luma rows of Width bytes, then one row
// of Width / 2 bytes of each chroma plane (C1, then C2).
constexpr size_t kBaseOffsets[4] = {0, 0x2000, 0xB800, 0x30000};
constexpr int kBaseWidths[4] = {0, 192, 384, 768};
constexpr int kBaseHeights[4] = {0, 128, 256, 512};
constexpr size_t BaseBytes(int r) { return size_t(kBaseWidths[r]) * size_t(kBaseHeights[r]) * 3 / 2; }
}  // namespace vn::devices::pcd

struct PCDBitmapBlock;
using HPCDBITMAP = PCDBitmapBlock*;

int16_t PCDopen(const AnsiString& FileName, uint32_t* Handle);
int16_t PCDclose(uint32_t Handle);
int16_t PCDgetCount(uint32_t Handle, uint32_t* Resolutions, int16_t* Unused);
int16_t PCDgetResolution(uint32_t Handle, int16_t* Resolution);
int16_t PCDsetResolution(uint32_t Handle, int16_t Resolution);
int16_t PCDgetFormat(uint32_t Handle, int16_t* Format);
int16_t PCDsetFormat(uint32_t Handle, int16_t Format);
int16_t PCDgetTransform(uint32_t Handle, int16_t* Transform);
int16_t PCDsetTransform(uint32_t Handle, int16_t Transform);
// The picture at the current resolution, format and transform as a packed
// DIB in a block of its own, freed with PCDfreeBitmap.
int16_t PCDloadImage(uint32_t Handle, int32_t Reserved, HPCDBITMAP* Bitmap);
int16_t PCDfreeBitmap(HPCDBITMAP Bitmap);
size_t PCDbitmapSize(HPCDBITMAP Bitmap);
uint8_t* PCDlockBitmap(HPCDBITMAP Bitmap);

namespace vn::devices {
// The operations as a table, so that a caller can be given another library.
struct PCDLibrary {
  decltype(&PCDopen) Open;
  decltype(&PCDclose) Close;
  decltype(&PCDgetCount) GetCount;
  decltype(&PCDgetResolution) GetResolution;
  decltype(&PCDsetResolution) SetResolution;
  decltype(&PCDgetFormat) GetFormat;
  decltype(&PCDsetFormat) SetFormat;
  decltype(&PCDgetTransform) GetTransform;
  decltype(&PCDsetTransform) SetTransform;
  decltype(&PCDloadImage) LoadImage;
  decltype(&PCDfreeBitmap) FreeBitmap;
  decltype(&PCDbitmapSize) BitmapSize;
  decltype(&PCDlockBitmap) LockBitmap;
};
const PCDLibrary& SystemPCDLibrary();
}  // namespace vn::devices
