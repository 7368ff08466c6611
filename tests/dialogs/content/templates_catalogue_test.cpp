// The shipped template collection: a genre for every purpose and orientation
// the shipped papers' faces have, and every template a document that opens
// on its paper, takes a long record without running off its face and prints.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <filesystem>
#include <tuple>
#include <map>
#include <set>

#include "base/app_frame.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/content/template_dialog.h"
#include "dialogs/content/template_info.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "dialogs/dialog_test_support.h"
#include "doc_content/doc_source.h"
#include "label/document.h"
#include "layout/faces/face_info.h"
#include "layout/faces/purposes.h"
#include "layout/objects/object_list_utils.h"
#include "layout/profiles/profile_fields.h"
#include "layout/profiles/profile_info.h"
#include "layout/text/text_object.h"
#include "paper/paper_info.h"
#include "paper/paper_source.h"
#include "platform/gdi/dib_qt.h"
#include "platform/rtl/file_utils.h"
#include "printing/print_fixture.h"
#include "printing/print_site.h"
#include "platform/vcl/actions.h"

namespace {

using namespace vn::test;
namespace fs = std::filesystem;

// One entry of the collection: the index section it came from, the genre's name with its "|H" or
// "|V" ending, and the document's path.
struct TShippedTemplate {
  AnsiString Section, Name, File;
};

// The browsers show a face without a purpose the business-card templates.
AnsiString SectionOf(const AnsiString& Purpose) {
  const AnsiString id = TPurposeInfo::NormalizeID(Purpose);
  return id.empty() ? AnsiString("Vardel") : id;
}

// A square counts as portrait, so the square face of a disc looks for a "|V" genre.
bool Portrait(const TRect& r) { return r.Height() >= r.Width(); }

int FieldNo(const AnsiString& Name) {
  // An unknown name gives -1. FillLongProfile hands the result straight to SetValue, so the names
  // used there have to match the field table exactly.
  for (int i = 0; i < kProfileFieldCount; ++i)
    if (ProfileFieldInfo(i).AllName == Name) return i;
  return -1;
}

// The sample person with a 10-character name and a 40-character address
// (20 in each address line), at home and at work.
void FillLongProfile(TProfileInfo2& Profile) {
  vn::content::FillSampleProfile(Profile);
  const AnsiString name = "勘解由小路小鳥遊蓮華"_sj;
  const AnsiString line1 = "北海道札幌市中央区大通西二十丁目三番地十"_sj;
  const AnsiString line2 = "グランドメゾン大通公園前第二ビル五〇三号"_sj;
  Profile.SetValue(FieldNo("氏名"_sj), name);
  for (const AnsiString* f : {&"住所１"_sj, &"会社住所１"_sj}) Profile.SetValue(FieldNo(*f), line1);
  for (const AnsiString* f : {&"住所２"_sj, &"会社住所２"_sj}) Profile.SetValue(FieldNo(*f), line2);
}

// Reads the whole collection afresh for each test: every section of the index gives its genres,
// every genre its folder, and every folder its documents. The tests then work on the flat list in
// templates and on the genre names by section.
class ShippedTemplates : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    index = LocateContent("Data\\Template\\Template.dat");
    // A fatal failure in SetUp keeps the test body from running, so a missing index is reported
    // here and not as a string of failures about empty lists.
    ASSERT_FALSE(index.empty());
    TTemplateGroup group("Data\\Template\\Template.dat");
    // Only these sections are read. A shipped paper with another purpose finds no genre later and
    // fails the orientation test, so a new section has to be added here as well.
    for (const char* section : {"Vardel", "CD", "CDCover", "CDCaseTray", "MOSquare"}) {
      group.SetSection(section);
      TStringList names;
      group.GetNames(names);
      for (int i = 0; i < names.Count(); ++i) {
        AnsiString dir;
        group.GetDir(i, dir);
        TTemplateList list;
        // Without a face nothing is filtered out by purpose or shape. A template lying in the
        // wrong folder is therefore still loaded, and the later checks can catch it.
        list.LoadFolder(IncludeTrailingPathDelimiter(dir), nullptr);
        EXPECT_GT(list.GetCount(), 0) << names.Strings(i);
        for (int k = 0; k < list.GetCount(); ++k)
          templates.push_back({section, names.Strings(i), list.GetItem(k)->FileName});
        genres[section].push_back(names.Strings(i));
      }
    }
  }
  AnsiString index;
  std::vector<TShippedTemplate> templates;
  std::map<AnsiString, std::vector<AnsiString>> genres;
};

// Collects the pairs of section and orientation that the papers' faces need, then looks for a
// genre for each. A landscape face with no purpose, for instance, becomes "Vardel" with "|H".
TEST_F(ShippedTemplates, EveryPurposeAndOrientationOfTheShippedPapersHasAGenre) {
  TPaperSource papers;
  for (const auto& e : fs::directory_iterator(fs::path(VN_SOURCE_DIR) / "data" / "papers"))
    if (e.path().extension() == ".txt") papers.ParseFile(e.path().string());
  // With no papers parsed the loops below would check nothing and pass, so a minimum is required
  // first.
  ASSERT_GT(papers.Papers.size(), 20u);
  std::set<std::pair<AnsiString, bool>> wanted;
  for (const auto& paper : papers.Papers)
    for (int i = 0; i < paper->GetFaceCount(); ++i) {
      TFaceInfo face;
      paper->GetFaceInfo(i, face);
      TRect bleed;
      // The orientation is taken from the bleed rectangle, here and in the check of each template,
      // so that both judge a face by the same measure.
      face.GetBleedRect(bleed);
      wanted.insert({SectionOf(face.FacePurpose()), Portrait(bleed)});
    }
  ASSERT_GE(wanted.size(), 6u);
  for (const auto& [section, portrait] : wanted) {
    const AnsiString suffix = portrait ? "|V" : "|H";
    bool found = false;
    // Indexing the map with a section that was not read creates an empty list, which leaves found
    // false and reports the section as having no genre.
    for (const AnsiString& name : genres[section]) found = found || name.find(suffix) != AnsiString::npos;
    EXPECT_TRUE(found) << "no genre for " << section << suffix;
  }
}

TEST_F(ShippedTemplates, TheCollectionHoldsWhatUsersStartFrom) {
  std::map<std::string, int> count;
  for (const TShippedTemplate& t : templates) {
    // A business card is known by a genre name that begins with one of four words. Other "Vardel"
    // genres are counted under their section and do not help to reach the card minimums.
    const bool card = t.Name.find("ビジネス"_sj) == 0 || t.Name.find("カジュアル"_sj) == 0 ||
                      t.Name.find("ショップ"_sj) == 0 || t.Name.find("プライベート"_sj) == 0;
    const std::string kind = card ? (t.Name.find("|H") != AnsiString::npos ? "card H" : "card V") : t.Section;
    ++count[kind];
  }
  EXPECT_GE(count["card H"], 12);
  EXPECT_GE(count["card V"], 8);
  EXPECT_GE(count["CD"], 4);
  EXPECT_GE(count["CDCover"] + count["CDCaseTray"], 4);
}

// Takes each template through loading, design check, drawing and printing. The checks of a single
// template are mostly non-fatal, so one run reports the problems of many templates, each with its
// file from the trace.
TEST_F(ShippedTemplates, EveryTemplateOpensOnItsPaperTakesALongRecordAndPrints) {
  ASSERT_GE(templates.size(), 40u);
  TProfileInfo2 longRecord;
  FillLongProfile(longRecord);
  const fs::path out = fs::path(VN_TEST_OUTPUT_DIR) / "content";
  fs::create_directories(out);
  std::vector<QImage> thumbs;
  for (const TShippedTemplate& t : templates) {
    SCOPED_TRACE(t.File);
    TLabelData doc;
    doc.LoadFromFile(t.File);
    doc.SetCurrentSheetNo(0);
    TPaperInfo* paper = doc.GetPaperInfo();
    ASSERT_TRUE(paper);
    TFaceInfo face;
    paper->GetFaceInfo(0, face);
    EXPECT_EQ(SectionOf(face.FacePurpose()), t.Section);
    TRect bleed;
    face.GetBleedRect(bleed);
    EXPECT_EQ(Portrait(bleed), t.Name.find("|V") != AnsiString::npos) << "its folder's orientation";
    EXPECT_TRUE(doc.HasPreview(0));
    // The design is checked with the long record and not the sample one, since a text that fits a
    // short name may still run off the face with ten characters.
    for (const std::string& problem : vn::content::CheckDesign(doc, longRecord, 0)) ADD_FAILURE() << problem;

    TDOList objects;
    doc.ReadLabelObjects(0, objects);
    for (TDrawObject* o : objects) {
      if (auto* text = dynamic_cast<TLOText*>(o)) {
        EXPECT_TRUE(vn::content::IsMappedFace(text->Font().Name())) << text->Font().Name();
      }
    }
    TBitmap picture;
    // The picture is limited to 240 by 240, which leaves a margin of at least 10 on each side in
    // the 260 cells of the contact sheet.
    RenderFaceThumbnail(face, objects, picture, 240, 240, -1);
    thumbs.push_back(vn::DibToImage(picture.Image()));

    TPrintSpec spec;
    spec.AllLabels = true;
    spec.FixedProfile = true;
    spec.PageCount = 1;
    const fs::path pdf = root / "one.pdf";
    // Every template prints to the same file. Without the removal, a print that wrote nothing
    // would be judged by the previous template's PDF.
    fs::remove(pdf);
    {
      // The block ends the print scope before the pages are counted, so the file is finished by
      // then.
      PdfPrintScope scope(pdf.string());
      TPrintSite site(&doc, &spec, nullptr);
      site.Print();
    }
    EXPECT_EQ(PdfPageCount(pdf.string()), 1);
  }

  // The contact sheet: every template at about 0.7 of its size at 96 dpi.
  const int cell = 260, columns = 8, rows = int(thumbs.size() + columns - 1) / columns;
  // The row count is rounded up: 41 thumbnails give (41 + 7) / 8 = 6 rows, and a sheet of 2100 by
  // 1580.
  QImage sheet(columns * cell + 20, rows * cell + 20, QImage::Format_RGB32);
  sheet.fill(QColor(0xC8, 0xCC, 0xD2));
  QPainter p(&sheet);
  for (size_t i = 0; i < thumbs.size(); ++i) {
    const QImage& img = thumbs[i];
    // Centres the picture in its cell. Number 9 at 240 by 145 is in column 1 and row 1, so x is 10
    // + 260 + 10 = 280 and y is 10 + 260 + 57 = 327.
    const int x = 10 + int(i % columns) * cell + (cell - img.width()) / 2;
    const int y = 10 + int(i / columns) * cell + (cell - img.height()) / 2;
    p.fillRect(x + 3, y + 3, img.width(), img.height(), QColor(0x90, 0x94, 0x9A));
    p.drawImage(x, y, img);
  }
  // The painter has to let go of the image before it is saved.
  p.end();
  ASSERT_TRUE(sheet.save(QString::fromStdString((out / "templates.png").string())));
}

// Puts ten different templates on one sheet and looks at the printed page. The cards are the first
// ten landscape ones in collection order, with the address genres left out.
TEST_F(ShippedTemplates, ASheetOfTemplatesPrintsToPdf) {
  // One template of each landscape card genre on the ten cards of one sheet.
  std::vector<AnsiString> cards;
  std::set<AnsiString> genresSeen;
  for (const TShippedTemplate& t : templates)
    if (t.Section == "Vardel" && t.Name.find("|H") != AnsiString::npos &&
        t.Name.find("宛名"_sj) == AnsiString::npos)
      cards.push_back(t.File);
  ASSERT_GE(cards.size(), 10u);
  TLabelData sheet;
  {
    // This document only lends its paper and profile and is gone at the end of the block, before
    // the sheet is filled.
    TLabelData first;
    first.LoadFromFile(cards[0]);
    first.SetCurrentSheetNo(0);
    sheet.SetPaperInfo(first.GetPaperInfo());
    sheet.SetProfileInfo(first.Profile());
  }
  // Set before the cards are written, since each of the ten labels has to keep a design of its
  // own.
  sheet.SetSeparatelyDesign(true);
  // The loops below use labels 0 to 9, so a paper with another number of faces must stop the test
  // here.
  ASSERT_EQ(sheet.GetPaperInfo()->GetFaceCount(), 10);
  for (int i = 0; i < 10; ++i) {
    TLabelData doc;
    doc.LoadFromFile(cards[size_t(i)]);
    doc.SetCurrentSheetNo(0);
    TDOList objects;
    doc.ReadLabelObjects(0, objects);
    ReverseObjectList(objects);
    sheet.WriteLabelObjects(i, objects);
    // The objects are freed by hand, and only after they have been written to the sheet.
    objects.FreeObjects();
  }
  const fs::path pdf = fs::path(VN_TEST_OUTPUT_DIR) / "content" / "templates.pdf";
  fs::create_directories(pdf.parent_path());
  fs::remove(pdf);
  TPrintSpec spec;
  spec.AllLabels = true;
  spec.FixedProfile = true;
  spec.PageCount = 1;
  {
    PdfPrintScope scope(pdf.string());
    TPrintSite site(&sheet, &spec, nullptr);
    site.Print();
  }
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(PdfPageCount(pdf.string()), 1);
  // Every card of the sheet is printed, inside its own face (10 dots a mm).
  const QImage page = RenderPdfPage(pdf.string(), 1, 254);
  ASSERT_FALSE(page.isNull());
  TPaperInfo* paper = sheet.GetPaperInfo();
  for (int i = 0; i < 10; ++i) {
    TRect r;
    paper->GetFaceRect(i, r);
    // An empty box means that nothing dark lies within this face, so its card was not printed.
    const QRect box = DarkBox(page.copy(r.Left, r.Top, r.Width(), r.Height()));
    EXPECT_FALSE(box.isEmpty()) << "card " << i;
  }
}

}  // namespace

namespace {

// The template dialog on the shipped collection, as a user opens it for a
// business card and for a disc.
class ShippedTemplatePictures : public vn::test::DialogTest {};

TEST_F(ShippedTemplatePictures, TheDialogShowsTheCollection) {
  for (const auto& [rect, purpose, name] : std::vector<std::tuple<TRect, AnsiString, std::string>>{
           {TRect{0, 0, 910, 550}, "", "template_shipped_cards"},
           {TRect{0, 0, 1170, 1170}, "CD", "template_shipped_cd"}}) {
    TFaceInfo face;
    face.SetRect(rect);
    face.SetFacePurpose(purpose);
    TfrmTemplate2 dialog;
    dialog.SetFaceInfo(face);
    dialog.SelectPage(0);
    dialog.Show();
    TfrmImageBrowser* browser = dialog.frmTemplateBrowser->frmBrowser;
    ASSERT_TRUE(dialog.frmTemplateBrowser->CollectionFound());
    const int shown = dialog.frmTemplateBrowser->Entries().GetCount();
    EXPECT_GE(shown, 2) << name;
    browser->SetSelectedIndex(0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Thumbnails arrive while events are processed, so the loop runs the event queue until as many
    // have been fetched as there are entries. After five seconds it goes on with what is there: a
    // slow load leaves gaps in the picture but does not fail the test.
    for (int fetched = 0; fetched < shown && std::chrono::steady_clock::now() < end;) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      while (browser->FetchLoadedThumbnail()) ++fetched;
    }
    // The actions are updated by hand so that the buttons match the selected template when the
    // picture is taken.
    for (TAction* a : {dialog.actOK, dialog.actAddFavorite, dialog.actDelFavorite}) a->Update();
    QApplication::processEvents();
    vn::test::SaveDialogPicture(dialog.Handle(), name);
    dialog.Close();
  }
}

}  // namespace
