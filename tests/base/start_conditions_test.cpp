#include "base/app_frame_fixture.h"

namespace {

struct TProbeCase {
  const char* name;
  bool lowColor, powerUser, printer, running;
  TModalResult answer;
  bool result;
  std::vector<AnsiString> messages;
};

TEST_F(AppFrameTest, StartChecksRunInTheirOrderAndStopAtTheFirstFailure) {
  const AnsiString colour =
      "「ヴァルデルネストVer.6」は、32,000色以上の\r\n表示環境でご使用ください。\r\n正しく表示できないことがありますが起動しますか？"_sj;
  const AnsiString power =
      "「ヴァルデルネストVer.6」の実行には\r\n標準ユーザー（PowerUsers）以上の権限が必要です"_sj;
  const AnsiString printer =
      "通常使うプリンタがセットされていません\r\nコントロールパネルのプリンタを開いて設定してください"_sj;
  const AnsiString running = "ヴァルデルネストVer.6は、すでに実行中です"_sj;
  const TProbeCase cases[] = {
      {"all fine", false, true, true, false, mrOk, true, {}},
      {"low colour, yes", true, true, true, false, mrYes, true, {colour}},
      {"low colour, no", true, false, false, true, mrNo, false, {colour}},
      {"no power user", false, false, false, true, mrOk, false, {power}},
      {"no printer", false, true, false, true, mrOk, false, {printer}},
      {"second instance", false, true, true, true, mrOk, false, {running}},
  };
  for (const TProbeCase& c : cases) {
    shown.clear();
    answer = c.answer;
    AnsiString askedName;
    frame->SetExecuteCondition({ecNeedHighColor, ecNeedPrinter, ecExclusive, ecPowerUsers});
    frame->StartProbes() = TStartProbes{[&] { return c.lowColor; }, [&] { return c.powerUser; },
                                        [&] { return c.printer; },
                                        [&](const AnsiString& n) {
                                          askedName = n;
                                          return c.running;
                                        }};
    EXPECT_EQ(frame->CheckExecuteCondition(), c.result) << c.name;
    ASSERT_EQ(shown.size(), c.messages.size()) << c.name;
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].Text, c.messages[i]) << c.name;
    if (c.result) {
      EXPECT_EQ(askedName, "ヴァルデルネストVer.6.1.0.Tesseral.Japan"_sj);
    }
  }
  shown.clear();
  frame->SetExecuteCondition({ecPowerUsers, ecNeedPrinter});  // only the checks asked for
  frame->StartProbes().IsLowColorDisplay = [] { return true; };
  frame->StartProbes().IsPowerUser = [] { return true; };
  frame->StartProbes().HasUsablePrinter = [] { return true; };
  EXPECT_TRUE(frame->CheckExecuteCondition());
  EXPECT_TRUE(shown.empty());
}

TEST_F(AppFrameTest, TheLowColourQuestionAsksYesOrNo) {
  frame->SetExecuteCondition({ecNeedHighColor});
  frame->StartProbes().IsLowColorDisplay = [] { return true; };
  answer = mrNo;
  EXPECT_FALSE(frame->CheckExecuteCondition());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Buttons, (TBitBtnKinds{bkYes, bkNo}));
}

}  // namespace
