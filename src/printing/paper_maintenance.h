#pragma once
// The maintenance commands of the paper database, shown by the paper
// selection dialog in the advanced paper mode behind the button
// "拡張機能...": merging another paper file, papers to system papers, the
// update information, the group, maker and purpose lists, the paper order,
// the purposes of every paper, and the group names as a text file. After
// each command that changes what the dialog lists, the host refreshes.
#include <functional>

#include "platform/vcl/ext_controls.h"

class TButton;
class TPapersV2;
class TPopupMenu;

class TframePaperSelectExFunc : public TCustomPanel {
  VN_CLASS(TframePaperSelectExFunc, TCustomPanel)
 public:
  explicit TframePaperSelectExFunc(TComponent* Owner);

  void SetPapers(TPapersV2* Papers) { FPapers = Papers; }
  TPapersV2* GetPapers() const { return FPapers; }
  void SetOnRefresh(std::function<void()> Value) { FOnRefresh = std::move(Value); }

  // The commands of the menu, in its order.
  void UpdateInfoClick();
  void MergeClick();
  void AllToSystemClick();
  void GroupsClick();
  void MakersClick();
  void PurposesClick();
  void OrderClick();
  void DeletePurposesClick();
  void OptimizePurposesClick();
  void SaveGroupNamesClick();
  // The parts of the commands after their file dialogs.
  void MergePaperFile(const AnsiString& FileName);
  void SaveGroupNames(const AnsiString& FileName);
  // The database's group list, then the groups of papers it lacks.
  void GetAllGroupNames(TStrings& List);

  TButton* btnExFunc;
  TPopupMenu* popupExFunc;

 private:
  void Refresh();
  TPapersV2* FPapers = nullptr;
  std::function<void()> FOnRefresh;
};
