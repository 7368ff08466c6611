#include <QWidget>
#include <fstream>

#include "base/app_frame_fixture.h"
#include "base/plugin_host.h"

namespace {

namespace fs = std::filesystem;

class PluginHost : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    folder = root / "Plugins";
    fs::create_directories(folder);
    host = IPtr<IUnknown>(static_cast<IQXClientV1*>(new TQXAppFrameClient));
  }
  void Put(const char* variant, const char* as) {
    fs::copy_file(fs::path(VN_TEST_PLUGIN_DIR) / (std::string("vn_test_plugin_") + variant + ".so"), folder / as);
  }
  fs::path folder;
  IPtr<IUnknown> host;
};

TEST_F(PluginHost, LoadsTheServersOfItsCategoryAndSkipsWhatIsNoPlugin) {
  Put("plain", "a_import.so");
  Put("noentry", "b_noentry.so");
  std::ofstream(folder / "readme.txt") << "text";
  std::ofstream(folder / "c_fake.so") << "not a library";
  fs::create_symlink(folder / "a_import.so", folder / "d_link.so");
  std::vector<AnsiString> errors;
  TPluginList images(vn::plugin::CATID_ImageImport), second(vn::plugin::CATID_Second);
  images.OnLoadError = second.OnLoadError = [&](const AnsiString& f, const Exception&) { errors.push_back(f); };
  images.LoadFolder(folder.string(), host.get());
  second.LoadFolder(folder.string(), host.get());
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(images.Count(), 2);  // not the link a second time
  EXPECT_EQ(images.GetName(0), u"Scanner");
  EXPECT_EQ(images.GetName(1), u"Camera");
  EXPECT_EQ(images.Servers(0).FileName, vn::SjisToWide((folder / "a_import.so").string()));
  ASSERT_EQ(second.Count(), 1);
  EXPECT_EQ(second.GetName(0), u"Other");

  IPtr<IPluginObject> plugin;
  images.CreatePlugin(1, host.get(), plugin);
  EXPECT_TRUE(plugin);
  EXPECT_THROW(images.CreatePlugin(0, nullptr, plugin), EOleSysError);  // Initialize fails without a host
  EXPECT_THROW(images.Servers(2), EListError);
}

TEST_F(PluginHost, ABrokenPluginIsSkippedAndReportedOnce) {
  Put("broken", "a_broken.so");
  Put("plain", "b_import.so");
  std::vector<AnsiString> errors;
  TPluginList images(vn::plugin::CATID_ImageImport);
  images.OnLoadError = [&](const AnsiString& f, const Exception&) { errors.push_back(f); };
  images.LoadFolder(folder.string(), host.get());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], (folder / "a_broken.so").string());
  EXPECT_EQ(images.Count(), 2);

  images.OnLoadError = nullptr;  // the frame's error box reports it
  images.Clear();
  frame->Loaded();
  images.LoadFolder(folder.string(), host.get());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Text.find("a_broken.so"), AnsiString::npos);
}

TEST_F(PluginHost, CreatingFromAFileThatIsNoPluginFailsWithTheLibraryError) {
  std::ofstream(folder / "x.so") << "no";
  IPtr<IPluginObject> obj;
  EXPECT_EQ(CreatePluginObject(vn::SjisToWide((folder / "x.so").string()), IPluginServerList::IID, host.get(),
                               obj),
            CO_E_ERRORINDLL);
  Put("noentry", "n.so");
  EXPECT_EQ(CreatePluginObject(vn::SjisToWide((folder / "n.so").string()), IPluginServerList::IID, host.get(),
                               obj),
            CO_E_ERRORINDLL);
  Put("plain", "p.so");
  EXPECT_EQ(CreatePluginObject(vn::SjisToWide((folder / "p.so").string()), GUID_NULL, host.get(), obj),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_FALSE(obj);
}

TEST_F(PluginHost, TheHostAnswersFromTheFrame) {
  IPtr<IQXClientV1> client = host.As<IQXClientV1>();
  ASSERT_TRUE(client);
  WideString s = u"stale";
  EXPECT_EQ(client->GetAppName(s), S_OK);
  EXPECT_EQ(s, vn::SjisToWide("ヴァルデルネストVer.6"_sj));
  EXPECT_EQ(client->GetRegistryKey(s), S_OK);
  EXPECT_EQ(s, vn::SjisToWide("Software\\Korvedant\\"_sj + "ヴァルデルネスト"_sj + "\\1.0\\Settings"));
  EXPECT_EQ(client->ExpandMacros(u"$(ExeDir)", s), S_OK);
  EXPECT_EQ(s, u"/opt/vn/bin/");
  EXPECT_EQ(client->ExpandMacros(u"$(Nope)", s), E_UNEXPECTED);
  EXPECT_TRUE(s.empty());
  uintptr_t wnd = 1;
  EXPECT_EQ(client->GetActiveWindow(wnd), E_UNEXPECTED);  // no window is active
  EXPECT_EQ(wnd, 0u);
}

}  // namespace
