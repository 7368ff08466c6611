// The CSV windows of the profile database, offscreen: the ties shown and
// changed, and the whole import and export through the entry points.
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "editor/profile_csv_form.h"
#include "editor_fixture.h"
#include "graphics/formats/picture_registry.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"
#include "profile_test_db.h"

namespace vn::test {
namespace {

// The suffix keeps pictures taken at different screen scales under different names. The ratio is
// compared with 2, so a screen at 1.5 still counts as "-100", and at 2 "profile-csv-import"
// becomes "profile-csv-import-200".
std::string Scaled(const std::string& name) {
  return name + (QGuiApplication::primaryScreen()->devicePixelRatio() >= 2 ? "-200" : "-100");
}

// Runs the entry points without a user. File dialogs are answered from the files queue, message
// boxes from the answers of the base fixture, and modal forms by a WhenModal callback that has to
// be queued before the call that blocks.
class ProfileCSVWindow : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    vn::graphics::InitializePictureFormats();
    MakeDataModule();
    db = std::make_unique<TestProfileDB>(TestName());
    // The settings outlive a single dialog, so they are reset here. Otherwise a header or skip
    // choice made by one test would change the start state of the next.
    ProfileCSVSettings() = {};
    // Each file dialog takes one entry from the front of the queue. An empty queue or an empty
    // entry answers as Cancel, so a test that wants a cancelled dialog queues "". The filter is
    // recorded before the name is set, and the name is converted to Shift-JIS, as the dialog holds
    // it that way.
    previous = vn::vcl::SetDialogHook([this](TCommonDialog* dialog, AnsiString*) -> std::optional<bool> {
      if (files.empty()) return false;
      const std::string file = files.front();
      files.pop_front();
      if (file.empty()) return false;
      if (auto* open = dynamic_cast<TOpenDialog*>(dialog)) {
        filters.push_back(open->Filter());
        open->SetFileName(vn::Utf8ToSjis(file));
      }
      return true;
    });
  }
  // The hook captures this fixture, so the previous one has to be back before the fixture is gone.
  void TearDown() override {
    vn::vcl::SetDialogHook(previous);
    db.reset();
    EditorTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const auto path = db->Folder / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  static void Lines(const std::string& bytes, TCSVLines& lines) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the position at the end; without the rewind ReadRecords would find nothing to
    // read.
    s.SetPosition(0);
    lines.ReadRecords(s);
  }
  // The import dialog that opens next starts with "1件目をスキップする".
  static void StartSkippingTheHeader() {
    WhenModal([] {
      TfrmReadCSV* d = nullptr;
      for (int i = 0; i < Screen->FormCount() && !d; ++i) d = dynamic_cast<TfrmReadCSV*>(Screen->Forms(i));
      ASSERT_NE(d, nullptr);
      d->cbSkipFirst->SetChecked(true);
      QTest::mouseClick(d->btnOK->Handle(), Qt::LeftButton);
    });
  }
  std::unique_ptr<TestProfileDB> db;
  std::deque<std::string> files;
  std::vector<AnsiString> filters;
  vn::vcl::DialogHook previous;
};

using ProfileCSVPictures = ProfileCSVWindow;

// The header ties 氏名 directly and メモ１ through its alias to 自由項目1 in row 46. フリガナ has no alias, so
// it stays in the source list until the test ties it by hand.
TEST_F(ProfileCSVWindow, TheDialogShowsTheGuessAndChangesTies) {
  TCSVLines lines;
  Lines("氏名,フリガナ,メモ１\r\n山田,ヤマダ,\r\n"_sj, lines);
  TfrmReadCSV dialog(nullptr, &lines);
  EXPECT_EQ(dialog.Caption(), "CSV形式の読込み"_sj);
  EXPECT_EQ(dialog.lblRecord->Caption(), "1/2");
  // Only the untied column is offered.
  ASSERT_EQ(dialog.lbSource->Items()->Count(), 1);
  EXPECT_EQ(dialog.lbSource->Items()->Strings(0), "フリガナ"_sj);
  EXPECT_EQ(dialog.lbProfile->Items()->Strings(0), "氏名：氏名"_sj);
  EXPECT_EQ(dialog.lbProfile->Items()->Strings(1), "ふりがな：***"_sj);
  dialog.ShowRecord(1);
  EXPECT_EQ(dialog.lblRecord->Caption(), "2/2");
  EXPECT_EQ(dialog.lbProfile->Items()->Strings(46), "自由項目1："_sj);
  EXPECT_EQ(dialog.lbSource->Items()->Strings(0), "ヤマダ"_sj);
  // Row 1 has no tie, so there is nothing to remove, and adding also needs a selected source
  // column.
  dialog.lbProfile->SetItemIndex(1);
  dialog.UpdateButtons();
  EXPECT_FALSE(dialog.btnRemove->Enabled());
  EXPECT_FALSE(dialog.btnAdd->Enabled());
  dialog.lbSource->SetItemIndex(0);
  dialog.UpdateButtons();
  EXPECT_TRUE(dialog.btnAdd->Enabled());
  dialog.AddClick();
  // The index is the profile row and the value is the CSV column, both counted from 0.
  EXPECT_EQ(dialog.Mapping()[1], 1);
  EXPECT_EQ(dialog.lbProfile->Items()->Strings(1), "ふりがな：ヤマダ"_sj);
  EXPECT_EQ(dialog.lbSource->Items()->Count(), 0);
  dialog.lbProfile->SetItemIndex(46);
  dialog.RemoveClick();
  EXPECT_EQ(dialog.Mapping()[46], kUnmappedColumn);
  EXPECT_EQ(dialog.lbSource->Items()->Strings(0), "***項目3***"_sj);  // an empty value is named by its column
  // Clearing asks first; Cancel keeps the dialog open.
  dialog.cbClear->SetChecked(true);
  // The answer has to be queued before Confirm, which asks inside the call.
  answers = {mrCancel};
  EXPECT_FALSE(dialog.Confirm());
  EXPECT_EQ(shown.back().Text,
            "現在のデータをすべてクリアしてから\r\nインポートを開始します。よろしいですか？"_sj);
}

TEST_F(ProfileCSVWindow, ExportThenImportThroughTheCommands) {
  // The values aim at the quoting: the address holds a comma, the path a backslash, and the second
  // byte of 表 in Shift-JIS is a backslash too.
  db->Add({{1, "山田 太郎"_sj}, {6, "東京都, 港区"_sj}, {51, "C:\\new"}});
  db->Add({{1, "表示"_sj}});
  const std::string csv = (db->Folder / "list.csv").string();
  files = {csv};
  WhenModal([] {
    auto* d = dynamic_cast<TfrmReadCSV*>(Screen->ActiveForm());
    // The active form may be another one offscreen, so the whole form list is searched as a
    // fallback.
    if (!d)
      for (int i = 0; i < Screen->FormCount() && !d; ++i) d = dynamic_cast<TfrmReadCSV*>(Screen->Forms(i));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), "CSV形式の出力"_sj);
    d->cbWithHeader->SetChecked(true);
    QTest::mouseClick(d->btnOK->Handle(), Qt::LeftButton);
  });
  ExportProfilesToCSV(nullptr, db->db());
  EXPECT_TRUE(ProfileCSVSettings().WithHeader);
  ASSERT_TRUE(std::filesystem::exists(csv));
  EXPECT_EQ(filters.back(), "CSVﾌｧｲﾙ(*.CSV)|*.CSV|すべてのﾌｧｲﾙ(*.*)|*.*"_sj);

  TestProfileDB into(TestName() + "-into");
  files = {csv};
  StartSkippingTheHeader();
  TProfileInfo2 document;
  // The file has three lines and the first is skipped, so two profiles arrive. The callback leaves
  // the first of them, 山田 太郎, in the document, not the last.
  EXPECT_TRUE(ImportProfilesFromCSV(nullptr, into.db(), [&](const TProfileInfo2& p) { document.Assign(&p); }));
  ASSERT_EQ(into.db().GetCount(), 2);
  EXPECT_EQ(into.Value(0, 6), "東京都, 港区"_sj);
  EXPECT_EQ(into.Value(0, 51), "C:\\new");
  EXPECT_EQ(into.Value(1, 1), "表示"_sj);
  EXPECT_EQ(document.GetValue(1), "山田 太郎"_sj);
  EXPECT_TRUE(ProfileCSVSettings().SkipFirst);
  // A cancelled file dialog does nothing.
  files = {""};
  EXPECT_FALSE(ImportProfilesFromCSV(nullptr, into.db(), nullptr));
  EXPECT_EQ(into.db().GetCount(), 2);
}

// The header counts as record 1, so b is record 3, the number the message must hold. Row a was
// imported before the failure and stays. The import still returns true because the database
// changed, but the document callback is not called.
TEST_F(ProfileCSVWindow, AnUnreadablePictureEndsTheImportWithAMessageAndKeepsTheDocument) {
  Write("bad.jpg", "not a picture");
  const std::string csv = Write("p.csv", "氏名,写真イメージパス\r\na,\r\nb,bad.jpg\r\nc,\r\n"_sj);
  files = {csv};
  StartSkippingTheHeader();
  bool documentSet = false;
  EXPECT_TRUE(ImportProfilesFromCSV(nullptr, db->db(), [&](const TProfileInfo2&) { documentSet = true; }));
  EXPECT_FALSE(documentSet);
  EXPECT_EQ(db->db().GetCount(), 1);
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.back().Text.find("3"_sj), AnsiString::npos);
  EXPECT_NE(shown.back().Text.find("bad.jpg"), AnsiString::npos);
}

TEST_F(ProfileCSVWindow, TheMainWindowCommandsRunTheExchange) {
  TfrmMain& main = Start();
  EXPECT_TRUE(main.FindAction("actImportCSV")->Enabled());
  EXPECT_TRUE(main.FindAction("actExportCSV")->Enabled());
  // The queued entry cancels the file dialog. Finding the queue empty afterwards shows that the
  // menu action really got as far as that dialog.
  files = {""};
  main.FindAction("actImportCSV")->Execute();
  EXPECT_TRUE(files.empty());
}

TEST_F(ProfileCSVPictures, TheCSVDialogs) {
  TCSVLines lines;
  Lines("氏名,フリガナ,住所１,メモ１,e-mail\r\n山田 太郎,ヤマダ,東京都港区,,taro@example.jp\r\n"_sj, lines);
  TfrmReadCSV import(nullptr, &lines);
  import.ShowRecord(1);
  import.Show();
  SavePicture(Grab(import.Handle()), Scaled("profile-csv-import"));
  // Without lines the same form class takes its export shape.
  TfrmReadCSV exportDialog(nullptr, nullptr);
  exportDialog.Show();
  SavePicture(Grab(exportDialog.Handle()), Scaled("profile-csv-export"));
}

}  // namespace
}  // namespace vn::test
