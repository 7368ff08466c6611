#pragma once
// Bars along a window's edge, painted: the status bar with its panels, and
// the tool bar with tool buttons (pictures from an image list; check and
// radio buttons; drop-down buttons that show their menu under the arrow).
#include <memory>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"

class TCustomImageList;
class TStatusBar;

enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };
enum TStatusPanelStyle { psText, psOwnerDraw };

class TStatusPanel : public TPersistent {
  VN_CLASS(TStatusPanel, TPersistent)
 public:
  explicit TStatusPanel(TStatusBar* bar = nullptr) : FBar(bar) {}
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);
  int Index() const;

 private:
  void Changed();
  TStatusBar* FBar;
  AnsiString FText;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
  TStatusPanelStyle FStyle = psText;
};

using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusBar : public TCustomControl {
  VN_CLASS(TStatusBar, TCustomControl)
 public:
  explicit TStatusBar(TComponent* owner = nullptr);
  ~TStatusBar() override;
  int PanelCount() const { return static_cast<int>(FPanels.size()); }
  TStatusPanel* Panels(int index) const;
  TStatusPanel* AddPanel();
  void DeletePanel(int index);
  void ClearPanels();
  // One text over the whole bar instead of the panels.
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const AnsiString& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const AnsiString& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  // The rectangle of panel index (the last one reaches the end).
  TRect PanelRect(int index) const;
  const TDrawPanelEvent& OnDrawPanel() const { return FOnDrawPanel; }
  void SetOnDrawPanel(TDrawPanelEvent Value) { FOnDrawPanel = std::move(Value); }
  void PanelChanged() { Invalidate(); }

 protected:
  void Paint() override;

 private:
  std::vector<std::unique_ptr<TStatusPanel>> FPanels;
  bool FSimplePanel = false, FSizeGrip = true;
  AnsiString FSimpleText;
  TDrawPanelEvent FOnDrawPanel;
};

// --- tool bars ----------------------------------------------------------------------

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolBar;

class TToolButton : public TGraphicControl {
  VN_CLASS(TToolButton, TGraphicControl)
 public:
  explicit TToolButton(TComponent* owner = nullptr);
  ~TToolButton() override;
  TToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TToolButtonStyle Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  // A check button stays down; Grouped neighbours release each other.
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Grouped() const { return FGrouped; }
  void SetGrouped(bool Value) { FGrouped = Value; }
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  // A drop-down button shows this menu under its arrow.
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  // Starts a new row after this button.
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);
  bool Pushed() const { return FPushed; }
  TToolBar* ToolBar() const;
  // The width of the arrow part of a drop-down button.
  static constexpr int DropDownWidth = 13;
  // Toggles a check button, then OnClick or the action.
  void Click() override;
  // Shows the drop-down menu (returns once it has closed).
  void CheckMenuDropdown();
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;
  void CMCancelMode(TControl* sender) override;
  void CMTextChanged() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void UpdateGroup();
  TToolButtonStyle FStyle = tbsButton;
  int FImageIndex = -1;
  bool FDown = false, FGrouped = false, FAllowAllUp = false, FWrap = false;
  bool FPushed = false, FDragging = false, FHot = false;
  TPopupMenu* FDropdownMenu = nullptr;
};

class TToolBar : public TCustomControl {
  VN_CLASS(TToolBar, TCustomControl)
 public:
  explicit TToolBar(TComponent* owner = nullptr);
  ~TToolBar() override;
  int ButtonCount() const;
  TToolButton* Buttons(int index) const;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  int ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  int ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(int Value);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  // Shows what the parent erases behind it (or the parent's colour) in place of its own.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool Wrapable() const { return FWrapable; }
  void SetWrapable(bool Value);
  int Indent() const { return FIndent; }
  void SetIndent(int Value);
  // The buttons placed left to right (rows at Wrap, or where they no longer fit).
  void ArrangeButtons();

 protected:
  void Paint() override;
  void ControlListChange(TControl* control, bool inserting) override;
  void AlignControls(TControl* control, TRect& rect) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  int FButtonWidth = 23, FButtonHeight = 22, FIndent = 0;
  bool FShowCaptions = false, FFlat = false, FTransparent = false, FWrapable = true, FArranging = false;
};
