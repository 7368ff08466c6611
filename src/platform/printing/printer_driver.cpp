/*
 * Translates between a PPD's options and the Windows device mode, and writes PPD text for
 * generated printers. Nearly every query goes through Resolve, which reads the marked fields of a
 * mode, lets the PPD settle the combination, and works out paper, margins, tray and resolution.
 * Merge writes that result back as a complete mode, while Setup and JobOptions give the page
 * geometry and the options for the queue. Paper is measured in points in the PPD and in tenths of
 * a millimetre in the mode. Forms added at run time sit in a table shared by printer name under a
 * mutex.
 */
#include "platform/printing/printer_driver.h"

#include <QPageSize>
#include <QSizeF>

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/rtl/str_utils.h"

namespace vn::printing {

namespace {

// An inch is 72 points or 254 tenths of a millimetre, so 2100 tenths are 595.28 points.
constexpr double kPointsPerTenthMm = 72.0 / 254.0;
constexpr int16_t kMaxCopies = 9999;

int TenthsMm(double points) { return int(std::lround(points / kPointsPerTenthMm)); }
double Points(int tenthsMm) { return tenthsMm * kPointsPerTenthMm; }

// Accepts "600dpi" for both axes or "600x1200dpi" for each, with nothing after the unit. The
// outputs may already be changed when an out-of-range value makes it return false, so callers must
// not use them then.
bool ParseResolution(const std::string& text, int& x, int& y) {
  int a = 0, b = 0;
  char tail[8] = {};
  if (std::sscanf(text.c_str(), "%dx%d%7s", &a, &b, tail) == 3 && std::string(tail) == "dpi") {
    x = a;
    y = b;
  } else if (std::sscanf(text.c_str(), "%d%7s", &a, tail) == 2 && std::string(tail) == "dpi") {
    x = y = a;
  } else {
    return false;
  }
  return x >= 36 && x <= 9600 && y >= 36 && y <= 9600;
}

// Compares numbers rather than text, so 600 by 600 finds "600dpi" as well as "600x600dpi". The
// result is empty when the PPD has no such choice.
std::string ResolutionChoice(const PpdFile& ppd, int x, int y) {
  if (const PrinterOption* o = ppd.FindOption("Resolution"))
    for (const OptionChoice& c : o->Choices) {
      int cx = 0, cy = 0;
      if (ParseResolution(c.Key, cx, cy) && cx == x && cy == y) return c.Key;
    }
  return {};
}

// Guards the table below. The mutex is not recursive, so code holding it must not call AddedForms
// or Forms.
std::mutex gFormsLock;
std::map<AnsiString, std::vector<PaperForm>>& AddedFormTable() {
  static std::map<AnsiString, std::vector<PaperForm>> table;
  return table;
}

// PPD text allows no quotes, colons, slashes or angle brackets in names.
std::string PpdText(const AnsiString& s) {
  // Working byte by byte does not split Shift-JIS characters: their second bytes start at 0x40,
  // above each byte replaced here.
  std::string out;
  for (unsigned char c : s)
    out += (c < 0x20 || c == '"' || c == ':' || c == '/' || c == '<' || c == '>') ? ' ' : char(c);
  return out;
}
// Keys are stricter than texts: "B4 (JIS)" becomes "B4__JIS_", and an empty key becomes "Paper".
std::string PpdKey(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += (std::isalnum(c) || c == '.' || c == '_' || c == '-') ? char(c) : '_';
  return out.empty() ? "Paper" : out;
}
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

}  // namespace

// The match is fuzzy, so a PPD's rounded size still finds its standard paper. Zero means that no
// usable Windows code exists.
int16_t StandardPaperCode(double widthPt, double lengthPt) {
  const QPageSize::PageSizeId id =
      QPageSize::id(QSizeF(widthPt, lengthPt), QPageSize::Point, QPageSize::FuzzyMatch);
  if (id == QPageSize::Custom) return 0;
  const int code = QPageSize::windowsId(id);
  return code > 0 && code < DMPAPER_USER ? int16_t(code) : 0;
}

// What a device mode comes to once the PPD has settled it. Sizes are those of the upright paper in
// points, and Left, Bottom, Right and Top are edges measured from its lower left corner, not
// margin widths.
struct PrinterDriver::Resolved {
  PrinterOptions Options;
  PaperForm Form;
  double WidthPt = 0, LengthPt = 0;
  double Left = 0, Bottom = 0, Right = 0, Top = 0;
  int16_t Orientation = DMORIENT_PORTRAIT, Copies = 1, Source = DMBIN_FORMSOURCE, Color = DMCOLOR_COLOR;
  int ResX = 300, ResY = 300;
};

PrinterDriver::PrinterDriver(AnsiString name, AnsiString port, std::shared_ptr<PpdFile> ppd)
    : FName(std::move(name)), FPort(std::move(port)), FPpd(std::move(ppd)) {}

std::vector<PaperForm> PrinterDriver::BaseForms() const {
  std::vector<PaperForm> forms;
  const auto& media = FPpd->Media();
  for (std::size_t i = 0; i < media.size(); ++i) {
    const MediaSize& m = media[i];
    PaperForm f;
    f.Name = CutSjis(m.Text, 63);
    f.PageSize = m.Key;
    int16_t code = StandardPaperCode(m.Width, m.Length);
    // The first form keeps a standard code; a later one of the same size, such as a second A4
    // variant, gets a code of its own, so that a code names one form.
    for (const PaperForm& other : forms)
      if (other.Code == code) code = 0;
    if (code) {
      // The nominal size is used instead of the PPD's rounded points: A4 given as 595 points wide
      // would come to 2099 tenths, not 2100.
      const QSizeF mm = QPageSize(QPageSize::id(int(code))).size(QPageSize::Millimeter);
      f.Size = {int(std::lround(mm.width() * 10)), int(std::lround(mm.height() * 10))};
    } else {
      // Built from the position in the PPD's media list, so the third entry gets the base code
      // plus 2 whatever the entries before it received.
      code = int16_t(kFirstPpdPaperCode + i);
      f.Size = {TenthsMm(m.Width), TenthsMm(m.Length)};
    }
    f.Code = code;
    forms.push_back(std::move(f));
  }
  return forms;
}

// The order is the PPD's media, the user-defined size, then the forms added at run time; the last
// two need a PPD that supports custom sizes. The mode affects only the size of the user-defined
// entry.
std::vector<PaperForm> PrinterDriver::Forms(const std::vector<uint8_t>& devMode) const {
  std::vector<PaperForm> forms = BaseForms();
  if (!FPpd->Custom().Supported) return forms;
  std::vector<uint8_t> bytes = devMode;
  DevModeA dm(bytes);
  PaperForm user;
  user.Name = "ユーザー定義サイズ"_sj;
  user.Code = DMPAPER_USER;
  // The custom size of the mode, each side only where its field is marked.
  user.Size = forms.empty() ? TPoint{2100, 2970} : forms.front().Size;
  if (dm.Short(dmoPaperSize) == DMPAPER_USER) {
    // With only the width marked as 1000, the form is 1000 wide and keeps the length of the first
    // form.
    if (dm.Has(DM_PAPERWIDTH) && dm.Short(dmoPaperWidth) > 0) user.Size.X = dm.Short(dmoPaperWidth);
    if (dm.Has(DM_PAPERLENGTH) && dm.Short(dmoPaperLength) > 0) user.Size.Y = dm.Short(dmoPaperLength);
  }
  user.PageSize = CustomPageSizeChoice(Points(user.Size.X), Points(user.Size.Y));
  forms.push_back(user);
  for (PaperForm& f : AddedForms(FName)) forms.push_back(std::move(f));
  return forms;
}

// A tray's code is its position in the PPD's list added to DMBIN_USER, so Resolve can turn a code
// back into the tray's key.
std::vector<PaperBin> PrinterDriver::Bins() const {
  std::vector<PaperBin> bins;
  if (const PrinterOption* slot = FPpd->FindOption("InputSlot"))
    for (std::size_t i = 0; i < slot->Choices.size(); ++i)
      bins.push_back({CutSjis(slot->Choices[i].Text, 23), int16_t(DMBIN_USER + i), slot->Choices[i].Key});
  return bins;
}

// Returns a copy, so callers can walk the list without holding the lock.
std::vector<PaperForm> AddedForms(const AnsiString& printer) {
  std::lock_guard lock(gFormsLock);
  auto it = AddedFormTable().find(printer);
  return it == AddedFormTable().end() ? std::vector<PaperForm>{} : it->second;
}

// Returns false, adding nothing, when custom sizes are unsupported, the name is empty or taken, or
// the size is not positive or outside the PPD's range.
bool PrinterDriver::AddForm(const AnsiString& name, TPoint size) {
  const CustomSizeRange& range = FPpd->Custom();
  const AnsiString cut = CutSjis(name, 63);
  if (!range.Supported || cut.empty() || size.X <= 0 || size.Y <= 0) return false;
  const double w = Points(size.X), l = Points(size.Y);
  // Allows for limits rounded in the PPD text: 1 mm is 2.8346 points, just under the generated
  // minimum of 2.84, and has to pass.
  constexpr double slack = 0.01;
  if (w < range.MinWidth - slack || w > range.MaxWidth + slack || l < range.MinLength - slack ||
      l > range.MaxLength + slack)
    return false;
  // The names are compared before the lock is taken, because Forms locks the same mutex through
  // AddedForms.
  for (const PaperForm& f : Forms(DefaultDevMode()))
    if (AnsiSameText(f.Name, cut)) return false;
  std::lock_guard lock(gFormsLock);
  auto& list = AddedFormTable()[FName];
  // The size is read before the entry is added, so the first added form gets kFirstAddedFormCode
  // itself.
  list.push_back({cut, int16_t(kFirstAddedFormCode + list.size()), size, CustomPageSizeChoice(w, l)});
  return true;
}

// Collects what the mode asks for, has the PPD resolve it, and then derives the form, margins and
// remaining fields from the PPD's answer rather than from the request.
PrinterDriver::Resolved PrinterDriver::Resolve(const std::vector<uint8_t>& devMode) const {
  std::vector<uint8_t> bytes = devMode;
  // Padding with zeros lets the fixed offsets be read; field marks that lie in the padding count
  // as unset.
  if (bytes.size() < std::size_t(DEVMODEA_SIZE)) bytes.resize(DEVMODEA_SIZE, 0);
  DevModeA in(bytes);
  const uint32_t fields = in.Fields();
  const std::vector<PaperForm> forms = Forms(bytes);

  PrinterOptions wanted = DecodeDriverOptions(in.DriverBytes());
  // These three are decided by the public fields below, so copies among the driver's private
  // options must not compete with them.
  for (const char* publicKey : {"PageSize", "InputSlot", "Resolution"}) wanted.erase(publicKey);
  // The paper code where it is marked (callers change it in place), else the form's name.
  const PaperForm* form = nullptr;
  if (fields & DM_PAPERSIZE)
    for (const PaperForm& f : forms)
      if (!form && f.Code == in.Short(dmoPaperSize)) form = &f;
  if (!form && (fields & DM_FORMNAME)) {
    const AnsiString formName = in.Name(dmoFormName);
    for (const PaperForm& f : forms)
      if (!form && !formName.empty() && f.Name == formName) form = &f;
  }
  if (form) wanted["PageSize"] = form->PageSize;
  const std::vector<PaperBin> bins = Bins();
  if (fields & DM_DEFAULTSOURCE)
    for (const PaperBin& b : bins)
      if (b.Code == in.Short(dmoDefaultSource)) wanted["InputSlot"] = b.Key;
  // Only positive values are dots per inch; Windows uses negative ones for named qualities.
  // Without a marked vertical resolution the horizontal one serves for both axes, and a pair the
  // PPD does not offer makes no request.
  if ((fields & DM_PRINTQUALITY) && in.Short(dmoPrintQuality) > 0) {
    const int x = in.Short(dmoPrintQuality);
    const int y = (fields & DM_YRESOLUTION) && in.Short(dmoYResolution) > 0 ? in.Short(dmoYResolution) : x;
    if (std::string choice = ResolutionChoice(*FPpd, x, y); !choice.empty()) wanted["Resolution"] = choice;
  }

  Resolved r;
  r.Options = FPpd->Resolve(wanted);
  const std::string pageSize = r.Options.count("PageSize") ? r.Options["PageSize"] : std::string();
  // The PPD may have settled on another page size than the one asked for. The requested form is
  // kept only if its size survived, which also tells apart forms sharing one page size; otherwise
  // the first form with the resolved size is taken.
  if (form && form->PageSize == pageSize) {
    r.Form = *form;
  } else {
    bool found = false;
    for (const PaperForm& f : forms)
      if (f.PageSize == pageSize && !found) {
        r.Form = f;
        found = true;
      }
    double w = 0, l = 0;
    // A custom size that matches no listed form becomes a user-defined one. If the text cannot be
    // read as a size, the first form stands in.
    if (!found && ParseCustomPageSize(pageSize, w, l))
      r.Form = {"ユーザー定義サイズ"_sj, DMPAPER_USER, {TenthsMm(w), TenthsMm(l)}, pageSize};
    else if (!found && !forms.empty())
      r.Form = forms.front();
  }
  if (const MediaSize* m = FPpd->FindMedia(r.Form.PageSize)) {
    r.WidthPt = m->Width;
    r.LengthPt = m->Length;
    r.Left = m->Left;
    r.Bottom = m->Bottom;
    r.Right = m->Right;
    r.Top = m->Top;
  } else {
    double w = 0, l = 0;
    // Without a readable custom size the form's own size is used, and a side that is not positive
    // falls back to A4's 2100 by 2970 tenths.
    if (!ParseCustomPageSize(r.Form.PageSize, w, l)) {
      w = Points(r.Form.Size.X > 0 ? r.Form.Size.X : 2100);
      l = Points(r.Form.Size.Y > 0 ? r.Form.Size.Y : 2970);
    }
    const CustomSizeRange& c = FPpd->Custom();
    r.WidthPt = w;
    r.LengthPt = l;
    // Margins are capped so that the edges cannot cross on small paper. With margins of 18 points
    // on a width of 20, Left is 10 and Right is raised from 2 to 10.
    r.Left = std::min(c.Left, w / 2);
    r.Bottom = std::min(c.Bottom, l / 2);
    r.Right = std::max(r.Left, w - c.Right);
    r.Top = std::max(r.Bottom, l - c.Top);
  }
  const int16_t orientation = in.Short(dmoOrientation);
  // An unmarked or unknown orientation leaves the page upright.
  if ((fields & DM_ORIENTATION) && (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE))
    r.Orientation = orientation;
  const int16_t copies = in.Short(dmoCopies);
  // Counts below 1 are ignored and larger ones are capped at 9999.
  if ((fields & DM_COPIES) && copies >= 1) r.Copies = std::min(copies, kMaxCopies);
  const int16_t color = in.Short(dmoColor);
  r.Color = FPpd->ColorDevice() ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
  // Monochrome is accepted on any printer, colour only where the PPD declares a colour device.
  if ((fields & DM_COLOR) && (color == DMCOLOR_MONOCHROME || (color == DMCOLOR_COLOR && FPpd->ColorDevice())))
    r.Color = color;
  // The tray is read from the PPD's answer, which can differ from the one requested. With no
  // matching tray the source remains DMBIN_FORMSOURCE.
  if (auto slot = r.Options.find("InputSlot"); slot != r.Options.end())
    for (const PaperBin& b : bins)
      if (b.Key == slot->second) r.Source = b.Code;
  auto res = r.Options.find("Resolution");
  // The chosen resolution is tried first, then the PPD's default, then 300. Both axes are set
  // again in the last case, since a failed parse can leave rejected values in them.
  if (!(res != r.Options.end() && ParseResolution(res->second, r.ResX, r.ResY)) &&
      !ParseResolution(FPpd->DefaultResolution(), r.ResX, r.ResY)) {
    r.ResX = r.ResY = 300;
  }
  return r;
}

// Sends an empty mode through the usual resolution, so the defaults follow the same rules as any
// other mode.
std::vector<uint8_t> PrinterDriver::DefaultDevMode() const { return Merge(EmptyDevModeA()); }

// Builds a fresh mode from the resolved settings instead of editing the given one, so that
// requests the PPD turned down do not survive. All the fields it fills are marked, which lets
// WithChoices change values without marking them again.
std::vector<uint8_t> PrinterDriver::Merge(const std::vector<uint8_t>& devMode) const {
  const Resolved r = Resolve(devMode);
  std::vector<uint8_t> out = EmptyDevModeA();
  DevModeA o(out);
  o.SetName(dmoDeviceName, FName);
  o.SetWord(dmoDriverVersion, 1);
  o.SetFields(DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
              DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION | DM_FORMNAME);
  o.SetShort(dmoOrientation, r.Orientation);
  o.SetShort(dmoPaperSize, r.Form.Code);
  // The field is a signed 16-bit number: a side of 200 inches is 50800 tenths and is stored as
  // 32767.
  o.SetShort(dmoPaperLength, int16_t(std::clamp(r.Form.Size.Y, 0, 32767)));
  o.SetShort(dmoPaperWidth, int16_t(std::clamp(r.Form.Size.X, 0, 32767)));
  o.SetShort(dmoScale, 100);
  o.SetShort(dmoCopies, r.Copies);
  o.SetShort(dmoDefaultSource, r.Source);
  o.SetShort(dmoPrintQuality, int16_t(r.ResX));
  o.SetShort(dmoColor, r.Color);
  o.SetShort(dmoYResolution, int16_t(r.ResY));
  o.SetName(dmoFormName, r.Form.Name);
  // These three already have public fields, so the driver's private part carries only the other
  // options.
  PrinterOptions rest = r.Options;
  for (const char* publicKey : {"PageSize", "InputSlot", "Resolution"}) rest.erase(publicKey);
  o.SetDriverBytes(EncodeDriverOptions(rest));
  return out;
}

PrinterOptions PrinterDriver::Choices(const std::vector<uint8_t>& devMode) const {
  return Resolve(devMode).Options;
}

// Applies PPD choices to a mode by way of the fields Resolve reads. Page size, tray and resolution
// go into public fields, since Resolve drops them from the private options; a choice that matches
// no form or tray, or is no valid resolution, leaves its field as it was.
std::vector<uint8_t> PrinterDriver::WithChoices(const std::vector<uint8_t>& devMode,
                                                const PrinterOptions& choices) const {
  std::vector<uint8_t> bytes = Merge(devMode);
  DevModeA dm(bytes);
  PrinterOptions rest = DecodeDriverOptions(dm.DriverBytes());
  for (const auto& [key, choice] : choices) {
    if (key == "PageSize") {
      for (const PaperForm& f : Forms(bytes))
        if (f.PageSize == choice) {
          // Code and name are set together, because Resolve tries the code first and turns to the
          // name only when the code matches nothing.
          dm.SetShort(dmoPaperSize, f.Code);
          dm.SetName(dmoFormName, f.Name);
          break;
        }
    } else if (key == "InputSlot") {
      for (const PaperBin& b : Bins())
        if (b.Key == choice) dm.SetShort(dmoDefaultSource, b.Code);
    } else if (key == "Resolution") {
      int x = 0, y = 0;
      if (ParseResolution(choice, x, y)) {
        dm.SetShort(dmoPrintQuality, int16_t(x));
        dm.SetShort(dmoYResolution, int16_t(y));
      }
    } else {
      rest[key] = choice;
    }
  }
  dm.SetDriverBytes(EncodeDriverOptions(rest));
  // Merged once more, so that the PPD settles the new combination and the other fields follow it.
  return Merge(bytes);
}

// The values describe the upright paper even in landscape; GeometryOf turns them. Only the
// resolutions are swapped here, 600 by 1200 becoming 1200 by 600.
PageSetup PrinterDriver::Setup(const std::vector<uint8_t>& devMode) const {
  const Resolved r = Resolve(devMode);
  PageSetup s;
  s.PaperWidth = r.WidthPt;
  s.PaperLength = r.LengthPt;
  s.MarginLeft = r.Left;
  s.MarginBottom = r.Bottom;
  // Turns an edge into a margin width: on paper 595.28 points wide, a right edge at 577.28 leaves
  // 18. An edge beyond the paper gives zero.
  s.MarginRight = std::max(0.0, r.WidthPt - r.Right);
  s.MarginTop = std::max(0.0, r.LengthPt - r.Top);
  s.Landscape = r.Orientation == DMORIENT_LANDSCAPE;
  // The axes turn with the page.
  s.ResX = s.Landscape ? r.ResY : r.ResX;
  s.ResY = s.Landscape ? r.ResX : r.ResY;
  return s;
}

PrinterOptions PrinterDriver::JobOptions(const std::vector<uint8_t>& devMode) const {
  const Resolved r = Resolve(devMode);
  PrinterOptions o = r.Options;
  // The PPD does not know this option, so it is not passed on with the job.
  if (!FPpd->FindOption("Resolution")) o.erase("Resolution");
  o["copies"] = std::to_string(r.Copies);
  // The document lies on the paper as it is fed: nothing is to be turned or fitted.
  o["orientation-requested"] = "3";
  o["print-scaling"] = "none";
  return o;
}

// Sizes are given in millimetres and converted at 72 points to 25.4 mm, so A4's 210 becomes
// 595.28. The B sizes are the Japanese ones: B4 is 257 by 364, larger than the ISO sheet of that
// name.
std::vector<GeneratedPaper> StandardPapers() {
  auto mm = [](const char* key, const AnsiString& text, double w, double l) {
    return GeneratedPaper{key, text, w * 72 / 25.4, l * 72 / 25.4};
  };
  return {mm("A3", "A3", 297, 420),
          mm("A4", "A4", 210, 297),
          mm("A5", "A5", 148, 210),
          mm("A6", "A6", 105, 148),
          mm("B4", "B4 (JIS)", 257, 364),
          mm("B5", "B5 (JIS)", 182, 257),
          mm("B6", "B6 (JIS)", 128, 182),
          mm("Letter", "レター"_sj, 215.9, 279.4),
          mm("Legal", "リーガル"_sj, 215.9, 355.6),
          mm("Postcard", "はがき"_sj, 100, 148)};
}

// Produces a complete PPD for a colour printer without margins that accepts custom sizes. Keys
// pass through PpdKey wherever they are written, so that the sections refer to the same names.
std::string MakePpdText(const AnsiString& nickName, const std::vector<GeneratedPaper>& papers,
                        const std::string& defaultPaper, const std::vector<int>& resolutions,
                        int defaultResolution) {
  const std::string nick = PpdText(nickName);
  std::string t;
  auto line = [&t](const std::string& s) { t += s + "\n"; };
  line("*PPD-Adobe: \"4.3\"");
  line("*FormatVersion: \"4.3\"");
  line("*FileVersion: \"1.0\"");
  line("*LanguageVersion: Japanese");
  // The PPD name for Shift-JIS, which lets the Japanese texts below go in without conversion.
  line("*LanguageEncoding: JIS83-RKSJ");
  line("*PCFileName: \"VALDERN.PPD\"");
  line("*Manufacturer: \"Valdernest\"");
  line("*Product: \"(" + nick + ")\"");
  line("*ModelName: \"" + nick + "\"");
  line("*ShortNickName: \"" + nick + "\"");
  line("*NickName: \"" + nick + "\"");
  line("*PSVersion: \"(3010.000) 0\"");
  line("*LanguageLevel: \"3\"");
  line("*ColorDevice: True");
  line("*DefaultColorSpace: RGB");
  line("*FileSystem: False");
  line("*LandscapeOrientation: Plus90");
  line("*TTRasterizer: Type42");
  // The first paper is the default unless defaultPaper matches one of the list. Both sides are
  // compared as written keys, and an empty list falls back to "A4".
  std::string first = papers.empty() ? "A4" : PpdKey(papers.front().Key);
  for (const GeneratedPaper& p : papers)
    if (PpdKey(p.Key) == PpdKey(defaultPaper)) first = PpdKey(p.Key);
  const std::string sizeText = PpdText("用紙サイズ"_sj);
  // Both options list the same papers with the same default.
  for (const char* opt : {"PageSize", "PageRegion"}) {
    line(std::string("*OpenUI *") + opt + "/" + sizeText + ": PickOne");
    line(std::string("*OrderDependency: 10 AnySetup *") + opt);
    line(std::string("*Default") + opt + ": " + first);
    for (const GeneratedPaper& p : papers)
      line(std::string("*") + opt + " " + PpdKey(p.Key) + "/" + PpdText(p.Text) + ": \"\"");
    line(std::string("*CloseUI: *") + opt);
  }
  line("*DefaultImageableArea: " + first);
  // The printable area starts at 0 0 and covers the whole sheet.
  for (const GeneratedPaper& p : papers)
    line("*ImageableArea " + PpdKey(p.Key) + "/" + PpdText(p.Text) + ": \"0 0 " + Num(p.Width) + " " +
         Num(p.Length) + "\"");
  line("*DefaultPaperDimension: " + first);
  for (const GeneratedPaper& p : papers)
    line("*PaperDimension " + PpdKey(p.Key) + "/" + PpdText(p.Text) + ": \"" + Num(p.Width) + " " + Num(p.Length) +
         "\"");
  // Custom sizes from 1 mm to the largest page a PDF holds (200 inches).
  line("*VariablePaperSize: True");
  line("*MaxMediaWidth: \"14400\"");
  line("*MaxMediaHeight: \"14400\"");
  line("*HWMargins: 0 0 0 0");
  line("*CustomPageSize True: \"\"");
  line("*ParamCustomPageSize Width: 1 points 2.84 14400");
  line("*ParamCustomPageSize Height: 2 points 2.84 14400");
  line("*ParamCustomPageSize WidthOffset: 3 points 0 0");
  line("*ParamCustomPageSize HeightOffset: 4 points 0 0");
  line("*ParamCustomPageSize Orientation: 5 int 0 0");
  // With no resolutions the option is left out, and JobOptions then sends none. The default is
  // written as given, so it should be one of the listed values.
  if (!resolutions.empty()) {
    line("*OpenUI *Resolution/" + PpdText("解像度"_sj) + ": PickOne");
    line("*OrderDependency: 20 AnySetup *Resolution");
    line("*DefaultResolution: " + std::to_string(defaultResolution) + "dpi");
    // Keys such as "600dpi" have the form that ParseResolution reads back.
    for (int r : resolutions) line("*Resolution " + std::to_string(r) + "dpi/" + std::to_string(r) + " dpi: \"\"");
    line("*CloseUI: *Resolution");
  }
  line("*DefaultFont: Courier");
  line("*Font Courier: Standard \"(002.004S)\" Standard ROM");
  return t;
}

}  // namespace vn::printing
