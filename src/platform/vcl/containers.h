#pragma once
// Controls that hold other controls: group boxes and radio groups, page
// controls with their tab sheets, tab controls and notebooks. They are
// painted (so labels and other lightweight controls show on them); their
// tabs are Qt tab bars once they have a window. Setting the page or tab in
// code fires nothing; the user's choice fires OnChanging (which may refuse)
// and OnChange.
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/string_list.h"
#include "platform/vcl/std_controls.h"

class QTabBar;
class TCustomImageList;

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TCustomGroupBox : public TCustomControl {
  VN_CLASS(TCustomGroupBox, TCustomControl)
 public:
  explicit TCustomGroupBox(TComponent* owner = nullptr);
  // The area inside the frame, below the caption.
  void AdjustClientRect(TRect& rect) override;

 protected:
  void Paint() override;
  void CMTextChanged() override;
  void CMFontChanged() override;
  // The height of the caption's line.
  int CaptionHeight();
};

class TGroupBox : public TCustomGroupBox {
  VN_CLASS(TGroupBox, TCustomGroupBox)
 public:
  explicit TGroupBox(TComponent* owner = nullptr) : TCustomGroupBox(owner) {}
};

// A group of radio buttons, one per line of Items, in Columns columns.
class TCustomRadioGroup : public TCustomGroupBox {
  VN_CLASS(TCustomRadioGroup, TCustomGroupBox)
 public:
  explicit TCustomRadioGroup(TComponent* owner = nullptr);
  ~TCustomRadioGroup() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* Value) { FItems->Assign(*Value); }
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  // Changing it checks that button, which fires OnClick (as the user's choice does).
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  // The button of a line (null outside the range).
  TRadioButton* Buttons(int index) const;
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }

 protected:
  void Resize() override;
  void CMFontChanged() override;
  void CMEnabledChanged() override;
  void ControlListChange(TControl* control, bool inserting) override;

 private:
  void UpdateButtons();
  void ArrangeButtons();
  void ButtonClick(TRadioButton* button);
  std::unique_ptr<TStrings> FItems;
  std::vector<TRadioButton*> FButtons;
  int FColumns = 1, FItemIndex = -1;
  bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
  VN_CLASS(TRadioGroup, TCustomRadioGroup)
 public:
  explicit TRadioGroup(TComponent* owner = nullptr) : TCustomRadioGroup(owner) {}
};

// --- tabs -----------------------------------------------------------------------------

// The tab strip shared by page and tab controls: the tabs' texts and which
// is chosen, kept in the model and shown by a Qt tab bar.
class TCustomTabControl : public TCustomControl {
  VN_CLASS(TCustomTabControl, TCustomControl)
 public:
  explicit TCustomTabControl(TComponent* owner = nullptr);
  ~TCustomTabControl() override;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // The tab rectangle's height (the strip above the pages).
  int TabHeight() const;
  // The area of the pages: inside the frame, below the tabs.
  void AdjustClientRect(TRect& rect) override;
  // The tab under a client point, -1 when none.
  int IndexOfTabAt(int x, int y) const;
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TTabChangingEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TTabChangingEvent Value) { FOnChanging = std::move(Value); }
  QTabBar* TabBar() const;

 protected:
  // The tabs as they show (text, image index) and the current one.
  virtual int TabCount() const { return 0; }
  virtual AnsiString TabText(int index) const {
    (void)index;
    return AnsiString();
  }
  virtual int TabImage(int index) const {
    (void)index;
    return -1;
  }
  virtual int CurrentTab() const { return -1; }
  // The user chose tab index (OnChanging allowed it).
  virtual void TabChosen(int index) { (void)index; }
  // The tabs changed: the bar shows them again.
  void TabsChanged();
  bool CanChange();
  void Change();
  void Paint() override;
  void InitWidget() override;
  void Resize() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void PlaceTabBar();
  TCustomImageList* FImages = nullptr;
  TNotifyEvent FOnChange;
  TTabChangingEvent FOnChanging;
  bool FSyncing = false;
};

class TPageControl;

class TTabSheet : public TWinControl {
  VN_CLASS(TTabSheet, TWinControl)
 public:
  explicit TTabSheet(TComponent* owner = nullptr);
  ~TTabSheet() override;
  TPageControl* PageControl() const;
  void SetPageControl(TPageControl* Value);
  // Its place among the page control's sheets.
  int PageIndex() const;
  void SetPageIndex(int Value);
  // A sheet without a tab can only be shown in code.
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);

 protected:
  void CMTextChanged() override;
  void PaintWindow(HDC dc) override;

 private:
  bool FTabVisible = true;
  int FImageIndex = -1;
};

class TPageControl : public TCustomTabControl {
  VN_CLASS(TPageControl, TCustomTabControl)
 public:
  explicit TPageControl(TComponent* owner = nullptr);
  ~TPageControl() override;
  int PageCount() const;
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* Value);
  int ActivePageIndex() const;
  void SetActivePageIndex(int Value);
  // The next sheet after current with a visible tab (or before, going back).
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  void SelectNextPage(bool goForward);
  // Used by the sheets.
  void SheetChanged(TTabSheet* sheet);

 protected:
  int TabCount() const override;
  AnsiString TabText(int index) const override;
  int TabImage(int index) const override;
  int CurrentTab() const override;
  void TabChosen(int index) override;
  void ControlListChange(TControl* control, bool inserting) override;
  void AlignControls(TControl* control, TRect& rect) override;

 private:
  std::vector<TTabSheet*> VisibleTabs() const;
  friend class TTabSheet;
  // The sheets in tab order (apart from the children's z-order).
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};

// Tabs over one client area whose controls the program changes itself.
class TTabControl : public TCustomTabControl {
  VN_CLASS(TTabControl, TCustomTabControl)
 public:
  explicit TTabControl(TComponent* owner = nullptr);
  ~TTabControl() override;
  TStrings* Tabs() const { return FTabs.get(); }
  void SetTabs(const TStrings* Value) { FTabs->Assign(*Value); }
  int TabIndex() const { return FTabIndex; }
  void SetTabIndex(int Value);

 protected:
  int TabCount() const override;
  AnsiString TabText(int index) const override;
  int CurrentTab() const override { return FTabIndex; }
  void TabChosen(int index) override;

 private:
  std::unique_ptr<TStrings> FTabs;
  int FTabIndex = -1;
};

// --- notebooks ----------------------------------------------------------------------

class TPage : public TCustomControl {
  VN_CLASS(TPage, TCustomControl)
 public:
  explicit TPage(TComponent* owner = nullptr);

 protected:
  void Paint() override;
};

// Pages on top of each other, one showing; no tabs of its own.
class TNotebook : public TCustomControl {
  VN_CLASS(TNotebook, TCustomControl)
 public:
  explicit TNotebook(TComponent* owner = nullptr);
  ~TNotebook() override;
  // One page per line; its text is the page's caption.
  TStrings* Pages() const { return FPages.get(); }
  void SetPages(const TStrings* Value) { FPages->Assign(*Value); }
  int PageCount() const { return static_cast<int>(FPageList.size()); }
  TPage* Page(int index) const;
  int PageIndex() const { return FPageIndex; }
  void SetPageIndex(int Value);
  AnsiString ActivePage() const;
  void SetActivePage(const AnsiString& Value);
  const TNotifyEvent& OnPageChanged() const { return FOnPageChanged; }
  void SetOnPageChanged(TNotifyEvent Value) { FOnPageChanged = std::move(Value); }

 protected:
  void AlignControls(TControl* control, TRect& rect) override;
  void ControlListChange(TControl* control, bool inserting) override;

 private:
  std::unique_ptr<TStrings> FPages;
  std::vector<TPage*> FPageList;
  int FPageIndex = -1;
  TNotifyEvent FOnPageChanged;
};
