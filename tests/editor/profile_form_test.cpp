// The profile registration window and its small dialogs, offscreen.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "editor/profile_csv_form.h"
#include "editor/profile_dialogs.h"
#include "editor/profile_form.h"
#include "editor/progress_popup.h"
#include "editor_fixture.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/resource_images.h"
#include "graphics/formats/safe_bitmap.h"
#include "base/controls/tabbed_panel.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"
#include "profile_test_db.h"

namespace vn::test {
namespace {

// Field numbers as used by FieldEdit, GetValue and the test database, not grid columns.
constexpr int kName = 1, kTel = 8;

// Names the saved picture by screen scale; any ratio below 2 counts as 100.
std::string Scaled(const std::string& name) {
  return name + (QGuiApplication::primaryScreen()->devicePixelRatio() >= 2 ? "-200" : "-100");
}

// The newest shown form of that class.
template <class T>
T* ShownForm() {
  // Searches from the end because dialogs open on top of each other and later forms stand later in
  // the list. Hidden forms are passed over, and the result is null if none fits, so callers assert
  // on it first.
  for (int i = Screen->FormCount() - 1; i >= 0; --i)
    if (auto* f = dynamic_cast<T*>(Screen->Forms(i)); f && f->Visible()) return f;
  return nullptr;
}

// Gives each test a database of its own. The windows work directly on that database, so they have
// to be gone before TearDown releases it; a form held in a local variable of the test body meets
// this by itself.
class ProfileWindow : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    vn::graphics::InitializePictureFormats();
    MakeDataModule();
    db = std::make_unique<TestProfileDB>(TestName());
  }
  void TearDown() override {
    db.reset();
    EditorTest::TearDown();
  }
  // Adds p0, p1 and so on, so the name tells the original position after a move or delete. With
  // named false the names stay empty, for the messages that fall back to the row number.
  void Fill(int count, bool named = true) {
    for (int i = 0; i < count; ++i) db->Add({{kName, named ? "p" + std::to_string(i) : AnsiString()}});
  }
  // Opens the window on record Index, shown.
  std::unique_ptr<TfrmProduct> Open(int Index = 0) {
    auto form = std::make_unique<TfrmProduct>(nullptr, db->db());
    TProfileInfo2 r;
    // For an empty database the index is out of range, so the read is skipped and the window is
    // asked to locate a blank profile.
    if (Index < db->db().GetCount()) db->db().ReadText(Index, r);
    form->LocateProfile(r);
    form->Show();
    // Lets pending events run, so that the window is laid out and painted before a test looks at
    // it.
    Settle();
    return form;
  }
  void Type(TEdit* edit, const char* text) {
    // The keys go to the edit's own widget, so the text arrives as it would from a user, unlike
    // SetText, which sets it directly.
    edit->SetFocus();
    TypeText(edit->Handle(), QString::fromUtf8(text));
  }
  std::unique_ptr<TestProfileDB> db;
};

using ProfilePictures = ProfileWindow;

TEST_F(ProfileWindow, AnEmptyDatabaseShowsOneEmptyProfile) {
  auto form = Open();
  // Opening the window has itself added the blank profile; the test wrote none.
  EXPECT_EQ(db->db().GetCount(), 1);
  // Row 0 is the header, so one profile makes two rows and record n stands in row n + 1.
  EXPECT_EQ(form->gridProduct->RowCount(), 2);
  EXPECT_EQ(form->gridProduct->Row(), 1);
  EXPECT_EQ(form->FieldEdit(kName)->Text(), "");
  EXPECT_FALSE(form->FieldEdit(11)->Visible());  // the pager field is hidden
  EXPECT_EQ(form->gridProduct->ColCount(), 53);
}

// The document holds record 1, so the window opens there in row 2. The first edit is saved by
// moving to another row and the second by closing the window, two separate ways to the same write
// back.
TEST_F(ProfileWindow, EditsSurviveCloseAndRowChangesAndTypingTheSameTextWritesNothing) {
  Fill(3);
  TProfileInfo2 document;
  db->db().Read(1, document);
  // The callback has to be queued first, because ShowProfileRegistration blocks until the window
  // closes and the callback runs inside it.
  WhenModal([&] {
    auto* form = ShownForm<TfrmProduct>();
    ASSERT_NE(form, nullptr);
    Type(form->FieldEdit(kTel), "03-5555");
    form->gridProduct->SetRow(3);  // another row: written back
    Type(form->FieldEdit(kTel), "x");
    QTest::mouseClick(form->btnClose->Handle(), Qt::LeftButton);
  });
  EXPECT_EQ(ShowProfileRegistration(nullptr, document, nullptr, db->db()), pcKept);
  EXPECT_EQ(db->Value(1, kTel), "03-5555");
  EXPECT_EQ(db->Value(2, kTel), "x");      // closing wrote it back
  EXPECT_EQ(document.GetValue(kTel), "");  // "閉じる" keeps the document's copy
  auto form = Open(0);
  // The text equals the stored one, so WriteBack finds no change and returns false.
  form->FieldEdit(kName)->SetText("p0");
  EXPECT_FALSE(form->Registration().WriteBack());
}

TEST_F(ProfileWindow, EnterAndEscBothChooseTheShownProfile) {
  Fill(2);
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    TProfileInfo2 document;
    db->db().Read(0, document);
    // The GUID of record 1 is passed as the profile to open on. The document starts as p0, so
    // finding p1 in it afterwards shows that the profile on display was taken over.
    const GUID second = [&] {
      TProfileInfo2 r;
      db->db().ReadText(1, r);
      return r.Guid();
    }();
    WhenModal([&] {
      auto* form = ShownForm<TfrmProduct>();
      ASSERT_NE(form, nullptr);
      // The key goes to the grid and not to a button, so it is the window's own key handling that
      // closes it.
      QTest::keyClick(form->gridProduct->Handle(), static_cast<Qt::Key>(key));
    });
    EXPECT_EQ(ShowProfileRegistration(nullptr, document, &second, db->db()), pcChosen) << key;
    EXPECT_EQ(document.GetValue(kName), "p1") << key;
  }
}

// Closing normally keeps the document's copy, as the result pcKept stands for. Here that profile
// no longer exists, so p1, which is shown after the deletion, is copied into the document and the
// result is pcReplaced.
TEST_F(ProfileWindow, ClosingAfterTheDocumentsProfileWasDeletedTakesTheShownOne) {
  Fill(2);
  TProfileInfo2 document;
  db->db().Read(0, document);
  WhenModal([&] {
    auto* form = ShownForm<TfrmProduct>();
    ASSERT_NE(form, nullptr);
    // Delete asks first, so the answer has to be waiting before the click.
    answers = {mrOk};
    form->btnDelete->Click();
    QTest::mouseClick(form->btnClose->Handle(), Qt::LeftButton);
  });
  EXPECT_EQ(ShowProfileRegistration(nullptr, document, nullptr, db->db()), pcReplaced);
  EXPECT_EQ(document.GetValue(kName), "p1");
}

// Looks up the help context of each window in the map file and checks that the page named there
// exists on disk. A new window with a help context belongs in this list.
TEST_F(ProfileWindow, EveryHelpContextOfTheProfileWindowsHasAPage) {
  const auto folder = std::filesystem::path(vn::SysPath(vn::graphics::ModuleFolder())) / "Data" / "help";
  const std::string map = ReadBytes(folder / "contexts.js");
  auto form = Open();
  TfrmSortProfile sort(form.get());
  TfrmSearchProfile search(form.get(), form->Registration());
  TfrmReplaceProfile replace(form.get(), form->Registration());
  TfrmReadCSV csv(nullptr, nullptr);
  // The casts give the list one element type. The windows are just constructed, which is enough to
  // read their help context.
  for (const TForm* f : {static_cast<TForm*>(form.get()), static_cast<TForm*>(&sort), static_cast<TForm*>(&search),
                         static_cast<TForm*>(&replace), static_cast<TForm*>(&csv)}) {
    // An entry has the form number, colon, blank and quoted file name. The key ends with the
    // opening quote, so the page name starts right after it and runs to the next quote.
    const std::string key = std::to_string(f->HelpContext()) + ": \"";
    const auto at = map.find(key);
    ASSERT_NE(at, std::string::npos) << key;
    const auto end = map.find('"', at + key.size());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / map.substr(at + key.size(), end - at - key.size())))
        << key;
  }
}

TEST_F(ProfileWindow, ButtonsAskFirstAndMoveCopyAndDelete) {
  Fill(3, false);
  auto form = Open(2);
  // A dragged profile without a name is named by its row.
  answers = {mrCancel};
  // MoveRow takes grid rows, which count from 1 for profiles, and asks before it moves. After the
  // Cancel the profile is still in row 3, so the same move can be repeated below.
  form->gridProduct->MoveRow(3, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "3番目のプロフィール情報を1番目に移動します。"_sj);
  // The typed name has not been saved by a row change yet, but the question and the moved record
  // already use it.
  Type(form->FieldEdit(kName), "named");
  answers = {mrOk};
  form->gridProduct->MoveRow(3, 1);
  EXPECT_EQ(shown.back().Text, "「named」を1番目に移動します。"_sj);
  EXPECT_EQ(db->Value(0, kName), "named");
  // The selection follows the moved profile to its new row.
  EXPECT_EQ(form->gridProduct->Row(), 1);
  form->btnUp->Click();  // on the first row: nothing
  EXPECT_EQ(db->Value(0, kName), "named");
  // A copy carries the face under a new GUID.
  TSafetyBitmap bitmap;
  bitmap.SetSize(4, 4);
  // Stands in for the picture selection dialog and supplies the bitmap. The mark flag tells a face
  // from a mark picture, and false together with the caption shows that the face button asked for
  // the right kind.
  SetFaceSelectionHook([&](TComponent*, const AnsiString& caption, bool mark, TPicture& picture) {
    EXPECT_EQ(caption, "顔イメージの選択"_sj);
    EXPECT_FALSE(mark);
    picture.SetGraphic(&bitmap);
    return true;
  });
  form->btnFaceSelect->Click();
  // The hook refers to local variables of this test, so it must not stay installed after them.
  SetFaceSelectionHook(nullptr);
  EXPECT_TRUE(form->imgFace->Visible());
  answers = {mrOk};
  form->btnCopy->Click();
  // The copy is appended at the end and selected: record 3, row 4.
  ASSERT_EQ(db->db().GetCount(), 4);
  EXPECT_EQ(form->gridProduct->Row(), 4);
  TProfileInfo2 copy;
  db->db().Read(3, copy);
  EXPECT_EQ(copy.GetValue(kName), "named");
  EXPECT_EQ(copy.FacePicture().Width(), 4);
  answers = {mrOk};
  form->btnFaceDelete->Click();
  EXPECT_EQ(shown.back().Text, "顔イメージを削除してよろしいですか？"_sj);
  EXPECT_FALSE(form->imgFace->Visible());
  // Deleting every profile leaves one empty one.
  for (int i = 0; i < 4; ++i) {
    // Each click asks again and uses up one answer, so it is queued anew every time. The fourth
    // deletion removes the last profile, and a blank one takes its place.
    answers = {mrOk};
    form->btnDelete->Click();
  }
  EXPECT_EQ(db->db().GetCount(), 1);
  EXPECT_EQ(form->gridProduct->RowCount(), 2);
  EXPECT_EQ(db->Value(0, kName), "");
}

// Field 0 holds the merge mark, ○ or empty. The check box writes it at once, without a row change,
// and the two buttons that work on every profile also have to update the box of the one shown.
TEST_F(ProfileWindow, TheMergeCheckAndSelectAll) {
  // Twelve profiles exceed the ten up to which no progress popup is used, so this run covers the
  // path with the popup.
  Fill(12);
  auto form = Open(4);
  form->cbSelect->SetChecked(true);
  EXPECT_EQ(db->Value(4, 0), "○"_sj);
  form->btnClearAll->Click();
  EXPECT_FALSE(form->cbSelect->Checked());
  for (int i = 0; i < 12; ++i) EXPECT_EQ(db->Value(i, 0), "") << i;
  form->btnSelectAll->Click();  // more than ten: under the progress popup
  for (int i = 0; i < 12; ++i) EXPECT_EQ(db->Value(i, 0), "○"_sj) << i;
  EXPECT_TRUE(form->cbSelect->Checked());
}

TEST_F(ProfileWindow, TheGridDrawsItsOwnColoursAndLines) {
  Fill(5);
  auto form = Open(1);
  const QImage grid = Grab(form->gridProduct->Handle());
  // The grabbed image is in device pixels, while CellRect gives logical ones. At a ratio of 2 the
  // logical point (10, 5) is read at (20, 10).
  const qreal r = form->gridProduct->Handle()->devicePixelRatioF();
  auto at = [&](int x, int y) { return QColor(grid.pixel(int(x * r), int(y * r))); };
  // Record 1 is open, so row 2 is the selected one and row 3 an ordinary one.
  const TRect header = form->gridProduct->CellRect(3, 0), selected = form->gridProduct->CellRect(3, 2),
              other = form->gridProduct->CellRect(3, 3);
  EXPECT_EQ(at(header.Left + 2, header.Top + 2), QColor(192, 192, 192));
  EXPECT_EQ(at(selected.Right - 3, selected.Top + 3), QColor(255, 220, 170));
  EXPECT_EQ(at(other.Right - 3, other.Top + 3), QColor(230, 230, 230));
  EXPECT_EQ(at(other.Left, other.Top + 5), QColor(128, 128, 128));  // the grey left line
  const TRect last = form->gridProduct->CellRect(3, 5);
  // Bottom itself lies outside the cell, so the line is found one pixel above it.
  EXPECT_EQ(at(last.Right - 5, last.Bottom - 1), QColor(0, 0, 0));  // the black bottom line
}

// The settings are checked by building each dialog a second time: the new object has to show what
// Confirm stored through the old one, so they cannot live in the dialog itself.
TEST_F(ProfileWindow, SortSearchAndReplaceDialogsRememberTheirSettings) {
  // あべ and ｱﾍﾞ differ just in their kind of kana and count as equal when sorted, which makes the
  // order of equal keys visible.
  for (const AnsiString& n : {"さとう"_sj, "あべ"_sj, "ｱﾍﾞ"_sj, "やまだ"_sj}) db->Add({{2, n}});
  auto form = Open(0);
  {
    TfrmSortProfile sort(form.get());
    sort.lbKey->SetItemIndex(2);  // ふりがな
    sort.rbDescending->SetChecked(true);
    sort.Confirm();
    EXPECT_EQ(sort.FieldNo(), 2);
    form->Registration().Sort(sort.FieldNo(), sort.Descending());
  }
  EXPECT_EQ(db->Value(0, 2), "やまだ"_sj);
  EXPECT_EQ(db->Value(2, 2), "あべ"_sj);  // equal keys keep their order
  EXPECT_EQ(db->Value(3, 2), "ｱﾍﾞ"_sj);
  {
    TfrmSortProfile again(form.get());
    EXPECT_EQ(again.lbKey->ItemIndex(), 2);
    EXPECT_TRUE(again.rbDescending->Checked());
  }

  {
    TfrmSearchProfile search(form.get(), form->Registration());
    EXPECT_EQ(search.cbKey->Items()->Strings(0), "全項目から検索"_sj);
    search.edText->SetText("ﾍﾞ"_sj);
    search.rbDown->SetChecked(true);
    search.Confirm();
    EXPECT_EQ(search.Result(), 3);
  }
  {
    TfrmSearchProfile remembered(form.get(), form->Registration());
    EXPECT_EQ(remembered.edText->Text(), "ﾍﾞ"_sj);
    EXPECT_TRUE(remembered.rbDown->Checked());
  }
  WhenModal([&] {
    auto* d = ShownForm<TfrmSearchProfile>();
    ASSERT_NE(d, nullptr);
    d->edText->SetText("none");
    QTest::mouseClick(d->btnOK->Handle(), Qt::LeftButton);
  });
  // Runs the search through the window's own command this time, so the message for a text that is
  // not found appears.
  form->SearchClick();
  EXPECT_EQ(shown.back().Text, "該当文字列が見つかりませんでした"_sj);

  WhenModal([&] {
    auto* d = ShownForm<TfrmReplaceProfile>();
    ASSERT_NE(d, nullptr);
    // This list has ふりがな at index 1, while the sort dialog has it at index 2, so an index must not
    // be carried from one to the other.
    d->cbKey->SetItemIndex(1);  // ふりがな
    d->edSearch->SetText("さ"_sj);
    // The replacement contains the searched text. さとう must become ささとう in one pass, as a replace
    // that searched its own output again would find さ without end.
    d->edReplace->SetText("さ"_sj + "さ"_sj);
    QTest::mouseClick(d->btnOK->Handle(), Qt::LeftButton);
  });
  form->ReplaceClick();
  EXPECT_EQ(shown.back().Text, "1件を置換しました"_sj);
}

TEST_F(ProfileWindow, ProgressPercentAndItsCancel) {
  // The result is rounded to the nearest whole number: 1 of 3 is 33.3 and gives 33, 2 of 3 is 66.7
  // and gives 67. An empty range such as 5 to 5 gives 0 instead of dividing by zero.
  EXPECT_EQ(ProgressPercent(1, 0, 3), 33);
  EXPECT_EQ(ProgressPercent(2, 0, 3), 67);
  EXPECT_EQ(ProgressPercent(5, 5, 5), 0);
  TfrmProgress progress(nullptr);
  progress.SetProgress(1, 0, 3);
  EXPECT_EQ(progress.lblPercent->Caption(), "33%");
  progress.SetConfirmation("中止しますか"_sj);
  int fired = 0;
  // The form does not interpret this value; it is handed to OnCancel, here to show that the
  // callback gets the right one.
  progress.CancelData = 7;
  progress.OnCancel = [&](intptr_t data) { fired = static_cast<int>(data); };
  // With a confirmation text set, a click on Cancel asks first. Refusing leaves the operation
  // running, and agreeing sets Cancelled and calls OnCancel.
  answers = {mrCancel};
  progress.CancelClick();
  EXPECT_FALSE(progress.Cancelled());
  answers = {mrOk};
  progress.CancelClick();
  EXPECT_TRUE(progress.Cancelled());
  EXPECT_EQ(fired, 7);
  EXPECT_FALSE(progress.CloseQuery());  // the close box keeps it open
}

// Saves pictures of the windows for viewing and compares them with nothing, so a changed layout
// does not fail here.
TEST_F(ProfilePictures, TheRegistrationWindowAndItsDialogs) {
  db->Add({{kName, "山田 太郎"_sj}, {2, "やまだ たろう"_sj}, {0, "○"_sj}, {5, "100-0001"}});
  db->Add({{kName, "鈴木 花子"_sj}, {2, "すずき はなこ"_sj}});
  db->Add({{kName, "Taro Sato"}, {2, "さとう"_sj}});
  auto form = Open(0);
  TSafetyBitmap face;
  face.SetSize(60, 80);
  // TColor stores blue in the high byte and red in the low one, so this is red 0x70, green 0xA0
  // and blue 0xC8.
  face.Canvas().Brush().SetColor(TColor(0xC8A070));
  face.Canvas().FillRect(TRect{0, 0, 60, 80});
  TPicture picture;
  picture.SetGraphic(&face);
  form->Registration().SetFace(&picture);
  // The new face has to be painted before the window is grabbed.
  Settle();
  SavePicture(Grab(form->Handle()), Scaled("profile-registration"));
  // The tab strip and the page container each have an index of their own, and both are set so that
  // the highlighted tab matches the page in the picture.
  form->tabPages->SetTabIndex(3);
  form->nbPages->SetPageIndex(3);
  SavePicture(Grab(form->Handle()), Scaled("profile-registration-company"));
  TfrmSortProfile sort(form.get());
  sort.Show();
  SavePicture(Grab(sort.Handle()), Scaled("profile-sort"));
  TfrmSearchProfile search(form.get(), form->Registration());
  search.Show();
  SavePicture(Grab(search.Handle()), Scaled("profile-search"));
  TfrmReplaceProfile replace(form.get(), form->Registration());
  replace.Show();
  SavePicture(Grab(replace.Handle()), Scaled("profile-replace"));
  TfrmProgress progress(nullptr);
  progress.SetCaption("CSVデータの読み込み"_sj);
  progress.SetMessage("CSVデータを読み込んでいます。"_sj);
  progress.SetProgress(40, 0, 100);
  progress.Show();
  SavePicture(Grab(progress.Handle()), Scaled("profile-progress"));
}

}  // namespace
}  // namespace vn::test
