// Pages, tabs, notebooks, list and tree views, status and tool bars.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTabBar>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "platform/rtl/str_utils.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/views.h"
#include "support/widget_test.h"

namespace {

// Gives each test a shown form with a client area of 500 by 400; the status bar test relies on
// those sizes.
class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vn::test::EnsureApp();
    form = std::make_unique<TForm>();
    form->SetClientSize(500, 400);
    form->Show();
  }
  std::unique_ptr<TForm> form;
};

TEST_F(ViewsTest, PageControlSwitchesSheetsOnTheUsersChoiceOnly) {
  auto* pages = new TPageControl(form.get());
  pages->SetParent(form.get());
  pages->SetBounds(10, 10, 300, 200);
  std::vector<TTabSheet*> sheets;
  for (const char* s : {"one", "two", "three"}) {
    auto* sheet = new TTabSheet(form.get());
    // Joining the page control adds the sheet as its last page. The first to join becomes the
    // active one and later ones stay hidden.
    sheet->SetPageControl(pages);
    sheet->SetCaption(s);
    sheets.push_back(sheet);
  }
  EXPECT_EQ(pages->ActivePage(), sheets[0]);
  EXPECT_TRUE(sheets[0]->Visible());
  EXPECT_FALSE(sheets[1]->Visible());
  // The sheets fill the area under the tabs.
  TRect area;
  // Fills in the area left for sheets, in the page control's own coordinates, so a Top above 10 is
  // the height of the tabs and not the control's place on the form.
  pages->AdjustClientRect(area);
  EXPECT_EQ(sheets[1]->BoundsRect(), area);
  EXPECT_GT(area.Top, 10);

  std::string log;
  bool allow = false;
  pages->SetOnChanging([&](TObject*, bool& a) {
    log += "?";
    a = allow;
  });
  pages->SetOnChange([&](TObject*) { log += "!"; });
  pages->SetActivePageIndex(2);  // in code: no events
  EXPECT_EQ(pages->ActivePage(), sheets[2]);
  QTabBar* bar = pages->TabBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->count(), 3);
  EXPECT_EQ(bar->currentIndex(), 2);
  // The tab bar has to go back to index 2 when OnChanging refuses, or the marked tab and the
  // visible sheet would disagree.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(pages->ActivePage(), sheets[2]);  // refused
  EXPECT_EQ(bar->currentIndex(), 2);
  allow = true;
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(pages->ActivePage(), sheets[1]);
  // One refused try and one allowed give two questions and one change. The literal is in two
  // pieces because the three characters together are a trigraph for a vertical bar.
  EXPECT_EQ(log,
            "?"
            "?!");
  // A sheet without a tab drops out of the bar but keeps its page.
  sheets[0]->SetTabVisible(false);
  EXPECT_EQ(bar->count(), 2);
  EXPECT_EQ(bar->tabText(0), QStringLiteral("two"));
  EXPECT_EQ(pages->PageCount(), 3);
  // Deletes the active sheet: it must leave the page control by itself, and another page has to
  // become active in its place.
  delete sheets[1];
  EXPECT_NE(pages->ActivePage(), nullptr);
  EXPECT_EQ(pages->PageCount(), 2);
}

TEST_F(ViewsTest, NotebookPagesFillItAndOneShows) {
  auto* book = new TNotebook(form.get());
  book->SetParent(form.get());
  book->SetBounds(0, 0, 200, 100);
  // A new notebook already has one page, so adding one makes two.
  book->Pages()->Add("Second");
  ASSERT_EQ(book->PageCount(), 2);
  EXPECT_EQ(book->Page(1)->BoundsRect(), Rect(0, 0, 200, 100));
  int changed = 0;
  book->SetOnPageChanged([&](TObject*) { ++changed; });
  // Unlike the page control above, the notebook fires its event for a change made in code.
  book->SetActivePage("Second");
  EXPECT_EQ(book->PageIndex(), 1);
  EXPECT_TRUE(book->Page(1)->Visible());
  EXPECT_FALSE(book->Page(0)->Visible());
  EXPECT_EQ(changed, 1);
  book->SetBounds(0, 0, 300, 150);
  // Page 0 is hidden by now, but it is resized too, so it fits when it is next shown.
  EXPECT_EQ(book->Page(0)->BoundsRect(), Rect(0, 0, 300, 150));
}

TEST_F(ViewsTest, ListViewSortsThroughItsCompareEventAndFindsCaptions) {
  auto* view = new TListView(form.get());
  view->SetParent(form.get());
  view->SetBounds(0, 0, 300, 200);
  view->SetViewStyle(vsReport);
  view->AddColumn()->SetCaption("Name");
  view->AddColumn()->SetCaption("Faces");
  const char* names[] = {"Beta", "alpha", "Gamma", "Alphabet"};
  const AnsiString faces[] = {"10面"_sj, "2面"_sj, "x", "8面"_sj};
  for (int i = 0; i < 4; ++i) {
    TListItem* it = view->AddItem();
    it->SetCaption(names[i]);
    it->SubItems()->Add(faces[i]);
  }
  // A click on a column sorts by it through OnCompare, descending the second time.
  int sortColumn = -1;
  bool descending = false;
  view->SetOnColumnClick([&](TObject*, TListColumn* c) {
    // True when the same column is clicked again while ascending, so further clicks alternate;
    // another column starts ascending. Both variables must be set before AlphaSort, which reads
    // them through OnCompare.
    descending = c->Index() == sortColumn && !descending;
    sortColumn = c->Index();
    view->AlphaSort();
  });
  view->SetOnCompare([&](TObject*, TListItem* a, TListItem* b, intptr_t, int& result) {
    auto number = [](const AnsiString& s) { return std::atoi(s.c_str()); };
    // Column 1 compares by the leading number, so "10面" comes after "8面", which a text comparison
    // would reverse; "x" has no digits and counts as 0.
    result = sortColumn == 1 ? number(a->SubItems()->Strings(0)) - number(b->SubItems()->Strings(0))
                             : AnsiCompareText(a->Caption(), b->Caption());
    if (descending) result = -result;
  });
  // Selects Gamma before sorting, to see below that the selection belongs to the item and not to
  // row 2.
  view->Items(2)->SetSelected(true);
  QTreeView* report = view->Handle()->findChild<QTreeView*>();
  ASSERT_NE(report, nullptr);
  // Emits the header's signal in place of a mouse click. The numbers 0, 2, 8, 10 give the order
  // expected below.
  emit report->header()->sectionClicked(1);
  std::string order;
  for (int i = 0; i < view->ItemCount(); ++i) order += view->Items(i)->Caption() + " ";
  EXPECT_EQ(order, "Gamma alpha Alphabet Beta ");
  emit report->header()->sectionClicked(1);
  EXPECT_EQ(view->Items(0)->Caption(), "Beta");
  // The selection follows its item through the sort, and the rows follow the items.
  EXPECT_EQ(view->Selected()->Caption(), "Gamma");
  EXPECT_EQ(view->Model()->item(0, 0)->text(), QStringLiteral("Beta"));
  EXPECT_EQ(view->Model()->item(0, 1)->text(), QString::fromUtf8(u8"10面"));

  view->SetOnCompare(nullptr);
  view->AlphaSort();  // by caption, without case
  EXPECT_EQ(view->Items(0)->Caption(), "alpha");
  // After the start index and the text come partial, inclusive and wrap. The order is now alpha,
  // Alphabet, Beta, Gamma; a search that isn't inclusive begins after the start index.
  EXPECT_EQ(view->FindCaption(0, "ALPHA", false, true, false), view->Items(0));
  EXPECT_EQ(view->FindCaption(0, "alpha", true, false, false), view->Items(1));  // partial, after 0
  EXPECT_EQ(view->FindCaption(1, "alpha", false, false, true), view->Items(0));  // wraps round
  EXPECT_EQ(view->FindCaption(1, "alpha", false, false, false), nullptr);
}

TEST_F(ViewsTest, ListViewReportsSelectionAndKeepsItsItemsAcrossStyles) {
  auto* view = new TListView(form.get());
  view->SetParent(form.get());
  view->SetBounds(0, 0, 300, 200);
  for (const char* s : {"a", "b"}) view->AddItem()->SetCaption(s);
  std::vector<std::pair<std::string, bool>> events;
  view->SetOnSelectItem(
      [&](TObject*, TListItem* item, bool selected) { events.emplace_back(item->Caption(), selected); });
  view->Items(0)->SetSelected(true);
  // One item is selected at a time, so choosing b first reports a as deselected and then b as
  // selected.
  view->Items(1)->SetSelected(true);
  EXPECT_EQ(events, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"a", false}, {"b", true}}));
  view->SetViewStyle(vsReport);
  view->SetViewStyle(vsSmallIcon);
  // Compares pointers: the same item object must still be there and selected after both changes of
  // style.
  EXPECT_EQ(view->Selected(), view->Items(1));
  view->Items(0)->Delete();
  EXPECT_EQ(view->ItemCount(), 1);
  EXPECT_EQ(view->Items(0)->Caption(), "b");
}

TEST_F(ViewsTest, TreeViewNodesAndTheirEvents) {
  auto* tree = new TTreeView(form.get());
  tree->SetParent(form.get());
  tree->SetBounds(0, 0, 200, 200);
  TTreeNode* root = tree->AddChild(nullptr, "root");
  TTreeNode* a = tree->AddChild(root, "a");
  // The last argument is kept as the node's Data; root's pointer is simply a value easy to
  // recognise.
  TTreeNode* b = tree->AddChildObject(root, "b", root);
  // Insert puts the new node before the given sibling, so the children are first, a, b. Counting
  // from root at 0, that makes b's absolute index 3.
  TTreeNode* first = tree->Insert(a, "first");
  EXPECT_EQ(root->Count(), 3);
  EXPECT_EQ(root->Item(0), first);
  EXPECT_EQ(b->Data(), root);
  EXPECT_EQ(b->Parent(), root);
  EXPECT_EQ(b->Level(), 1);
  EXPECT_EQ(b->AbsoluteIndex(), 3);
  EXPECT_EQ(tree->NodeCount(), 4);
  bool expanding = false;
  tree->SetOnExpanding([&](TObject*, TTreeNode*, bool& allow) { allow = expanding; });
  root->SetExpanded(true);
  EXPECT_FALSE(root->Expanded());
  expanding = true;
  root->SetExpanded(true);
  EXPECT_TRUE(root->Expanded());
  // Closes root again, so that selecting a below has something to open; OnExpanding allows it by
  // now.
  root->Collapse(false);
  std::string log;
  TTreeNode* refuse = nullptr;
  tree->SetOnChanging([&](TObject*, TTreeNode* n, bool& allow) { allow = n != refuse; });
  tree->SetOnChange([&](TObject*, TTreeNode* n) { log += n->Text() + " "; });
  tree->SetSelected(a);  // shown: its parent opens, as the desktop's tree does
  EXPECT_TRUE(root->Expanded());
  refuse = b;
  // OnChanging refuses b, so a stays selected and OnChange is silent.
  tree->SetSelected(b);
  EXPECT_EQ(tree->Selected(), a);
  root->Delete();  // its children go with it
  EXPECT_EQ(tree->NodeCount(), 0);
  // Neither the refused selection nor deleting the tree with the selected node in it added to the
  // log.
  EXPECT_EQ(log, "a ");
}

TEST_F(ViewsTest, StatusBarPanelsAndToolBarButtons) {
  auto* status = new TStatusBar(form.get());
  status->SetParent(form.get());
  status->AddPanel()->SetWidth(100);
  status->AddPanel()->SetWidth(60);
  EXPECT_EQ(status->Align(), alBottom);
  EXPECT_EQ(status->Top(), 400 - status->Height());
  EXPECT_EQ(status->PanelRect(0), Rect(0, 2, 100, status->Height()));
  // Its own width of 60 is ignored: the panel runs on to the form's client width.
  EXPECT_EQ(status->PanelRect(1).Right, 500);  // the last one reaches the end

  auto* bar = new TToolBar(form.get());
  bar->SetParent(form.get());
  std::vector<TToolButton*> buttons;
  for (TToolButtonStyle s : {tbsCheck, tbsCheck, tbsSeparator, tbsDropDown}) {
    auto* b = new TToolButton(form.get());
    b->SetParent(bar);
    b->SetStyle(s);
    // Neighbouring check buttons that are grouped act as one set; the clicks below go to the first
    // two, side by side.
    b->SetGrouped(true);
    buttons.push_back(b);
  }
  EXPECT_EQ(bar->Align(), alTop);
  EXPECT_EQ(buttons[1]->Left(), buttons[0]->Left() + buttons[0]->Width());
  EXPECT_EQ(buttons[3]->Width(), bar->ButtonWidth() + TToolButton::DropDownWidth);
  // The buttons are drawn on the bar and have no widget of their own, so the mouse is sent to the
  // bar at the button's place.
  QWidget* host = bar->Handle();
  auto click = [&](TToolButton* b, int dx) {
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(b->Left() + dx, 5));
  };
  click(buttons[0], 5);
  click(buttons[1], 5);
  EXPECT_TRUE(buttons[1]->Down());
  EXPECT_FALSE(buttons[0]->Down());  // grouped neighbours release each other
  // The arrow of a drop-down button shows its menu under it.
  TPopupMenu menu(form.get());
  buttons[3]->SetDropdownMenu(&menu);
  std::vector<TPoint> shown;
  // Takes the place of showing the menu, which would wait for the user, and records the screen
  // position asked for.
  vn::vcl::SetPopupPresenter([&](TPopupMenu*, int x, int y) { shown.push_back(Point(x, y)); });
  // Four pixels in from the right edge falls on the arrow part, the extra DropDownWidth checked
  // above.
  click(buttons[3], buttons[3]->Width() - 4);
  // The presenter is global and refers to a local vector, so it is removed before the ASSERT,
  // which could leave the test early.
  vn::vcl::SetPopupPresenter(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  // The menu opens at the button's lower left corner, in screen coordinates.
  EXPECT_EQ(shown[0], buttons[3]->ClientToScreen(Point(0, buttons[3]->Height())));
}

}  // namespace
