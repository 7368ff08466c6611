/*
 * Places an OK button with a cancel button below it on a form that owns both, and returns the two
 * pointers.
 */
#include "dialogs/frame/dialog_build.h"

#include "platform/vcl/forms.h"

namespace vn::dialogs {

TDialogButtons PlaceOkCancel(TCustomForm* Form, int L, int T, int W, const AnsiString& OkName,
                             const AnsiString& CancelName) {
  TDialogButtons b;
  b.Ok = Place<TBitBtn>(Form, Form, OkName, L, T, W, 28);
  // The kind brings caption, default flag and modal result.
  b.Ok->SetKind(bkOK);
  b.Cancel = Place<TButton>(Form, Form, CancelName, L, T + 34, W, 28, "キャンセル"_sj);
  b.Cancel->SetCancel(true);
  b.Cancel->SetModalResult(mrCancel);
  return b;
}

}  // namespace vn::dialogs
