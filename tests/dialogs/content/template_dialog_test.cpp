// The template dialog: the collection by orientation, genre and sub-genre,
// only labels of the wanted purpose and shape; the favourites file; the
// chosen label's objects.
#include "dialogs/content/template_dialog.h"

#include <QApplication>

#include <fstream>

#include "content_fixture.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "label/document.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/designers.h"
#include "paper/paper_info.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

using namespace vn::test;

// A sheet of two by two faces, so the label numbers run from 0 to 3. Sizes are passed as width and
// height: 910 by 550 is landscape, 550 by 910 portrait.
std::unique_ptr<TMatrixPaperInfo> Cards(int FaceWidth, int FaceHeight, const AnsiString& Purpose) {
  auto m = std::make_unique<TMatrixPaperInfo>();
  m->SetPaperName("cards");
  m->SetWidth(2100);
  m->SetHeight(2970);
  m->SetLeftOffset(100);
  m->SetTopOffset(100);
  m->SetFaceWidth(FaceWidth);
  m->SetFaceHeight(FaceHeight);
  m->SetFaceCountX(2);
  m->SetFaceCountY(2);
  m->SetFacePurpose(Purpose);
  return m;
}

// One static object serves all calls, so the next call overwrites what an earlier reference shows.
// Use the result before calling again.
const TFaceInfo& FaceOf(const TPaperInfo& Paper) {
  static TFaceInfo face;
  Paper.GetFaceInfo(0, face);
  return face;
}

// Read in binary so that the line ends are compared byte for byte. A file that is absent or cannot
// be opened also gives an empty string.
std::string FileText(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the strings into a vector, so that a whole list is compared, order and length included,
// in one expectation.
std::vector<AnsiString> Items(const TStrings* List) {
  std::vector<AnsiString> out;
  for (int i = 0; i < List->Count(); ++i) out.push_back(List->Strings(i));
  return out;
}

// A collection of three folders: business cards in both orientations (one
// square), casual ones, and a CD label that no business card may list.
class TemplateDialogTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    InitializeDialogsModule();
    // The macro outlives a single test's changes, so its value is saved before it is pointed at a
    // file under the test's root and put back in TearDown().
    FSavedFavorites = frame->Macro().Values("FavoriteTemplate");
    favorites = root / "user" / "Favorite.dat";
    // Only the folder is made; a test that wants favourites at the start writes the file itself.
    std::filesystem::create_directories(favorites.parent_path());
    frame->Macro().SetValues("FavoriteTemplate", vn::Utf8ToSjis(favorites.string()));
    landscape = Cards(910, 550, "Vardel");
    portrait = Cards(550, 910, "Vardel");
    // 500 by 520 is not an exact square; the tests expect a label this close to one to be treated
    // as square.
    square = Cards(500, 520, "Vardel");
  }
  void TearDown() override {
    frame->Macro().SetValues("FavoriteTemplate", FSavedFavorites);
    ContentTest::TearDown();
  }
  // In the index, Dir and Name run in parallel: the second folder, BizV, goes with the second
  // name. A name is the genre, an optional sub-genre after a slash, and the orientation after a
  // bar, H or V.
  void Collection() {
    Put("Template/Template.dat", "[Vardel]\r\nDir=BizH,BizV,Pop\r\nName="_sj +
                                     "ビジネス/シンプル|H,ビジネス/シンプル|V,カジュアル|H\r\n"_sj);
    Document("Template/BizH/a.kd6", *landscape, {0, 1}, clRed);
    // The same size and folder as a.kd6, so only its purpose can keep it out of a list.
    Document("Template/BizH/cd.kd6", *Cards(910, 550, "CDLabel"), {0}, clGreen);
    Document("Template/BizV/v.kd6", *portrait, {0}, clBlue);
    // Put beside the portrait document in a folder marked V, so only the shape can tell the two
    // apart.
    Document("Template/BizV/sq.kd6", *square, {0}, clYellow);
    Document("Template/Pop/p.kd6", *landscape, {0}, clFuchsia);
  }
  // Labels of a document with one rectangle each, and their previews.
  std::string Document(const std::string& Rel, const TPaperInfo& Paper, std::initializer_list<int> Labels,
                       TColor Color) {
    TLabelData doc;
    doc.SetPaperInfo(&Paper);
    // Each label gets objects of its own, so the labels of one document can be listed and
    // previewed separately.
    doc.SetSeparatelyDesign(true);
    for (int l : Labels) {
      TOwnedDOList list;
      auto r = std::make_unique<TLORect>();
      // The left edge moves by 40 for each label while the right one stays: label 0 begins at 50,
      // label 1 at 90. Previews of one document can thus be told apart.
      r->SetObjectRect({50 + 40 * l, 50, 400, 300});
      r->SetFillInside(true);
      r->FillColor().SetColor(Color);
      list.Add(std::move(r));
      doc.WriteLabelObjects(l, list.List());
      // Made after the label's objects are written, since the preview is to show them.
      doc.MakePreview(l);
    }
    const std::filesystem::path file = data / Rel;
    std::filesystem::create_directories(file.parent_path());
    doc.SaveToFile(vn::Utf8ToSjis(file.string()));
    return file.string();
  }
  // Gives each entry as file name and label number, such as a.kd6:1. The folder is dropped, as it
  // depends on where the test's root lies.
  static std::vector<std::string> Entries(const TTemplatePanel& Panel) {
    std::vector<std::string> out;
    const TTemplateList& list = Panel.Entries();
    for (int i = 0; i < list.GetCount(); ++i) {
      const TTemplateInfo* e = list.GetItem(i);
      out.push_back(std::filesystem::path(vn::SjisToUtf8(e->FileName)).filename().string() + ":" +
                    std::to_string(e->LabelNo));
    }
    return out;
  }
  // Setting the index from code does not raise the change event in VCL, so the handler is called
  // by hand, as a user's choice would do.
  static void Choose(TComboBox* Box, int Index, const std::function<void()>& Handler) {
    Box->SetItemIndex(Index);
    Handler();
  }
  std::filesystem::path favorites;
  std::unique_ptr<TMatrixPaperInfo> landscape, portrait, square;

 private:
  AnsiString FSavedFavorites;
};

// The names are addressed by position, 0 to 4. Positions 0 and 4 are equal on purpose, to show
// that lists drop duplicates and a search takes the first. The same list object is used
// throughout, so each call has to replace its former contents.
TEST(TemplateNames, GenresSubGenresAndEntriesFollowTheSuffix) {
  TStringList names;
  for (const AnsiString& n : {"ビジネス/シンプル|H"_sj, "カジュアル|H"_sj, "ビジネス/ポップ|V"_sj,
                              "ビジネス/和風|H"_sj, "ビジネス/シンプル|H"_sj})
    names.Add(n);
  TStringList list;
  ListGenres(names, "|H", list);
  // Positions 0, 3 and 4 share a genre, which is listed once, in the order of first appearance.
  EXPECT_EQ(Items(&list), (std::vector<std::string>{"ビジネス"_sj, "カジュアル"_sj}));
  ListGenres(names, "|V", list);
  // Only position 2 ends in the V suffix.
  EXPECT_EQ(Items(&list), (std::vector<std::string>{"ビジネス"_sj}));
  ListSubGenres(names, "|H", "ビジネス"_sj, list);
  EXPECT_EQ(Items(&list), (std::vector<std::string>{"シンプル"_sj, "和風"_sj}));
  ListSubGenres(names, "|H", "カジュアル"_sj, list);
  EXPECT_EQ(list.Count(), 0) << "a genre without sub-genres";
  // The result is the position among all names, not among those with the suffix: counting only H
  // names this entry would be at 2.
  EXPECT_EQ(FindEntry(names, "|H", "ビジネス"_sj, "和風"_sj), 3);
  EXPECT_EQ(FindEntry(names, "|H", "ビジネス"_sj, "シンプル"_sj), 0) << "the first of two";
  EXPECT_EQ(FindEntry(names, "|H", "カジュアル"_sj, ""), 1);
  // Genre and sub-genre exist together only with the other suffix, so all three parts must match.
  EXPECT_EQ(FindEntry(names, "|V", "ビジネス"_sj, "シンプル"_sj), -1);
  EXPECT_EQ(FindEntry(names, "|H", "カジュアル"_sj, "ポップ"_sj), -1);
}

// Walks one browser through genre and orientation, checking the boxes and the list after each
// step, and then opens a second browser to see the choice again.
TEST_F(TemplateDialogTest, TheCollectionListsLabelsOfThePurposeShapeAndGenre) {
  Collection();
  TfrmTemplateBrowser browser;
  ASSERT_TRUE(browser.CollectionFound());
  EXPECT_FALSE(browser.pnlWarning->Visible());
  browser.SetFaceInfo(FaceOf(*landscape));
  EXPECT_EQ(browser.cmbLandscape->ItemIndex(), 0) << "a landscape label";
  EXPECT_EQ(Items(browser.cmbGenre->Items()), (std::vector<std::string>{"ビジネス"_sj, "カジュアル"_sj}));
  Choose(browser.cmbGenre, 0, [&] { browser.cmbGenreChange(); });
  EXPECT_TRUE(browser.cmbSubGenre->Visible());
  EXPECT_EQ(Items(browser.cmbSubGenre->Items()), (std::vector<std::string>{"シンプル"_sj}));
  // Two entries from one document, as each label with objects is an entry of its own.
  EXPECT_EQ(Entries(browser), (std::vector<std::string>{"a.kd6:0", "a.kd6:1"})) << "no CD label";

  Choose(browser.cmbGenre, 1, [&] { browser.cmbGenreChange(); });
  // This genre's name has no slash part, so there is nothing to choose and the box is hidden.
  EXPECT_FALSE(browser.cmbSubGenre->Visible());
  EXPECT_EQ(Entries(browser), (std::vector<std::string>{"p.kd6:0"}));

  // The other orientation: the filter turned a quarter, the genre kept
  // where it is still there.
  Choose(browser.cmbGenre, 0, [&] { browser.cmbGenreChange(); });
  Choose(browser.cmbLandscape, 1, [&] { browser.cmbLandscapeChange(); });
  EXPECT_EQ(Items(browser.cmbGenre->Items()), (std::vector<std::string>{"ビジネス"_sj}));
  // Both documents lie in the chosen folder; 550 by 910 passes the turned filter and 500 by 520
  // does not.
  EXPECT_EQ(Entries(browser), (std::vector<std::string>{"v.kd6:0"})) << "portrait, not square";
  TRect given, working;
  FaceOf(*landscape).GetBleedRect(given);
  browser.WorkingFace().GetBleedRect(working);
  // A quarter turn swaps left with top and right with bottom, so width and height change places.
  EXPECT_EQ(working, (TRect{given.Top, given.Left, given.Bottom, given.Right}));

  // The choice is there again in the next dialog of the run.
  Choose(browser.cmbLandscape, 0, [&] { browser.cmbLandscapeChange(); });
  // The second entry, label 1 of a.kd6, is chosen so that a browser which merely picks the first
  // one would fail below.
  browser.frmBrowser->SetSelectedIndex(1);
  ASSERT_NE(browser.GetSelected(), nullptr);
  // The first browser still exists here, so the choice must have been kept outside it before it is
  // destroyed.
  TfrmTemplateBrowser again;
  again.SetFaceInfo(FaceOf(*landscape));
  EXPECT_EQ(again.cmbGenre->ItemIndex(), 0);
  ASSERT_NE(again.GetSelected(), nullptr);
  EXPECT_EQ(again.GetSelected()->LabelNo, 1);
}

TEST_F(TemplateDialogTest, ASquareLabelCountsAsPortraitAndListsOnlySquareTemplates) {
  Collection();
  TfrmTemplateBrowser browser;
  browser.SetFaceInfo(FaceOf(*square));
  // 1 stands for portrait, the same number as the index in the orientation box.
  EXPECT_EQ(browser.OwnOrientation(), 1);
  EXPECT_EQ(browser.cmbLandscape->ItemIndex(), 1);
  // The portrait document of the same folder is left out: sharing the orientation is not enough,
  // the shape must match as well.
  EXPECT_EQ(Entries(browser), (std::vector<std::string>{"sq.kd6:0"}));
}

// Collection() is not called, so there is no index file under the test's data folder.
TEST_F(TemplateDialogTest, WithoutTheCollectionThePageWarnsAndHasNoGenres) {
  TfrmTemplateBrowser browser;
  browser.SetFaceInfo(FaceOf(*landscape));
  EXPECT_FALSE(browser.CollectionFound());
  EXPECT_TRUE(browser.pnlWarning->Visible());
  EXPECT_FALSE(browser.cmbGenre->Enabled());
  EXPECT_EQ(browser.cmbGenre->Items()->Count(), 0);
  EXPECT_EQ(browser.Entries().GetCount(), 0);
  // Only a part of the caption is looked for, so the label may say more than this sentence.
  EXPECT_NE(browser.lblWarning->Caption().find("テンプレート集が見つかりません。"_sj), std::string::npos);
}

TEST_F(TemplateDialogTest, FavouritesAreAddedOnceKeptAcrossDialogsAndDeleted) {
  Collection();
  {
    // This dialog lives in a block of its own and is gone before the next one is made, so the
    // second can know the favourite only from the file.
    TfrmTemplate2 dialog;
    dialog.SetFaceInfo(FaceOf(*landscape));
    dialog.SelectPage(0);
    Choose(dialog.frmTemplateBrowser->cmbGenre, 0, [&] { dialog.frmTemplateBrowser->cmbGenreChange(); });
    // Index 1 is label 1 of a.kd6, which lets the file and the later list show that the label
    // number is kept and not just the document.
    dialog.frmTemplateBrowser->frmBrowser->SetSelectedIndex(1);
    dialog.actAddFavorite->Update();
    ASSERT_TRUE(dialog.actAddFavorite->Enabled());
    dialog.actDelFavorite->Update();
    EXPECT_FALSE(dialog.actDelFavorite->Enabled()) << "deleting is for the favourites page";
    dialog.actAddFavorite->Execute();
    // The second call must add nothing and only report that the template is registered; the file
    // checked below has a single line.
    dialog.actAddFavorite->Execute();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "お気に入りに追加しました"_sj);
    EXPECT_EQ(shown[1], "このテンプレートは登録済みです"_sj);
  }
  // Relative to the collection's folder: it may move.
  EXPECT_EQ(FileText(favorites), "BizH/a.kd6,0,1,0,-1\r\n");

  TfrmTemplate2 dialog;
  dialog.SetFaceInfo(FaceOf(*landscape));
  // Page 0 is the collection, page 1 the saved files and page 2 the favourites.
  dialog.SelectPage(2);
  TfrmTemplateFavorite* page = dialog.frmTemplateFavorite;
  EXPECT_EQ(Entries(*page), (std::vector<std::string>{"a.kd6:1"}));
  EXPECT_FALSE(page->pnlWarning->Visible());
  dialog.actAddFavorite->Update();
  EXPECT_FALSE(dialog.actAddFavorite->Enabled()) << "a favourite is one already";

  // Another shape does not list it; the file keeps it.
  page->SetFaceInfo(FaceOf(*portrait));
  // A new face filters the list again. With no entry left for that shape the page shows its
  // warning, though the file still has one.
  EXPECT_TRUE(page->pnlWarning->Visible());
  EXPECT_EQ(page->lblWarning->Caption(), "登録済みのテンプレートはありません"_sj);
  // Back to the first shape: the entry returns, since it was hidden and not removed.
  page->SetFaceInfo(FaceOf(*landscape));
  page->frmBrowser->SetSelectedIndex(0);
  dialog.actDelFavorite->Update();
  ASSERT_TRUE(dialog.actDelFavorite->Enabled());
  dialog.actDelFavorite->Execute();
  EXPECT_EQ(page->Entries().GetCount(), 0);
  // Deleting writes the file at once, without waiting for the dialog to close.
  EXPECT_EQ(FileText(favorites), "");
}

TEST_F(TemplateDialogTest, AFavouriteWhoseDocumentWentIsHiddenButKept) {
  Collection();
  // The second number after the path is the label: 0 here, and 1 in the line written for label 1
  // in the test above.
  const std::string line = "BizH/a.kd6,0,0,0,-1\r\nPop/p.kd6,0,0,0,-1\r\n";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a page reads it.
  std::ofstream(favorites, std::ios::binary) << line;
  std::filesystem::remove(data / "Template/Pop/p.kd6");
  TfrmTemplateFavorite page;
  page.SetFaceInfo(FaceOf(*landscape));
  EXPECT_EQ(Entries(page), (std::vector<std::string>{"a.kd6:0"}));
  // Showing the page must not write the filtered list back, or the hidden favourite would be lost.
  EXPECT_EQ(FileText(favorites), line);
}

TEST_F(TemplateDialogTest, AFavouritesFileThatCannotBeWrittenIsReportedAndKept) {
  Collection();
  // A name of 254 bytes: the file itself can be made, no new file beside it
  // (any suffix passes the 255-byte limit of a name).
  favorites = root / "user" / (std::string(250, 'f') + ".dat");
  frame->Macro().SetValues("FavoriteTemplate", vn::Utf8ToSjis(favorites.string()));
  // One favourite is there from the start, so a failed write that damaged the old file would be
  // noticed.
  const std::string line = "BizH/a.kd6,0,0,0,-1\r\n";
  std::ofstream(favorites, std::ios::binary) << line;
  TfrmTemplateFavorite page;
  page.SetFaceInfo(FaceOf(*landscape));
  TTemplateInfo other;
  // The document exists and differs from the listed one, so neither an absent file nor a duplicate
  // explains the refusal.
  other.FileName = vn::Utf8ToSjis((data / "Template/Pop/p.kd6").string());
  page.AddFavorite(other);
  ASSERT_EQ(shown.size(), 1u);
  // The wording of the error is left open; it only must not be the message of success.
  EXPECT_NE(shown[0], "お気に入りに追加しました"_sj);
  EXPECT_EQ(FileText(favorites), line);
  // The page's list must go back as well, or it would show a favourite the file does not have.
  EXPECT_EQ(Entries(page), (std::vector<std::string>{"a.kd6:0"}));
}

// Saves a document by hand, picks its only filled label on the files page and compares what the
// dialog hands out with what was written.
TEST_F(TemplateDialogTest, TheChosenLabelGivesItsObjectsInWriteOrderAndItsBleed) {
  auto paper = Cards(910, 550, "Vardel");
  paper->SetFaceMargin(20);
  TLabelData doc;
  doc.SetPaperInfo(paper.get());
  doc.SetSeparatelyDesign(true);
  TOwnedDOList list;
  for (int i = 0; i < 2; ++i) {
    auto r = std::make_unique<TLORect>();
    // The two rectangles lie side by side, from 10 to 90 and from 110 to 190, so a reversed order
    // shows in the positions.
    r->SetObjectRect({10 + 100 * i, 10, 90 + 100 * i, 90});
    list.Add(std::move(r));
  }
  // Label 3 is the last of the sheet and the only one with objects, which is why a single entry is
  // expected below.
  doc.WriteLabelObjects(3, list.List());
  const std::filesystem::path file = root / "saved" / "mine.kd6";
  std::filesystem::create_directories(file.parent_path());
  doc.SaveToFile(vn::Utf8ToSjis(file.string()));

  TfrmTemplate2 dialog;
  dialog.SetFaceInfo(FaceOf(*paper));
  // True is expected although this test writes neither a collection nor favourites.
  EXPECT_TRUE(dialog.HasTemplates());
  dialog.SelectPage(1);
  TOwnedDOList got;
  // Arbitrary values, to prove that without a selection the rectangle is left as the caller passed
  // it.
  TRect rect{1, 2, 3, 4};
  dialog.GetTemplateObjects(got.List(), rect);
  EXPECT_EQ(got.Count(), 0) << "nothing chosen";
  EXPECT_EQ(rect, (TRect{1, 2, 3, 4}));
  // The page takes the folder, not the file, and lists what it finds there after Rescan().
  dialog.frmLabelDataBrowser->edtPath->SetText(vn::Utf8ToSjis(file.parent_path().string()));
  dialog.frmLabelDataBrowser->Rescan();
  ASSERT_EQ(dialog.frmLabelDataBrowser->Entries().GetCount(), 1);
  dialog.frmLabelDataBrowser->frmBrowser->SetSelectedIndex(0);
  dialog.actOK->Update();
  EXPECT_TRUE(dialog.actOK->Enabled());
  dialog.GetTemplateObjects(got.List(), rect);
  // An ASSERT, because the next lines access the first object and would fail badly on an empty
  // list.
  ASSERT_EQ(got.Count(), 2);
  EXPECT_EQ(dynamic_cast<TLORect*>(got.List().Items(0))->ObjectRect(),
            dynamic_cast<TLORect*>(list.List().Items(0))->ObjectRect());
  TRect bleed;
  paper->GetFaceBleedRect(3, bleed);
  // The rectangle must be that of the chosen label, number 3, on the template's own paper.
  EXPECT_EQ(rect, bleed);
}

// The dialog on each of its pages, with the shipped collection when there is one.
class TemplateDialogPictures : public TemplateDialogTest {};

// Saves a picture of each page once its thumbnails have loaded. Apart from the steps themselves
// nothing is checked; the pictures are for looking at.
TEST_F(TemplateDialogPictures, EachPage) {
  Collection();
  std::ofstream(favorites, std::ios::binary) << "BizH/a.kd6,0,0,0,-1\r\nPop/p.kd6,0,0,0,-1\r\n";
  TfrmTemplate2 dialog;
  dialog.frmLabelDataBrowser->edtPath->SetText(vn::Utf8ToSjis((data / "Template/BizH").string()));
  dialog.SetFaceInfo(FaceOf(*landscape));
  dialog.Show();
  const char* names[] = {"template_collection", "template_files", "template_favorites"};
  for (int page = 0; page < 3; ++page) {
    dialog.SelectPage(page);
    // The cast gives the branches a common type. The files page is no TTemplatePanel, so it yields
    // null here and its browser is taken from frmLabelDataBrowser.
    TTemplatePanel* panel = page == 0   ? static_cast<TTemplatePanel*>(dialog.frmTemplateBrowser)
                            : page == 2 ? dialog.frmTemplateFavorite
                                        : nullptr;
    TfrmImageBrowser* browser = panel ? panel->frmBrowser : dialog.frmLabelDataBrowser->frmBrowser;
    QApplication::processEvents();
    // The path was set before the dialog was shown, so the files page is scanned here, before an
    // entry is selected.
    if (!panel) dialog.frmLabelDataBrowser->Rescan();
    browser->SetSelectedIndex(0);
    // Thumbnails arrive in the background. The loop ends with two of them or after five seconds; a
    // timeout is no failure, the picture is then taken as it is.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int fetched = 0; fetched < 2 && std::chrono::steady_clock::now() < end;) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      while (browser->FetchLoadedThumbnail()) ++fetched;
    }
    // The actions are updated by hand and the events processed, so that the buttons in the picture
    // match the selection.
    dialog.actOK->Update();
    dialog.actAddFavorite->Update();
    dialog.actDelFavorite->Update();
    QApplication::processEvents();
    SaveDialogPicture(dialog.Handle(), names[page]);
  }
  dialog.Close();
}

// The same with the collection the program ships, on a business-card face.
class TemplateShippedPictures : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The setting is saved and then pointed into the test's root, so the favourites file set up
    // before is not touched; TearDown() restores it.
    FSaved = AppFrame()->Macro().Values("FavoriteTemplate");
    AppFrame()->Macro().SetValues("FavoriteTemplate", vn::Utf8ToSjis((root / "Favorite.dat").string()));
  }
  void TearDown() override {
    AppFrame()->Macro().SetValues("FavoriteTemplate", FSaved);
    DialogTest::TearDown();
  }

 private:
  AnsiString FSaved;
};

TEST_F(TemplateShippedPictures, EachPage) {
  auto cards = Cards(910, 550, "Vardel");
  TfrmTemplate2 dialog;
  // Without a built collection there is nothing to picture, so the test is skipped and not failed.
  if (!dialog.frmTemplateBrowser->CollectionFound()) GTEST_SKIP() << "no collection built";
  AnsiString index;
  TTemplateGroup("Data\\Template\\Template.dat").GetFileName(index);
  // ExtractFilePath keeps the trailing separator, so folder names can be appended directly.
  const AnsiString folder = ExtractFilePath(index);
  // Paths are relative to the collection's folder. These two lines also give the favourites page
  // the entries that the count check needs.
  std::ofstream(root / "Favorite.dat", std::ios::binary) << "Cards/BizSimpleH/01_line.kdt,0,0,0,-1\r\n"
                                                            "Cards/BizWafuH/01_shu.kdt,0,0,0,-1\r\n";
  dialog.frmLabelDataBrowser->edtPath->SetText(folder + "Cards/CasualPopH");
  dialog.SetFaceInfo(FaceOf(*cards));
  EXPECT_GT(dialog.frmTemplateBrowser->Entries().GetCount(), 0);
  dialog.Show();
  const char* names[] = {"template_shipped_collection", "template_shipped_files", "template_shipped_favorites"};
  for (int page = 0; page < 3; ++page) {
    dialog.SelectPage(page);
    TTemplatePanel* panel = page == 0   ? static_cast<TTemplatePanel*>(dialog.frmTemplateBrowser)
                            : page == 2 ? dialog.frmTemplateFavorite
                                        : nullptr;
    TfrmImageBrowser* browser = panel ? panel->frmBrowser : dialog.frmLabelDataBrowser->frmBrowser;
    QApplication::processEvents();
    if (!panel) dialog.frmLabelDataBrowser->Rescan();
    browser->SetSelectedIndex(0);
    // The number of entries depends on the collection, so it is read from the page, unlike the
    // fixed two of the test above.
    const int count = panel ? panel->Entries().GetCount() : dialog.frmLabelDataBrowser->Entries().GetCount();
    // An EXPECT, so an empty page is reported and the remaining pictures are still made; with a
    // count of 0 the loop below ends at once.
    EXPECT_GT(count, 0) << names[page];
    // Twice the time of the test above, since all the page's thumbnails are awaited here.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int fetched = 0; fetched < count && std::chrono::steady_clock::now() < end;) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      while (browser->FetchLoadedThumbnail()) ++fetched;
    }
    dialog.actOK->Update();
    dialog.actAddFavorite->Update();
    dialog.actDelFavorite->Update();
    QApplication::processEvents();
    SaveDialogPicture(dialog.Handle(), names[page]);
  }
  dialog.Close();
}

}  // namespace
