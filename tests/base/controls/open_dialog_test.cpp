/*
 * Runs the folder selection form for real and inspects the open dialog while it is up. Execute
 * blocks, so each test passes a check that is called from inside the dialog's event loop and has
 * to end the dialog by confirming or rejecting it. The form's placeholder controls decide where
 * parts of the dialog appear, which the tests read from the geometry of Qt's own child widgets.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>

#include "base/controls/open_dialog.h"
#include "controls_fixture.h"

namespace {

namespace fs = std::filesystem;

struct SelectDir : ::testing::Test {
  fs::path Folder = fs::temp_directory_path() / "select-dir";
  void SetUp() override {
    vn::test::InitControls();
    fs::create_directories(Folder / "sub");
  }
  // Runs the dialog; while it runs, check sees it and decides how it ends.
  bool Run(TCustomOpenDialog* dialog, const std::function<void(QFileDialog*)>& check) {
    // The timer has to be set before Execute, which returns only after the dialog has closed. With
    // no delay, the check runs as soon as the dialog's loop handles events. A check that leaves
    // the dialog open would block the test.
    QTimer::singleShot(0, [&] { check(dialog->Dialog()); });
    return dialog->Execute();
  }
};

TEST_F(SelectDir, OnlyTheFolderPartsShowAndConfirmingGivesTheFolderWithTheDummyName) {
  TfrmSelectDir form;
  form.CustomOpenDialog1->SetInitialDir(Folder.string());
  int inits = 0;
  form.CustomOpenDialog1->OnInitDone = [&](TObject*) { ++inits; };
  const bool ok = Run(form.CustomOpenDialog1, [&](QFileDialog* d) {
    // An assertion that fails here returns from the callback alone, without closing the dialog.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8(u8"パスの選択"));
    EXPECT_FALSE(d->findChild<QWidget*>("fileNameEdit")->isVisible());
    EXPECT_FALSE(d->findChild<QWidget*>("fileTypeCombo")->isVisible());
    EXPECT_FALSE(d->findChild<QWidget*>("fileNameLabel")->isVisible());
    EXPECT_FALSE(d->findChild<QWidget*>("fileTypeLabel")->isVisible());
    EXPECT_TRUE(d->findChild<QWidget*>("lookInLabel")->isVisible());
    EXPECT_EQ(d->findChild<QWidget*>("lookInCombo")->geometry(), QRect(114, 5, 219, 22));
    EXPECT_EQ(d->findChild<QWidget*>("stackedWidget")->geometry(), QRect(7, 30, 485, 128));
    EXPECT_EQ(d->size(), QSize(507, 251));
    EXPECT_FALSE(form.phComboLocation1->Visible());  // the placeholders hide while it runs
    QDir().mkpath(VN_TEST_OUTPUT);
    d->grab().save(QString(VN_TEST_OUTPUT) + "select_dir.png");
    form.CustomOpenDialog1->ConfirmFile();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(inits, 1);
  // The user picks a folder, yet the result is a file path ending in the dummy name; a caller has
  // to strip that part.
  EXPECT_EQ(form.CustomOpenDialog1->FileName(), (Folder / "ttt").string());
  EXPECT_TRUE(form.phComboLocation1->Visible());
  EXPECT_FALSE(form.phEditName1->Visible());  // hidden ones stay as they were
}

TEST_F(SelectDir, AFileOKHandlerThatClearsTheResultKeepsTheDialogOpen) {
  TfrmSelectDir form;
  form.CustomOpenDialog1->SetInitialDir(Folder.string());
  int asked = 0;
  form.CustomOpenDialog1->OnFileOK = [&](TObject*) {
    // Refuses the first confirmation only. The second one passes, which makes two calls in total.
    if (++asked == 1) form.SetModalResult(mrNone);
  };
  const bool ok = Run(form.CustomOpenDialog1, [&](QFileDialog* d) {
    form.CustomOpenDialog1->ConfirmFile();
    EXPECT_TRUE(d->isVisible());  // refused
    form.CustomOpenDialog1->ConfirmFile();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(asked, 2);
}

TEST_F(SelectDir, APlaceholderFreedBeforeTheRunLeavesItsPartAlone) {
  TfrmSelectDir form;
  // Deleting the placeholder must also clear the dialog's reference to it. With nothing to copy a
  // position from, the combo box keeps the place Qt gave it.
  delete form.phComboLocation1;
  EXPECT_EQ(form.CustomOpenDialog1->PlaceHolders().ComboLocation(), nullptr);
  const bool ok = Run(form.CustomOpenDialog1, [&](QFileDialog* d) {
    EXPECT_NE(d->findChild<QWidget*>("lookInCombo")->geometry(), QRect(114, 5, 219, 22));
    d->reject();
  });
  EXPECT_FALSE(ok);
  // After a rejection the preset name is still there, without the folder in front.
  EXPECT_EQ(form.CustomOpenDialog1->FileName(), "ttt");
}

}  // namespace
