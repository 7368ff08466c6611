// The print-only package: what it holds, the reduced document in it, and
// the open document left as it was.
#include "editor/print_only_package.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "base/packed_archive_format.h"
#include "base/resource_list.h"
#include "base/self_extractor_builder.h"
#include "base/zlib_container.h"
#include "editor/editor_fixture.h"
#include "printing/print_dialog.h"
#include "printing/print_only_viewer.h"
#include "printing/print_site.h"
#include "printing/printer_fixtures.h"
#include "platform/printing/printer_source.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"
#include "layout/objects/back_image.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/designers.h"
#include "paper/paper_info.h"
#include "platform/gdi/graphic.h"

using namespace vn::test;

namespace {

// The tests save a package from the open document, then take it apart again: the resource holding
// the archive is found, its entries are read, and packed ones are inflated into these name and
// data pairs. One test loads the document entry back and inspects its objects and pictures.
// Another writes the entries to disk, opens them in the viewer and compares its printed pages with
// the program's own.
struct TEntry {
  std::string Name;
  std::string Data;
};

// Every entry of the package's archive, unpacked.
std::vector<TEntry> PackageEntries(const std::string& File) {
  TResourceList res;
  res.LoadFromFile(vn::Utf8ToSjis(File));
  const int type = res.Types().IndexOf("RT_RCDATA");
  // A failed EXPECT does not leave the function, so each lookup is followed by a plain test that
  // returns an empty list before the index is used.
  EXPECT_GE(type, 0);
  if (type < 0) return {};
  const int name = res.GetNames(type).IndexOf(SMainLZData);
  EXPECT_GE(name, 0);
  if (name < 0) return {};
  TMemoryStream& lz = res.GetData(type, name);
  const std::string archive(static_cast<const char*>(lz.Memory()), static_cast<size_t>(lz.Size()));
  std::vector<TEntry> out;
  // The reader fetches bytes through this callback, which copies from the string in memory. A
  // request past the end throws, so a truncated archive cannot pass as a shorter one.
  for (const auto& e : vn::base::archive::ReadEntries(archive.size(), [&](uint64_t at, void*buffer, size_t n) {
         if (at + n > archive.size()) throw std::runtime_error("short");
         std::memcpy(buffer, archive.data() + at, n);
       })) {
    // The header is read from the same stream that is then decompressed, so the order matters: the
    // first call yields the unpacked size and leaves the stream at the data. An entry that isn't
    // marked as packed, or whose header is not recognised, keeps its stored bytes.
    TStringStream s(archive.substr(e.DataPosition, e.Record.StoredSize));
    std::string data = archive.substr(e.DataPosition, e.Record.StoredSize);
    int32_t size = -1;
    if (e.Record.Packed && ReadZLIBHeader(s, size)) {
      TStringStream unpacked;
      ZLIBDecompressStream(s, unpacked, size);
      data = unpacked.DataString();
    }
    out.push_back({e.Record.Name, data});
  }
  return out;
}

class PrintOnlyPackageTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    main = &Start();
    doc = main->LabelData();
    // Stops the setup before a missing document can be used.
    ASSERT_NE(doc, nullptr);
    main->ShowSheet();
  }
  struct TBox {
    TRect R;
    TColor Colour;
    bool DontPrint = false;
  };
  // Writes to the document's current sheet, so the sheet must be selected first. The rectangles
  // belong to the local list and are gone when the method returns.
  void PutRects(int LabelNo, std::initializer_list<TBox> Boxes) {
    TOwnedDOList list;
    for (const TBox& b : Boxes) {
      auto rect = std::make_unique<TLORect>();
      rect->SetObjectRect(b.R);
      rect->SetFillInside(true);
      rect->FillColor().SetColor(b.Colour);
      rect->SetDontPrint(b.DontPrint);
      list.Add(std::move(rect));
    }
    doc->WriteLabelObjects(LabelNo, list.List());
  }
  TfrmMain* main = nullptr;
  TLabelData* doc = nullptr;
};

TEST_F(PrintOnlyPackageTest, APackageWithoutItsViewerIsNotWritten) {
  // The macro value names the viewer program to pack. With no such program, one message is
  // expected and no target file.
  dataMain->AppFrame1->Macro().SetValues("PrintOnlyExe", "NoSuchViewer");
  const std::string target = (root / "out.run").string();
  SavePrintOnlyPackage(*main, vn::Utf8ToSjis(target));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Utf8(shown[0].Text), Utf8("必要なファイル「NoSuchViewer」が開けませんでした"_sj));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(PrintOnlyPackageTest, ThePackageHoldsTheReducedDocumentAndNoProfileData) {
  // The stub stands in for the viewer: only its presence matters here.
  dataMain->AppFrame1->Macro().SetValues("PrintOnlyExe", "VN6Ex");
  while (doc->GetSheetCount() < 3) doc->NewSheet();
  TProfileInfo2 profile;
  profile.InitFields();
  // An unusual text, so finding it in an entry could only mean that profile data was carried over.
  profile.SetValue(1, "Zebulon Quartermain-7731");
  // A photo of stripes no rendering makes: its rows stand in the file as they are.
  TBitmap photo;
  photo.SetPixelFormat(pf24bit);
  photo.SetSize(64, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x)
      photo.Canvas().SetPixels(x, y, TColor((x * 37 + y * 11) % 251 * 0x010203 & 0xFFFFFF));
  profile.FacePicture().Assign(&photo);
  doc->SetProfileInfo(profile);
  const std::string original = (root / "original.kd6").string();
  doc->SaveToFile(vn::Utf8ToSjis(original));
  // Builds the bytes of pixels 8 to 39 of row 3, high colour byte first, which for a TColor is
  // blue, green, red as in a 24-bit bitmap row. At x = 8 the pattern gives (296 + 33) % 251 = 78,
  // so the colour is 0x4E9CEA and the row starts 4E 9C EA.
  const std::string photoRow = [&] {
    std::string row;
    for (int x = 8; x < 40; ++x) {
      const TColor c = photo.Canvas().Pixels(x, 3);
      row += char(c >> 16 & 0xFF);
      row += char(c >> 8 & 0xFF);
      row += char(c & 0xFF);
    }
    return row;
  }();
  // Without this check, the later searches that must find nothing could pass merely because the
  // byte pattern was wrong.
  ASSERT_NE(ReadBytes(original).find(photoRow), std::string::npos) << "the document holds the photo as it is";
  doc->SetCurrentSheetNo(0);
  doc->SetSeparatelyDesign(true);
  PutRects(0, {{{0, 0, 300, 300}, clRed}});
  // Label 1 differs from label 0, so the picture in the package tells which of them was used.
  PutRects(1, {{{0, 0, 300, 300}, clBlue, true}, {{400, 0, 700, 300}, clRed}});
  doc->SetCurrentSheetNo(2);
  doc->SetSeparatelyDesign(true);
  // The third sheet is given an object here so that its absence from the package proves it was
  // removed.
  PutRects(0, {{{0, 0, 300, 300}, clGreen}});
  doc->SetCurrentSheetNo(0);
  // Label 1 and the modified flag are set before saving so that a change to either by the save
  // would be noticed.
  doc->SetCurrentLabelNo(1);
  doc->SetModified(true);

  const std::string target = (root / "cards.run").string();
  SavePrintOnlyPackage(*main, vn::Utf8ToSjis(target));
  EXPECT_TRUE(shown.empty());
  ASSERT_TRUE(std::filesystem::exists(target));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // The open document is as it was.
  EXPECT_TRUE(doc->Modified());
  EXPECT_EQ(doc->CurrentSheetNo(), 0);
  EXPECT_EQ(doc->CurrentLabelNo(), 1);

  const std::vector<TEntry> entries = PackageEntries(target);
  std::vector<std::string> names;
  for (const TEntry& e : entries) names.push_back(e.Name);
  // The order matters as well as the names, since the first entry is loaded as the document below.
  EXPECT_EQ(names, (std::vector<std::string>{"VN6Ex.kd6", "VN6Ex", "VN6Ex.ppr"}));
  for (const TEntry& e : entries) {
    EXPECT_EQ(e.Data.find("Zebulon Quartermain-7731"), std::string::npos) << e.Name;
    EXPECT_EQ(e.Data.find(photoRow), std::string::npos) << e.Name;
  }

  ASSERT_FALSE(entries.empty());
  // The stream in the block below is a temporary, so the file is flushed and closed before it is
  // loaded.
  const std::string kd6 = (root / "unpacked.kd6").string();
  { std::ofstream(kd6, std::ios::binary) << entries[0].Data; }
  TLabelData copy;
  copy.LoadFromFile(vn::Utf8ToSjis(kd6));
  ASSERT_EQ(copy.GetSheetCount(), 3);
  EXPECT_EQ(copy.CurrentSheetNo(), 0);
  // A profile with nothing but its initial fields is the reference for one stripped of personal
  // values.
  TProfileInfo2 names2;
  names2.InitFields();
  EXPECT_EQ(copy.Profile().GetValues().Text(), names2.GetValues().Text()) << "the field names only";
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    copy.SetCurrentSheetNo(s);
    EXPECT_FALSE(copy.SeparatelyDesign());
    TOwnedDOList objects;
    copy.ReadLabelObjects(0, objects.List());
    if (s == 2) {
      EXPECT_EQ(objects.Count(), 0) << "the third sheet has no objects";
      continue;
    }
    ASSERT_EQ(objects.Count(), 1);
    auto* back = dynamic_cast<TLOBackImageV3*>(objects.List().Items(0));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->Selectable());
    TRect bleed;
    copy.GetPaperInfo()->GetFaceBleedRect(0, bleed);
    // The bleed rectangle is moved to the origin: only its size counts, so the picture covers the
    // face together with its bleed.
    EXPECT_EQ(back->ObjectRect(), (TRect{0, 0, bleed.Width(), bleed.Height()}));
    // The front shows label 1 at 360 %: its red rectangle is there, its
    // blue one is not printed, so the picture is blank where it would be.
    TSafetyBitmap& picture = back->FillColor().GetBitmap();
    ASSERT_GT(picture.Width(), 0);
    if (s == 0) {
      // Pixel 10 is about 7 tenths of a millimetre from the edge at this scale, well inside the
      // blue rectangle's 0 to 300.
      const TColor c = picture.Canvas().Pixels(10, 10);
      EXPECT_EQ(c & 0xFFFFFF, 0xFFFFFFu) << std::hex << c;
      // The centre of the red rectangle, (550, 150) in tenths of a millimetre, is converted to
      // pixels at 96 dpi and enlarged 3.6 times, giving (748, 204).
      const int x = static_cast<int>(550 * 96.0 / 254.0 * 3.6), y = static_cast<int>(150 * 96.0 / 254.0 * 3.6);
      EXPECT_EQ(picture.Canvas().Pixels(x, y) & 0xFFFFFF, clRed & 0xFFFFFF);
    }
  }
}

// The main program's print of a sheet, through the print site with the
// dialog's choices as they stand.
void PrintSheetToPdf(TLabelData& Doc, int Sheet, const std::string& File) {
  // The document is left on this sheet afterwards. The PDF file name has to stay in scope until
  // Print() returns.
  Doc.SetCurrentSheetNo(Sheet);
  ScopedPdfFile answer(File);
  TPrintSpec spec;
  FillPrintSpec(spec);
  TPrintSite site(&Doc, &spec, nullptr);
  site.Print();
}

// Counts pixels darker than mid grey, which measures the amount of ink where a bounding box gives
// only its extent.
int DarkPixels(const QImage& Image) {
  int n = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x) n += qGray(Image.pixel(x, y)) < 128;
  return n;
}

TEST_F(PrintOnlyPackageTest, TheViewerPrintsBothSidesAsTheProgramDoes) {
  // The PDF printer is the only one added, and the replacement lasts until the end of the test.
  auto source = std::make_unique<FakePrinterSource>();
  source->Add(vn::printing::PdfPrinterName(), vn::printing::CreatePdfPrinter());
  ScopedPrinters printers(std::move(source));
  ASSERT_GE(doc->GetSheetCount(), 2);
  for (int s = 0; s < 2; ++s) {
    doc->SetCurrentSheetNo(s);
    doc->SetSeparatelyDesign(false);
    // The two sides get rectangles in different places, so printing the wrong side would show in
    // the comparison.
    PutRects(0, {{s == 0 ? TRect{60, 60, 400, 250} : TRect{450, 300, 850, 500}, clBlack}});
  }
  doc->SetCurrentSheetNo(0);
  doc->SetCurrentLabelNo(0);
  const std::string target = (root / "cards.run").string();
  SavePrintOnlyPackage(*main, vn::Utf8ToSjis(target));
  ASSERT_TRUE(shown.empty());
  const std::vector<TEntry> entries = PackageEntries(target);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].Name, "VN6Pr");
  const std::filesystem::path unpacked = root / "unpacked";
  std::filesystem::create_directories(unpacked);
  for (const TEntry& e : entries) std::ofstream(unpacked / e.Name, std::ios::binary) << e.Data;

  TfrmPrintOnly viewer;
  viewer.LoadDocument(vn::Utf8ToSjis((unpacked / "VN6Pr.kd6").string()));
  viewer.Show();
  EXPECT_EQ(viewer.tabSheets->Tabs()->Count(), doc->GetSheetCount());
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s);
    const std::string ours = (root / ("viewer" + std::to_string(s) + ".pdf")).string();
    const std::string theirs = (root / ("program" + std::to_string(s) + ".pdf")).string();
    PrintSheetToPdf(*doc, s, theirs);
    viewer.ShowSheet(s);
    EXPECT_EQ(viewer.LabelData()->CurrentSheetNo(), s);
    {
      ScopedPdfFile answer(ours);
      // The answer is registered before PrintSheet() opens the dialog. If the expected dialog is
      // not found, the active form is cancelled so that the test fails instead of waiting forever.
      WhenModal([&viewer] {
        // The dialog belongs to the viewer's window.
        auto* dialog = dynamic_cast<TfrmPrintPaper*>(viewer.FindComponent("frmPrintPaper"));
        if (!dialog) {
          ADD_FAILURE() << "no print dialog";
          if (auto* f = Screen->ActiveForm()) f->SetModalResult(mrCancel);
          return;
        }
        dialog->btnStart->Click();
      });
      EXPECT_TRUE(viewer.PrintSheet());
    }
    const QImage a = RenderPdfPage(ours, 1, 150), b = RenderPdfPage(theirs, 1, 150);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    ASSERT_EQ(a.size(), b.size());
    const QRect boxA = DarkBox(a), boxB = DarkBox(b);
    // Two blank pages would agree with each other, so the program's page must have something on
    // it.
    ASSERT_FALSE(boxB.isEmpty());
    // Within 0.5 mm at 150 dpi.
    EXPECT_NEAR(boxA.left(), boxB.left(), 3);
    EXPECT_NEAR(boxA.top(), boxB.top(), 3);
    EXPECT_NEAR(boxA.right(), boxB.right(), 3);
    EXPECT_NEAR(boxA.bottom(), boxB.bottom(), 3);
    // The ink may differ by a twentieth: 10000 dark pixels allow a difference of 500.
    EXPECT_NEAR(DarkPixels(a), DarkPixels(b), DarkPixels(b) / 20);
  }
  viewer.ShowSheet(0);
  // The variable may be unset, so the pointer is tested before it becomes a string. Pictures at
  // double scale get their own name and do not overwrite the normal ones.
  const char* scale = std::getenv("QT_SCALE_FACTOR");
  SavePicture(Grab(viewer.Handle()),
              std::string("editor-print-only-viewer") + (scale && std::string(scale) == "2" ? "@2x" : ""));
  viewer.Close();
}

}  // namespace
