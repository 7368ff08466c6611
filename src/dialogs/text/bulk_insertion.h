#pragma once
// The field page's bulk mode: one field text for each checked field,
// placed after the layout template of the chosen group, as one undo step.
#include <functional>

class TDrawObject;
class TDrawSite;
class TLabelData;
class TLOTextVardelV3;
class TfrmTextPropField;
class TfrmTextProperty;

struct TBulkTarget {
  TDrawSite* Site = nullptr;
  TLabelData* Document = nullptr;
  // The layout window's default text style for a new object.
  std::function<void(TDrawObject*)> NewObjectStyle;
};

// Inserts the checked fields of Page onto the target's site; SaveTo gives
// each new text the dialog's settings. Nothing without the layout file,
// the template folder or the template; the undo group is closed and the
// template objects freed whatever happens.
void InsertBulkFields(const TBulkTarget& Target, TfrmTextPropField& Page,
                      const std::function<void(TLOTextVardelV3*)>& SaveTo);
// The same on the layout window the dialog was opened from.
void RunBulkInsertion(TfrmTextProperty& Dialog, TfrmTextPropField& Page);
