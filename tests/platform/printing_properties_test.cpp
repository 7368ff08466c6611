// The printer's property dialog: the choices of the PPD's options for a
// working device mode, what OK makes of them, and the form itself (drawn
// into build/test-output at 100 % and, in a process of its own, 200 %).
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/printing/devmode.h"
#include "platform/printing/properties_dialog.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/list_controls.h"
#include "printing/printer_fixtures.h"
#include "support/widget_test.h"

using namespace vn::printing;

namespace {

vn::test::FilePrinterDriver LabelPrinter() {
  return vn::test::FilePrinterDriver("Label", PpdFile::FromText(vn::test::LabelPrinterPpd()),
                                     std::make_shared<vn::test::FileJob>());
}

TEST(PrinterProperties, ChoicesBecomeTheDeviceModeOnOk) {
  auto printer = LabelPrinter();
  std::vector<uint8_t> mode = printer.DefaultDevMode();
  TPrinterProperties props(printer, mode);
  EXPECT_EQ(props.ChoiceIndex("PageSize"), 0);
  EXPECT_EQ(props.ChoiceIndex("MediaType"), 0);
  EXPECT_EQ(props.ChoiceIndex("Nonsense"), -1);
  props.Choose("PageSize", 2);    // Postcard
  props.Choose("Resolution", 1);  // 600 x 1200
  props.Choose("MediaType", 1);   // Label
  props.Choose("MediaType", 9);   // no such choice: ignored
  std::vector<uint8_t> result = props.Result();
  DevModeA dm(result);
  EXPECT_EQ(dm.Short(dmoPaperSize), 43);
  EXPECT_EQ(dm.Short(dmoPrintQuality), 600);
  EXPECT_EQ(dm.Short(dmoYResolution), 1200);
  EXPECT_EQ(DecodeDriverOptions(dm.DriverBytes()).at("MediaType"), "Label");
  // Manual feed with label sheets is a conflict the driver settles.
  props.Choose("InputSlot", 1);
  result = props.Result();
  DevModeA conflicted(result);
  const bool manual = conflicted.Short(dmoDefaultSource) == DMBIN_USER + 1;
  const bool label = DecodeDriverOptions(conflicted.DriverBytes()).at("MediaType") == "Label";
  EXPECT_FALSE(manual && label);
}

TEST(PrinterProperties, TheFormShowsOneListPerOption) {
  vn::test::EnsureApp();
  auto printer = LabelPrinter();
  std::vector<uint8_t> mode = printer.DefaultDevMode();
  TPrinterProperties props(printer, mode);
  std::unique_ptr<TForm> form = CreatePrinterPropertiesForm(props, "Label");
  EXPECT_EQ(form->Name(), "frmPrinterProperties");
  EXPECT_EQ(form->Caption(), "Label のプロパティ"_sj);
  form->Show();
  vn::test::Settle();
  const QImage shot = vn::test::Grab(form->Handle());
  vn::test::SavePicture(shot, shot.devicePixelRatio() > 1.5 ? "printer-properties@2x" : "printer-properties");
  auto* media = form->Handle()->findChild<QComboBox*>("cmbMediaType");
  ASSERT_TRUE(media);
  EXPECT_EQ(media->count(), 2);
  EXPECT_EQ(media->currentText(), "Plain Paper");
  ASSERT_TRUE(form->Handle()->findChild<QComboBox*>("cmbPageSize"));
  // A choice in the list reaches the properties.
  media->setFocus();
  QTest::keyClick(media, Qt::Key_Down);
  vn::test::Settle();
  EXPECT_EQ(props.ChoiceIndex("MediaType"), 1);
  form->Hide();
}

TEST(PrinterProperties, TheFormAtTwiceTheSize) {
  if (std::getenv("QT_SCALE_FACTOR")) GTEST_SKIP() << "this process is the scaled one";
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  ASSERT_GT(n, 0);
  path[n] = 0;
  const std::string cmd = std::string("QT_SCALE_FACTOR=2 QT_QPA_PLATFORM=offscreen '") + path +
                          "' --gtest_filter=PrinterProperties.TheFormShowsOneListPerOption > /dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
