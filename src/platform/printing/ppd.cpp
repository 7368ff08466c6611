/*
 * Loads a PPD through libcups, copies its papers, custom range and options into plain members, and
 * works out complete sets of choices that fit together. FromText writes a temporary file and goes
 * through Open, which hands the libcups handle to Load. Lookups and Defaults then use the copies
 * alone, while Resolve needs the handle for the constraints, so it stays open until the
 * destructor. Resolve also changes the marks in that handle, so calls on one object have to follow
 * one another.
 */
#include "platform/printing/ppd.h"

#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

// The PPD interface of libcups is marked deprecated in favour of the
// destination API, which lacks constraints and printable areas per paper.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vn::printing {

namespace {
ppd_file_t* P(void* p) { return static_cast<ppd_file_t*>(p); }

AnsiString Text(const char* utf8) { return utf8 ? Utf8ToSjis(std::string(utf8)) : AnsiString(); }

bool Finite(double v) { return std::isfinite(v); }
}  // namespace

bool PrinterOption::Offers(const std::string& choice) const {
  for (const OptionChoice& c : Choices)
    if (c.Key == choice) return true;
  return false;
}

std::string CustomPageSizeChoice(double widthPt, double lengthPt) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Custom.%.3fx%.3f", widthPt, lengthPt);
  return buf;
}

bool ParseCustomPageSize(const std::string& choice, double& widthPt, double& lengthPt) {
  if (choice.rfind("Custom.", 0) != 0) return false;
  const std::string rest = choice.substr(7);
  char* end = nullptr;
  widthPt = std::strtod(rest.c_str(), &end);
  if (end == rest.c_str() || *end != 'x') return false;
  const char* second = end + 1;
  lengthPt = std::strtod(second, &end);
  // strtod also accepts "inf" and "nan", hence the finite tests. A unit behind the length, as in
  // "Custom.100x200mm", is refused because the text must end there. The out parameters may have
  // changed even when the answer is false.
  return end != second && *end == '\0' && Finite(widthPt) && Finite(lengthPt) && widthPt > 0 && lengthPt > 0;
}

std::shared_ptr<PpdFile> PpdFile::Open(const std::string& sysPath) {
  ppd_file_t* ppd = ppdOpenFile(sysPath.c_str());
  if (!ppd) return nullptr;
  std::shared_ptr<PpdFile> file(new PpdFile);
  if (!file->Load(ppd)) return nullptr;
  return file;
}

std::shared_ptr<PpdFile> PpdFile::FromText(const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() / "vn-ppd-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) return nullptr;
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  // libcups holds the whole description in memory once Open returns, so the file can go.
  std::shared_ptr<PpdFile> file = written ? Open(path) : nullptr;
  ::unlink(path.c_str());
  return file;
}

PpdFile::~PpdFile() {
  if (FPpd) ppdClose(P(FPpd));
}

bool PpdFile::Load(void* handle) {
  // Stored before anything else, so the destructor closes the handle even if a later step throws.
  FPpd = handle;
  ppd_file_t* ppd = P(handle);
  // Puts the translated texts in place, so it has to run before the texts below are copied.
  ppdLocalize(ppd);
  FNickName = Text(ppd->nickname ? ppd->nickname : ppd->modelname);
  FManufacturer = Text(ppd->manufacturer);
  FColorDevice = ppd->color_device != 0;
  if (ppd_attr_t* res = ppdFindAttr(ppd, "DefaultResolution", nullptr); res && res->value)
    FDefaultResolution = res->value;

  ppd_option_t* pageSize = ppdFindOption(ppd, "PageSize");
  for (int i = 0; i < ppd->num_sizes; ++i) {
    const ppd_size_t& s = ppd->sizes[i];
    const std::string key = s.name;
    // "Custom" is no fixed paper; its range goes into FCustom. The negated comparisons also drop a
    // NaN size.
    if (key == "Custom" || !(s.width > 0) || !(s.length > 0) || !Finite(s.width) || !Finite(s.length)) continue;
    MediaSize m;
    m.Key = key;
    m.Width = s.width;
    m.Length = s.length;
    // A printable area outside the paper (or none) is taken as the whole paper.
    const bool sane = s.left >= 0 && s.bottom >= 0 && s.right <= s.width && s.top <= s.length &&
                      s.right > s.left && s.top > s.bottom;
    // The four edges are kept or replaced together: on a 595 by 842 paper a right edge of 600
    // fails the test, and the area becomes 0, 0, 595, 842.
    m.Left = sane ? s.left : 0;
    m.Bottom = sane ? s.bottom : 0;
    m.Right = sane ? s.right : s.width;
    m.Top = sane ? s.top : s.length;
    const ppd_choice_t* c = pageSize ? ppdFindChoice(pageSize, s.name) : nullptr;
    m.Text = Text(c && c->text[0] ? c->text : s.name);
    FMedia.push_back(std::move(m));
  }
  if (ppd->variable_sizes && ppd->custom_max[0] > 0 && ppd->custom_max[1] > 0) {
    FCustom.Supported = true;
    FCustom.MinWidth = std::max(1.0, double(ppd->custom_min[0]));
    FCustom.MinLength = std::max(1.0, double(ppd->custom_min[1]));
    FCustom.MaxWidth = ppd->custom_max[0];
    FCustom.MaxLength = ppd->custom_max[1];
    FCustom.Left = std::max(0.0f, ppd->custom_margins[0]);
    FCustom.Bottom = std::max(0.0f, ppd->custom_margins[1]);
    FCustom.Right = std::max(0.0f, ppd->custom_margins[2]);
    FCustom.Top = std::max(0.0f, ppd->custom_margins[3]);
  }

  // The lambda cannot call itself by name, so it is passed to itself as self; a group's own
  // options come before those of its subgroups.
  auto addGroup = [this](const ppd_group_t& g, auto& self) -> void {
    for (int i = 0; i < g.num_options; ++i) {
      const ppd_option_t& o = g.options[i];
      if (std::string(o.keyword) == "PageRegion" || o.num_choices <= 0) continue;
      PrinterOption opt;
      opt.Key = o.keyword;
      opt.Text = Text(o.text[0] ? o.text : o.keyword);
      opt.Group = Text(g.text);
      opt.Default = o.defchoice;
      for (int c = 0; c < o.num_choices; ++c) {
        if (std::string(o.choices[c].choice) == "Custom") continue;
        opt.Choices.push_back(
            {o.choices[c].choice, Text(o.choices[c].text[0] ? o.choices[c].text : o.choices[c].choice)});
      }
      if (opt.Choices.empty()) continue;
      // Dropping "Custom" can remove the default itself; the first choice then takes over, so
      // Default is always one of Choices.
      if (!opt.Offers(opt.Default)) opt.Default = opt.Choices.front().Key;
      FOptions.push_back(std::move(opt));
    }
    for (int i = 0; i < g.num_subgroups; ++i) self(g.subgroups[i], self);
  };
  for (int i = 0; i < ppd->num_groups; ++i) addGroup(ppd->groups[i], addGroup);
  return true;
}

// The pointer goes into FMedia, which is filled in Load alone, so it holds as long as this object
// lives.
const MediaSize* PpdFile::FindMedia(const std::string& key) const {
  for (const MediaSize& m : FMedia)
    if (m.Key == key) return &m;
  return nullptr;
}

const PrinterOption* PpdFile::FindOption(const std::string& key) const {
  for (const PrinterOption& o : FOptions)
    if (o.Key == key) return &o;
  return nullptr;
}

PrinterOptions PpdFile::Defaults() const {
  PrinterOptions d;
  for (const PrinterOption& o : FOptions) d[o.Key] = o.Default;
  return d;
}

bool PpdFile::AcceptsCustom(const std::string& choice) const {
  double w = 0, l = 0;
  if (!FCustom.Supported || !ParseCustomPageSize(choice, w, l)) return false;
  // Three decimals can round a size past the limit: 841.8898 is written as 841.890. The slack
  // still accepts it.
  constexpr double slack = 0.01;
  return w >= FCustom.MinWidth - slack && w <= FCustom.MaxWidth + slack && l >= FCustom.MinLength - slack &&
         l <= FCustom.MaxLength + slack;
}

PrinterOptions PpdFile::Resolve(const PrinterOptions& wanted) {
  PrinterOptions chosen = Defaults();
  // Going through the printer's own options, not through wanted, ignores keywords this printer
  // does not have.
  for (const PrinterOption& o : FOptions) {
    auto it = wanted.find(o.Key);
    if (it == wanted.end()) continue;
    if (o.Offers(it->second) || (o.Key == "PageSize" && AcceptsCustom(it->second))) chosen[o.Key] = it->second;
  }
  ppd_file_t* ppd = P(FPpd);
  ppdMarkDefaults(ppd);
  cups_option_t* options = nullptr;
  int count = 0;
  for (const auto& [key, choice] : chosen) count = cupsAddOption(key.c_str(), choice.c_str(), count, &options);
  PrinterOptions result = Defaults();
  if (cupsResolveConflicts(ppd, nullptr, nullptr, &count, &options)) {
    for (auto& [key, choice] : result) {
      const char* v = cupsGetOption(key.c_str(), count, options);
      if (!v) continue;
      const PrinterOption* o = FindOption(key);
      // The resolved choices pass the same test as the wanted ones; one that is not offered leaves
      // the default in place.
      if (o && (o->Offers(v) || (key == "PageSize" && AcceptsCustom(v)))) choice = v;
    }
  }
  cupsFreeOptions(count, options);
  // Leaves the handle with its defaults marked, whatever the resolution tried.
  ppdMarkDefaults(ppd);
  return result;
}

}  // namespace vn::printing
