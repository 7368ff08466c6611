// Commands and the application around the windows: menus, actions and
// their idle updates, target actions, image lists, timers, hints, the
// screen's cursors and active controls, hosted forms, modal popups and the
// common dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QActionGroup>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/vcl/actions.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/hints.h"
#include "platform/vcl/image_list.h"
#include "platform/vcl/menu_widgets.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/timers.h"
#include "platform/vcl/widget_link.h"
#include "support/widget_test.h"

namespace {

// Owner and parent are separate: the owner is the component the item is constructed with, the
// parent is the item whose list it appears in.
TMenuItem* Item(TComponent* owner, const char* caption, TMenuItem* parent) {
  auto* i = new TMenuItem(owner);
  i->SetCaption(caption);
  parent->Add(i);
  return i;
}

TEST(Menus, QtMenusShowTheItemsMarksAndShortcuts) {
  vn::test::EnsureApp();
  TPopupMenu popup;
  TImageList images;
  TBitmap strip;
  // At 16 pixels an image the strip gives two, so index 1 below is the second.
  strip.SetSize(32, 16);
  images.AddStrip(&strip);
  popup.SetImages(&images);
  TMenuItem* open = Item(&popup, "&Open", popup.Items());
  open->SetShortCut(ShortCut('O', {ssCtrl}));
  open->SetImageIndex(1);
  Item(&popup, "-", popup.Items());
  TMenuItem* small = Item(&popup, "Small", popup.Items());
  TMenuItem* large = Item(&popup, "Large", popup.Items());
  // The shared group number is what ties the two radio items together.
  for (TMenuItem* r : {small, large}) r->SetRadioItem(true), r->SetGroupIndex(3);
  small->SetChecked(true);
  large->SetChecked(true);  // radio items release each other
  EXPECT_FALSE(small->Checked());
  TMenuItem* hidden = Item(&popup, "Hidden", popup.Items());
  hidden->SetVisible(false);
  QMenu menu;
  vn::vcl::FillQMenu(&menu, popup.Items());
  const auto actions = menu.actions();
  // Five items were added; the hidden one gets no action, while the separator does.
  ASSERT_EQ(actions.size(), 4);
  // The shortcut travels in the text behind a tab, which Qt shows in the menu's shortcut column.
  EXPECT_EQ(actions[0]->text(), QStringLiteral("&Open\tCtrl+O"));
  EXPECT_FALSE(actions[0]->icon().isNull());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_TRUE(actions[3]->isChecked());
  EXPECT_TRUE(actions[3]->actionGroup() && actions[3]->actionGroup()->isExclusive());
  // A click runs once the menu has closed.
  int opened = 0;
  // Assigned after the menu was filled and still called, so the action has to look up the item's
  // handler at the click. trigger only posts the click; Settle lets it run.
  open->SetOnClick([&](TObject*) { ++opened; });
  actions[0]->trigger();
  EXPECT_EQ(opened, 0);
  vn::test::Settle();
  EXPECT_EQ(opened, 1);
}

TEST(Menus, MergedMenusReplaceTheirGroupAndShortcutsFindItems) {
  TMainMenu host, child;
  TMenuItem* file = Item(&host, "File", host.Items());
  TMenuItem* edit = Item(&host, "Edit", host.Items());
  TMenuItem* help = Item(&host, "Help", host.Items());
  edit->SetGroupIndex(2);
  help->SetGroupIndex(9);
  TMenuItem* layout = Item(&child, "Layout", child.Items());
  layout->SetGroupIndex(2);
  TMenuItem* view = Item(&child, "View", child.Items());
  view->SetGroupIndex(5);
  host.Merge(&child);
  // Group numbers decide the merge. Layout has 2 like Edit and takes its place, View has 5 and
  // goes between 2 and 9, and File with the default group stays in front. Unmerge must bring Edit
  // back.
  EXPECT_EQ(host.VisibleTopItems(), (std::vector<TMenuItem*>{file, layout, view, help}));
  host.Unmerge(&child);
  EXPECT_EQ(host.VisibleTopItems(), (std::vector<TMenuItem*>{file, edit, help}));
  TMenuItem* save = Item(&host, "Save", file);
  save->SetShortCut(TextToShortCut("Ctrl+S"));
  int saved = 0;
  save->SetOnClick([&](TObject*) { ++saved; });
  // This is more than a query: a match also runs the item's click, which is why saved is 1 at the
  // end.
  EXPECT_TRUE(host.IsShortCut(ShortCut('S', {ssCtrl})));
  // Save itself stays enabled. Disabling the menu above it is enough to block its shortcut.
  file->SetEnabled(false);
  EXPECT_FALSE(host.IsShortCut(ShortCut('S', {ssCtrl})));
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(ShortCutToText(ShortCut(VK_DELETE, {ssShift, ssCtrl})), "Shift+Ctrl+Del");
  EXPECT_EQ(TextToShortCut("Shift+Ctrl+Del"), ShortCut(VK_DELETE, {ssShift, ssCtrl}));
  // Only the ampersand goes, the brackets stay. The hotkey is returned in upper case whatever the
  // caption has.
  EXPECT_EQ(vn::vcl::StripHotkey("開く(&O)..."_sj), "開く(O)..."_sj);
  EXPECT_EQ(vn::vcl::GetHotkey("開く(&o)"_sj), 'O');
}

TEST(Actions, IdleUpdatesVisibleClientsAndDisablesWhatNoOneHandles) {
  vn::test::EnsureApp();
  TForm form;
  form.SetClientSize(200, 100);
  auto* list = new TActionList(&form);
  auto* ok = new TAction(list);
  ok->SetCaption("&OK");
  bool canOk = false;
  // The handler copies canOk into the action, so a change of the flag shows on the button only
  // after the next idle pass.
  ok->SetOnUpdate([&](TObject*) { ok->SetEnabled(canOk); });
  ok->SetOnExecute([](TObject*) {});
  auto* undo = new TAction(list);  // no handler at all
  undo->SetCaption("Undo");
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetAction(ok);
  auto* other = new TButton(&form);
  other->SetParent(&form);
  other->SetAction(undo);
  // The button takes the caption as soon as the action is assigned, before any idle pass.
  EXPECT_EQ(button->Caption(), "&OK");
  form.Show();
  Application->DoIdle();
  EXPECT_FALSE(button->Enabled());
  EXPECT_FALSE(other->Enabled());
  canOk = true;
  Application->DoIdle();
  EXPECT_TRUE(button->Enabled());
  // A hidden form's clients are not updated.
  form.Hide();
  // If the update still ran, it would disable the action; that it stays enabled shows the handler
  // was not called.
  canOk = false;
  Application->DoIdle();
  EXPECT_TRUE(ok->Enabled());
}

// An action for edits only: it takes the focused one first.
class TSelectAllAction : public TAction {
 public:
  using TAction::TAction;
  std::vector<TObject*> Updated, Executed;
  // Accepts edits only, so a focused control of another kind would not become the target.
  bool HandlesTarget(TObject* t) override { return dynamic_cast<TCustomEdit*>(t) != nullptr; }
  void UpdateTarget(TObject* t) override { Updated.push_back(t); }
  void ExecuteTarget(TObject* t) override { Executed.push_back(t); }
};

TEST(Actions, TargetActionsAndTheApplicationsChain) {
  vn::test::EnsureApp();
  TForm form;
  form.SetClientSize(200, 100);
  auto* a = new TEdit(&form);
  a->SetParent(&form);
  auto* b = new TEdit(&form);
  b->SetParent(&form);
  b->SetTop(40);
  TActionList list;
  auto* action = new TSelectAllAction(&list);
  form.Show();
  // The second edit gets the focus, so a search that simply took the first suitable control would
  // fail the checks below.
  b->SetFocus();
  Screen->SetActiveForm(&form);
  // Running it updates it first.
  EXPECT_TRUE(action->Execute());
  EXPECT_EQ(action->Executed, std::vector<TObject*>{b});
  EXPECT_EQ(action->Updated, std::vector<TObject*>{b});
  // Update on its own adds a second entry for the same edit, after the one Execute caused.
  EXPECT_TRUE(action->Update());
  EXPECT_EQ(action->Updated.size(), 2u);
  // The application's components see every action before its own handler.
  TApplicationEvents events;
  std::vector<TBasicAction*> seen;
  // Setting handled ends the chain here, so the target is not reached and Executed keeps its
  // single entry.
  events.SetOnActionExecute([&](TBasicAction* x, bool& handled) {
    seen.push_back(x);
    handled = true;
  });
  events.SetOnActionUpdate([&](TBasicAction* x, bool& handled) {
    seen.push_back(x);
    handled = true;
  });
  EXPECT_TRUE(action->Execute());
  EXPECT_TRUE(action->Update());
  EXPECT_EQ(seen.size(), 3u);  // update and run, then update
  EXPECT_EQ(action->Executed.size(), 1u);
  // A suspended list runs nothing.
  events.SetOnActionExecute(nullptr);
  // The execute event was cleared first so that it cannot claim the action; the false has to come
  // from the suspended list.
  list.SetState(asSuspended);
  EXPECT_FALSE(action->Execute());
  // The form is a local, so the screen must let go of it before the test returns.
  Screen->SetActiveForm(nullptr);
}

TEST(Actions, GroupedCheckedActionsAndAutoCheck) {
  TActionList list;
  auto* left = new TAction(&list);
  auto* right = new TAction(&list);
  for (TAction* a : {left, right}) {
    a->SetGroupIndex(1);
    a->SetAutoCheck(true);
    // An empty handler is enough to keep the actions enabled: one without a handler is disabled by
    // its update, as Undo is in the idle test.
    a->SetOnExecute([](TObject*) {});
  }
  TMenuItem item;
  item.SetAction(right);
  left->Execute();
  EXPECT_TRUE(left->Checked());
  right->Execute();
  EXPECT_TRUE(right->Checked());
  EXPECT_FALSE(left->Checked());
  EXPECT_TRUE(item.Checked());  // the item follows its action
  right->Execute();             // checked in a group: stays checked
  EXPECT_TRUE(right->Checked());
}

TEST(ImageLists, AStripIsCutWithTheColourOfItsFirstPixelAsMask) {
  TBitmap strip;
  strip.SetPixelFormat(pf24bit);
  strip.SetSize(48, 16);
  strip.Canvas().Brush().SetColor(clFuchsia);
  strip.Canvas().FillRect(Rect(0, 0, 48, 16));
  strip.Canvas().Brush().SetColor(clBlue);
  // The square lies in the second cell, which starts at x = 16, so within that image it covers 4
  // to 12 both ways.
  strip.Canvas().FillRect(Rect(20, 4, 28, 12));
  TImageList list;
  // The result is the index of the first image added, not the number of images: 48 / 16 gives
  // three.
  EXPECT_EQ(list.AddStrip(&strip), 0);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Image(1)->Pixel(0, 0) >> 24, 0u);     // the key colour: transparent
  // Image pixels are ARGB with blue in the low byte, whereas a TColor has red there, so this value
  // and clBlue differ as numbers.
  EXPECT_EQ(list.Image(1)->Pixel(6, 6), 0xFF0000FFu);  // blue, opaque
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(16, 16);
  target.Canvas().Brush().SetColor(clLime);
  target.Canvas().FillRect(Rect(0, 0, 16, 16));
  // Pixel (1, 1) is transparent in the image and must leave the lime underneath; (6, 6) is inside
  // the blue square.
  list.Draw(&target.Canvas(), 0, 0, 1);
  EXPECT_EQ(TColor(target.Canvas().Pixels(1, 1)), clLime);
  EXPECT_EQ(TColor(target.Canvas().Pixels(6, 6)), clBlue);
  // A new image size empties the list, so pictures have to be added after the size is set.
  list.SetWidth(8);
  EXPECT_EQ(list.Count(), 0);
}

TEST(Timers, FireWhileEnabledAndTheirErrorsTakeTheRoute) {
  vn::test::EnsureApp();
  TTimer timer;
  timer.SetInterval(1);
  int ticks = 0;
  // The second tick throws. Reaching a third shows that the error went to the application's
  // handler and did not stop the timer.
  timer.SetOnTimer([&](TObject*) {
    if (++ticks == 2) throw Exception("tick");
  });
  std::vector<AnsiString> errors;
  Application->SetOnException([&](TObject*, const Exception& e) { errors.push_back(e.Message()); });
  // Waits half a second or so at most and leaves as soon as three ticks are in.
  for (int i = 0; i < 100 && ticks < 3; ++i) QTest::qWait(5);
  timer.SetEnabled(false);
  // The count is taken after the timer is disabled; a tick during the next 20 ms would make the
  // two differ.
  const int stopped = ticks;
  QTest::qWait(20);
  Application->SetOnException(nullptr);
  EXPECT_GE(stopped, 3);
  EXPECT_EQ(ticks, stopped);
  EXPECT_EQ(errors, std::vector<AnsiString>{"tick"});
}

TEST(Hints, ShortHintShowsLongHintReachesOnHintAndOnShowHintDecides) {
  vn::test::EnsureApp();
  TForm form;
  form.SetClientSize(200, 100);
  form.SetShowHint(true);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  // The bar separates the short hint, shown in the window, from the long one, which goes to
  // OnHint.
  button->SetHint("Save|Saves the document");
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  label->SetBounds(100, 10, 50, 20);  // a lightweight control with no hint: the parent's counts
  form.Show();
  TApplicationEvents events;
  std::vector<AnsiString> hints;
  events.SetOnHint([&](TObject*) { hints.push_back(Application->Hint()); });
  bool cancel = false;
  // The handler can change the text, hence "Save!" below, and can veto the window through canShow.
  events.SetOnShowHint([&](AnsiString& text, bool& canShow, THintInfo& info) {
    EXPECT_EQ(info.HintControl, button);
    text += "!";
    canShow = !cancel;
  });
  // Events are sent directly, so the test needs no real pointer. Entering sets the long hint; the
  // tooltip event afterwards opens the window.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(button->Handle(), &enter);
  EXPECT_EQ(hints, std::vector<AnsiString>{"Saves the document"});
  QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), button->Handle()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(button->Handle(), &tip);
  ASSERT_NE(vn::vcl::ActiveHintWindow(), nullptr);
  EXPECT_EQ(vn::vcl::ActiveHintWindow()->Caption(), "Save!");
  cancel = true;
  // A veto also has to take down the window still open from the previous event.
  QApplication::sendEvent(button->Handle(), &tip);
  EXPECT_EQ(vn::vcl::ActiveHintWindow(), nullptr);
  // Hints off for the control: nothing shows.
  cancel = false;
  // The control's own setting wins although the form still has hints on.
  button->SetShowHint(false);
  QApplication::sendEvent(button->Handle(), &tip);
  EXPECT_EQ(vn::vcl::ActiveHintWindow(), nullptr);
}

TEST(ScreenObject, CursorsActiveControlAndTheRealScreen) {
  vn::test::EnsureApp();
  vn::Dib arrow(16, 16, 32);
  // The image is stored under the program's own number 3, with its hot spot at (4, 5), and is
  // looked up by that number just like the built-in cursors.
  Screen->SetCursors(3, CreateCursorFromImage(arrow, 4, 5));
  EXPECT_EQ(vn::vcl::CursorForScreen(3).hotSpot(), QPoint(4, 5));
  EXPECT_EQ(vn::vcl::CursorForScreen(crHandPoint).shape(), Qt::PointingHandCursor);
  Screen->SetCursor(crHourGlass);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // The default cursor removes Qt's override instead of setting an arrow, so each control's own
  // cursor shows again.
  Screen->SetCursor(crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_GT(Screen->Width(), 0);
  EXPECT_GE(Screen->WorkAreaHeight(), 1);
  EXPECT_LE(Screen->WorkAreaHeight(), Screen->Height());
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_GE(Screen->ColorDepth(), 8);
  EXPECT_GT(Screen->Fonts().Count(), 0);

  TForm form;
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  int changes = 0;
  Screen->SetOnActiveControlChange([&](TObject*) { ++changes; });
  form.Show();
  edit->SetFocus();
  // The handler refers to a local counter and is detached before the form and the edit go away.
  Screen->SetOnActiveControlChange(nullptr);
  EXPECT_EQ(Screen->ActiveControl(), edit);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(form.ActiveControl(), edit);
  // The edit is deleted while it has the focus; the screen must not keep a pointer to it.
  delete edit;
  EXPECT_EQ(Screen->ActiveControl(), nullptr);
}

TEST(FormHosting, AFormInAPanelLosesItsFrameAndGetsItBack) {
  vn::test::EnsureApp();
  TForm host;
  host.SetClientSize(300, 200);
  auto* panel = new TPanel(&host);
  panel->SetParent(&host);
  panel->SetAlign(alClient);
  TForm guest;
  guest.SetBorderStyle(bsNone);
  auto* edit = new TEdit(&guest);
  edit->SetParent(&guest);
  host.Show();
  guest.SetParent(panel);
  guest.SetAlign(alClient);
  guest.Show();
  EXPECT_FALSE(guest.Handle()->isWindow());
  EXPECT_EQ(guest.Handle()->parentWidget(), panel->Handle());
  // The panel fills the 300 x 200 host and its bevel takes one pixel on each side, which leaves
  // (1, 1) to (299, 199).
  EXPECT_EQ(guest.BoundsRect(), Rect(1, 1, 299, 199));
  // Keys of the hosted form's controls reach the host first (KeyPreview).
  host.SetKeyPreview(true);
  std::string seen;
  host.SetOnKeyPress([&](TObject*, char& key) { seen += key; });
  edit->SetFocus();
  QTest::keyClicks(edit->Handle(), "ab");
  EXPECT_EQ(seen, "ab");
  // The search for the parent form goes past the guest to the outermost form.
  EXPECT_EQ(GetParentForm(edit), &host);
  guest.Hide();
  guest.SetParent(nullptr);
  EXPECT_TRUE(guest.Handle()->isWindow());
}

TEST(ModalPopups, OtherWindowsWaitAndComeBack) {
  vn::test::EnsureApp();
  TForm main;
  main.Show();
  Screen->SetCursor(crDefault);
  TForm* popupForm = nullptr;
  {
    // The callback creates the form and also notes its pointer for the checks. The block gives the
    // popup its lifetime: leaving it must enable the other windows and restore the cursor.
    TModalPopup popup([&](TComponent* owner) { return popupForm = new TForm(owner); }, crHourGlass, nullptr);
    EXPECT_TRUE(popupForm->Visible());
    EXPECT_TRUE(popupForm->Enabled());
    EXPECT_FALSE(main.Enabled());
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
  }
  EXPECT_TRUE(main.Enabled());
  EXPECT_EQ(Screen->Cursor(), crDefault);
  // The pointer serves only as an address to compare, as the form may no longer exist.
  for (int i = 0; i < Screen->FormCount(); ++i) EXPECT_NE(Screen->Forms(i), popupForm);
}

TEST(CommonDialogs, FilterIndexDefaultExtAndTypeChange) {
  vn::test::EnsureApp();
  // Names and patterns alternate between the bars. Semicolons become the spaces Qt expects, and a
  // last name without a pattern matches everything.
  EXPECT_EQ(vn::vcl::ParseFilter("Data (*.kd6)|*.kd6|Pictures|*.bmp;*.png|All"),
            (std::vector<std::pair<AnsiString, AnsiString>>{{"Data (*.kd6)", "*.kd6"},
                                                            {"Pictures", "*.bmp *.png"},
                                                            {"All", "*"}}));
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "dialog";
  fs::create_directories(dir);
  std::ofstream(dir / "one.png") << "x";
  TSaveDialog save;
  save.SetFilter("Data|*.kd6|Pictures|*.bmp;*.png");
  // The index counts from 1, so 2 selects Pictures, and the switch to Data gives 1 after the
  // dialog.
  save.SetFilterIndex(2);
  save.SetDefaultExt("kd6");
  save.SetInitialDir(vn::Utf8ToSjis(dir.string()));
  int typeChanges = 0;
  save.SetOnTypeChange([&](TObject*) { ++typeChanges; });
  // Posted before Execute, which blocks until the dialog is closed by this callback.
  QTimer::singleShot(0, [&] {
    QFileDialog* d = save.FileDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->selectedNameFilter(), QStringLiteral("Pictures (*.bmp *.png)"));
    d->selectNameFilter(QStringLiteral("Data (*.kd6)"));
    // Selecting a filter from code does not send the signal that a user's choice sends, so it is
    // emitted by hand.
    emit d->filterSelected(QStringLiteral("Data (*.kd6)"));
    d->selectFile(QStringLiteral("letter"));
    // accept is protected in QFileDialog; invoking it by name gets round that.
    QMetaObject::invokeMethod(d, "accept");
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FilterIndex(), 1);
  EXPECT_EQ(typeChanges, 1);
  // The typed name has no extension, so the default one is appended.
  EXPECT_EQ(save.FileName(), vn::Utf8ToSjis((dir / "letter.kd6").string()));
  // The hook answers in place of the dialog.
  auto old = vn::vcl::SetDialogHook([](TCommonDialog* d, AnsiString* folder) -> std::optional<bool> {
    // The folder pointer is tested first because file dialogs come through the same hook.
    if (folder) *folder = "/data";
    if (auto* o = dynamic_cast<TOpenDialog*>(d)) o->SetFileName("/data/x.kd6");
    return true;
  });
  TOpenDialog open;
  EXPECT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), "/data/x.kd6");
  AnsiString folder;
  EXPECT_TRUE(SelectDirectory("Folder", "", folder));
  EXPECT_EQ(folder, "/data");
  // The hook is global, so the previous one goes back for the tests that follow.
  vn::vcl::SetDialogHook(old);
}

TEST(CommonDialogs, QtsOwnTextsSpeakJapanese) {
  vn::test::EnsureApp();
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), vn::vcl::ToQt("キャンセル"_sj));
  QFileDialog files;
  // Only Qt's own dialog shows texts from its translations; a native one would bring the
  // desktop's.
  files.setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(files.labelText(QFileDialog::LookIn), vn::vcl::ToQt("アドレス:"_sj));
  QColorDialog colours;
  colours.setOption(QColorDialog::DontUseNativeDialog);
  EXPECT_EQ(colours.windowTitle(), vn::vcl::ToQt("色を選択"_sj));
}

}  // namespace
