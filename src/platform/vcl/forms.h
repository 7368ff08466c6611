#pragma once
// Forms: top-level windows built in code. A form is shown modelessly (Show)
// or modally (ShowModal, which returns ModalResult once a button or Close
// sets it: the close box gives mrCancel), asks CloseQuery before it closes,
// can see keys before its controls (KeyPreview) and shortcuts before the
// menus (OnShortCut), and may be hosted without its frame inside another
// form's panel (SetParent), lending its menu and help context.
#include <functional>
#include <vector>

#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/message_dialog.h"
#include "platform/vcl/shortcuts.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormStateFlag : uint32_t { fsCreating = 1, fsVisible = 2, fsShowing = 4, fsModal = 8, fsActivated = 16 };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

namespace vn::vcl {
extern const TEnumInfo FormBorderStyleInfo;
extern const TEnumInfo PositionInfo;
class FormWindow;
}  // namespace vn::vcl

class TCustomForm : public TWinControl {
  VN_CLASS(TCustomForm, TWinControl)
 public:
  explicit TCustomForm(TComponent* owner = nullptr);
  ~TCustomForm() override;

  // --- showing and closing --------------------------------------------------
  // Shows the form modally and returns the result that ended it.
  virtual TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  // Set while modal: the form closes (after CloseQuery) and ShowModal returns it.
  void SetModalResult(TModalResult Value);
  // Modal: ModalResult becomes mrCancel. Else CloseQuery, OnClose, then the
  // action: hide (the main form ends the program), free later, or nothing.
  void Close();
  // OnCloseQuery; true when the form may close.
  virtual bool CloseQuery();
  // Frees the form once the events that are waiting have been handled.
  void Release();
  void BringToFront();
  // Brought to the front and given the focus.
  void SetFocus();
  bool Active() const { return FActive; }
  uint32_t FormState() const { return FFormState; }

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TWindowState WindowState() const;
  void SetWindowState(TWindowState Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);

  // The control that has (or gets, when the form shows) the focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Value);
  // Remembers the control without moving the focus (the focus tracking calls it).
  void SetActiveControlOnly(TWinControl* Value);
  // Gives the focus to the first control of the Tab sequence.
  void SelectFirst();

  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  // The colour of the form's own surface.
  // OnShortCut, then the menu, then the form's action lists.
  virtual bool IsShortCut(TShortCut shortCut);
  // Runs OnUpdate of the actions that the form's visible clients show.
  void UpdateActions();
  // The target of an action: the active control, the form, then its visible controls.
  bool DispatchAction(bool execute, TBasicAction* action);

  // The window of the form; its client area holds the controls.
  QWidget* ClientWidget() override;
  TRect ClientRect() const override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetVisible(bool Value) override;
  void SetParent(TWinControl* Value) override;

  // --- events ----------------------------------------------------------------
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  const TNotifyEvent& OnHide() const { return FOnHide; }
  void SetOnHide(TNotifyEvent Value) { FOnHide = std::move(Value); }
  const TNotifyEvent& OnActivate() const { return FOnActivate; }
  void SetOnActivate(TNotifyEvent Value) { FOnActivate = std::move(Value); }
  const TNotifyEvent& OnDeactivate() const { return FOnDeactivate; }
  void SetOnDeactivate(TNotifyEvent Value) { FOnDeactivate = std::move(Value); }
  const TCloseEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TCloseEvent Value) { FOnClose = std::move(Value); }
  const TCloseQueryEvent& OnCloseQuery() const { return FOnCloseQuery; }
  void SetOnCloseQuery(TCloseQueryEvent Value) { FOnCloseQuery = std::move(Value); }
  const TShortCutEvent& OnShortCut() const { return FOnShortCut; }
  void SetOnShortCut(TShortCutEvent Value) { FOnShortCut = std::move(Value); }
  const TNotifyEvent& OnPaint() const { return FOnPaint; }
  void SetOnPaint(TNotifyEvent Value) { FOnPaint = std::move(Value); }

  // Called by the window: it was activated or deactivated.
  virtual void Activate();
  virtual void Deactivate();
  bool CMDialogKey(uint16_t key, TShiftState shift) override;

 protected:
  // The caption is the window's title.
  void CMTextChanged() override;
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  QWidget* CreateWidget() override;
  void PaintWindow(HDC dc) override;
  // Paints on Canvas(): the form's colour, then OnPaint.
  virtual void Paint();
  friend class vn::vcl::FormWindow;

 private:
  void CloseModal();
  void ApplyWindowFlags();
  void PlaceForShow();
  void RebuildMenuBar();
  vn::vcl::FormWindow* Window() const;

  TModalResult FModalResult = mrNone;
  uint32_t FFormState = 0;
  bool FActive = false, FKeyPreview = false, FPlaced = false;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TPosition FPosition = poDesigned;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  TWinControl* FActiveControl = nullptr;
  TMainMenu* FMenu = nullptr;
  void* FModalLoop = nullptr;
  TNotifyEvent FOnShow, FOnHide, FOnActivate, FOnDeactivate, FOnPaint;
  TCloseEvent FOnClose;
  TCloseQueryEvent FOnCloseQuery;
  TShortCutEvent FOnShortCut;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
};

class TForm : public TCustomForm {
  VN_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* owner = nullptr);
  ~TForm() override;
};

// Shows a form modelessly while the caller works: the screen cursor is set,
// every other window of the program is disabled, and freeing the popup
// frees the form and puts the windows, the active window and the cursor
// back as they were.
class TModalPopup : public TObject {
 public:
  // make creates the form (with owner as its owner).
  TModalPopup(const std::function<TCustomForm*(TComponent* owner)>& make, TCursor cursor, TComponent* owner);
  ~TModalPopup() override;
  TModalPopup(const TModalPopup&) = delete;
  TModalPopup& operator=(const TModalPopup&) = delete;
  TCustomForm* Form() const { return FForm; }

 private:
  TCursor FSavedCursor;
  TCustomForm* FForm = nullptr;
  TCustomForm* FActiveBefore = nullptr;
  std::vector<TCustomForm*> FDisabled;
};

namespace vn::vcl {
// Disables every visible, enabled form except keep; returns the forms it disabled.
std::vector<TCustomForm*> DisableTaskWindows(TCustomForm* keep);
void EnableTaskWindows(const std::vector<TCustomForm*>& forms);
// Runs the forms' action updates (the application's idle pass calls it).
void UpdateFormActions();
// Called with each form as it is shown and as it is hidden (the help check
// of the tests reads the contexts a window passes); empty detaches.
using TFormVisibilityObserver = std::function<void(TCustomForm* form)>;
void SetFormVisibilityObserver(TFormVisibilityObserver observer);
}  // namespace vn::vcl
