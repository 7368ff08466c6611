#pragma once
// "プロフィール項目の新規作成": what an insertion placeholder stands for (a
// text of a profile field, the photo or mark, or a profile QR code). The
// dialog does not read the placeholder; the last choice is kept for the run.
#include "dialogs/frame/editor_protocol.h"
#include "layout/insertion_creator.h"

class TListBox;
class TRadioGroup;

class TfrmInsertionCreator : public TForm {
  VN_CLASS(TfrmInsertionCreator, TForm)
 public:
  explicit TfrmInsertionCreator(TComponent* Owner);
  ~TfrmInsertionCreator() override;

  // Fills the list from the group and selects its first entry.
  void SelectGroup(int Group);
  void rgGroupClick();
  // Writes the choice into the placeholder (and remembers it).
  void SaveTo(TDrawObject* Obj);
  void LoadFrom(TDrawObject*) {}

  TRadioGroup* rgGroup;
  TListBox* lstField;
};

// The choice made last in this run (group, list index).
void GetRememberedInsertion(int& Group, int& Index);

class TDOInseretionCreater : public TDOPropertyEditor<TLOInsertionCreator, TfrmInsertionCreator> {
 protected:
  TEditorProtocol Protocol() override {
    TEditorProtocol p;
    p.LoadBeforeShow = false;
    return p;
  }
};
