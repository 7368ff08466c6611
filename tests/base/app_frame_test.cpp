#include <QTimer>
#include <QWidget>

#include "base/app_frame.h"
#include "base/app_frame_fixture.h"
#include "platform/classes/component.h"
#include "platform/vcl/placement.h"

VN_DECLARE_EXCEPTION(ETwain, Exception)

namespace {

const AnsiString kKey = "Software\\Korvedant\\"_sj + "ヴァルデルネスト"_sj + "\\1.0\\Settings";

TEST_F(AppFrameTest, BuiltInMacrosComeFromTheProgram) {
  const struct {
    const char* text;
    AnsiString expected;
  } cases[] = {
      {"$(ExeDir)", "/opt/vn/bin/"},
      {"$(ExeNameNoExt)", "/opt/vn/bin/valdernest"},
      {"$(SysKeyFile)|$(SysApplicationFolder)", "valdernest|valdernest"},
      {"$(ShortVer) $(LongVer)", "1.0 1.0.0.0"},  // no version information
      {"$(SysRegistryKey)", kKey},
      {"$(SysMutexID)", "ヴァルデルネストVer.6.1.0.Tesseral.Japan"_sj},
      {"$(UserPreferenceFolder)", AnsiString(std::getenv("XDG_DATA_HOME")) + "/valdernest/1.0/"},
      {"$(SystemPaperInfo)", "/opt/vn/bin/Data/valdernest.ppr"},
      {"a$(CRLF)b$(Quote)", "a\r\nb\""},
      {"[$(NoSuchMacro:inessential)]", "[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppExpandMacros(c.text), c.expected) << c.text;
  EXPECT_THROW(AppExpandMacros("$(NoSuchMacro)"), EMacroString);

  frame->Macro().SetValues("SysKeyFile", "key.txt");  // kept when defined
  frame->SetBuiltInMacros("/x/other.bin");
  EXPECT_EQ(AppExpandMacros("$(SysKeyFile) $(SysApplicationFolder) $(ExeNameNoExt)"),
            "key.txt valdernest /x/other");
}

TEST_F(AppFrameTest, WithoutAFrameTextsStayAndSettingsGiveDefaults) {
  frame.reset();
  EXPECT_EQ(AppExpandMacros("$(AppName)"), "$(AppName)");
  WriteSettingInteger("X", 5);
  EXPECT_EQ(ReadSettingInteger("X", 7), 7);
  EXPECT_FALSE(std::filesystem::exists(root / "settings"));
}

TEST_F(AppFrameTest, ReadsNeverCreateTheKeyAndTheFirstWriteDoes) {
  EXPECT_TRUE(ReadSettingBool("FixGDILeak", true));
  EXPECT_EQ(ReadSettingInteger("Width", 800), 800);
  EXPECT_EQ(ReadSettingString("CDPath", "none"), "none");
  EXPECT_FALSE(frame->SettingsKeyExists());
  EXPECT_EQ(frame->OpenSettings(false), nullptr);

  WriteSettingBool("Flag", false);
  EXPECT_TRUE(frame->SettingsKeyExists());
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(reg.ReadString("Flag"), "0");
}

TEST_F(AppFrameTest, ValuesReadBackAsTheyWereWritten) {
  WriteSettingBool("B", true);
  WriteSettingInteger("I", -42);
  WriteSettingString("S", "表示"_sj);
  EXPECT_TRUE(ReadSettingBool("B", false));
  EXPECT_EQ(ReadSettingInteger("I", 0), -42);
  EXPECT_EQ(ReadSettingString("S", ""), "表示"_sj);

  const struct {
    const char* stored;
    int asInteger;  // default 99
    bool asBool;    // default false
  } cases[] = {{"7", 7, true},     {"0", 0, false},      {"x", 99, false}, {"", 99, false},
               {"$10", 99, false}, {"12abc", 99, false}, {"-", 99, false}, {" 3 ", 3, true}};
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  for (const auto& c : cases) {
    reg.WriteString("V", c.stored);
    EXPECT_EQ(ReadSettingInteger("V", 99), c.asInteger) << c.stored;
    EXPECT_EQ(ReadSettingBool("V", false), c.asBool) << c.stored;
  }
}

TEST_F(AppFrameTest, AnEmptyKeyNameKeepsSettingsOut) {
  frame->Macro().SetValues("SysRegistryKey", "");
  WriteSettingString("S", "v");
  EXPECT_EQ(ReadSettingString("S", "d"), "d");
  EXPECT_FALSE(std::filesystem::exists(root / "settings"));
}

TEST_F(AppFrameTest, MessagesAreExpandedOnceAndRouted) {
  answer = mrCancel;
  EXPECT_FALSE(AppConfirm("$(AppName)?"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "ヴァルデルネストVer.6?"_sj);
  EXPECT_EQ(shown[0].Buttons, (TBitBtnKinds{bkOK, bkCancel}));
  EXPECT_EQ(shown[0].Cancel, 1);
  answer = mrOk;
  EXPECT_EQ(AppShowMessage("hi"), mrOk);
  EXPECT_EQ(shown[1].Buttons, (TBitBtnKinds{bkOK}));

  // Outside text goes in after the template was expanded.
  AnsiString text = AppFormatMessage("$(TitleBarFormat)", {"$(x) 100%"});
  EXPECT_EQ(text, "ヴァルデルネストVer.6 - $(x) 100%"_sj);
  AppMessageBoxText(text, {bkOK}, 0, 0);
  EXPECT_EQ(shown[2].Text, text);
}

TEST_F(AppFrameTest, TheDefaultBoxMapsEveryButtonKind) {
  frame->SetOnMessageBox(nullptr);
  vn::vcl::TMessageDlgRequest seen;
  auto old = vn::vcl::SetMessageDlgHook([&](const vn::vcl::TMessageDlgRequest& r) {
    seen = r;
    return mrYesToAll;
  });
  EXPECT_EQ(AppMessageBox("m",
                          {bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore,
                           bkAll},
                          0, 0),
            mrYesToAll);
  vn::vcl::SetMessageDlgHook(old);
  EXPECT_EQ(seen.DlgType, mtInformation);
  EXPECT_EQ(seen.Buttons, (TMsgDlgButtons{mbYesToAll, mbOK, mbCancel, mbHelp, mbYes, mbNo, mbNoToAll, mbAbort,
                                          mbRetry, mbIgnore, mbAll}));
}

TEST_F(AppFrameTest, UnexpectedErrorsShowTheirTemplateWithTheMessageUnexpanded) {
  frame->HandleException(nullptr, ETwain("scanner $(AppName)"));
  frame->HandleException(nullptr, Exception("disk 50%"));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(
      shown[0].Text,
      "TWAINでエラーが発生しました。\r\nTWAINドライバあるいはTWAIN機器に問題があると\r\n思われます\r\n「scanner $(AppName)」"_sj);
  EXPECT_EQ(shown[1].Text, "予期しないエラーが発生しました\r\ndisk 50%"_sj);
  EXPECT_EQ(shown[1].Buttons, (TBitBtnKinds{bkOK}));

  int own = 0;
  frame->SetOnException([&](TObject*, const Exception&) { ++own; });
  frame->HandleException(nullptr, Exception("x"));
  EXPECT_EQ(own, 1);
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(AppFrameTest, ExceptionsInEventHandlersReachTheFrame) {
  frame->Loaded();
  EXPECT_EQ(Application->Title(), "ヴァルデルネストVer.6"_sj);
  QTimer::singleShot(0, [] { throw Exception("in a handler"); });
  QTimer::singleShot(0, [] { throw EAbort(); });
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "予期しないエラーが発生しました\r\nin a handler"_sj);

  // The frame's own event takes them in place of the box; the inherited one
  // stays the frame's handler.
  std::vector<AnsiString> own;
  frame->SetOnException([&](TObject*, const Exception& e) { own.push_back(e.Message()); });
  QTimer::singleShot(0, [] { throw Exception("second"); });
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  EXPECT_EQ(own, (std::vector<AnsiString>{"second"}));
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(static_cast<TApplicationEvents&>(*frame).OnException());
}

TEST_F(AppFrameTest, PlacementRoundTripsAndDefaultsToCentred) {
  QWidget w;
  w.setObjectName("frmMain");
  vn::vcl::TWindowRect screen = vn::vcl::ScreenRect();
  LoadFormPlacement(&w, 800, 600);
  EXPECT_EQ(vn::vcl::NormalRect(&w), (vn::vcl::TWindowRect{screen.Left + (screen.Width - 800) / 2,
                                                           screen.Top + (screen.Height - 600) / 2, 800, 600}));
  LoadFormPlacement(&w, screen.Width + 500, 100);  // never larger than the screen by default
  EXPECT_EQ(vn::vcl::NormalRect(&w).Width, screen.Width);

  vn::vcl::SetNormalRect(&w, {10, 20, screen.Width + 300, 200});
  SaveFormPlacement(&w);
  EXPECT_EQ(ReadSettingInteger("frmMainWidth", 0), screen.Width + 300);
  vn::vcl::SetNormalRect(&w, {0, 0, 50, 50});
  LoadFormPlacement(&w, 800, 600);
  EXPECT_EQ(vn::vcl::NormalRect(&w), (vn::vcl::TWindowRect{10, 20, screen.Width + 300, 200}));  // not clipped

  WriteSettingInteger("frmMainLeft", screen.Right() + 4000);  // a screen that is gone
  LoadFormPlacement(&w, 800, 600);
  vn::vcl::TWindowRect r = vn::vcl::NormalRect(&w);
  EXPECT_EQ(r.Width, screen.Width + 300);
  EXPECT_LT(r.Left, screen.Right());
}

class TMacroLabel : public TComponent {
  VN_CLASS(TMacroLabel, TComponent)
 public:
  explicit TMacroLabel(TComponent* owner = nullptr) : TComponent(owner) {}
  AnsiString Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }
  AnsiString Hint() const { return FHint; }
  void SetHint(const AnsiString& Value) { FHint = Value; }
  TStringList* Lines() const { return &FLines; }
  AnsiString FCaption, FHint;
  mutable TStringList FLines;
};

}  // namespace

VN_PUBLISHED(TMacroLabel) {
  p.String("Caption", &TMacroLabel::Caption, &TMacroLabel::SetCaption);
  p.String("Hint", &TMacroLabel::Hint, &TMacroLabel::SetHint);
  p.Strings("Lines", &TMacroLabel::Lines);
}

namespace {

TEST_F(AppFrameTest, ComponentTextsExpandAndBadMacrosStayAsStored) {
  TMacroLabel form;
  auto* label = new TMacroLabel(&form);
  form.SetCaption("$(AppName)");
  label->SetCaption("$(Undefined) here");
  label->SetHint("$(TitleBarFormat)");
  label->FLines.SetText("a\r\n$(Quote)b$(Quote)");
  ExpandComponentMacros(&form);
  EXPECT_EQ(form.Caption(), "ヴァルデルネストVer.6"_sj);
  EXPECT_EQ(label->Caption(), "$(Undefined) here");
  EXPECT_EQ(label->Hint(), "ヴァルデルネストVer.6 - %s"_sj);
  EXPECT_EQ(label->FLines.Text(), "a\r\n\"b\"\r\n");
}

}  // namespace
