// The layout window the text dialog serves. Its header's action list and
// the undo list share a name, so this unit keeps apart from the undo list.
#include "dialogs/text/bulk_insertion.h"
#include "dialogs/text/text_property.h"
#include "editor/layout_window.h"
#include "editor/main_form.h"
#include "label/document.h"
#include "layout/text/profile_text.h"

namespace {

TfrmLayout* CurrentLayoutWindow() { return frmMain ? dynamic_cast<TfrmLayout*>(frmMain->HostedView()) : nullptr; }

}  // namespace

void RunBulkInsertion(TfrmTextProperty& Dialog, TfrmTextPropField& Page) {
  TfrmLayout* layout = CurrentLayoutWindow();
  if (!layout) return;
  TBulkTarget target;
  target.Site = layout->DrawSite();
  target.Document = layout->Document();
  target.NewObjectStyle = [layout](TDrawObject* Obj) { layout->ApplyNewObjectStyle(Obj); };
  InsertBulkFields(target, Page, [&Dialog](TLOTextVardelV3* Text) { Dialog.SaveTo(Text); });
}
