#pragma once
// The profile registration window: every profile in a grid, the shown one
// on six pages of edit boxes with its face and mark pictures, and the
// commands over the database. The behaviour lives in TProfileRegistration;
// the window asks what it asks and forwards.
#include <functional>
#include <memory>
#include <vector>

#include "editor/profile_registration.h"
#include "platform/vcl/forms.h"

class TDrawGrid;
class TNotebook;
class TPage;
class TTabbedPanel;
class TEdit;
class TCheckBox;
class TButton;
class TBitBtn;
class TImage;
class TLabel;
class TPanel;
class TMatrixImagePack;

constexpr int hcProfileRegistration = 5030;

// Chooses a face (MarkMode false) or mark picture into Picture, which holds
// the present one; true on OK. The pictures module installs the face
// selection dialog; until then a picture file is opened.
using TFaceSelectionHook =
    std::function<bool(TComponent* Owner, const AnsiString& Caption, bool MarkMode, TPicture& Picture)>;
void SetFaceSelectionHook(TFaceSelectionHook Hook);
bool SelectFacePicture(TComponent* Owner, const AnsiString& Caption, bool MarkMode, TPicture& Picture);

class TfrmProduct : public TForm {
  VN_CLASS(TfrmProduct, TForm)
 public:
  explicit TfrmProduct(TComponent* Owner, TProfileDB2& DB);
  ~TfrmProduct() override;

  TProfileRegistration& Registration() { return *FRegistration; }
  void LocateProfile(const TProfileInfo2& Info);
  void LocateGUID(const GUID& Guid);
  bool TakeCurrent(TProfileInfo2& Info);

  // The buttons, each with its question.
  void AddClick();
  void CopyClick();
  void DeleteClick();
  void UpClick();
  void DownClick();
  void SelectAllClick(bool Selected);
  void SortClick();
  void SearchClick();
  void ReplaceClick();
  void PictureSelectClick(bool Mark);
  void PictureDeleteClick(bool Mark);
  // A row dragged in the grid from grid row From to grid row To.
  void RowMoving(int From, int To, bool& Accept);

  // The edit box of a field (null for none).
  TEdit* FieldEdit(int FieldNo) const;

  TDrawGrid* gridProduct;
  TTabbedPanel* tabPages;
  TNotebook* nbPages;
  TPage *pnlCommon, *pnlPersonalJ, *pnlPersonalE, *pnlCompanyJ, *pnlCompanyE, *pnlFreeItem;
  TImage *imgFace, *imgMark;
  TCheckBox* cbSelect;
  TPanel* pnlButtons;
  TBitBtn *btnSort, *btnUp, *btnDown, *btnCopy, *btnAdd, *btnDelete, *btnSelectAll, *btnClearAll, *btnSearch,
      *btnReplace;
  TButton *btnFaceSelect, *btnFaceDelete, *btnMarkSelect, *btnMarkDelete;
  TButton *btnSelect, *btnClose;

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& Action) override;

 private:
  void BuildGrid();
  void BuildPages();
  void BuildButtons();
  void DrawCell(int Col, int Row, const TRect& Rect, bool Selected, bool Fixed);
  void ShowPage();
  void SelectRow(int Index);
  void SnapGrid();

  std::unique_ptr<TProfileRegistration> FRegistration;
  std::vector<TEdit*> FEdits;  // by field number
  TMatrixImagePack* FButtonPack = nullptr;
  bool FLoading = false;
};

// How the window ended for the document's profile.
enum TProfileChoice : int {
  pcKept,      // "閉じる" with the document's profile still in the database
  pcChosen,    // "選択する": the chosen profile replaced it (bind the fields, refill them)
  pcReplaced,  // "閉じる" after the document's profile left the database: the shown one replaced it
};
// The layout window's profile command: shows the window on the document's
// profile (and on the profile of a field object, FieldGuid, when there is
// one), and takes the shown profile into DocumentProfile as the answer says.
TProfileChoice ShowProfileRegistration(TComponent* Owner, TProfileInfo2& DocumentProfile,
                                       const GUID* FieldGuid = nullptr, TProfileDB2& DB = GlobalProfileDB());
