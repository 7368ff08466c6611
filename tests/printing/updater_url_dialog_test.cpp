// The dialog of the update's URL: the setting in, the edited text back on OK.
#include <gtest/gtest.h>

#include "base/app_frame_fixture.h"
#include "paper/proxy_settings.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"
#include "printing/updater_url_dialog.h"
#include "support/widget_test.h"

namespace {

class UpdaterURLDialog : public AppFrameTest {};

TfrmURLEdit* ShownForm() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* f = dynamic_cast<TfrmURLEdit*>(Screen->Forms(i))) return f;
  return nullptr;
}

TEST_F(UpdaterURLDialog, OkStoresTheTextAndCancelNothing) {
  for (const TModalResult result : {mrCancel, mrOk}) {
    SCOPED_TRACE(result);
    AnsiString shown;
    vn::test::WhenModal([&] {
      TfrmURLEdit* form = ShownForm();
      ASSERT_TRUE(form);
      EXPECT_EQ(form->Caption(), "用紙情報アップデートファイルのURLの変更"_sj);
      shown = form->URL()->Text();
      const QImage shot = vn::test::Grab(form->Handle());
      vn::test::SavePicture(shot, shot.devicePixelRatio() > 1.5 ? "updater_url@2x" : "updater_url");
      form->URL()->SetText("http://localhost:8080/updater/list.vup");
      form->SetModalResult(result);
    });
    EXPECT_EQ(EditUpdaterURL(), result == mrOk);
    EXPECT_EQ(shown, vn::paper::kDefaultUpdaterURL) << "cancel stored nothing";
  }
  EXPECT_EQ(vn::paper::ReadUpdaterURL(), "http://localhost:8080/updater/list.vup");
}

TEST_F(UpdaterURLDialog, AtTwiceTheSize) {
  if (std::getenv("QT_SCALE_FACTOR")) GTEST_SKIP() << "this process is the scaled one";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string cmd = "QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen '" + self +
                          "' --gtest_filter='UpdaterURLDialog.OkStores*' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
