#pragma once
// The "文字" page of the text dialog: a memo for a plain text, or the field
// page of a text bound to a profile field, which also offers inserting one
// field text for each of several fields at once (the bulk mode).
#include <functional>
#include <vector>

#include "platform/vcl/containers.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"

class TLOTextVardelV3;
class TProfileInfo2;

// What the text dialog asks of either page.
class TTextPage : public TForm {
  VN_CLASS(TTextPage, TForm)
 public:
  using TForm::TForm;
  // False after showing why; the dialog then stays open.
  virtual bool Validate() = 0;
  virtual void LoadFrom(TLOTextVardelV3* Text) = 0;
  virtual void SaveTo(TLOTextVardelV3* Text) = 0;
};

class TfrmTextPropText : public TTextPage {
  VN_CLASS(TfrmTextPropText, TTextPage)
 public:
  explicit TfrmTextPropText(TComponent* AOwner = nullptr);
  bool Validate() override;
  void LoadFrom(TLOTextVardelV3* Text) override;
  // FieldNo 0, no base or added text, and the memo's lines.
  void SaveTo(TLOTextVardelV3* Text) override;
  // Fired when the user changes the text.
  TNotifyEvent OnTextChange;
  TMemo* Memo1;

 private:
  bool FLoading = false;
};

// "LAYOUT.DAT" of the content folder: the fields of each bulk group and
// the folder of the layout templates.
struct TBulkLayout {
  bool Found = false;
  AnsiString FileName;
  std::vector<int> Fields[4];
  AnsiString TemplateDir;
  // Reads the file; numbers that do not parse are left out.
  void Load(const AnsiString& LayoutFile);
  // Bulk mode is offered when every group lists at least two fields.
  bool Offered() const;
  // The template of group g for vertical placement and a tall site: the
  // kdt file at 4g + v + 2p of the folder's sorted names; empty if none.
  AnsiString TemplateFile(int Group, bool Vertical, bool Tall) const;
};

class TfrmTextPropField : public TTextPage {
  VN_CLASS(TfrmTextPropField, TTextPage)
 public:
  explicit TfrmTextPropField(TComponent* AOwner = nullptr);
  ~TfrmTextPropField() override;
  bool Validate() override { return true; }
  void LoadFrom(TLOTextVardelV3* Text) override;
  // Single mode: the chosen field, its value and the added text; bulk
  // mode stores nothing.
  void SaveTo(TLOTextVardelV3* Text) override;

  bool BulkMode() const { return rgSelect->ItemIndex() == 1; }
  // The catalogue field of the selection, -1 when none.
  int SelectedField() const;
  // The document's profile the sample and the base text come from.
  const TProfileInfo2* Profile = nullptr;
  TBulkLayout Layout;
  // The callbacks the text dialog binds: the options changed, the settings
  // into an object (its SaveTo), and whether a font name is in the list.
  TNotifyEvent OnOptionsChanged;
  std::function<void(TLOTextVardelV3*)> OnSaveTo;
  std::function<bool(const AnsiString&)> OnFontAvailable;
  // Double click on a bulk field: the dialog's OK.
  TNotifyEvent OnConfirm;

  // The user's actions.
  void SelectChanged();
  void FieldTypeChanged();
  void FieldNameChanged();
  void MltFieldTypeChanged();
  void RefreshSample();
  // The dialog confirmed: what the rest of the run remembers.
  void Remember(bool NewObject);
  // The checked bulk fields, in list order.
  std::vector<int> CheckedFields() const;
  AnsiString BaseText() const { return FBaseText; }

  TRadioGroup* rgSelect;
  TNotebook* Notebook1;
  TRadioGroup* rgFieldType;
  TListBox* cmbFieldName;
  TEdit *edtAddedText, *Edit1;
  TRadioGroup* rgMltFieldType;
  TCheckListBox* cbMltFileds;
  TCheckBox *cbAutoSize, *cbAutoVertical, *cbAutoHanToZen, *cbAutoFont;

 private:
  void FillFieldNames();
  std::vector<int> FShownFields;  // catalogue numbers of cmbFieldName's lines
  std::vector<int> FBulkFields;   // of cbMltFileds' lines
  AnsiString FBaseText;
  bool FLoading = false;
};
