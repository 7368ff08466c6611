// The options dialog, offscreen: what it shows from the settings, its
// enabling rules, what OK writes (and Cancel does not), the system proxy,
// the stored password, and the switch of the profile database.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "base/app_frame_fixture.h"
#include "base/controls/form_setup.h"
#include "base/controls/spin_edit_control.h"
#include "base/controls/tabbed_panel.h"
#include "base/recent_history.h"
#include "editor/environment_form.h"
#include "label/document.h"
#include "layout/profiles/profile_db.h"
#include "paper/proxy_settings.h"
#include "platform/gdi/text_api.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/std_controls.h"
#include "support/file_bytes.h"
#include "support/no_session_bus.h"
#include "support/widget_test.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUnset = "<unset>";

// One environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* v = std::getenv(name)) FOld = v;
    FHad = std::getenv(name) != nullptr;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (FHad)
      ::setenv(FName, FOld.c_str(), 1);
    else
      ::unsetenv(FName);
  }

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

class EnvironmentForm : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    // The tab strip paints its captions with the program's text engine.
    vn::InstallCanvasText();
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      if (const char* v = std::getenv(name)) savedProxy[name] = v;
      ::unsetenv(name);
    }
    profilePath = (root / "profile.db").string();
    GlobalProfileDB().SetFileName(profilePath);
    GlobalProfileDB().Open();
    host.ClearImageCache = [this] { ++clears; };
    host.ApplyCacheLimit = [this] { ++applies; };
    host.Document = [this] { return &document; };
    host.RefreshProfileList = [this] { ++refreshes; };
  }
  void TearDown() override {
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& [name, value] : savedProxy) ::setenv(name.c_str(), value.c_str(), 1);
    AppFrameTest::TearDown();
  }
  TfrmEnvironment& Open() {
    form = std::make_unique<TfrmEnvironment>(nullptr, host);
    return *form;
  }
  void Ok() {
    form->btnOk->Click();
    EXPECT_EQ(form->ModalResult(), mrOk);
  }
  void Picture(const std::string& name) {
    const QImage shot = vn::test::Grab(form->Handle());
    vn::test::SavePicture(shot, name + (shot.devicePixelRatio() > 1.5 ? "@2x" : ""));
  }
  static void MakeProfileFile(const std::string& path, const char* name) {
    TProfileDB2 db;
    db.SetFileName(path);
    db.Open();
    TProfileInfo2 p;
    p.InitFields();
    p.SetValue(0, name);
    db.Write(0, p);
  }
  AnsiString Setting(const char* name) { return ReadSettingString(name, kUnset); }

  vn::test::NoSessionBus noBus;
  std::map<std::string, std::string> savedProxy;
  std::string profilePath;
  TLabelData document;
  TEnvironmentHost host;
  int clears = 0, applies = 0, refreshes = 0;
  std::unique_ptr<TfrmEnvironment> form;
};

TEST_F(EnvironmentForm, ShowsTheDefaultsAndWritesThemBackOnOk) {
  TObject* helpFor = nullptr;
  SetHelpClickHandler([&](TObject* Sender) { helpFor = Sender; });
  TfrmEnvironment& f = Open();
  SetHelpClickHandler(nullptr);
  f.btnHelp->Click();
  EXPECT_EQ(helpFor, f.btnHelp) << "the help button is the program's";
  EXPECT_EQ(f.Caption(), "環境設定"_sj);
  EXPECT_EQ(f.HelpContext(), 5015);
  EXPECT_EQ(f.TabbedPanel1->TabIndex(), 0);
  EXPECT_EQ(f.Notebook1->PageIndex(), 0);
  EXPECT_TRUE(f.rbShowHint->Checked());
  EXPECT_TRUE(f.rbPrtNormal->Checked());
  EXPECT_EQ(f.nbPrint->PageIndex(), 1);
  EXPECT_TRUE(f.rbAutoSearch->Checked());
  EXPECT_FALSE(f.pnlCDPath->Visible());
  EXPECT_TRUE(f.rbCacheEnable->Checked());
  EXPECT_TRUE(f.rbCacheUnlimit->Checked());
  EXPECT_EQ(f.spnCacheSize->Spin().Value(), 10) << "an unlimited cache shows the least size";
  EXPECT_FALSE(f.spnCacheSize->Enabled());
  EXPECT_TRUE(f.rbProxyNone->Checked());
  EXPECT_FALSE(f.edtAddress->Enabled());
  EXPECT_EQ(f.edtProfileFilePath->Text(), profilePath);
  EXPECT_EQ(f.edtPassword->PasswordChar(), '*');
  // The macros of the hints are expanded.
  EXPECT_EQ(f.rbAutoSearch->Hint().find("$("), AnsiString::npos) << f.rbAutoSearch->Hint();

  f.TabbedPanel1->SetTabIndex(1);
  f.TabbedPanel1Change();
  EXPECT_EQ(f.Notebook1->PageIndex(), 1);

  Ok();
  EXPECT_EQ(Setting("Banding"), "1");
  EXPECT_EQ(Setting("DefaultShowHint"), "1");
  EXPECT_EQ(Setting("CacheEnabl"), "1");
  EXPECT_EQ(Setting("CacheLimit"), "0");
  EXPECT_EQ(Setting("CDPath"), "");
  EXPECT_EQ(Setting("ProxyUse"), "1");
  EXPECT_EQ(Setting("ProxyUseAccount"), "0");
  EXPECT_EQ(Setting("ProfileDB"), kUnset) << "the same profile file is not written";
  EXPECT_EQ(refreshes, 0);
}

TEST_F(EnvironmentForm, CancelWritesNothingButTheClearStays) {
  WriteSettingInteger("CacheLimit", 200);
  const std::string before = std::string(vn::test::ReadFileBytes((root / "settings").string()));
  Open();
  form->rbCacheDisable->SetChecked(true);
  form->rbPrtSpeed->SetChecked(true);
  form->btnClearCache->Click();
  EXPECT_EQ(clears, 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "キャッシュの内容をクリアしました"_sj);
  form.reset();

  vn::test::WhenModal([] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_TRUE(dialog);
    for (const char* button : {"btnClearCache", "btnCancel"})
      QTest::mouseClick(dialog->findChild<QWidget*>(button), Qt::LeftButton);
  });
  EXPECT_EQ(ShowEnvironment(host), mrCancel);
  EXPECT_EQ(clears, 2);
  EXPECT_EQ(applies, 1) << "a cleared cache gets its limit again after Cancel";
  EXPECT_EQ(std::string(vn::test::ReadFileBytes((root / "settings").string())), before);
}

TEST_F(EnvironmentForm, PrintMethod) {
  WriteSettingInteger("Banding", 7);
  Open();
  for (TRadioButton* rb : {form->rbPrtSpeed, form->rbPrtNormal, form->rbPrtQuality}) EXPECT_FALSE(rb->Checked());
  EXPECT_EQ(form->nbPrint->PageIndex(), 2);
  Ok();
  EXPECT_EQ(Setting("Banding"), "7") << "an unknown method is kept unless one is chosen";

  Open();
  form->rbPrtSpeed->SetChecked(true);
  EXPECT_EQ(form->nbPrint->PageIndex(), 0);
  EXPECT_EQ(form->BandingMode(), 0);
  form->rbPrtQuality->SetChecked(true);
  EXPECT_EQ(form->nbPrint->ActivePage(), "pgQuality");
  Ok();
  EXPECT_EQ(Setting("Banding"), "2");
}

TEST_F(EnvironmentForm, CacheLimit) {
  struct Case {
    int stored;
    bool limit;
    const char* typed;  // null: leave the spin edit as shown
    const char* written;
  } cases[] = {
      {0, false, nullptr, "0"},  {0, true, "500", "500"}, {300, true, nullptr, "300"}, {300, true, "", "300"},
      {300, true, "abc", "300"}, {300, true, "5", "300"}, {300, true, "10000", "300"}, {300, false, nullptr, "0"},
  };
  for (const Case& c : cases) {
    WriteSettingInteger("CacheLimit", c.stored);
    Open();
    EXPECT_EQ(form->rbCacheLimit->Checked(), c.stored != 0);
    (c.limit ? form->rbCacheLimit : form->rbCacheUnlimit)->SetChecked(true);
    EXPECT_EQ(form->spnCacheSize->Enabled(), c.limit);
    if (c.typed) form->spnCacheSize->Spin().SetText(c.typed);
    Ok();
    EXPECT_EQ(Setting("CacheLimit"), c.written) << c.stored << " " << (c.typed ? c.typed : "-");
  }

  Open();
  form->rbCacheDisable->SetChecked(true);
  EXPECT_FALSE(form->rbCacheUnlimit->Enabled());
  EXPECT_FALSE(form->rbCacheLimit->Enabled());
  EXPECT_FALSE(form->spnCacheSize->Enabled());
  EXPECT_FALSE(form->lblCacheSize->Enabled());
  Ok();
  EXPECT_EQ(Setting("CacheEnabl"), "0");
}

TEST_F(EnvironmentForm, ContentFolderAndItsHistory) {
  Open();
  form->rbManualSearch->SetChecked(true);
  EXPECT_TRUE(form->pnlCDPath->Visible());
  EXPECT_TRUE(form->pnlCDPath->Enabled());
  form->edtCDPath->SetText("/media/cd/");
  form->rbAutoSearch->SetChecked(true);
  EXPECT_FALSE(form->pnlCDPath->Visible());
  Ok();
  EXPECT_EQ(Setting("CDPath"), "") << "automatic search stores no folder";
  EXPECT_EQ(form->History->GetItems().Count(), 0);

  Open();
  form->rbManualSearch->SetChecked(true);
  form->edtCDPath->SetText("/media/cd/");
  Ok();
  EXPECT_EQ(frame->GetCDPath(), "/media/cd/");

  Open();
  EXPECT_TRUE(form->rbManualSearch->Checked());
  EXPECT_EQ(form->edtCDPath->Text(), "/media/cd/");
  ASSERT_EQ(form->History->GetItems().Count(), 1);
  EXPECT_EQ(form->History->GetItems().Strings(0), "/media/cd/");
  form->edtCDPath->SetText("/other/");
  form->HistoryItemClick("/media/cd/");
  EXPECT_EQ(form->edtCDPath->Text(), "/media/cd/");
  form->SetChosenFolder("/mnt/disc/sub/chosen.txt");
  EXPECT_EQ(form->edtCDPath->Text(), "/mnt/disc/sub/");
}

TEST_F(EnvironmentForm, ProxyControlsFollowTheirSwitches) {
  struct Case {
    bool use, account;
    bool panelEnabled, accountEnabled;
  } cases[] = {
      {false, false, false, false},
      {false, true, false, false},
      {true, false, true, false},
      {true, true, true, true},
  };
  Open();
  for (const Case& c : cases) {
    (c.use ? form->rbProxyUse : form->rbProxyNone)->SetChecked(true);
    form->cbAccount->SetChecked(c.account);
    EXPECT_EQ(form->edtAddress->Enabled(), c.panelEnabled) << c.use << c.account;
    EXPECT_EQ(form->edtPort->Enabled(), c.panelEnabled);
    EXPECT_EQ(form->cbAccount->Enabled(), c.panelEnabled);
    for (TControl* a : std::initializer_list<TControl*>{form->edtAccount, form->edtPassword, form->lblAccount,
                                                        form->lblPassword})
      EXPECT_EQ(a->Enabled(), c.accountEnabled) << a->Name() << " " << c.use << c.account;
  }
}

TEST_F(EnvironmentForm, TheSystemProxyIsShownButStoredOnlyWhenChosen) {
  ScopedEnv proxy("http_proxy", "http://someone:secret@proxy.example:8080/");
  Open();
  EXPECT_TRUE(form->ProxyFromSystem());
  EXPECT_EQ(form->edtAddress->Text(), "proxy.example");
  EXPECT_EQ(form->edtPort->Text(), "8080");
  EXPECT_EQ(form->edtAccount->Text(), "") << "credentials of the variable are never copied";
  Ok();
  EXPECT_EQ(Setting("ProxyAddress"), kUnset);
  EXPECT_EQ(Setting("ProxyPort"), kUnset);

  Open();
  form->rbProxyUse->SetChecked(true);
  Ok();
  EXPECT_EQ(Setting("ProxyAddress"), "proxy.example");
  EXPECT_EQ(Setting("ProxyPort"), "8080");
  EXPECT_EQ(Setting("ProxyUse"), "0");

  // Stored fields win over the system's.
  Open();
  EXPECT_FALSE(form->ProxyFromSystem());
  EXPECT_TRUE(form->rbProxyUse->Checked());
  form->edtPort->SetText("3128");
  form->rbProxyNone->SetChecked(true);
  Ok();
  EXPECT_EQ(Setting("ProxyPort"), "3128");
}

TEST_F(EnvironmentForm, ThePasswordIsStoredProtected) {
  Open();
  form->rbProxyUse->SetChecked(true);
  form->edtAddress->SetText("proxy.local");
  form->cbAccount->SetChecked(true);
  form->edtAccount->SetText("suzuki");
  form->edtPassword->SetText("kagi-1234");
  Ok();
  EXPECT_EQ(Setting("ProxyAccount"), "suzuki");
  EXPECT_EQ(Setting("ProxyPassword").rfind("sb:", 0), 0u) << Setting("ProxyPassword");
  EXPECT_EQ(std::string(vn::test::ReadFileBytes((root / "settings").string())).find("kagi-1234"),
            std::string::npos);

  Open();
  EXPECT_EQ(form->edtPassword->Text(), "kagi-1234");
  EXPECT_TRUE(form->edtPassword->Enabled());
  EXPECT_TRUE(shown.empty());
}

TEST_F(EnvironmentForm, APasswordThatCannotBeReadIsKeptUnlessRetyped) {
  const AnsiString unreadable = "ss:valdernest-proxy";
  WriteSettingString("ProxyPassword", unreadable);
  Open();
  EXPECT_EQ(form->edtPassword->Text(), "");
  ASSERT_EQ(shown.size(), 1u) << "the dialog says why the field is empty";
  Ok();
  EXPECT_EQ(Setting("ProxyPassword"), unreadable);

  Open();
  form->edtPassword->SetText("new-one");
  Ok();
  EXPECT_EQ(vn::paper::ReadProxyPassword().Value, "new-one");
}

TEST_F(EnvironmentForm, SwitchingTheProfileDatabase) {
  const std::string good = (root / "good.db").string();
  MakeProfileFile(good, "Yamada");
  const std::string damaged = (root / "damaged.db").string();
  std::ofstream(damaged, std::ios::binary) << std::string(3000, '\x5a');
  const std::string fresh = (root / "sub" / "new.db").string();

  // A damaged file leaves the database and the setting as they were.
  Open();
  document.Profile().InitFields();
  document.Profile().SetValue(0, "kept");
  form->edtProfileFilePath->SetText(damaged);
  Ok();
  EXPECT_EQ(GlobalProfileDB().FileName(), profilePath);
  EXPECT_EQ(Setting("ProfileDB"), kUnset);
  EXPECT_EQ(document.Profile().GetValue(0), "kept");
  EXPECT_EQ(refreshes, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Text.find(damaged), AnsiString::npos);
  EXPECT_EQ(std::string(vn::test::ReadFileBytes(damaged)), std::string(3000, '\x5a'));

  Open();
  form->edtProfileFilePath->SetText(good);
  Ok();
  EXPECT_EQ(GlobalProfileDB().FileName(), good);
  EXPECT_EQ(GlobalProfileDB().GetCount(), 1);
  EXPECT_EQ(Setting("ProfileDB"), good);
  EXPECT_EQ(document.Profile().GetValue(0), "Yamada");
  EXPECT_EQ(refreshes, 1);

  Open();
  form->edtProfileFilePath->SetText(fresh);
  Ok();
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_EQ(GlobalProfileDB().FileName(), fresh);
  EXPECT_EQ(GlobalProfileDB().GetCount(), 0);
  EXPECT_EQ(Setting("ProfileDB"), fresh);
  ASSERT_GT(document.Profile().GetValueCount(), 0);
  for (int i = 0; i < document.Profile().GetValueCount(); ++i) EXPECT_EQ(document.Profile().GetValue(i), "") << i;
  EXPECT_EQ(refreshes, 2);
}

// Also at 200 %, in a process of its own (tests/CMakeLists.txt).
using EnvironmentPictures = EnvironmentForm;

TEST_F(EnvironmentPictures, EveryPage) {
  WriteSettingBool("ProxyUse", false);
  WriteSettingBool("ProxyUseAccount", true);
  WriteSettingString("ProxyAddress", "proxy.local");
  WriteSettingString("ProxyPort", "8080");
  WriteSettingInteger("CacheLimit", 500);
  WriteSettingString("CDPath", "/media/cdrom/");
  Open();
  form->Show();
  const char* names[] = {"environment_env", "environment_internet", "environment_cache"};
  for (int tab = 0; tab < 3; ++tab) {
    form->TabbedPanel1->SetTabIndex(tab);
    form->TabbedPanel1Change();
    Picture(names[tab]);
  }
  form->Hide();
}

}  // namespace
