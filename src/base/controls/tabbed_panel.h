#pragma once
// The row of page tabs at the top of the property dialogs (the dialogs
// switch their pages in OnChange), and a component that only carries a
// list of strings.
#include <optional>

#include "base/controls/control_base.h"
#include "platform/gdi/region.h"
#include "platform/rtl/string_list.h"

class TTabbedPanel : public TPaintPanel {
  VN_CLASS(TTabbedPanel, TPaintPanel)
 public:
  explicit TTabbedPanel(TComponent* Owner = nullptr);
  ~TTabbedPanel() override;
  TStringList& Tabs() const { return *FTabs; }
  void SetTabs(const TStrings& Value);
  int StartMargin() const { return FStartMargin; }
  void SetStartMargin(int Value);
  int EndMargin() const { return FEndMargin; }
  void SetEndMargin(int Value);
  int TabIndex() const { return FTabIndex; }
  // Repaints; only clicks fire OnChange.
  void SetTabIndex(int Value);
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor Value);
  TColor UnSelectedColor() const { return FUnSelectedColor; }
  void SetUnSelectedColor(TColor Value);
  TNotifyEvent OnChange;

  bool GetTabVisible(int Index) const;
  void SetTabVisible(int Index, bool Visible);
  // The slot of every tab (hidden ones have none: empty).
  const std::vector<TRect>& TabRects();
  void LayoutTabs();
  void UpdateTabRegion();
  void Loaded() override;
  const vn::Region* WindowRegion() const override { return FRegion ? &*FRegion : nullptr; }
  // The visible tab whose slot holds the point, -1 for none.
  int TabAt(int X, int Y);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;

 private:
  void Relayout();
  void EnsureLayout();
  std::unique_ptr<TStringList> FTabs;
  int FStartMargin = 0, FEndMargin = 0, FTabIndex = -1;
  TColor FSelectedColor = clWhite, FUnSelectedColor = clWhite;
  std::vector<bool> FTabVisible;
  std::vector<TRect> FTabRects;
  std::optional<vn::Region> FRegion;
};

class TStringHolder : public TComponent {
  VN_CLASS(TStringHolder, TComponent)
 public:
  explicit TStringHolder(TComponent* Owner = nullptr);
  ~TStringHolder() override;
  TStringList& Text() const { return *FText; }
  void SetText(const TStrings& Value) { FText->Assign(Value); }

 private:
  std::unique_ptr<TStringList> FText;
};
