#pragma once
// The paper selection dialog "用紙の選択": the user chooses a document's
// paper by genre and maker, with its orientation and whether every label
// gets its own design; from it user papers are added, edited and deleted,
// and in the advanced paper mode the database is maintained. Changes of the
// database are saved when the dialog closes.
#include <memory>

#include "base/recent_history.h"
#include "paper/papers.h"
#include "platform/vcl/forms.h"
#include "printing/paper_list_model.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TLabelData;
class TListItem;
class TListView;
class TPanel;
class TPaperSite;
class TSpeedButton;
class TframePaperSelectExFunc;

constexpr int hcPaperSelect = 5026;

// Old paper names begin with a maker ("エーワン 12345"): Maker is the
// listed maker (full-width for a half-width match), Rest the trimmed rest.
// Without a match Maker is empty and Rest is Name.
void SplitMakerPrefix(const AnsiString& Name, AnsiString& Maker, AnsiString& Rest);
// The paper a document's paper stands for in Papers (a new object); Maker
// is the maker its old name carried, empty when none.
std::unique_ptr<TPaperInfo> ConvertPaper(const TPapers& Papers, const TPaperInfo& Paper, AnsiString& Maker);
// The list's order of two rows for a column (ascending).
int ComparePaperRows(TListItem* Item1, TListItem* Item2, int Column);

class TfrmPaperSelect : public TForm {
  VN_CLASS(TfrmPaperSelect, TForm)
 public:
  TfrmPaperSelect(TComponent* Owner, TPapersV2& Papers);
  ~TfrmPaperSelect() override;

  void SetLabelData(TLabelData* LabelData);
  void SelectPaper(const TPaperInfo* Paper);
  // The database's own paper of the selected row, in the chosen orientation;
  // null without a selection.
  TPaperInfo* GetSelectedPaper();
  std::unique_ptr<TExPaperInfo> GetSelectedExPaperInfo();
  std::unique_ptr<TImagePaperInfo> GetSelectedImagePaperInfo();
  std::unique_ptr<TExVardelInfo> GetSelectedExVardelInfo();
  bool SeparatelyDesign() const { return FSeparatelyDesign; }

  TPapersUI& Model() { return *FModel; }
  THistoryManager* UsedPapers() const { return hmUsePaperHistory; }
  void SetGenre(int Genre, bool Rebuild);
  void RefreshFilters(bool Rebuild);
  void RebuildList();
  void SelectGenreForPaper(const TPaperInfo* Paper);
  void UpdatePreview();
  void ButtonEnablerClick();
  // True when the dialog may close with mrOk.
  bool btnOKClick();
  void EditPaper(bool IsNew);
  void btnDeleteClick();
  void actResetPapers();
  void ColumnClick(int Column);

  TComboBox* cmbGenre;
  TComboBox* lstMaker;
  TComboBox* cmbGroup;
  TListView* ListView1;
  TPaperSite* PaperSite1;
  TSpeedButton *btnPaperVertical, *btnPaperHorizontal;
  TPanel* pnlDesignStyle;
  TSpeedButton *btnPaperSeparatelyOff, *btnPaperSeparatelyOn;
  TCheckBox* chkDefault;
  TLabel* mmPaperDetails;
  TBitBtn* btnOK;
  TButton *btnCancel, *btnNew, *btnEdit, *btnDelete;
  TframePaperSelectExFunc* framePaperSelectExFunc1;
  THistoryManager* hmUsePaperHistory;

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& Action) override;

 private:
  void Build();
  void SelectRowOf(const AnsiString& Name);
  int SelectedIndex() const;

  TPapersV2& FPapers;
  std::unique_ptr<TPapersUI> FModel;
  TLabelData* FLabelData = nullptr;
  bool FSeparatelyDesign = false;
  int FSortColumn = -1;
  bool FGenreGuard = false;
  bool FDestroying = false;
};
