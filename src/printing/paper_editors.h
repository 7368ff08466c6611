#pragma once
// The paper editors: the container "用紙の追加・編集" and the two editors it
// hosts, one for a regular grid of equal labels and one for labels placed
// one by one on the sheet (moved and sized with the mouse). Nothing is
// written to the database here; the caller stores what comes back.
#include <memory>

#include "paper/papers.h"
#include "platform/vcl/forms.h"
#include "printing/paper_forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TDrawSite;
class TEdit;
class TExSpinEdit;
class TFormPanel;
class TLOFace;
class TPanel;
class TRadioButton;
class TSpeedButton;

constexpr int hcPaperTypeSelect = 5027;

// What both editors share: the paper's name, maker, sheet size, shapes and
// the checks before OK.
class TPaperEditor : public TForm {
  VN_CLASS(TPaperEditor, TForm)
 public:
  TPaperEditor(TComponent* Owner, TPaperForms Forms);
  void SetAdvancedMode(bool Value);

  virtual void LoadPaper(const TPaperInfo* Paper, TPapersV2* Papers, bool IsNew) = 0;
  virtual TPaperInfo* GetPaper() = 0;
  // The questions of an unusable paper; true when it may be stored.
  bool Validate();
  void LayoutPreview();

  TEdit* edtPaperName;
  TComboBox* cmbMaker;
  TComboBox* cmbPaper;
  TExSpinEdit *esPaperWidth, *esPaperHeight;
  TExSpinEdit *esFaceWidth, *esFaceHeight, *esLeftOffset, *esTopOffset, *esFaceMargin;
  TComboBox* cmbFaceShape;
  TComboBox* cmbFacePurpose;
  TCheckBox* cbReadOnly;
  TPanel* pnlPreview;
  TDrawSite* DrawSite1;

 protected:
  // The shape captions by TFaceShape value.
  static AnsiString ShapeCaption(int Shape);
  TExSpinEdit* Spin(TWinControl* Parent, const char* Name, int X, int Y, int Min, int Max, int Ratio = 10,
                    const AnsiString& Unit = "mm");
  void BuildCommon(int FaceTop);
  void LoadCommon(TPaperInfo& Copy, TPapersV2* Papers, bool IsNew);
  void FillShapes(const AnsiString& PurposeID);
  void SelectShape(TFaceShape Shape);
  // The chosen caption as a TFaceShape; fsRect when none.
  TFaceShape ChosenShape() const;
  void UpdatePaperChoice(bool KeepCurrent);
  void PaperFormChosen();
  virtual void SelectFace(int Index) { (void)Index; }
  virtual void PaperSizeChanged() {}

  bool FAdvanced = false;
  TPaperForms FForms;
  TPapersV2* FPapers = nullptr;
  bool FIsNew = false;
  AnsiString FOriginalName;
  int FHold = 0;
};

class TfrmEditMatrixPaper : public TPaperEditor {
  VN_CLASS(TfrmEditMatrixPaper, TPaperEditor)
 public:
  TfrmEditMatrixPaper(TComponent* Owner, TPaperForms Forms);
  ~TfrmEditMatrixPaper() override;
  void LoadPaper(const TPaperInfo* Paper, TPapersV2* Papers, bool IsNew) override;
  TPaperInfo* GetPaper() override { return FPaper.get(); }
  TMatrixPaperInfo& Paper() const { return *FPaper; }

  TExSpinEdit *esFaceCountX, *esFaceCountY, *esRightMargin, *esBottomMargin;

 private:
  void ShowFields();
  void FieldChanged(TExSpinEdit* Edit);
  void PaintPreview();
  std::unique_ptr<TMatrixPaperInfo> FPaper;
};

class TfrmEditFreePaper : public TPaperEditor {
  VN_CLASS(TfrmEditFreePaper, TPaperEditor)
 public:
  TfrmEditFreePaper(TComponent* Owner, TPaperForms Forms);
  ~TfrmEditFreePaper() override;
  void LoadPaper(const TPaperInfo* Paper, TPapersV2* Papers, bool IsNew) override;
  TPaperInfo* GetPaper() override { return FPaper.get(); }
  TFreePaperInfo& Paper() const { return *FPaper; }
  // The faces on the preview go into the paper.
  void CollectFaces();
  // One face object per face of the paper; Current is checked.
  void ShowFaces(int Current);
  void AddFaceClick();
  void DeleteFaceClick();
  void ShowCurrentFace();
  void ApplyFaceFields();
  int CurrentFace() const { return FCurrentFace; }
  TLOFace* CurrentFaceObject() const;

  TButton *btnAddFace, *btnDeleteFace;
  TCheckBox* chkDontMove;

 private:
  void SelectFace(int Index) override;
  void PaperSizeChanged() override;
  void DragEnded();
  void DefaultFaceRect(TRect& Rect) const;
  std::unique_ptr<TFreePaperInfo> FPaper;
  int FCurrentFace = 0;
  bool FUndoWasEnabled;
};

class TfrmPaperTypeSelect : public TForm {
  VN_CLASS(TfrmPaperTypeSelect, TForm)
 public:
  explicit TfrmPaperTypeSelect(TComponent* Owner, TPaperForms Forms = TPaperForms());
  ~TfrmPaperTypeSelect() override;

  void SetAdvancedMode(bool Value);
  TStringList& MakerChoices() { return FMakerChoices; }
  void LoadPaper(const TPaperInfo* Paper, TPapersV2* Papers, bool IsNew);
  TPaperInfo* GetPaper();
  TExPaperInfo* GetExPaperInfo() const { return FExPaperInfo.get(); }
  TImagePaperInfo* GetImagePaperInfo() const { return FImagePaperInfo.get(); }
  TExVardelInfo* GetExVardelInfo() const { return FExVardelInfo.get(); }
  TPaperEditor* ShownEditor() const;
  // True when the dialog may close with mrOk.
  bool btnOKClick();
  void ShowEditor(bool Matrix);

  TRadioButton *rbMatrix, *rbFree;
  TFormPanel* FormPanel1;
  TButton *btnOK, *btnCancel, *btnExInfo;
  TSpeedButton* btnHelp;
  TfrmEditMatrixPaper* frmEditMatrixPaper;
  TfrmEditFreePaper* frmEditFreePaper;

 protected:
  void KeyDown(uint16_t& Key, TShiftState Shift) override;

 private:
  void ExInfoClick();
  bool FAdvanced = false;
  TStringList FMakerChoices;
  std::unique_ptr<TExPaperInfo> FExPaperInfo;
  std::unique_ptr<TImagePaperInfo> FImagePaperInfo;
  std::unique_ptr<TExVardelInfo> FExVardelInfo;
};
