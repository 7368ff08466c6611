// The main window's commands for the program's settings and the paper
// update: each opens its dialog from the menus and keeps what OK gives.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "editor/main_form.h"
#include "label/document.h"
#include "layout/profiles/profile_db.h"
#include "editor_fixture.h"
#include "paper/advanced_paper_mode.h"
#include "paper/proxy_settings.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"
#include "support/no_session_bus.h"

namespace vn::test {
namespace {

// Drives the settings and paper commands of a started main window and checks what each one leaves
// behind in the settings, the profile database, the document and the menus. RunModal executes a
// command by name and lets a step act on the dialog from inside its modal loop, with Press
// clicking a button there by its object name. A test has to assign main from Start() before it
// calls RunModal, because the pointer begins as null.
class SettingsCommands : public EditorTest {
 protected:
  // Runs a command whose dialog the step answers inside its modal loop.
  void RunModal(const char* command, std::function<void(QWidget* Dialog)> step) {
    // If no dialog comes up, the step and its expectations are skipped without a word; this flag
    // turns that into a failure.
    bool ran = false;
    // The step is handed over before Execute, which stays inside the dialog's modal loop until the
    // dialog closes.
    WhenModal([&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_TRUE(dialog) << command;
      ran = true;
      step(dialog);
    });
    main->FindAction(command)->Execute();
    EXPECT_TRUE(ran) << command;
  }
  static void Press(QWidget* dialog, const char* button) {
    auto* w = dialog->findChild<QWidget*>(button);
    // A failed ASSERT ends Press alone; the step that called it carries on.
    ASSERT_TRUE(w) << button;
    QTest::mouseClick(w, Qt::LeftButton);
  }
  NoSessionBus noBus;
  TfrmMain* main = nullptr;
};

TEST_F(SettingsCommands, EnvironmentAndTheUpdaterURL) {
  main = &Start();
  for (const char* name : {"actEnvironment", "actUpdatePaper", "actAdvancedURL", "actAdvancedPaper"})
    EXPECT_TRUE(main->FindAction(name)->Enabled()) << name;

  RunModal("actEnvironment", [](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "frmEnvironment");
    Press(dialog, "rbPrtQuality");
    Press(dialog, "btnOk");
  });
  // The fallback of 1 differs from the expected 2, so a setting that was never written fails here.
  EXPECT_EQ(ReadSettingInteger("Banding", 1), 2);

  RunModal("actAdvancedURL", [](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text().toStdString(), vn::paper::kDefaultUpdaterURL);
    edit->setText("http://127.0.0.1:1/list.vup");
    Press(dialog, "btnOK");
  });
  EXPECT_EQ(vn::paper::ReadUpdaterURL(), "http://127.0.0.1:1/list.vup");

  // The update closed without connecting leaves the papers as they were.
  const int papers = dataMain->Papers()->GetCount();
  RunModal("actUpdatePaper", [](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), Utf8("用紙情報のアップデート"_sj));
    Press(dialog, "btnCancel");
  });
  EXPECT_EQ(dataMain->Papers()->GetCount(), papers);
}

TEST_F(SettingsCommands, AnotherProfileDatabaseFillsTheDocumentsProfile) {
  main = &Start();
  const std::string other = (root / "other.vkp").string();
  {
    // The database object lives only in this block, so it is gone before the dialog is given the
    // same file.
    TProfileDB2 db;
    db.SetFileName(other);
    db.Open();
    TProfileInfo2 p;
    p.InitFields();
    p.SetValue(0, "Yamada");
    db.Write(0, p);
  }
  RunModal("actEnvironment", [&](QWidget* dialog) {
    auto* path = dialog->findChild<QLineEdit*>("edtProfileFilePath");
    ASSERT_TRUE(path);
    path->setText(QString::fromStdString(other));
    Press(dialog, "btnOk");
  });
  // The accepted path has to reach the global database, the stored setting and the profile of the
  // document that is already loaded.
  EXPECT_EQ(GlobalProfileDB().FileName(), other);
  EXPECT_EQ(ReadSettingString("ProfileDB", ""), other);
  EXPECT_EQ(main->LabelData()->Profile().GetValue(0), "Yamada");
}

TEST_F(SettingsCommands, AdvancedPaperModeAndTheSpecialItems) {
  main = &Start();
  TAction* advanced = main->FindAction("actAdvancedPaper");
  EXPECT_FALSE(AdvancedPaperMode);
  advanced->Execute();
  EXPECT_TRUE(AdvancedPaperMode);
  // Update runs before Checked is read, so the test does not depend on Execute refreshing the mark
  // itself.
  advanced->Update();
  EXPECT_TRUE(advanced->Checked());
  advanced->Execute();
  advanced->Update();
  EXPECT_FALSE(AdvancedPaperMode);
  EXPECT_FALSE(advanced->Checked());

  for (bool special : {false, true}) {
    WriteSettingBool("EnableSpecialMenu", special);
    // Calling the popup handler directly applies the setting to the items without opening a menu.
    main->popupHelp->OnPopup()(nullptr);
    EXPECT_EQ(advanced->Visible(), special);
    EXPECT_EQ(main->FindAction("actAdvancedURL")->Visible(), special);
  }
}

}  // namespace
}  // namespace vn::test
