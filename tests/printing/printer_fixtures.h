#pragma once
// Printers for the tests: a label printer's PPD written here, a printer
// whose jobs land in a file as a print queue would get them, a source of
// such printers in place of the system's, the PDF printer's file prompt
// answered, and the PDF peers (pdfinfo, pdftoppm) read back.
#include <QImage>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/printing/printer.h"
#include "platform/printing/printer_source.h"

namespace vn::test {

// A4 (margins 12 pt left and right, 18 pt bottom, 24 pt top), Letter,
// Postcard, "Card" (no standard size), custom sizes from 50 to 400 mm,
// two bins, 300 dpi and 600 x 1200 dpi, and a media type that manual feed
// does not take.
inline std::string LabelPrinterPpd(bool customSizes = true) {
  std::string t = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "VNLABEL.PPD"
*Manufacturer: "Valdernest"
*Product: "(Label Printer)"
*ModelName: "Valdernest Label Printer"
*ShortNickName: "VN Label Printer"
*NickName: "Valdernest Label Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenGroup: General/General
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize Letter/US Letter: ""
*PageSize Postcard/Postcard: ""
*PageSize Card/Card 60x90: ""
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: ""
*PageRegion Letter/US Letter: ""
*PageRegion Postcard/Postcard: ""
*PageRegion Card/Card 60x90: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 18 583.28 817.89"
*ImageableArea Letter/US Letter: "18 36 594 756"
*ImageableArea Postcard/Postcard: "0 0 283.46 419.53"
*ImageableArea Card/Card 60x90: "0 0 170.08 255.12"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595.28 841.89"
*PaperDimension Letter/US Letter: "612 792"
*PaperDimension Postcard/Postcard: "283.46 419.53"
*PaperDimension Card/Card 60x90: "170.08 255.12"
*OpenUI *InputSlot/Paper Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Auto
*InputSlot Auto/Automatic: ""
*InputSlot Manual/Manual Feed: ""
*CloseUI: *InputSlot
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 20 AnySetup *Resolution
*DefaultResolution: 300dpi
*Resolution 300dpi/300 dpi: ""
*Resolution 600x1200dpi/600 x 1200 dpi: ""
*CloseUI: *Resolution
*OpenUI *MediaType/Media Type: PickOne
*OrderDependency: 20 AnySetup *MediaType
*DefaultMediaType: Plain
*MediaType Plain/Plain Paper: ""
*MediaType Label/Label Sheet: ""
*CloseUI: *MediaType
*CloseGroup: General
*UIConstraints: *InputSlot Manual *MediaType Label
*UIConstraints: *MediaType Label *InputSlot Manual
)PPD";
  if (customSizes)
    t += R"PPD(*VariablePaperSize: True
*MaxMediaWidth: "1133.86"
*MaxMediaHeight: "1133.86"
*HWMargins: 6 6 6 6
*CustomPageSize True: ""
*ParamCustomPageSize Width: 1 points 141.73 1133.86
*ParamCustomPageSize Height: 2 points 141.73 1133.86
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
)PPD";
  t += "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n";
  return t;
}

// What a file printer's last job left.
struct FileJob {
  std::string Path;
  AnsiString Title;
  vn::printing::PrinterOptions Options;
  int Count = 0;
};

// Delivers each job's PDF to a file, as a print queue receives it.
class FileOutput : public vn::printing::JobOutput {
 public:
  FileOutput(std::shared_ptr<FileJob> job, bool turns) : FJob(std::move(job)), FTurns(turns) {}
  ~FileOutput() override { Discard(); }
  bool Open(const AnsiString&, std::string& sysPath) override {
    FTemp = FJob->Path + ".part";
    std::ofstream(FTemp).close();
    sysPath = FTemp;
    return true;
  }
  void Commit(const AnsiString& title, const vn::printing::PrinterOptions& options) override {
    std::filesystem::rename(FTemp, FJob->Path);
    FTemp.clear();
    FJob->Title = title;
    FJob->Options = options;
    ++FJob->Count;
  }
  void Discard() override {
    if (!FTemp.empty()) std::filesystem::remove(FTemp);
    FTemp.clear();
  }
  bool TurnsLandscape() const override { return FTurns; }

 private:
  std::shared_ptr<FileJob> FJob;
  bool FTurns;
  std::string FTemp;
};

class FilePrinterDriver : public vn::printing::PrinterDriver {
 public:
  FilePrinterDriver(const AnsiString& name, std::shared_ptr<vn::printing::PpdFile> ppd,
                    std::shared_ptr<FileJob> job, bool turns = true)
      : PrinterDriver(name, "FILE:", std::move(ppd)), FJob(std::move(job)), FTurns(turns) {}
  std::unique_ptr<vn::printing::JobOutput> CreateOutput() const override {
    return std::make_unique<FileOutput>(FJob, FTurns);
  }

 private:
  std::shared_ptr<FileJob> FJob;
  bool FTurns;
};

// A fixed list of printers; a name without a driver is listed but cannot be opened.
class FakePrinterSource : public vn::printing::PrinterSource {
 public:
  std::vector<AnsiString> Order;
  std::map<AnsiString, std::shared_ptr<vn::printing::PrinterDriver>> Drivers;
  AnsiString Default;
  void Add(const AnsiString& name, std::shared_ptr<vn::printing::PrinterDriver> driver) {
    Order.push_back(name);
    Drivers[name] = std::move(driver);
  }
  std::vector<AnsiString> Names() override { return Order; }
  AnsiString DefaultName() override { return Default; }
  std::shared_ptr<vn::printing::PrinterDriver> Open(const AnsiString& name) override {
    auto it = Drivers.find(name);
    return it == Drivers.end() ? nullptr : it->second;
  }
};

// The source and a fresh application printer for a test's length.
class ScopedPrinters {
 public:
  explicit ScopedPrinters(std::unique_ptr<vn::printing::PrinterSource> source)
      : FOld(vn::printing::SetPrinterSource(std::move(source))), FOldPrinter(SetPrinter(nullptr)) {}
  ~ScopedPrinters() {
    SetPrinter(std::move(FOldPrinter));
    vn::printing::SetPrinterSource(std::move(FOld));
  }

 private:
  std::unique_ptr<vn::printing::PrinterSource> FOld;
  std::unique_ptr<TPrinter> FOldPrinter;
};

// The PDF printer's prompt answers with a file (or declines) for a test's length.
class ScopedPdfFile {
 public:
  explicit ScopedPdfFile(std::optional<std::string> file, AnsiString* askedTitle = nullptr)
      : FOld(vn::printing::SetPdfFileChooser([file, askedTitle](const AnsiString& title, AnsiString& name) {
          if (askedTitle) *askedTitle = title;
          if (!file) return false;
          name = Utf8ToSjis(*file);
          return true;
        })) {}
  ~ScopedPdfFile() { vn::printing::SetPdfFileChooser(std::move(FOld)); }

 private:
  vn::printing::PdfFileChooser FOld;
};

// A folder of the test's own.
inline std::filesystem::path TestFolder(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string RunOutput(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    pclose(p);
  }
  return out;
}

struct PdfPage {
  int Pages = 0;
  double Width = 0, Height = 0;  // points, as the page is shown
  int Rotation = 0;
};

// pdfinfo's account of a file's first page (or of page n).
inline PdfPage ReadPdfInfo(const std::string& path, int page = 1) {
  const std::string text = RunOutput("pdfinfo -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                     path + "' 2>/dev/null");
  PdfPage p;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pages:", 0) == 0) p.Pages = std::stoi(line.substr(6));
    auto size = line.find("size:");
    if (line.rfind("Page", 0) == 0 && size != std::string::npos)
      std::sscanf(line.c_str() + size + 5, "%lf x %lf", &p.Width, &p.Height);
    auto rot = line.find("rot:");
    if (line.rfind("Page", 0) == 0 && rot != std::string::npos) p.Rotation = std::stoi(line.substr(rot + 4));
  }
  return p;
}

// Page n rendered by pdftoppm in grey at dpi (rotation applied, as shown).
inline QImage RenderPdfPage(const std::string& path, int page, int dpi) {
  const std::string base = path + ".render";
  if (std::system(("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                   std::to_string(page) + " -singlefile '" + path + "' '" + base + "' 2>/dev/null")
                      .c_str()) != 0)
    return QImage();
  QImage image(QString::fromStdString(base + ".pgm"));
  std::filesystem::remove(base + ".pgm");
  return image;
}

// The bounding box of the dark pixels (below 128) of an image; empty when none.
inline QRect DarkBox(const QImage& image) {
  int l = image.width(), t = image.height(), r = -1, b = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
      }
  return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

}  // namespace vn::test
