/*
 * Runs the open dialog on a temporary folder of three files and counts the rows its list shows
 * under an upper-case mask.
 */
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "platform/vcl/dialogs.h"
#include "support/widget_test.h"

namespace {

// Masks written for a system whose names ignore case: "*.CSV" shows "list.csv".
TEST(OpenDialogMasks, UpperCaseMasksShowNamesInAnyCase) {
  vn::test::EnsureApp();
  const auto dir = std::filesystem::temp_directory_path() / "open-dialog-masks";
  std::filesystem::create_directories(dir);
  for (const char* name : {"list.csv", "OLD.CSV", "note.txt"}) std::ofstream(dir / name) << "x";
  TOpenDialog open;
  open.SetFilter("CSVﾌｧｲﾙ(*.CSV)|*.CSV|すべてのﾌｧｲﾙ(*.*)|*.*"_sj);
  open.SetInitialDir(dir.string());
  int rows = -1;
  open.SetOnShow([&](TObject*) {
    // Execute blocks in its own event loop, so the counting is queued to run inside that loop; the
    // reject at its end makes Execute return false.
    QTimer::singleShot(0, [&] {
      QFileDialog* dialog = open.FileDialog();
      ASSERT_NE(dialog, nullptr);
      auto* view = dialog->findChild<QListView*>("listView");
      ASSERT_NE(view, nullptr);
      // The count below says what the wait found.
      (void)QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 5000);
      rows = view->model()->rowCount(view->rootIndex());
      dialog->reject();
    });
  });
  EXPECT_FALSE(open.Execute());
  // list.csv and OLD.CSV match the first mask in the filter, note.txt does not.
  EXPECT_EQ(rows, 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
