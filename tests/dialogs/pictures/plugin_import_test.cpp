// The import plug-in page with the sample plug-ins built beside the tests.
#include "dialogs/pictures/plugin_import.h"

#include "base/controls/panels.h"
#include "base/plugin_host.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/pictures/acquisition.h"
#include "dialogs/pictures/source_dialogs.h"
#include "graphics/formats/bmp_format.h"
#include "graphics/picture_ex.h"
#include "platform/com/hresult.h"
#include "platform/gdi/graphic.h"
#include "platform/gdi/graphics_errors.h"
#include "platform/gdi/picture_budget.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

namespace {

// Loads sample plug-ins from shared libraries and registers them as the source the import page
// reads. Each test calls Use before it builds a page, so that the page finds the list when it
// fills its combo box.
class PluginImport : public vn::test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    InstallAcquisition();
    host = new TQXAppFrameClient;
  }
  void TearDown() override {
    // The source is held as plain pointers to list and host. It is cleared here because the
    // members are destroyed after TearDown and the pointers would then dangle.
    SetImportPluginSource(nullptr, nullptr);
    vn::SetPictureBudget(0);
    DialogTest::TearDown();
  }
  // The page's plug-ins: the given sample variants.
  void Use(std::initializer_list<const char*> Variants) {
    // Assigning a new list destroys the previous one, so a page built on the earlier plug-ins must
    // be gone before Use is called again.
    list = std::make_unique<TPluginList>(vn::plugin::CATID_ImageImport);
    for (const char* v : Variants)
      list->LoadFile(std::string(VN_IMPORT_PLUGIN_DIR "/import_") + v + ".so", host.get());
    SetImportPluginSource(list.get(), host.get());
  }
  // Declared before list and therefore destroyed after it: the plug-ins in the list were loaded
  // with this host.
  IPtr<IQXClientV1> host;
  std::unique_ptr<TPluginList> list;
};

// Red 4x, green 6y, blue 128 at (x, y) of a 64 x 40 picture.
void ExpectRamp(const TPicture& P) {
  ASSERT_NE(P.Graphic(), nullptr);
  ASSERT_EQ(P.Width(), 64);
  ASSERT_EQ(P.Height(), 40);
  const vn::Dib& d = dynamic_cast<const TBitmap*>(P.Graphic())->Image();
  EXPECT_EQ(d.PixelColor(10, 5), COLORREF(40 | (30 << 8) | (128 << 16)));
  EXPECT_EQ(d.PixelColor(63, 39), COLORREF(252 | (234 << 8) | (128 << 16)));
}

TEST_F(PluginImport, TheSamplePluginMakesItsPicture) {
  Use({"sample"});
  TfrmPluginImprt page(nullptr);
  ASSERT_EQ(page.cmbPlugins->Items()->Count(), 1);
  EXPECT_EQ(page.cmbPlugins->Items()->Strings(0), "サンプル画像"_sj);
  EXPECT_FALSE(page.pnlWarning->Visible());
  EXPECT_FALSE(page.HasImage());
  // The action's enabled state is worked out in Update, which a running program calls when idle.
  // Nothing is idle here, so the test calls it by hand.
  page.actExecPlugin->Update();
  EXPECT_TRUE(page.actExecPlugin->Enabled());
  page.actExecPluginExecute();
  ASSERT_TRUE(page.HasImage());
  ExpectRamp(*page.GetPicture());
}

TEST_F(PluginImport, WithoutPluginsThePageSaysSoAndCannotCall) {
  // Registers a list that is present but empty, which is not the same as having no source.
  Use({});
  TfrmPluginImprt page(nullptr);
  EXPECT_TRUE(page.pnlWarning->Visible());
  EXPECT_FALSE(page.cmbPlugins->Enabled());
  page.actExecPlugin->Update();
  EXPECT_FALSE(page.actExecPlugin->Enabled());
  EXPECT_FALSE(page.btnExecPlugin->Enabled());
}

TEST_F(PluginImport, APluginThatFailsOrHandsOverABadPictureLeavesTheShownOne) {
  struct TCase {
    const char* Variant;
    // Set for the second run only. 0 stands for the usual budget, which still refuses the huge
    // picture, and 1000 is too little for the 64 x 40 sample with its 2560 pixels.
    int64_t Budget;
    bool Raises;
  };
  const TCase cases[] = {
      {"none", 0, false},      // no picture made: nothing changes
      {"failing", 0, true},    // Execute fails
      {"huge", 0, true},       // a header far beyond the pixel budget
      {"truncated", 0, true},  // the pixel data cut short
      {"sample", 1000, true},  // more bytes than the budget allows
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Variant);
    Use({"sample", c.Variant});
    TfrmPluginImprt page(nullptr);
    // Entry 0 is the working sample in every case. It puts a known picture on the page first, so
    // that there is something for the second plug-in to leave alone.
    page.cmbPlugins->SetItemIndex(0);
    page.actExecPluginExecute();
    ASSERT_TRUE(page.HasImage());
    // The budget is lowered after the first picture is made. Any earlier, and the 1000 of the last
    // case would stop the sample that has to succeed.
    vn::SetPictureBudget(c.Budget);
    page.cmbPlugins->SetItemIndex(1);
    std::string message;
    try {
      page.actExecPluginExecute();
    } catch (const Exception& e) {
      message = vn::SjisToUtf8(e.Message());
    }
    // Put back before the checks, so that the next case makes its first picture under the usual
    // budget.
    vn::SetPictureBudget(0);
    EXPECT_EQ(!message.empty(), c.Raises) << message;
    ExpectRamp(*page.GetPicture());
  }
}

TEST_F(PluginImport, DamagedBitmapsGiveClearErrors) {
  Use({"huge", "truncated"});
  for (int i = 0; i < 2; ++i) {
    TfrmPluginImprt page(nullptr);
    page.cmbPlugins->SetItemIndex(i);
    try {
      page.actExecPluginExecute();
      // Reached only if the plug-in's damaged picture was accepted without an exception.
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
      // The huge one may be refused for its size or for the data it lacks.
      const bool clear = e.Message() == vn::graphics::InvalidBitmapMessage() ||
                         (i == 0 && e.Message() == vn::PictureTooLargeMessage(100000, 100000));
      EXPECT_TRUE(clear) << vn::SjisToUtf8(e.Message());
    }
  }
}

TEST_F(PluginImport, APictureComesFromThePluginThroughTheChooser) {
  Use({"sample"});
  TfrmIllust2 dialog(nullptr);
  dialog.ShowPage(spPlugin);
  ASSERT_EQ(dialog.CurrentPage(), spPlugin);
  EXPECT_FALSE(dialog.OKEnabled());
  auto* page = dynamic_cast<TfrmPluginImprt*>(dialog.PluginPage);
  ASSERT_NE(page, nullptr);
  // OK depends on the page having a picture: it is disabled before this call and enabled after it.
  page->actExecPluginExecute();
  ASSERT_TRUE(dialog.OKEnabled());
  dialog.actOKExecute();
  EXPECT_EQ(dialog.ModalResult(), mrOk);
  TPictureEx result;
  EXPECT_EQ(dialog.GetResult(&result), isPlugin);
  ExpectRamp(result);
}

class PluginImportPictures : public PluginImport {};

TEST_F(PluginImportPictures, ThePluginPageWithAPictureAndWithoutPlugins) {
  Use({"sample"});
  {
    // The inner block destroys this dialog and its plug-in page before the next Use replaces the
    // list they were built on.
    TfrmSelectUserImage dialog(nullptr);
    dialog.ShowPage(spPlugin);
    dynamic_cast<TfrmPluginImprt*>(dialog.PluginPage)->actExecPluginExecute();
    dialog.Show();
    vn::test::Settle();
    vn::test::SaveDialogPicture(dialog.Handle(), "frmPluginImprt");
  }
  Use({});
  TfrmSelectUserImage empty(nullptr);
  empty.ShowPage(spPlugin);
  empty.Show();
  vn::test::Settle();
  vn::test::SaveDialogPicture(empty.Handle(), "frmPluginImprt-empty");
}

}  // namespace
