#pragma once
// Canon's extended device-mode function for one printer, as BJDeviceMode is
// called: a function code, an item, the device mode (ANSI record, read and,
// for a set, written) and a buffer of the caller's size; 0 means success.
// Over CUPS the function is Gutenprint's Canon PPD: ink set, media type,
// print quality and borderless printing; a printer with another driver has
// no such function.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/printing/printer_driver.h"

namespace vn::devices {

// Function codes and items.
constexpr int BJDM_TYPE = 0, BJDM_COUNT = 1, BJDM_GET = 2, BJDM_SET = 3, BJDM_VALUES = 4, BJDM_DEFAULT = 6,
              BJDM_NAMES = 7, BJDM_PAPERINFO = 8;
constexpr int BJDM_VERSION = 1, BJDM_DEVMODE = 2, BJDM_CARTRIDGE = 3, BJDM_MEDIA = 4, BJDM_QUALITY = 5,
              BJDM_BORDERLESS = 21, BJDM_MARGINS = 22, BJDM_BORDERLESSMEDIA = 24, BJDM_PAPER = 48;
// A list of 32-bit values; names are UTF-16 entries of 64 characters.
constexpr int BJDM_LIST = 4, BJDM_NAME_BYTES = 128;

class BjdmFunction {
 public:
  virtual ~BjdmFunction() = default;
  virtual int DeviceMode(int function, int item, std::vector<uint8_t>& devMode, uint8_t* buffer, int size) = 0;
};

// The function of a printer's driver; null when the driver has none.
std::unique_ptr<BjdmFunction> LoadBjdmFunction(printing::PrinterDriver* driver);
// Tests put functions of their own in place; returns the previous loader
// (empty means the one over CUPS).
using BjdmLoader = std::function<std::unique_ptr<BjdmFunction>(printing::PrinterDriver*)>;
BjdmLoader SetBjdmLoader(BjdmLoader loader);

}  // namespace vn::devices
