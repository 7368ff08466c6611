#pragma once
// Photo CD pictures: one open image of the Photo CD library with its chosen
// resolution, output format and transform, turned into a BMP file image; and
// the bitmap class that loads .pcd files.
#include <cstdint>

#include "platform/devices/pcd_library.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/sysutils.h"

VN_DECLARE_EXCEPTION(EPCDError, Exception)

class TPCDAccess : public TObject {
 public:
  explicit TPCDAccess(const vn::devices::PCDLibrary& Library = vn::devices::SystemPCDLibrary());
  ~TPCDAccess() override;
  TPCDAccess(const TPCDAccess&) = delete;
  TPCDAccess& operator=(const TPCDAccess&) = delete;

  bool IsOpen() const { return FHandle != 0; }
  // Closes the open image, opens FileName and chooses its lowest resolution
  // and the format the screen shows best (13 up to 8 bits per pixel, else 11).
  bool Open(const AnsiString& FileName);
  // True when no image is open afterwards.
  bool Close();
  bool HasResolution(int R) const { return R >= 0 && R < 32 && (FResolutions >> R & 1) != 0; }
  uint32_t Resolutions() const { return FResolutions; }
  int16_t LastResult() const { return FLastResult; }

  // These raise EPCDError on a failed call.
  int GetResolution();
  void SetResolution(int Value);
  int GetFormat();
  void SetFormat(int Value);
  int GetTransform();
  void SetTransform(int Value);

  // The image as a BMP file image; False when the library fails or hands out
  // a bitmap that does not hold together.
  bool LoadToStream(TStream& Stream);
  bool LoadToBitmap(TBitmap& Bitmap);

 private:
  int16_t Keep(int16_t Status) { return FLastResult = Status; }
  const vn::devices::PCDLibrary& FLib;
  int16_t FLastResult = 0;
  uint32_t FHandle = 0;
  uint32_t FResolutions = 0;
};

// The bitmap registered for "PCD": loading a file decodes it; its stored form
// is that of a bitmap.
class TPCDBitmap : public TBitmap {
  VN_CLASS(TPCDBitmap, TBitmap)
 public:
  // A file that cannot be opened or decoded raises EInvalidGraphic; the
  // bitmap then keeps what it held.
  void LoadFromFile(const AnsiString& FileName) override;
};
