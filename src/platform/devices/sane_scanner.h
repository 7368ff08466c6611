#pragma once
// Scanners and cameras through SANE. The library is loaded when first asked
// for, so the program starts without it. A device is driven by one thread
// at a time; Cancel alone may come from any thread while a read is running.
// Frames become a bitmap: grey of 1 bit (1 is black), 8 and 16 bits give a
// 1- or 8-bit bitmap, colour of any depth a 24-bit one, three single-colour
// frames one colour bitmap; a height not known before the scan (a hand
// scanner) is what the data gives. Every picture keeps to the pixel budget.
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dib.h"

namespace vn::devices {

class SaneLibrary {
 public:
  explicit SaneLibrary(std::string FileName = "libsane.so.1");
  ~SaneLibrary();
  SaneLibrary(const SaneLibrary&) = delete;
  SaneLibrary& operator=(const SaneLibrary&) = delete;

  // Loads the library and finds every entry; false (and nothing held) when
  // either fails.
  bool Load();
  bool Loaded() const { return FHandle != nullptr; }
  // sane_init once; sane_exit comes with the destructor.
  SANE_Status Init();
  bool Initialized() const { return FInitialized; }
  // Leaves the library loaded and started at destruction: at the program's
  // end, where a backend's own threads and memory may still be in use.
  void SetKeepAtExit(bool Value) { FKeepAtExit = Value; }

  SANE_Status (*init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
  void (*exit)() = nullptr;
  SANE_Status (*get_devices)(const SANE_Device***, SANE_Bool) = nullptr;
  SANE_Status (*open)(SANE_String_Const, SANE_Handle*) = nullptr;
  void (*close)(SANE_Handle) = nullptr;
  const SANE_Option_Descriptor* (*get_option_descriptor)(SANE_Handle, SANE_Int) = nullptr;
  SANE_Status (*control_option)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
  SANE_Status (*get_parameters)(SANE_Handle, SANE_Parameters*) = nullptr;
  SANE_Status (*start)(SANE_Handle) = nullptr;
  SANE_Status (*read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
  void (*cancel)(SANE_Handle) = nullptr;

 private:
  void Unload();
  std::string FFileName;
  void* FHandle = nullptr;
  bool FInitialized = false, FKeepAtExit = false;
};

struct SaneDeviceInfo {
  std::string Name, Vendor, Model, Type;
};
// The devices the library finds (network ones too).
SANE_Status ListSaneDevices(SaneLibrary& Library, std::vector<SaneDeviceInfo>& Devices);

// A number option as the device reports it: a range (Quant 0 for any
// value) or a list of values.
struct SaneNumberOption {
  bool Present = false;
  double Value = 0, Min = 0, Max = 0, Quant = 0;
  std::vector<double> Values;
  // The allowed value nearest to Wanted.
  double Nearest(double Wanted) const;
};
struct SaneStringOption {
  bool Present = false;
  std::string Value;
  std::vector<std::string> Values;
};
// The options the acquisition dialog offers; the area in millimetres.
struct SaneOptions {
  SaneStringOption Mode, Source;
  SaneNumberOption Resolution, Left, Top, Right, Bottom;
  bool HasPreview = false;
};

class SaneDevice {
 public:
  SaneDevice(SaneLibrary& Library, SANE_Handle Handle) : FLib(Library), FHandle(Handle) {}
  ~SaneDevice();
  SaneDevice(const SaneDevice&) = delete;
  SaneDevice& operator=(const SaneDevice&) = delete;
  static SANE_Status Open(SaneLibrary& Library, const std::string& Name, std::unique_ptr<SaneDevice>& Device);

  SaneOptions Options() const;
  // Sets an option by its SANE name; an option the device lacks or cannot
  // set is left alone (false).
  bool SetString(const char* Name, const std::string& Value);
  bool SetNumber(const char* Name, double Value);
  bool SetBool(const char* Name, bool Value);
  bool GetNumber(const char* Name, double& Value) const;
  // Any scalar option from text: "true"/"false" for a switch, a number, or
  // the string itself.
  bool SetText(const char* Name, const std::string& Value);

  // Reads one image (all its frames): GOOD with Image filled, or the
  // status that ended it (CANCELLED, NO_DOCS, EOF for an empty image, an
  // error). Progress gets bytes read and bytes expected (0: not known).
  // EInvalidGraphic for frames that make no picture or exceed the budget.
  SANE_Status ReadImage(Dib& Image, const std::function<void(int64_t, int64_t)>& Progress = {});
  // Any thread.
  void Cancel();
  // Ends the image sequence (also the pages a feeder still holds).
  void Reset() { Cancel(); }

 private:
  int FindOption(const char* Name, const SANE_Option_Descriptor** Desc) const;
  SaneLibrary& FLib;
  SANE_Handle FHandle;
};

// Frames as SANE delivers them, put together into one bitmap.
class SaneFrameAssembler {
 public:
  // EInvalidGraphic for a format, depth or size that makes no picture.
  void BeginFrame(const SANE_Parameters& P);
  void Append(const uint8_t* Data, std::size_t Size);
  // True when the image is complete (its last frame ended).
  bool EndFrame();
  // The bitmap of the frames read so far; EInvalidGraphic when there is none.
  Dib Finish();
  // Bytes the current image still expects (0 when not known).
  int64_t ExpectedBytes() const { return FExpected; }

 private:
  struct Frame {
    SANE_Parameters P{};
    std::vector<uint8_t> Data;
  };
  std::vector<Frame> FFrames;
  int64_t FExpected = 0;
};

}  // namespace vn::devices
