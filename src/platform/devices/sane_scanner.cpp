/*
 * Binds the SANE library at run time, sets a device's options and turns its scan data into a Dib.
 * The calls build on each other: SaneLibrary::Load fills the function pointers, Init starts SANE,
 * and only then can ListSaneDevices or SaneDevice::Open be used. A SaneDevice keeps a reference to
 * its library, which must therefore outlive it. ReadImage passes each frame to a
 * SaneFrameAssembler through BeginFrame, Append and EndFrame, and Finish builds the bitmap from
 * the collected frames.
 */
#include "platform/devices/sane_scanner.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdi/graphics_errors.h"
#include "platform/gdi/picture_budget.h"

namespace vn::devices {

SaneLibrary::SaneLibrary(std::string FileName) : FFileName(std::move(FileName)) {}

SaneLibrary::~SaneLibrary() {
  if (!FKeepAtExit) Unload();
}

void SaneLibrary::Unload() {
  // sane_exit is code inside the library, so it has to run before dlclose, and only after a
  // successful sane_init.
  if (FInitialized && exit) exit();
  FInitialized = false;
  if (FHandle) ::dlclose(FHandle);
  FHandle = nullptr;
}

bool SaneLibrary::Load() {
  if (FHandle) return true;
  // RTLD_NOW makes unresolved symbols fail here and not in the middle of a scan; RTLD_LOCAL keeps
  // the library's names from serving later loads.
  FHandle = ::dlopen(FFileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) return false;
  bool complete = true;
  // Takes the pointer type from the field itself. One missing name makes complete false for good,
  // whatever is found after it.
  auto find = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(FHandle, name));
    complete = complete && fn;
  };
  find(init, "sane_init");
  find(exit, "sane_exit");
  find(get_devices, "sane_get_devices");
  find(open, "sane_open");
  find(close, "sane_close");
  find(get_option_descriptor, "sane_get_option_descriptor");
  find(control_option, "sane_control_option");
  find(get_parameters, "sane_get_parameters");
  find(start, "sane_start");
  find(read, "sane_read");
  find(cancel, "sane_cancel");
  // A library without every entry would be called through a null pointer later.
  if (!complete) Unload();
  return complete;
}

SANE_Status SaneLibrary::Init() {
  if (FInitialized) return SANE_STATUS_GOOD;
  if (!FHandle) return SANE_STATUS_INVAL;
  SANE_Int version = 0;
  const SANE_Status st = init(&version, nullptr);
  // Set only on success, so a failed start can be tried again and Unload will not call sane_exit
  // for it.
  FInitialized = st == SANE_STATUS_GOOD;
  return st;
}

SANE_Status ListSaneDevices(SaneLibrary& Library, std::vector<SaneDeviceInfo>& Devices) {
  Devices.clear();
  const SANE_Device** list = nullptr;
  const SANE_Status st = Library.get_devices(&list, SANE_FALSE);
  if (st != SANE_STATUS_GOOD) return st;
  // Copies each text, because SANE's list is valid only until the next sane_get_devices or
  // sane_exit. A null pointer becomes an empty string.
  auto text = [](const char* s) { return std::string(s ? s : ""); };
  for (int i = 0; list && list[i]; ++i)
    Devices.push_back({text(list[i]->name), text(list[i]->vendor), text(list[i]->model), text(list[i]->type)});
  return st;
}

double SaneNumberOption::Nearest(double Wanted) const {
  // With a list, the closest entry wins and a tie keeps the earlier one: 150 between 100 and 200
  // gives whichever is listed first.
  if (!Values.empty()) {
    double best = Values.front();
    for (double v : Values)
      if (std::fabs(v - Wanted) < std::fabs(best - Wanted)) best = v;
    return best;
  }
  // std::clamp needs its limits in order, hence the larger of Min and Max as the upper one.
  double v = std::clamp(Wanted, Min, std::max(Min, Max));
  // Steps are counted from Min, not from 0. With 0 to 215 in steps of 10, 214 gives 210, while 215
  // rounds up to 220 and is cut back to 215.
  if (Quant > 0) v = std::min(Max, Min + std::round((v - Min) / Quant) * Quant);
  return v;
}

// ---- devices ----

SANE_Status SaneDevice::Open(SaneLibrary& Library, const std::string& Name, std::unique_ptr<SaneDevice>& Device) {
  SANE_Handle handle = nullptr;
  const SANE_Status st = Library.open(Name.c_str(), &handle);
  // Device is replaced only on success; after a failure it still holds what it held before.
  if (st == SANE_STATUS_GOOD) Device = std::make_unique<SaneDevice>(Library, handle);
  return st;
}

SaneDevice::~SaneDevice() {
  // Ends a scan that may still be under way before the handle is given up.
  FLib.cancel(FHandle);
  FLib.close(FHandle);
}

void SaneDevice::Cancel() { FLib.cancel(FHandle); }

int SaneDevice::FindOption(const char* Name, const SANE_Option_Descriptor** Desc) const {
  SANE_Int count = 0;
  // In SANE, option 0 holds the number of options, itself included, so the search starts at 1.
  if (FLib.control_option(FHandle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return -1;
  for (int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = FLib.get_option_descriptor(FHandle, i);
    // An inactive option counts as absent. Searching at each call matters, since setting one
    // option can make others active or inactive. Desc is written only on a match, so callers must
    // test the index before they use it.
    if (d && d->name && std::strcmp(d->name, Name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap)) {
      *Desc = d;
      return i;
    }
  }
  return -1;
}

namespace {

double FromWord(const SANE_Option_Descriptor* d, SANE_Word w) {
  // SANE_Fixed has 16 fraction bits: the word 98304 is 1.5.
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

bool IsScalarNumber(const SANE_Option_Descriptor* d) {
  // A numeric option may be an array of words. Callers pass the address of a single SANE_Word,
  // which a larger option would overrun.
  return (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->size == SANE_Int(sizeof(SANE_Word));
}

}  // namespace

bool SaneDevice::GetNumber(const char* Name, double& Value) const {
  const SANE_Option_Descriptor* d = nullptr;
  const int i = FindOption(Name, &d);
  if (i < 0 || !IsScalarNumber(d)) return false;
  SANE_Word w = 0;
  if (FLib.control_option(FHandle, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD) return false;
  Value = FromWord(d, w);
  return true;
}

SaneOptions SaneDevice::Options() const {
  SaneOptions o;
  // Each early return leaves the option with Present false, so a failed query looks like a missing
  // option.
  auto number = [this](const char* name, SaneNumberOption& out, bool millimetres) {
    const SANE_Option_Descriptor* d = nullptr;
    const int i = FindOption(name, &d);
    if (i < 0 || !IsScalarNumber(d) || !SANE_OPTION_IS_SETTABLE(d->cap)) return;
    // The scan area is handled in millimetres only; a device that measures it in pixels is treated
    // as having no such option.
    if (millimetres && d->unit != SANE_UNIT_MM) return;
    SANE_Word w = 0;
    if (FLib.control_option(FHandle, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD) return;
    out.Present = true;
    out.Value = FromWord(d, w);
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
      out.Min = FromWord(d, d->constraint.range->min);
      out.Max = FromWord(d, d->constraint.range->max);
      out.Quant = FromWord(d, d->constraint.range->quant);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
      // The first word is the count.
      const SANE_Word n = std::clamp<SANE_Word>(d->constraint.word_list[0], 0, 4096);
      for (SANE_Word k = 1; k <= n; ++k) out.Values.push_back(FromWord(d, d->constraint.word_list[k]));
      if (!out.Values.empty()) {
        out.Min = *std::min_element(out.Values.begin(), out.Values.end());
        out.Max = *std::max_element(out.Values.begin(), out.Values.end());
      }
    } else {
      // Without a constraint the current value is the only one known, so Nearest will return it
      // for any wish.
      out.Min = out.Max = out.Value;
    }
  };
  auto text = [this](const char* name, SaneStringOption& out) {
    const SANE_Option_Descriptor* d = nullptr;
    const int i = FindOption(name, &d);
    if (i < 0 || d->type != SANE_TYPE_STRING || d->size <= 0 || d->size > 4096 || !SANE_OPTION_IS_SETTABLE(d->cap))
      return;
    // One byte more than the device may write, so the text is terminated even if the option fills
    // its whole size.
    std::string value(std::size_t(d->size) + 1, '\0');
    if (FLib.control_option(FHandle, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD) return;
    out.Present = true;
    out.Value = value.c_str();
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list)
      for (int k = 0; d->constraint.string_list[k] && k < 256; ++k)
        out.Values.push_back(d->constraint.string_list[k]);
  };
  text(SANE_NAME_SCAN_MODE, o.Mode);
  text(SANE_NAME_SCAN_SOURCE, o.Source);
  number(SANE_NAME_SCAN_RESOLUTION, o.Resolution, false);
  number(SANE_NAME_SCAN_TL_X, o.Left, true);
  number(SANE_NAME_SCAN_TL_Y, o.Top, true);
  number(SANE_NAME_SCAN_BR_X, o.Right, true);
  number(SANE_NAME_SCAN_BR_Y, o.Bottom, true);
  const SANE_Option_Descriptor* d = nullptr;
  // The order of the tests counts: d is still null when the option was not found.
  o.HasPreview = FindOption(SANE_NAME_PREVIEW, &d) >= 0 && d->type == SANE_TYPE_BOOL &&
                 SANE_OPTION_IS_SETTABLE(d->cap);
  return o;
}

bool SaneDevice::SetString(const char* Name, const std::string& Value) {
  const SANE_Option_Descriptor* d = nullptr;
  const int i = FindOption(Name, &d);
  if (i < 0 || d->type != SANE_TYPE_STRING || d->size <= 0 || d->size > 4096 || !SANE_OPTION_IS_SETTABLE(d->cap))
    return false;
  std::string value(std::size_t(d->size), '\0');
  // The option's size includes the terminating zero, so a longer text is cut: size 8 keeps 7
  // bytes. The null last argument of the call below means that SANE's notes, such as an inexact
  // setting, are not asked for.
  std::memcpy(value.data(), Value.data(), std::min(Value.size(), value.size() - 1));
  return FLib.control_option(FHandle, i, SANE_ACTION_SET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD;
}

bool SaneDevice::SetNumber(const char* Name, double Value) {
  const SANE_Option_Descriptor* d = nullptr;
  const int i = FindOption(Name, &d);
  if (i < 0 || !IsScalarNumber(d) || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
  // The value is sent without a look at the option's range or list; SaneNumberOption::Nearest can
  // bring it there first. Whole-number options round, so 299.6 becomes 300.
  SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(Value) : SANE_Word(std::lround(Value));
  return FLib.control_option(FHandle, i, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
}

bool SaneDevice::SetBool(const char* Name, bool Value) {
  const SANE_Option_Descriptor* d = nullptr;
  const int i = FindOption(Name, &d);
  if (i < 0 || d->type != SANE_TYPE_BOOL || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
  SANE_Bool b = Value ? SANE_TRUE : SANE_FALSE;
  return FLib.control_option(FHandle, i, SANE_ACTION_SET_VALUE, &b, nullptr) == SANE_STATUS_GOOD;
}

bool SaneDevice::SetText(const char* Name, const std::string& Value) {
  const SANE_Option_Descriptor* d = nullptr;
  if (FindOption(Name, &d) < 0) return false;
  switch (d->type) {
    // Any other text, "TRUE" included, switches the option off.
    case SANE_TYPE_BOOL: return SetBool(Name, Value == "true" || Value == "1");
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
      char* end = nullptr;
      const double v = std::strtod(Value.c_str(), &end);
      // The whole text must be a number: "300dpi" is refused. Empty text needs its own test,
      // because strtod then stops at the terminating zero as well.
      return end && *end == '\0' && !Value.empty() && SetNumber(Name, v);
    }
    case SANE_TYPE_STRING: return SetString(Name, Value);
    default: return false;
  }
}

SANE_Status SaneDevice::ReadImage(Dib& Image, const std::function<void(int64_t, int64_t)>& Progress) {
  SaneFrameAssembler frames;
  std::vector<SANE_Byte> buffer(64 * 1024);
  int64_t done = 0;
  // One turn for each frame: SANE wants sane_start again for every pass of a three-pass scan.
  // Image is assigned only after the last one, so an error status or an exception leaves it
  // unchanged.
  for (;;) {
    SANE_Status st = FLib.start(FHandle);
    if (st != SANE_STATUS_GOOD) return st;
    // Asked after sane_start, because before it SANE gives only an estimate.
    SANE_Parameters p{};
    st = FLib.get_parameters(FHandle, &p);
    if (st != SANE_STATUS_GOOD) return st;
    frames.BeginFrame(p);
    // A single-colour frame is one of three, so the total is three times its size: 2,000,000 bytes
    // give 6,000,000. With an unknown height the total stays 0.
    const int64_t frameCount = (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) ? 1 : 3;
    const int64_t total = frames.ExpectedBytes() * frameCount;
    for (;;) {
      SANE_Int len = 0;
      st = FLib.read(FHandle, buffer.data(), SANE_Int(buffer.size()), &len);
      // EOF ends this frame, not necessarily the image; EndFrame below decides that.
      if (st == SANE_STATUS_EOF) break;
      if (st != SANE_STATUS_GOOD) return st;
      // A reported length outside the buffer must not make Append read past its end.
      len = std::clamp<SANE_Int>(len, 0, SANE_Int(buffer.size()));
      frames.Append(buffer.data(), std::size_t(len));
      // Counts what the device sent, including bytes that Append leaves out.
      done += len;
      if (Progress) Progress(done, total);
    }
    if (frames.EndFrame()) break;
  }
  Image = frames.Finish();
  return SANE_STATUS_GOOD;
}

// ---- frames into a bitmap ----

namespace {

int ChannelsOf(SANE_Frame f) { return f == SANE_FRAME_RGB ? 3 : 1; }
bool SingleColour(SANE_Frame f) { return f == SANE_FRAME_RED || f == SANE_FRAME_GREEN || f == SANE_FRAME_BLUE; }

[[noreturn]] void Bad(const char* why) { throw EInvalidGraphic(AnsiString("Scanner data: ") + why); }

// Sample Index of a row, as 0..255.
uint8_t Sample(const uint8_t* Row, int64_t Index, int Depth) {
  switch (Depth) {
    // The leftmost pixel is the highest bit: index 10 is bit 5 of byte 1.
    case 1: return ((Row[Index >> 3] >> (7 - (Index & 7))) & 1) ? 255 : 0;
    case 8: return Row[Index];
    default: {
      uint16_t v;
      // Copied because a row may start at an odd address. Of the 16 bits the upper eight are kept,
      // so 0xABCD becomes 0xAB.
      std::memcpy(&v, Row + 2 * Index, 2);  // the machine's byte order
      return uint8_t(v >> 8);
    }
  }
}

int64_t LinesOf(const SANE_Parameters& P, std::size_t Size) {
  // Only whole lines count: 1000 bytes at 300 per line make 3, and the started fourth is dropped.
  // BeginFrame refuses a line length below 1, so the division never meets zero.
  const int64_t have = int64_t(Size) / P.bytes_per_line;
  return P.lines > 0 ? std::min<int64_t>(P.lines, have) : have;
}

}  // namespace

void SaneFrameAssembler::BeginFrame(const SANE_Parameters& P) {
  const bool single = SingleColour(P.format);
  if (P.format != SANE_FRAME_GRAY && P.format != SANE_FRAME_RGB && !single) Bad("unknown frame format");
  if (P.depth != 1 && P.depth != 8 && P.depth != 16) Bad("unsupported depth");
  // A line count of -1 is SANE's sign for a height not known yet; 0 and anything lower than -1 are
  // refused.
  if (P.pixels_per_line < 1 || P.bytes_per_line < 1 || P.lines == 0 || P.lines < -1) Bad("no picture size");
  // Bits are rounded up to bytes, so 1001 pixels of 1 bit need 126. Longer lines are accepted as
  // padded, shorter ones would make Finish read beyond the data.
  const int64_t need = (int64_t(P.pixels_per_line) * ChannelsOf(P.format) * P.depth + 7) / 8;
  if (P.bytes_per_line < need) Bad("lines shorter than their pixels");
  if (!FFrames.empty()) {
    const SANE_Parameters& first = FFrames.front().P;
    // Only the frames of one three-pass image come together.
    if (!single || !SingleColour(first.format) || first.pixels_per_line != P.pixels_per_line ||
        FFrames.size() >= 3)
      Bad("frames that do not belong together");
  }
  // An unknown height is tested as one line here; Append repeats the test as the data grows.
  CheckPictureBudget(P.pixels_per_line, P.lines > 0 ? P.lines : 1);
  Frame f;
  f.P = P;
  FExpected = P.lines > 0 ? int64_t(P.bytes_per_line) * P.lines : 0;
  if (FExpected > 0) f.Data.reserve(std::size_t(FExpected));
  FFrames.push_back(std::move(f));
}

void SaneFrameAssembler::Append(const uint8_t* Data, std::size_t Size) {
  if (FFrames.empty()) Bad("data before a frame");
  Frame& f = FFrames.back();
  if (f.P.lines > 0) {
    // A device that sends more than it announced: the rest is no picture.
    const std::size_t room = std::size_t(FExpected) - std::min(f.Data.size(), std::size_t(FExpected));
    // With 1000 bytes expected and 900 held, only 100 of the next 200 are taken.
    Size = std::min(Size, room);
  } else {
    // A started line counts as a whole one. Testing before the insertion stops an endless scan
    // with EInvalidGraphic before the excess is stored.
    const int64_t lines = int64_t(f.Data.size() + Size + f.P.bytes_per_line - 1) / f.P.bytes_per_line;
    CheckPictureBudget(f.P.pixels_per_line, std::max<int64_t>(lines, 1));
  }
  f.Data.insert(f.Data.end(), Data, Data + Size);
}

bool SaneFrameAssembler::EndFrame() {
  if (FFrames.empty()) return false;
  // Three frames complete an image even if the device never marks the last, as BeginFrame would
  // refuse a fourth.
  return FFrames.back().P.last_frame || FFrames.size() >= 3;
}

Dib SaneFrameAssembler::Finish() {
  if (FFrames.empty()) Bad("no frame");
  const SANE_Parameters& p0 = FFrames.front().P;
  const int width = p0.pixels_per_line;
  int64_t height = -1;
  for (const Frame& f : FFrames) {
    const int64_t lines = LinesOf(f.P, f.Data.size());
    // The shortest pass sets the height, so that each row exists in all of them: 100, 98 and 100
    // lines give 98.
    height = height < 0 ? lines : std::min(height, lines);
  }
  if (height < 1) Bad("no lines");
  // Only here is the true height of an open-ended scan known.
  CheckPictureBudget(width, height);
  const int h = int(height);
  if (p0.format == SANE_FRAME_GRAY) {
    const uint8_t* src = FFrames.front().Data.data();
    if (p0.depth == 1) {
      Dib out(width, h, 1);
      // SANE's line art has 1 for black.
      out.SetColorTable({RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}});
      // Copies just the bytes that hold pixels and leaves out the padding of the SANE line. Both
      // sides put the leftmost pixel in the highest bit.
      const std::size_t bytes = std::size_t(width + 7) / 8;
      for (int y = 0; y < h; ++y) std::memcpy(out.ScanLine(y), src + int64_t(y) * p0.bytes_per_line, bytes);
      return out;
    }
    Dib out(width, h, 8);
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = src + int64_t(y) * p0.bytes_per_line;
      uint8_t* dst = out.ScanLine(y);
      for (int x = 0; x < width; ++x) dst[x] = Sample(row, x, p0.depth);
    }
    return out;
  }
  Dib out(width, h, 24);
  if (p0.format == SANE_FRAME_RGB) {
    const uint8_t* src = FFrames.front().Data.data();
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = src + int64_t(y) * p0.bytes_per_line;
      uint8_t* dst = out.ScanLine(y);
      // SANE sends red, green, blue and the bitmap stores blue first, so channel 0 goes to offset
      // 2.
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) dst[3 * x + 2 - c] = Sample(row, int64_t(3) * x + c, p0.depth);
    }
    return out;
  }
  // Three passes in any order; a colour that never came stays dark.
  for (const Frame& f : FFrames) {
    // Each pass writes only its own byte of the pixel and uses its own depth and line length. If a
    // colour comes twice, the later pass replaces the earlier.
    const int channel = f.P.format == SANE_FRAME_RED ? 2 : f.P.format == SANE_FRAME_GREEN ? 1 : 0;
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = f.Data.data() + int64_t(y) * f.P.bytes_per_line;
      uint8_t* dst = out.ScanLine(y);
      for (int x = 0; x < width; ++x) dst[3 * x + channel] = Sample(row, x, f.P.depth);
    }
  }
  return out;
}

}  // namespace vn::devices
