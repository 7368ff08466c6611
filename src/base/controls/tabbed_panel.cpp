/*
 * Lays out a row of equally wide tabs, shapes the window to them, finds the tab under a click and
 * paints the row. Changes to the strings, margins or visibility go through Relayout, which
 * computes the slots, then the region built from them, then repaints. A new selection leaves the
 * slots alone and rebuilds only the region. Slots, visibility flags and strings share one index,
 * so hidden tabs keep an entry.
 */
#include "base/controls/tabbed_panel.h"

#include "platform/classes/ident_maps.h"
#include "platform/vcl/publish.h"

VN_PUBLISHED(TTabbedPanel) {
  using T = TTabbedPanel;
  p.Strings("Tabs", &T::Tabs);
  p.Integer("StartMargin", &T::StartMargin, &T::SetStartMargin);
  p.Integer("EndMargin", &T::EndMargin, &T::SetEndMargin);
  p.Integer("TabIndex", &T::TabIndex, &T::SetTabIndex);
  vn::vcl::PublishControl(p, vn::vcl::pubFont | vn::vcl::pubParentFont);
  p.Integer("SelectedColor", &T::SelectedColor, &T::SetSelectedColor).Idents(vn::ColorIdents());
  p.Integer("UnSelectedColor", &T::UnSelectedColor, &T::SetUnSelectedColor).Idents(vn::ColorIdents());
}

TTabbedPanel::TTabbedPanel(TComponent* Owner) : TPaintPanel(Owner), FTabs(std::make_unique<TStringList>()) {
  SetControlStyle(ControlStyle() | csOpaque);
  FTabs->SetOnChange([this](TObject*) { Relayout(); });
}

// The handler captures this, so it is detached before the members it uses go away.
TTabbedPanel::~TTabbedPanel() { FTabs->SetOnChange(nullptr); }

void TTabbedPanel::Relayout() {
  LayoutTabs();
  UpdateTabRegion();
  Invalidate();
}

void TTabbedPanel::SetTabs(const TStrings& Value) {
  FTabs->Assign(Value);
  Relayout();
}

void TTabbedPanel::SetStartMargin(int Value) {
  if (Value == FStartMargin) return;
  FStartMargin = Value;
  Relayout();
}

void TTabbedPanel::SetEndMargin(int Value) {
  if (Value == FEndMargin) return;
  FEndMargin = Value;
  Relayout();
}

void TTabbedPanel::SetTabIndex(int Value) {
  if (Value == FTabIndex) return;
  FTabIndex = Value;
  UpdateTabRegion();
  Invalidate();
}

void TTabbedPanel::SetSelectedColor(TColor Value) {
  if (Value == FSelectedColor) return;
  FSelectedColor = Value;
  Invalidate();
}

void TTabbedPanel::SetUnSelectedColor(TColor Value) {
  if (Value == FUnSelectedColor) return;
  FUnSelectedColor = Value;
  Invalidate();
}

bool TTabbedPanel::GetTabVisible(int Index) const {
  // An index without a stored flag counts as visible, so the flags need not cover every tab.
  return Index < 0 || Index >= int(FTabVisible.size()) || FTabVisible[std::size_t(Index)];
}

void TTabbedPanel::SetTabVisible(int Index, bool Visible) {
  if (Index < 0 || Index >= FTabs->Count()) return;
  // Grows only as far as needed: hiding tab 2 first stores true for tabs 0 and 1.
  if (int(FTabVisible.size()) <= Index) FTabVisible.resize(std::size_t(Index) + 1, true);
  if (FTabVisible[std::size_t(Index)] == Visible) return;
  FTabVisible[std::size_t(Index)] = Visible;
  Relayout();
}

void TTabbedPanel::LayoutTabs() {
  FTabRects.assign(std::size_t(std::max(0, FTabs->Count())), TRect{});
  const int n = FTabs->Count();
  if (n < 1) return;
  // Hidden tabs still count in the width but take no slot. With a width of 310, margins of 5 and
  // three tabs, each gets 100; hiding tab 1 puts tab 2 at 105 to 205 and leaves the rest empty.
  const int w = (Width() - FStartMargin - FEndMargin) / n;
  int slot = 0;
  for (int k = 0; k < n; ++k) {
    if (!GetTabVisible(k)) continue;
    const int left = FStartMargin + slot * w;
    FTabRects[std::size_t(k)] = TRect{left, 2, left + w, 2 + Height()};
    ++slot;
  }
}

void TTabbedPanel::EnsureLayout() {
  // Notices only a changed number of tabs; a new size or visibility has to call LayoutTabs itself.
  if (int(FTabRects.size()) != FTabs->Count()) LayoutTabs();
}

const std::vector<TRect>& TTabbedPanel::TabRects() {
  EnsureLayout();
  return FTabRects;
}

void TTabbedPanel::UpdateTabRegion() {
  EnsureLayout();
  // The bottom pixel row belongs to the window over its full width, for the base line that Paint
  // draws.
  vn::Region region(TRect{0, Height() - 1, Width(), Height()});
  for (int k = 0; k < int(FTabRects.size()); ++k) {
    if (!GetTabVisible(k)) continue;
    TRect r = FTabRects[std::size_t(k)];
    r.Bottom += 4;
    // The selected tab reaches 2 pixels higher than the others, matching its shift in Paint.
    if (k == FTabIndex) r.Top = 0;
    CombineRgn(region, region, vn::Region(r), RGN_OR);
  }
  FRegion = std::move(region);
}

void TTabbedPanel::Loaded() {
  TPaintPanel::Loaded();
  Relayout();
}

void TTabbedPanel::Resize() {
  TPaintPanel::Resize();
  LayoutTabs();
  UpdateTabRegion();
}

int TTabbedPanel::TabAt(int X, int Y) {
  EnsureLayout();
  for (int k = 0; k < int(FTabRects.size()); ++k)
    if (GetTabVisible(k) && PtInRect(FTabRects[std::size_t(k)], TPoint{X, Y})) return k;
  return -1;
}

void TTabbedPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPaintPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  const int k = TabAt(X, Y);
  if (k < 0 || k == FTabIndex) return;
  FTabIndex = k;
  UpdateTabRegion();
  Invalidate();
  // Called last, so the handler already sees the new TabIndex and region.
  if (OnChange) OnChange(this);
}

void TTabbedPanel::Paint() {
  EnsureLayout();
  TCanvas& c = *Canvas();
  auto tab = [&](const TRect& r, TColor color) {
    c.Pen().SetColor(clBlack);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(0);
    c.Pen().SetMode(pmCopy);
    c.Brush().SetStyle(bsSolid);
    c.Brush().SetColor(color);
    // The bottom lies below the control, so the outline's lower side is never seen and the tab
    // looks open towards the page.
    c.Rectangle(r.Left, r.Top, r.Right, r.Bottom + 4);
  };
  auto caption = [&](const TRect& r, const AnsiString& text) {
    c.Brush().SetStyle(bsClear);
    c.Pen().SetColor(Font()->Color());
    const TSize size = c.TextExtent(text);
    c.TextRect(r, r.Left + (r.Width() - size.cx) / 2, r.Top + (r.Height() - size.cy) / 2, text);
  };
  const int n = int(FTabRects.size());
  for (int k = 0; k < n; ++k)
    if (k != FTabIndex && GetTabVisible(k)) tab(FTabRects[std::size_t(k)], FUnSelectedColor);
  c.Font().Assign(Font());
  bool anyCaption = false;
  for (int k = 0; k < n; ++k)
    if (k != FTabIndex && GetTabVisible(k)) {
      caption(FTabRects[std::size_t(k)], (*FTabs)[k]);
      anyCaption = true;
    }
  // Drawing a caption leaves the pen in the font's colour, which the base line then takes; with no
  // unselected caption it is black.
  if (!anyCaption) c.Pen().SetColor(clBlack);
  c.MoveTo(0, Height() - 1);
  c.LineTo(Width(), Height() - 1);
  // The selected tab is painted after the base line and covers it, joining the tab to the page. An
  // index of -1 or past the end selects nothing.
  if (FTabIndex >= 0 && FTabIndex < n && GetTabVisible(FTabIndex)) {
    TRect r = FTabRects[std::size_t(FTabIndex)];
    r.Top -= 2;
    r.Bottom -= 2;
    tab(r, FSelectedColor);
    c.Font().Assign(Font());
    caption(r, (*FTabs)[FTabIndex]);
  }
  // The captions leave the brush clear, so it is made solid again for later drawing.
  c.Brush().SetStyle(bsSolid);
}

VN_PUBLISHED(TStringHolder) { p.Strings("Text", &TStringHolder::Text); }

// The list exists from construction on, so Text can return a reference without a check.
TStringHolder::TStringHolder(TComponent* Owner) : TComponent(Owner), FText(std::make_unique<TStringList>()) {}
TStringHolder::~TStringHolder() = default;
