/*
 * Keeps lists of lines, sheets or tabs in step with the child controls and the Qt tab bar that
 * show them. Radio groups, tab controls and notebooks hold their lines in a TControlStrings whose
 * sink callbacks rebuild buttons, tabs or pages after an edit; a page control learns of its sheets
 * from ControlListChange as they gain or lose it as parent. The tab strip asks virtual methods for
 * count, text, image and current tab, and TabsChanged pushes the answers to the bar under
 * FSyncing. A user's click travels the other way: CanChange, TabChosen, then Change. Freed
 * children are matched by address, so the destructors ready their lists before DestroyControls.
 */
#include "platform/vcl/containers.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>

#include "platform/vcl/draw_text.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/image_list.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/menu_widgets.h"
#include "platform/vcl/publish.h"
#include "platform/vcl/widget_link.h"

namespace {
// The height of a line of text in a control's font.
int LineHeight(TControl* c) {
  // A one-pixel bitmap lends a canvas to measure with, so the height is known without the
  // control's own canvas or window.
  TBitmap probe;
  probe.SetSize(1, 1);
  probe.Canvas().Font().Assign(c->Font());
  return probe.Canvas().TextHeight("0");
}
}  // namespace

// --- TCustomGroupBox ------------------------------------------------------------

VN_PUBLISHED(TCustomGroupBox) { vn::vcl::PublishControl(p, vn::vcl::pubWinControl | vn::vcl::pubCaption); }
VN_PUBLISHED(TGroupBox) {}

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls | csSetCaption);
  SetBounds(0, 0, 185, 105);
  SetColor(clBtnFace);
  SetParentColor(true);
}

// Depends on the font alone, so an empty caption still takes up its line.
int TCustomGroupBox::CaptionHeight() { return LineHeight(this); }

// If the base leaves {0, 0, 185, 105} and the caption line is 13 high, the top moves to 13 and the
// inset of 2 then gives {2, 15, 183, 103}.
void TCustomGroupBox::AdjustClientRect(TRect& rect) {
  TCustomControl::AdjustClientRect(rect);
  rect.Top += CaptionHeight();
  InflateRect(rect, -2, -2);
}

void TCustomGroupBox::CMTextChanged() { Invalidate(); }

// The font sets the caption's height and with it the top of the client area, so aligned children
// have to be placed again.
void TCustomGroupBox::CMFontChanged() {
  TCustomControl::CMFontChanged();
  Realign();
}

// The order matters: background first, then the frame, then a patch of background that breaks the
// frame where the caption goes.
void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->Brush().SetColor(Color());
  c->Brush().SetStyle(bsSolid);
  c->FillRect(ClientRect());
  const int h = CaptionHeight();
  // An etched frame from the middle of the caption down.
  TRect frame{0, h / 2, Width(), Height()};
  // The dark and the light rectangle lie one pixel apart, which makes the line look engraved. At
  // 185 by 105 with a 13 pixel caption they are {0, 6, 184, 104} and {1, 7, 185, 105}.
  TRect outer{frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1};
  vn::vcl::Frame3D(c, outer, clBtnShadow, clBtnShadow, 1);
  TRect inner{frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom};
  vn::vcl::Frame3D(c, inner, clBtnHighlight, clBtnHighlight, 1);
  const AnsiString text = Caption();
  // Leaving here keeps the top line of the frame unbroken when there is no caption.
  if (text.empty()) return;
  c->Font().Assign(Font());
  HDC dc = c->Handle();
  // The DrawText calls below work on the raw device context, so the font is selected into it
  // before the text is measured.
  SelectObject(dc, c->Font().Handle());
  TRect tr{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and only sizes tr to the text, which is then moved 8 pixels in from
  // the left.
  DrawText(dc, text, tr, DT_CALCRECT | DT_SINGLELINE);
  OffsetRect(tr, 8, 0);
  c->Brush().SetColor(Color());
  // Wipes the frame line behind the text, with 2 pixels to spare on either side. Without it the
  // line would run through the caption.
  c->FillRect(TRect{tr.Left - 2, tr.Top, tr.Right + 2, tr.Bottom});
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Enabled() ? c->Font().Color() : clGrayText));
  DrawText(dc, text, tr, DT_SINGLELINE);
}

// --- TCustomRadioGroup -------------------------------------------------------------

VN_PUBLISHED(TCustomRadioGroup) {
  p.Integer("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns).Default(1);
  p.Integer("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex).Default(-1);
  p.Strings("Items", &TCustomRadioGroup::Items);
}
VN_PUBLISHED(TRadioGroup) {}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner) {
  SetTabStop(true);
  // An insertion, a change, a deletion and a clear all lead to the same full pass of
  // UpdateButtons, which compares the buttons with the lines and needs no details of the edit.
  vn::vcl::TControlStrings::Sink sink;
  auto changed = [this] { UpdateButtons(); };
  sink.Inserted = [changed](int, const AnsiString&) { changed(); };
  sink.Changed = [changed](int, const AnsiString&) { changed(); };
  sink.Deleted = [changed](int) { changed(); };
  sink.Cleared = changed;
  FItems = std::make_unique<vn::vcl::TControlStrings>(std::move(sink));
}

TCustomRadioGroup::~TCustomRadioGroup() {
  // With the list emptied first, ControlListChange finds no match for the buttons freed below and
  // leaves the item index alone. Freeing them here also means it happens while FButtons still
  // exists.
  FButtons.clear();
  DestroyControls();
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
  if (index < 0 || index >= ButtonCount()) return nullptr;
  return FButtons[static_cast<size_t>(index)];
}

void TCustomRadioGroup::SetColumns(int Value) {
  // The lower limit of 1 also keeps ArrangeButtons from dividing by zero.
  Value = std::clamp(Value, 1, 16);
  if (Value == FColumns) return;
  FColumns = Value;
  ArrangeButtons();
}

// Out-of-range values are clamped and not refused: with three buttons 7 becomes 2 and -5 becomes
// -1, which means no choice. With no buttons the result can only be -1.
void TCustomRadioGroup::SetItemIndex(int Value) {
  Value = std::clamp(Value, -1, ButtonCount() - 1);
  if (Value == FItemIndex) return;
  if (FItemIndex >= 0) Buttons(FItemIndex)->SetChecked(false);
  // Stored before the new button is checked, so code run by the click already reads the new index.
  FItemIndex = Value;
  // Checking the button clicks it, and that clicks the group.
  if (Value >= 0) Buttons(Value)->SetChecked(true);
}

// Turns a button into its position in FButtons and reports a click of the group. While
// UpdateButtons is at work its own checking of buttons must not count as a choice, hence the
// FUpdating test.
void TCustomRadioGroup::ButtonClick(TRadioButton* button) {
  if (FUpdating) return;
  auto it = std::find(FButtons.begin(), FButtons.end(), button);
  if (it == FButtons.end()) return;
  FItemIndex = static_cast<int>(it - FButtons.begin());
  Click();
}

// Matches the number of buttons to the lines, reusing the buttons that exist, and then writes
// captions and states afresh. Buttons are added at the end, so a line inserted in the middle moves
// captions along and not buttons. FItemIndex counts as a row number here.
void TCustomRadioGroup::UpdateButtons() {
  FUpdating = true;
  // A freed button leaves the list by itself (ControlListChange).
  while (ButtonCount() > FItems->Count()) delete FButtons.back();
  while (ButtonCount() < FItems->Count()) {
    auto* b = new TRadioButton(this);
    b->SetParent(this);
    b->SetOnClick([this, b](TObject*) { ButtonClick(b); });
    FButtons.push_back(b);
  }
  for (int i = 0; i < ButtonCount(); ++i) {
    TRadioButton* b = FButtons[static_cast<size_t>(i)];
    b->SetCaption(FItems->Strings(i));
    b->SetEnabled(Enabled());
    b->SetChecked(i == FItemIndex);
  }
  if (FItemIndex >= ButtonCount()) FItemIndex = -1;
  FUpdating = false;
  ArrangeButtons();
}

// Fills the columns from top to bottom. Five buttons in two columns give 3 per column; in a group
// of 185 by 105 with a 13 pixel caption each cell is 87 by 29, so button 3 starts the second
// column at x 95, y 16.
void TCustomRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  const int n = ButtonCount();
  // Division rounded up, so a remainder gets a row of its own: (5 + 2 - 1) / 2 is 3.
  const int perCol = (n + FColumns - 1) / FColumns;
  const int bw = (Width() - 10) / FColumns;
  const int fh = CaptionHeight();
  const int room = Height() - fh - 5;
  const int bh = std::max(1, room / perCol);
  // Pixels that don't divide evenly among the rows are shared out, half of them above the first
  // row.
  const int topMargin = fh + 1 + (room % perCol) / 2;
  // The caption's line stays clear of the first row.
  const int clear = 2;
  for (int i = 0; i < n; ++i)
    FButtons[static_cast<size_t>(i)]->SetBounds((i / perCol) * bw + 8, (i % perCol) * bh + topMargin + clear, bw,
                                                bh - clear);
}

// Drops a leaving button from the list and keeps the choice on the same button. With button 2
// chosen, losing button 0 makes the index 1, while losing button 2 itself makes it -1. Only
// addresses are compared, since the button may already be partly destroyed.
void TCustomRadioGroup::ControlListChange(TControl* control, bool inserting) {
  TCustomGroupBox::ControlListChange(control, inserting);
  if (inserting) return;
  auto at = std::find_if(FButtons.begin(), FButtons.end(),
                         [control](TRadioButton* b) { return static_cast<TControl*>(b) == control; });
  if (at == FButtons.end()) return;
  const int index = static_cast<int>(at - FButtons.begin());
  FButtons.erase(at);
  if (FItemIndex == index)
    FItemIndex = -1;
  else if (FItemIndex > index)
    --FItemIndex;
}

void TCustomRadioGroup::Resize() {
  TCustomGroupBox::Resize();
  ArrangeButtons();
}

// The rows start below the caption, so a new font height moves them as well.
void TCustomRadioGroup::CMFontChanged() {
  TCustomGroupBox::CMFontChanged();
  ArrangeButtons();
}

// The buttons carry their own enabled state, copied from the group here and, for new ones, in
// UpdateButtons.
void TCustomRadioGroup::CMEnabledChanged() {
  TCustomGroupBox::CMEnabledChanged();
  for (TRadioButton* b : FButtons) b->SetEnabled(Enabled());
}

// --- TCustomTabControl ----------------------------------------------------------------

namespace {
// InitWidget gives the bar this name and TabBar finds it by the same name; it is the only link
// between the control and its bar.
const char kTabBarName[] = "vnTabs";
}

VN_PUBLISHED(TCustomTabControl) { vn::vcl::PublishControl(p, vn::vcl::pubWinControl); }

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
  SetColor(clBtnFace);
}

TCustomTabControl::~TCustomTabControl() = default;

// Looks the bar up at each call, so there is no stored pointer to outlive the window. Null until
// the window exists, and callers have to allow for that.
QTabBar* TCustomTabControl::TabBar() const {
  QWidget* w = WidgetHandle();
  return w ? w->findChild<QTabBar*>(QLatin1String(kTabBarName), Qt::FindDirectChildrenOnly) : nullptr;
}

// The free notification follows the list in use: it is withdrawn from the old one and asked of the
// new one, so Notification can drop the pointer in time.
void TCustomTabControl::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  TabsChanged();
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == FImages) {
    // Cleared before TabsChanged, which would otherwise fetch icons from a list that is being
    // freed.
    FImages = nullptr;
    TabsChanged();
  }
}

// Without a bar the strip counts as 24 high if there are tabs and 0 if there are none, so pages
// can be laid out before there is a window.
int TCustomTabControl::TabHeight() const {
  if (QTabBar* bar = TabBar()) return bar->sizeHint().height();
  return TabCount() > 0 ? 24 : 0;
}

// Overwrites the incoming rectangle completely, and TPageControl::AlignControls relies on that. A
// client area of 289 by 193 with a strip of 24 gives {2, 26, 287, 191}.
void TCustomTabControl::AdjustClientRect(TRect& rect) {
  rect = ClientRect();
  rect.Top += TabHeight();
  InflateRect(rect, -2, -2);
}

// Creates an empty bar as a child of the control's widget and fills it with TabsChanged at the
// end. The signal's context object is the bar, so the connection ends with it.
void TCustomTabControl::InitWidget() {
  auto* bar = new QTabBar(WidgetHandle());
  bar->setObjectName(QLatin1String(kTabBarName));
  bar->setDrawBase(false);
  bar->setExpanding(false);
  QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int index) {
    // Skips the signals that TabsChanged itself causes, and the -1 that Qt sends when no tab is
    // left.
    if (FSyncing || index < 0) return;
    if (!CanChange()) {
      // The bar has already moved by the time the signal comes. The model has not, so showing it
      // again puts the bar back on the old tab.
      TabsChanged();
      return;
    }
    // The model takes the new tab before OnChange runs, so a handler reads the new state.
    TabChosen(index);
    Change();
    vn::vcl::FreeDeviceContexts();
  });
  TabsChanged();
}

// Copies the model to the bar, then places the bar and lays out the children again. Without a bar
// only the layout is done; InitWidget calls this again once there is one.
void TCustomTabControl::TabsChanged() {
  QTabBar* bar = TabBar();
  if (!bar) {
    Realign();
    return;
  }
  // Adding, removing and selecting tabs make the bar signal a change, which must not be taken for
  // the user's choice.
  FSyncing = true;
  const int n = TabCount();
  while (bar->count() > n) bar->removeTab(bar->count() - 1);
  while (bar->count() < n) bar->addTab(QString());
  for (int i = 0; i < n; ++i) {
    bar->setTabText(i, vn::vcl::ToQt(TabText(i)));
    const int img = TabImage(i);
    bar->setTabIcon(i, img >= 0 ? vn::vcl::ImageListIcon(FImages, img) : QIcon());
  }
  bar->setCurrentIndex(CurrentTab());
  FSyncing = false;
  // Comes after the texts and icons, because the bar's height hint depends on them.
  PlaceTabBar();
  Realign();
  Invalidate();
}

// Leaves 2 pixels free at each side and raises the bar above its sibling widgets. With no tabs the
// bar is hidden.
void TCustomTabControl::PlaceTabBar() {
  if (QTabBar* bar = TabBar()) {
    bar->setGeometry(2, 0, std::max(0, Width() - 4), bar->sizeHint().height());
    bar->setVisible(TabCount() > 0);
    bar->raise();
  }
}

void TCustomTabControl::Resize() {
  PlaceTabBar();
  TCustomControl::Resize();
}

int TCustomTabControl::IndexOfTabAt(int x, int y) const {
  // The bar wants its own coordinates, so the point is converted from the control's first.
  if (QTabBar* bar = TabBar()) return bar->tabAt(bar->mapFromParent(QPoint(x, y)));
  return -1;
}

// Without a handler the change is allowed; a handler refuses it by setting its second argument to
// false.
bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (FOnChanging) FOnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (FOnChange) FOnChange(this);
}

void TCustomTabControl::Paint() {
  TCanvas* c = Canvas();
  c->Brush().SetColor(Color());
  c->Brush().SetStyle(bsSolid);
  c->FillRect(ClientRect());
  // Starts below the strip, so the frame surrounds only the page area.
  TRect frame{0, TabHeight(), Width(), Height()};
  vn::vcl::Frame3D(c, frame, clBtnHighlight, clBtnShadow, 1);
}

// --- TTabSheet --------------------------------------------------------------------------

VN_PUBLISHED(TTabSheet) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl | vn::vcl::pubCaption);
  p.Integer("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
  p.Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetColor(clBtnFace);
  // Hidden until the page control makes it the active page.
  SetVisible(false);
}

TTabSheet::~TTabSheet() = default;

// The parent is the only record of which page control a sheet belongs to. Null when there is no
// parent or it is another kind of control.
TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }
void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

int TTabSheet::PageIndex() const {
  TPageControl* pc = PageControl();
  if (!pc) return -1;
  for (int i = 0; i < pc->PageCount(); ++i)
    if (pc->Pages(i) == this) return i;
  return -1;
}

// Value is the place after the move. Moving A to 2 in A, B, C, D first leaves B, C, D and then
// gives B, C, A, D. The active page is held as a pointer, so it stays the same sheet.
void TTabSheet::SetPageIndex(int Value) {
  TPageControl* pc = PageControl();
  if (!pc) return;
  Value = std::clamp(Value, 0, pc->PageCount() - 1);
  const int from = PageIndex();
  if (from < 0 || from == Value) return;
  pc->FPages.erase(pc->FPages.begin() + from);
  pc->FPages.insert(pc->FPages.begin() + Value, this);
  pc->SheetChanged(this);
}

// Hiding the tab of the active sheet doesn't hide the sheet: it stays active and CurrentTab
// reports -1.
void TTabSheet::SetTabVisible(bool Value) {
  if (Value == FTabVisible) return;
  FTabVisible = Value;
  if (TPageControl* pc = PageControl()) pc->SheetChanged(this);
}

void TTabSheet::SetImageIndex(int Value) {
  FImageIndex = Value;
  if (TPageControl* pc = PageControl()) pc->SheetChanged(this);
}

void TTabSheet::CMTextChanged() {
  if (TPageControl* pc = PageControl()) pc->SheetChanged(this);
}

void TTabSheet::PaintWindow(HDC dc) {
  TCanvas canvas;
  canvas.SetHandle(dc);
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  // The canvas only borrows dc, which belongs to the caller, and lets go of it before being
  // destroyed.
  canvas.SetHandle(nullptr);
}

// --- TPageControl --------------------------------------------------------------------------

VN_PUBLISHED(TPageControl) {}

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl() {
  // With no active page, ControlListChange doesn't show a neighbour for each sheet that
  // DestroyControls frees.
  FActivePage = nullptr;
  DestroyControls();
  FPages.clear();
}

int TPageControl::PageCount() const { return static_cast<int>(FPages.size()); }

// Throws outside the range, unlike TabText and TabImage, which answer with an empty text or -1.
TTabSheet* TPageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FPages[static_cast<size_t>(index)];
}

// Tab numbers count only these sheets and so differ from page numbers. With A, B and C where B has
// no tab, C is tab 1 but page 2. The overrides below that take or return a tab number use this
// numbering.
std::vector<TTabSheet*> TPageControl::VisibleTabs() const {
  std::vector<TTabSheet*> out;
  for (int i = 0; i < PageCount(); ++i)
    if (Pages(i)->TabVisible()) out.push_back(Pages(i));
  return out;
}

int TPageControl::TabCount() const { return static_cast<int>(VisibleTabs().size()); }

AnsiString TPageControl::TabText(int index) const {
  auto tabs = VisibleTabs();
  return index >= 0 && index < static_cast<int>(tabs.size()) ? tabs[static_cast<size_t>(index)]->Caption()
                                                             : AnsiString();
}

int TPageControl::TabImage(int index) const {
  auto tabs = VisibleTabs();
  return index >= 0 && index < static_cast<int>(tabs.size()) ? tabs[static_cast<size_t>(index)]->ImageIndex() : -1;
}

int TPageControl::CurrentTab() const {
  auto tabs = VisibleTabs();
  auto it = std::find(tabs.begin(), tabs.end(), FActivePage);
  return it == tabs.end() ? -1 : static_cast<int>(it - tabs.begin());
}

void TPageControl::TabChosen(int index) {
  auto tabs = VisibleTabs();
  if (index >= 0 && index < static_cast<int>(tabs.size())) SetActivePage(tabs[static_cast<size_t>(index)]);
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

// An index outside the range selects no page at all, which hides the current one.
void TPageControl::SetActivePageIndex(int Value) {
  SetActivePage(Value >= 0 && Value < PageCount() ? Pages(Value) : nullptr);
}

// Ignores a sheet that belongs to another parent. The new sheet is shown before the old one is
// hidden, so there is no moment with neither.
void TPageControl::SetActivePage(TTabSheet* Value) {
  if (Value && Value->Parent() != this) return;
  if (Value == FActivePage) return;
  TTabSheet* old = FActivePage;
  FActivePage = Value;
  if (Value) Value->SetVisible(true);
  if (old) old->SetVisible(false);
  Realign();
  TabsChanged();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  const int n = PageCount();
  if (n == 0) return nullptr;
  int i = current ? current->PageIndex() : -1;
  // Starts one step outside, so the first step lands on an end: with three pages going forward
  // starts at 2 and tries 0, going back starts at 0 and tries 2.
  if (i < 0) i = goForward ? n - 1 : 0;
  // After n steps the search has come full circle and tried current last, so a sheet that is the
  // only match is returned itself.
  for (int step = 0; step < n; ++step) {
    i = goForward ? (i + 1) % n : (i + n - 1) % n;
    TTabSheet* s = Pages(i);
    if (!checkTabVisible || s->TabVisible()) return s;
  }
  return nullptr;
}

// Acts like a click on a tab: permission first, then the switch, then OnChange. The handler isn't
// asked when there is no other page to go to.
void TPageControl::SelectNextPage(bool goForward) {
  TTabSheet* next = FindNextPage(FActivePage, goForward, true);
  if (!next || next == FActivePage || !CanChange()) return;
  SetActivePage(next);
  Change();
}

// Refreshes the whole bar whichever sheet it was, since one hidden tab renumbers those after it.
void TPageControl::SheetChanged(TTabSheet*) { TabsChanged(); }

// Keeps FPages and the active page right as children come and go, whether by SetPageControl, a
// plain change of parent or deletion.
void TPageControl::ControlListChange(TControl* control, bool inserting) {
  TCustomTabControl::ControlListChange(control, inserting);
  if (!inserting) {
    // A sheet on its way out is no longer a sheet to dynamic_cast: found by address.
    auto at = std::find_if(FPages.begin(), FPages.end(),
                           [control](TTabSheet* s) { return static_cast<TControl*>(s) == control; });
    if (at == FPages.end()) return;
    const int index = static_cast<int>(at - FPages.begin());
    // Noted before the active page is replaced. In A, B, C losing an active B makes C active;
    // losing an active C, the last one, makes B active.
    const bool wasActive = static_cast<TControl*>(FActivePage) == control;
    FPages.erase(at);
    if (wasActive) {
      // The neighbour takes its place.
      FActivePage = FPages.empty() ? nullptr : FPages[static_cast<size_t>(std::min<int>(index, PageCount() - 1))];
      if (FActivePage) FActivePage->SetVisible(true);
    }
    if (!(ComponentState() & csDestroying)) TabsChanged();
    return;
  }
  auto* sheet = dynamic_cast<TTabSheet*>(control);
  // Other controls may be children too, but they get no tab.
  if (!sheet) return;
  {
    FPages.push_back(sheet);
    sheet->SetVisible(false);
    if (!FActivePage) {
      // The first sheet shows once it is in.
      FActivePage = sheet;
      sheet->SetVisible(true);
    }
  }
  if (!(ComponentState() & csDestroying)) TabsChanged();
}

// Sizes the hidden sheets too, so a page already fits when it is first shown. It runs after the
// base's alignment so that these bounds stand.
void TPageControl::AlignControls(TControl* control, TRect& rect) {
  TCustomTabControl::AlignControls(control, rect);
  TRect area;
  AdjustClientRect(area);
  for (TTabSheet* s : FPages) s->SetBoundsRect(area);
}

// --- TTabControl ----------------------------------------------------------------------------

VN_PUBLISHED(TTabControl) {
  p.Integer("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(-1);
  p.Strings("Tabs", &TTabControl::Tabs);
}

TTabControl::TTabControl(TComponent* owner) : TCustomTabControl(owner) {
  vn::vcl::TControlStrings::Sink sink;
  // Brings the index back into range before the bar is refreshed. Deleting the last of three tabs
  // while it is current turns 2 into 1, the first line added turns -1 into 0, and an emptied list
  // gives -1.
  auto changed = [this] {
    if (FTabIndex >= FTabs->Count()) FTabIndex = FTabs->Count() - 1;
    if (FTabIndex < 0 && FTabs->Count() > 0) FTabIndex = 0;
    TabsChanged();
  };
  sink.Inserted = [changed](int, const AnsiString&) { changed(); };
  sink.Changed = [changed](int, const AnsiString&) { changed(); };
  sink.Deleted = [changed](int) { changed(); };
  sink.Cleared = changed;
  FTabs = std::make_unique<vn::vcl::TControlStrings>(std::move(sink));
}

TTabControl::~TTabControl() = default;

int TTabControl::TabCount() const { return FTabs->Count(); }
AnsiString TTabControl::TabText(int index) const {
  return index >= 0 && index < FTabs->Count() ? FTabs->Strings(index) : AnsiString();
}

void TTabControl::SetTabIndex(int Value) {
  Value = std::clamp(Value, -1, FTabs->Count() - 1);
  if (Value == FTabIndex) return;
  FTabIndex = Value;
  TabsChanged();
}

// Only stores the index: the bar already shows the chosen tab, so no refresh is needed.
void TTabControl::TabChosen(int index) { FTabIndex = index; }

// --- TPage, TNotebook ---------------------------------------------------------------------------

VN_PUBLISHED(TPage) { vn::vcl::PublishControl(p, vn::vcl::pubWinControl | vn::vcl::pubCaption); }

TPage::TPage(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetParentColor(true);
  SetVisible(false);
}

void TPage::Paint() {
  Canvas()->Brush().SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

VN_PUBLISHED(TNotebook) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Integer("PageIndex", &TNotebook::PageIndex, &TNotebook::SetPageIndex).Default(0);
  p.Strings("Pages", &TNotebook::Pages);
}

TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(ControlStyle() | csAcceptsControls);
  SetBounds(0, 0, 150, 150);
  SetParentColor(true);
  vn::vcl::TControlStrings::Sink sink;
  sink.Inserted = [this](int i, const AnsiString& s) {
    auto* page = new TPage(this);
    page->SetCaption(s);
    page->SetParent(this);
    // Parenting the page above doesn't touch FPageList, so it is put in here, at the same index as
    // its line. The two lists have to match in order.
    FPageList.insert(FPageList.begin() + i, page);
    // The first page is shown at once. Later ones inserted at or before the current page push its
    // index up, so with page 1 showing an insertion at 0 makes it 2 and the same page stays in
    // view.
    if (FPageIndex < 0)
      SetPageIndex(0);
    else if (i <= FPageIndex)
      ++FPageIndex;
    Realign();
  };
  sink.Changed = [this](int i, const AnsiString& s) { FPageList[static_cast<size_t>(i)]->SetCaption(s); };
  sink.Deleted = [this](int i) {
    TPage* page = FPageList[static_cast<size_t>(i)];
    // Taken out before the page is freed, so ControlListChange doesn't find it and try to delete
    // the line again. The page is null when it was freed from outside.
    FPageList.erase(FPageList.begin() + i);
    if (page) delete page;
    // If the last page was current, the one before it takes over; with no pages left the index is
    // -1.
    if (FPageIndex >= PageCount()) FPageIndex = PageCount() - 1;
    if (FPageIndex >= 0) FPageList[static_cast<size_t>(FPageIndex)]->SetVisible(true);
  };
  sink.Cleared = [this] {
    // Works on a copy with the real list already empty, because each deletion calls
    // ControlListChange, which must not alter the list during the loop.
    const std::vector<TPage*> pages = FPageList;
    FPageList.clear();
    for (TPage* p : pages) delete p;
    FPageIndex = -1;
  };
  FPages = std::make_unique<vn::vcl::TControlStrings>(std::move(sink));
  // Runs the Inserted callback, so a new notebook starts with one page showing and index 0.
  FPages->Add("Default");
}

TNotebook::~TNotebook() {
  // Emptied first, so that pages freed below are not matched and no lines are deleted on their
  // account.
  FPageList.clear();
  DestroyControls();
}

TPage* TNotebook::Page(int index) const {
  if (index < 0 || index >= PageCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FPageList[static_cast<size_t>(index)];
}

// Values outside the range are ignored, not clamped. OnPageChanged fires here for changes made in
// code too, after the new page is in place.
void TNotebook::SetPageIndex(int Value) {
  if (Value < 0 || Value >= PageCount() || Value == FPageIndex) return;
  TPage* old = FPageIndex >= 0 && FPageIndex < PageCount() ? FPageList[static_cast<size_t>(FPageIndex)] : nullptr;
  FPageIndex = Value;
  TPage* now = FPageList[static_cast<size_t>(Value)];
  now->SetVisible(true);
  if (old && old != now) old->SetVisible(false);
  Realign();
  if (FOnPageChanged) FOnPageChanged(this);
}

AnsiString TNotebook::ActivePage() const { return FPageIndex >= 0 ? FPages->Strings(FPageIndex) : AnsiString(); }

// A name that isn't among the lines leaves the current page as it is.
void TNotebook::SetActivePage(const AnsiString& Value) {
  const int i = FPages->IndexOf(Value);
  if (i >= 0) SetPageIndex(i);
}

void TNotebook::ControlListChange(TControl* control, bool inserting) {
  TCustomControl::ControlListChange(control, inserting);
  if (inserting) return;
  // A page freed from outside leaves the list (found by address: it is no page any more).
  auto at = std::find_if(FPageList.begin(), FPageList.end(),
                         [control](TPage* p) { return static_cast<TControl*>(p) == control; });
  if (at == FPageList.end()) return;
  const int index = static_cast<int>(at - FPageList.begin());
  FPageList.erase(at);
  if (!(ComponentState() & csDestroying) && index < FPages->Count()) {
    // The line goes without freeing the page a second time.
    FPageList.insert(FPageList.begin() + index, nullptr);
    // The Deleted callback erases the slot at this index. The null put back above gives it that
    // slot; without it the callback would remove and free the page that followed.
    FPages->Delete(index);
  }
}

void TNotebook::AlignControls(TControl* control, TRect& rect) {
  TCustomControl::AlignControls(control, rect);
  // Every page fills the notebook, so a page is the right size while its form is built.
  for (TPage* p : FPageList) p->SetBoundsRect(ClientRect());
}
