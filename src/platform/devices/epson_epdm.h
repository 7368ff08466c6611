#pragma once
// Epson's setting library for one printer, as its EPDM functions are used:
// a connection opened on a device mode, the data items read and written as
// records of integers, the ranges of items, the media names, and the
// connection's settings written back into a device mode. Over CUPS the
// library is Epson's ESC/P-R driver's PPD: media type, quality and the
// borderless page sizes; a printer with another driver has no library.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/printing/printer_driver.h"

namespace vn::devices {

// The items the system uses.
constexpr int EPDM_PAPERSIZE = 30, EPDM_PAPERSOURCE = 40, EPDM_MEDIARANGE = 60, EPDM_RECOMMENDED = 70,
              EPDM_ITEM201 = 201, EPDM_ITEM204 = 204, EPDM_ITEM205 = 205, EPDM_MEDIANAME = 213, EPDM_ITEM230 = 230;

class EpdmLibrary {
 public:
  virtual ~EpdmLibrary() = default;
  // 0 with the connection open; -2 when the port is not the printer's; any
  // other answer is a failure. An open connection is closed first.
  virtual int Open(const AnsiString& device, const AnsiString& port, int mode,
                   const std::vector<uint8_t>& devMode) = 0;
  virtual void Close() = 0;
  // The first 16-bit word of the driver information; -1 on failure.
  virtual int DriverInfo() = 0;
  // Above 0 when the item can be used.
  virtual int CommandLevel(int item) = 0;
  // 0 on success. Item 70 answers one value: the highest quality level.
  virtual int GetRange(int item, std::vector<int>& values) = 0;
  // The item's record: item 30 width, height, paper code, 0; 40 and 201 one
  // value; 70 mode, quality level, media code, 2; 204 and 205 1, 12, flags.
  virtual int GetData(int item, std::vector<int32_t>& record) = 0;
  virtual int SetData(int item, const std::vector<int32_t>& record) = 0;
  // Item 213: the driver's name of a media code.
  virtual int GetMediaName(int code, AnsiString& name) = 0;
  // Writes the connection's settings into the record (merged by the driver).
  virtual int GetDevMode(std::vector<uint8_t>& devMode) = 0;
};

// The library of a printer's driver; null when the driver has none.
std::unique_ptr<EpdmLibrary> LoadEpdmLibrary(printing::PrinterDriver* driver);
// Tests put libraries of their own in place; returns the previous loader
// (empty means the one over CUPS).
using EpdmLibraryLoader = std::function<std::unique_ptr<EpdmLibrary>(printing::PrinterDriver*)>;
EpdmLibraryLoader SetEpdmLibraryLoader(EpdmLibraryLoader loader);

}  // namespace vn::devices
