#pragma once
// The standard message dialog: a text, a kind, a set of buttons, the modal
// result of the button pressed.
#include <functional>
#include <vector>

#include "platform/rtl/ansi_string.h"

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

// The standard kinds of bitmap buttons (and of message-box buttons).
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = std::vector<TMsgDlgBtn>;

// The result a button gives (mbHelp: mrNone).
TModalResult ModalResultOf(TMsgDlgBtn button);

// Shows the dialog modally over the active window; closing it without a
// button gives mrCancel when it has a Cancel button, else mrNone.
TModalResult MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int HelpCtx);

namespace vn::vcl {
struct TMessageDlgRequest {
  AnsiString Msg;
  TMsgDlgType DlgType;
  TMsgDlgButtons Buttons;
};
using TMessageDlgHook = std::function<TModalResult(const TMessageDlgRequest&)>;
// While set, MessageDlg asks the hook instead of showing a dialog (tests,
// batch runs). Returns the previous hook.
TMessageDlgHook SetMessageDlgHook(TMessageDlgHook hook);
}  // namespace vn::vcl
