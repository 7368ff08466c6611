#pragma once
// A sheet of ten business cards (91 x 55 mm, two columns of five on A4)
// with one design for every label: a black 10 mm square 5 mm in from the
// face's corner (the marker the tests look for) and the profile's name, and
// a profile database of numbered records "Name01", "Name02", ...
#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/app_frame.h"
#include "graphics/formats/picture_registry.h"
#include "label/document.h"
#include "label/label_init.h"
#include "layout/layout_init.h"
#include "layout/objects/rect_objects.h"
#include "paper/paper_info.h"
#include "platform/gdi/text_api.h"
#include "platform/registry/registry.h"
#include "platform/vcl/application.h"
#include "printing/print_site.h"
#include "printing/printer_fixtures.h"

namespace vn::test {

constexpr int kCardW = 910, kCardH = 550, kCardLeft = 140, kCardTop = 110;
// The marker, in label units.
constexpr TRect kMarker{50, 50, 150, 150};
// Where the name goes, in label units.
constexpr TRect kNameBox{250, 200, 880, 320};

inline void InitPrintTests() {
  static bool done = false;
  if (done) return;
  done = true;
  vn::graphics::InitializePictureFormats();
  InitializeLayoutModule();
  vn::paper::RegisterPaperClasses();
  InitializeLabelModule();
  vn::InstallCanvasText();
}

inline std::unique_ptr<TMatrixPaperInfo> CardPaper() {
  auto p = std::make_unique<TMatrixPaperInfo>();
  p->SetPaperName("Cards 10");
  p->SetWidth(2100);
  p->SetHeight(2970);
  p->SetLeftOffset(kCardLeft);
  p->SetTopOffset(kCardTop);
  p->SetFaceWidth(kCardW);
  p->SetFaceHeight(kCardH);
  p->SetFaceCountX(2);
  p->SetFaceCountY(5);
  return p;
}

// The name text: profile field 1 (bound field number 2).
TDrawObject* NewNameText();
// A 240 x 180 picture (a ramp with a dark disc) filling r.
TDrawObject* NewPicture(const TRect& r);

inline TDrawObject* NewMarker() {
  auto* r = new TLORect;
  r->FillColor().SetColor(clBlack);
  r->FrameColor().SetColor(clBlack);
  r->SetFrameWidth(0);
  r->SetFillInside(true);
  r->SetObjectRect(kMarker);
  return r;
}

inline std::unique_ptr<TLabelData> CardDocument(bool withName = true) {
  InitPrintTests();
  auto doc = std::make_unique<TLabelData>();
  doc->SetPaperInfo(CardPaper().get());
  doc->SetSeparatelyDesign(false);
  TDOList list;
  // Written topmost first.
  if (withName) list.Add(NewNameText());
  list.Add(NewMarker());
  doc->WriteLabelObjects(0, list);
  list.FreeObjects();
  return doc;
}

// A face's top-left corner on the sheet, 0.1 mm.
inline TPoint CardCorner(int position) {
  return {kCardLeft + (position % 2) * kCardW, kCardTop + (position / 2) * kCardH};
}

// The marker's dark box within the card at position on a page rendered at
// 254 dpi (one pixel a document unit), shifted by offset.
inline QRect MarkerBox(const QImage& page, int position, TPoint offset = {0, 0}) {
  const TPoint c = CardCorner(position);
  const QRect window(c.X + offset.X + 20, c.Y + offset.Y + 20, 180, 180);
  QRect box = DarkBox(page.copy(window));
  return box.isEmpty() ? box : box.translated(window.topLeft());
}

// The application's printer is the PDF printer writing into path.
class PdfPrintScope {
 public:
  explicit PdfPrintScope(const std::string& path)
      : FPrinters([] {
          auto source = std::make_unique<FakePrinterSource>();
          source->Add(vn::printing::PdfPrinterName(), vn::printing::CreatePdfPrinter());
          return std::unique_ptr<vn::printing::PrinterSource>(std::move(source));
        }()),
        FFile(path) {}

 private:
  ScopedPrinters FPrinters;
  ScopedPdfFile FFile;
};

// Settings and messages of a program frame for a test's length; message
// boxes answer OK and are recorded.
class ScopedAppFrame {
 public:
  ScopedAppFrame() {
    vn::vcl::EnsureQtApplication();
    FRoot = TestFolder("vn-frame-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    vn::registry::SetStoreFile((FRoot / "settings").string());
    FFrame = std::make_unique<TAppFrame>();
    TStringList table;
    FillDefaultMacroTable(table);
    FFrame->SetMacro(table);
    FFrame->SetBuiltInMacros("/opt/vn/bin/valdernest");
    FFrame->SetOnMessageBox([this](const AnsiString& text, const TBitBtnKinds&, int, int) {
      Shown.push_back(text);
      return Answer;
    });
  }
  ~ScopedAppFrame() {
    FFrame.reset();
    vn::registry::SetStoreFile("");
  }
  std::vector<AnsiString> Shown;
  TModalResult Answer = mrOk;

 private:
  std::filesystem::path FRoot;
  std::unique_ptr<TAppFrame> FFrame;
};

inline int PdfPageCount(const std::string& path) {
  const std::string info = RunOutput("pdfinfo '" + path + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The text pdftotext finds in a rectangle (0.1 mm) of a page.
inline std::string PdfTextIn(const std::string& path, int page, const TRect& r) {
  return RunOutput("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " -r 254 -x " +
                   std::to_string(r.Left) + " -y " + std::to_string(r.Top) + " -W " + std::to_string(r.Width()) +
                   " -H " + std::to_string(r.Height()) + " '" + path + "' - 2>/dev/null");
}

}  // namespace vn::test
