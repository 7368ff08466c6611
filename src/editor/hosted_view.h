#pragma once
// The windows the main window hosts in its form panel: the sheet window,
// which shows every label of a sheet, and the layout window, which edits
// one label. THostedView is what the main window asks of either of them.
#include <functional>
#include <initializer_list>

#include "base/controls/small_controls.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"

class TDrawSite;
class TLabelData;
class TfrmMain;

class THostedView : public TForm {
  VN_CLASS(THostedView, TForm)
 public:
  using TForm::TForm;
  // The layout window (one label), else the sheet window.
  virtual bool IsLayoutView() const = 0;
  // Sheet window: shows the document as it is now.
  virtual void LoadDocument(TLabelData* Document) { (void)Document; }
  // Layout window: writes its objects back into the document; binds itself
  // to the document again and shows the current label.
  virtual void CommitLayout() {}
  virtual void ReloadLayout() {}
  // The layout window's canvas, null for the sheet window.
  virtual TDrawSite* DrawSite() const { return nullptr; }
  // The zoom it remembers goes back to automatic.
  virtual void ResetZoom() {}
  // A file dropped on the window; true when the window took it.
  virtual bool DropFile(const AnsiString& FileName) {
    (void)FileName;
    return false;
  }
  // The profile button (the layout window's profile dialog).
  virtual void PressProfileButton() {}
  // The layout window's profile selector, refilled from the profile database.
  virtual void RefreshProfileList() {}

 protected:
  // A hosted window closes only when another takes its place: it goes.
  void DoClose(TCloseAction& Action) override;

  struct TMenuBarButton {
    const char* Name;
    AnsiString Caption;
    TPopupMenu* Menu;
    bool Visible = true;
  };
  // The window's menu bar "tbMenu": one caption button a menu, dropping it
  // down; a button without its menu stays hidden.
  TToolBarEx* CreateMenuBar(int ButtonWidth, int ButtonHeight, std::initializer_list<TMenuBarButton> Buttons);
};

// The zoom that each kind of hosted window remembers for its next window
// goes back to automatic when a document is opened: each kind adds its reset.
void AddRememberedZoomReset(std::function<void()> Reset);
void ResetRememberedZooms();

THostedView* CreateSheetWindow(TfrmMain& Main);
THostedView* CreateLayoutWindow(TfrmMain& Main);
