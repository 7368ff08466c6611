#pragma once
// A hosted window with nothing in it, for tests of the main window's hosting.
#include "editor/hosted_view.h"

class TfrmEmptyView : public THostedView {
  VN_CLASS(TfrmEmptyView, THostedView)
 public:
  TfrmEmptyView(TfrmMain& Main, bool Layout);
  bool IsLayoutView() const override { return FLayout; }
  TToolBarEx* tbMenu;
  TPopupMenu* popupView;
  TPanel* pnlPage;

 private:
  bool FLayout;
};
