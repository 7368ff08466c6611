// "グリッド設定" through the layout window's grid command.
#include <QTest>

#include "base/controls/spin_edit.h"
#include "dialogs/shapes/grid_dialog.h"
#include "dialogs/shapes/layout_dialog_fixture.h"
#include "dialogs/shapes/location_dialog.h"
#include "label/document.h"
#include "layout/site/grid_guides.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/std_controls.h"

namespace vn::test {
namespace {

// Gives the document's grid a known state that differs from what the tests enter, so a value read
// back later shows whether the dialog wrote it.
class GridDialog : public LayoutDialogTest {
 protected:
  void SetUp() override {
    // Has to run first, because it starts the main window and sets doc, which the following lines
    // use.
    LayoutDialogTest::SetUp();
    TGrid& g = doc->Grid();
    g.SetSize(25);
    g.SetVisible(true);
    g.SetEnabled(false);
    g.SetLineShape(true);
  }
  static TfrmGrid* Grid(TCustomForm* f) { return dynamic_cast<TfrmGrid*>(f); }
};

TEST_F(GridDialog, EditsTheDocumentsGrid) {
  Run("actGrid", TDialogExit::Ok, [](TCustomForm* f) {
    TfrmGrid* g = Grid(f);
    ASSERT_TRUE(g);
    // The grid stores tenths of a millimetre and the edit shows millimetres: 25 appears as 2.5,
    // and 12.0 typed below is stored as 120.
    EXPECT_EQ(g->esSize->Text(), "2.5");
    EXPECT_TRUE(g->chkVisible->Checked());
    EXPECT_FALSE(g->chkEnabled->Checked());
    EXPECT_EQ(g->rgShape->ItemIndex(), 1);
    EXPECT_TRUE(g->rgShape->Enabled());
    g->esSize->SetText("12.0");
    g->chkEnabled->SetChecked(true);
    g->chkVisible->SetChecked(false);
    // The shape group follows the visible box at once, while the dialog is still open. Disabling
    // it must not clear the choice, which is checked after OK.
    EXPECT_FALSE(g->rgShape->Enabled()) << "no shape to choose for a hidden grid";
  });
  const TGrid& g = doc->Grid();
  EXPECT_EQ(g.Size(), 120);
  EXPECT_TRUE(g.Enabled());
  EXPECT_FALSE(g.Visible());
  EXPECT_TRUE(g.LineShape()) << "the chosen shape is kept while the grid is hidden";
}

TEST_F(GridDialog, CancelKeepsTheGridAndAnUntouchedPitchStaysAsStored) {
  for (TDialogExit how : {TDialogExit::Cancel, TDialogExit::Escape, TDialogExit::CloseBox}) {
    Run("actGrid", how, [](TCustomForm* f) {
      // Both values differ from the stored 25 and line shape, so a write on one of these exits
      // would be noticed.
      Grid(f)->esSize->SetText("50.0");
      Grid(f)->rgShape->SetItemIndex(0);
    });
    EXPECT_EQ(doc->Grid().Size(), 25) << ExitName(how);
    EXPECT_TRUE(doc->Grid().LineShape()) << ExitName(how);
  }
  // A pitch below the edit's least (from an older file) shows as 1.0 mm.
  doc->Grid().SetSize(4);
  // The stored 4 would be 0.4 mm. The edit raises only what it shows; as nothing is typed, OK must
  // not write 1.0 back as 10.
  Run("actGrid", TDialogExit::Ok, [](TCustomForm* f) { EXPECT_EQ(Grid(f)->esSize->Text(), "1.0"); });
  EXPECT_EQ(doc->Grid().Size(), 4);
  // Typed beyond the range: held inside it.
  Run("actGrid", TDialogExit::Ok, [](TCustomForm* f) { Grid(f)->esSize->SetText("500"); });
  // The upper limit is 100.0 mm, so the typed 500 ends up as 1000 and not 5000.
  EXPECT_EQ(doc->Grid().Size(), 1000);
}

TEST_F(GridDialog, EnterConfirms) {
  Run("actGrid", TDialogExit::Ok, [](TCustomForm* f) {
    TfrmGrid* g = Grid(f);
    g->esSize->SetFocus();
    g->esSize->SetText("7.5");
    // The key arrives while the edit still has the focus, so 7.5 must be taken over without the
    // focus leaving the field first.
    QTest::keyClick(g->esSize->Handle(), Qt::Key_Return);
  });
  EXPECT_EQ(doc->Grid().Size(), 75);
}

TEST(ArrangeHelp, EachChooserHasItsPage) {
  // This test has no fixture, so the application must be brought up before the first form is
  // built.
  EnsureApp();
  TfrmGrid grid(nullptr);
  TfrmAlign align(nullptr);
  TfrmLocation location(nullptr);
  for (TCustomForm* f : {static_cast<TCustomForm*>(&grid), static_cast<TCustomForm*>(&align),
                         static_cast<TCustomForm*>(&location)}) {
    EXPECT_NE(f->HelpContext(), 0) << f->Name();
    EXPECT_FALSE(HelpPageOf(f->HelpContext()).empty()) << f->Name();
  }
}

class GridPictures : public GridDialog {};

TEST_F(GridPictures, TheGridDialog) {
  Run("actGrid", TDialogExit::Cancel, [](TCustomForm* f) { SaveDialogPicture(f->Handle()->window(), "grid"); });
}

}  // namespace
}  // namespace vn::test
