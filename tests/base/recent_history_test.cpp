#include "base/app_frame_fixture.h"
#include "base/recent_history.h"
#include "platform/rtl/str_utils.h"

namespace {

class History : public AppFrameTest {
 protected:
  void SetUp() override {
    AppFrameTest::SetUp();
    a.SetRegistryKey("$(OpenFileHistory)");
    b.SetRegistryKey("$(OpenFileHistory)");
  }
  AnsiString Value(const AnsiString& name) {
    TRegistry reg;
    return reg.OpenKeyReadOnly(AppExpandMacros("$(OpenFileHistory)")) ? reg.ReadString(name) : "<none>";
  }
  THistoryManager a, b;
};

TEST_F(History, AddMovesToTheTopWithoutDuplicatesAndKeepsTheLimit) {
  for (const char* s : {"c", "b", "a"}) a.Add(s);
  a.Add("C");                         // the third one, in another case
  TStringList& items = b.GetItems();  // another manager on the key agrees
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(items[0], "C");
  EXPECT_EQ(items[2], "b");
  EXPECT_EQ(Value("Item0"), "C");
  EXPECT_EQ(Value("Item3"), "");

  for (int i = 0; i < 10; ++i) b.Add("f" + IntToStr(i));
  ASSERT_EQ(a.GetItems().Count(), 10);
  EXPECT_EQ(a.GetItems()[0], "f9");
  EXPECT_EQ(a.GetItems()[9], "f0");  // the older ones dropped

  a.Remove("f5");
  EXPECT_EQ(b.GetItems().Count(), 9);
  b.Clear();
  EXPECT_EQ(a.GetItems().Count(), 0);
  EXPECT_EQ(Value("Item0"), "");
  EXPECT_NE(Value("x"), "<none>");  // the key stays, empty
}

TEST_F(History, ItemNamesReadInNumberOrderOthersAfterThem) {
  a.SetLimit(20);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(AppExpandMacros("$(OpenFileHistory)"), true));
  reg.WriteString("Zed", "z");
  reg.WriteString("Item10", "ten");
  reg.WriteString("abc", "other");
  reg.WriteString("Item2", "two");
  reg.WriteString("item0", "zero");
  TStringList& items = a.GetItems();
  ASSERT_EQ(items.Count(), 5);
  EXPECT_EQ(items.Text(), "zero\r\ntwo\r\nten\r\nother\r\nz\r\n");
  a.SetLimit(2);
  EXPECT_EQ(a.GetItems().Count(), 2);
}

TEST_F(History, ClicksAndCaptions) {
  a.SetUseAccelerator(true);
  for (int i = 11; i >= 0; --i) a.Add("e" + IntToStr(i));
  a.SetLimit(12);
  for (int i = 11; i >= 0; --i) a.Add("e" + IntToStr(i));
  a.GetItems();
  EXPECT_EQ(a.MenuCaption(0), "&0 e0");
  EXPECT_EQ(a.MenuCaption(10), "&A e10");
  AnsiString clicked;
  a.SetOnMenuClick([&](TObject*, const AnsiString& s) { clicked = s; });
  a.ClickItem(3);
  EXPECT_EQ(clicked, "e3");
  EXPECT_EQ(b.GetItems()[0], "e3");
}

TEST_F(History, AKeyWithoutSectionIsAnError) {
  for (const char* key : {"", "NoSeparator", "Software\\", "\\Section"}) {
    THistoryManager h;
    h.SetRegistryKey(key);
    EXPECT_THROW(h.GetItems(), EHistoryManager) << key;
  }
}

}  // namespace

namespace {

std::vector<AnsiString> Captions(const TMenuItem& menu) {
  std::vector<AnsiString> out;
  for (int i = 0; i < menu.Count(); ++i)
    out.push_back(menu.Items(i)->Caption() + (menu.Items(i)->Visible() ? "" : " (hidden)"));
  return out;
}

TEST_F(History, MenuShowsTheEntriesAfterItsPlaceholder) {
  TMenuItem fileMenu, open, placeholder, quit;
  open.SetCaption("Open");
  placeholder.SetCaption("History");
  quit.SetCaption("Quit");
  fileMenu.Add(&open);
  fileMenu.Add(&placeholder);
  fileMenu.Add(&quit);
  a.SetUseAccelerator(true);
  a.SetClearHistoryCaption("履歴の消去"_sj);
  a.SetMenuItem(&placeholder);
  EXPECT_EQ(Captions(fileMenu), (std::vector<AnsiString>{"Open", "History (hidden)", "Quit"}));  // empty: nothing
  a.Add("old");
  b.Add("new");  // another manager on the key: shown at this one's next rebuild
  a.RebuildMenu();
  EXPECT_EQ(Captions(fileMenu), (std::vector<AnsiString>{"Open", "History (hidden)", "-", "&0 new", "&1 old", "-",
                                                         "履歴の消去"_sj, "Quit"}));
  AnsiString clicked;
  a.SetOnMenuClick([&](TObject*, const AnsiString& s) { clicked = s; });
  fileMenu.Items(4)->Click();  // "old" becomes the newest and is handed on
  EXPECT_EQ(clicked, "old");
  EXPECT_EQ(Captions(fileMenu)[3], "&0 old");
  fileMenu.Items(6)->Click();  // clear
  EXPECT_EQ(Captions(fileMenu), (std::vector<AnsiString>{"Open", "History (hidden)", "Quit"}));
  EXPECT_EQ(b.GetItems().Count(), 0);
}

TEST_F(History, NoLeadingSeparatorForTheFirstItemOfAMenu) {
  TMenuItem menu, placeholder;
  menu.Add(&placeholder);
  a.Add("x");
  a.SetMenuItem(&placeholder);
  EXPECT_EQ(Captions(menu), (std::vector<AnsiString>{" (hidden)", "x"}));
  a.SetMenuItem(nullptr);  // the items it made go with it
  EXPECT_EQ(menu.Count(), 1);
}

}  // namespace
