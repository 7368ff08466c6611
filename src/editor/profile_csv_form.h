#pragma once
// The CSV windows of the profile database: TfrmReadCSV ties CSV columns to
// profile columns before an import, or asks for the header option before an
// export; the two entry points of the main window's commands run the whole
// exchange with its file dialogs, questions and progress popup.
#include <functional>
#include <vector>

#include "editor/profile_csv.h"
#include "platform/vcl/forms.h"

class TListBox;
class TScrollBar;
class TLabel;
class TButton;
class TCheckBox;

constexpr int hcCSVProfiles = 8010;

// What the options were last time, for the rest of the run.
struct TProfileCSVSettings {
  bool WithHeader = false;
  bool SkipFirst = false;
  bool ClearFirst = false;
};
TProfileCSVSettings& ProfileCSVSettings();

class TfrmReadCSV : public TForm {
  VN_CLASS(TfrmReadCSV, TForm)
 public:
  // Import mode with the file's records; export mode without (Lines null).
  TfrmReadCSV(TComponent* Owner, const TCSVLines* Lines);

  bool ImportMode() const { return FLines != nullptr; }
  const std::vector<int>& Mapping() const { return FMapping; }
  // The record shown (0-based).
  void ShowRecord(int Index);
  int ShownRecord() const { return FRecord; }
  // "加える→" and "←解除".
  void AddClick();
  void RemoveClick();
  void UpdateButtons();
  // "開始" / OK: false keeps the dialog open.
  bool Confirm();

  TListBox* lbSource;
  TListBox* lbProfile;
  TScrollBar* sbRecord;
  TLabel* lblRecord;
  TButton *btnAdd, *btnRemove;
  TCheckBox *cbClear, *cbSkipFirst, *cbWithHeader;
  TButton *btnOK, *btnCancel;

 private:
  void FillLists();
  const TCSVLines* FLines;
  std::vector<int> FMapping;
  std::vector<int> FSourceColumns;  // the CSV column of each source line
  int FRecord = 0;
  TCSVStringList FFields;
};

// The import: the file, the ties, the run. SetDocumentProfile gets the new
// first profile (an empty one for an empty database) when the run ended
// well. True when the dialog was confirmed and the rows were read.
bool ImportProfilesFromCSV(TComponent* Owner, TProfileDB2& DB,
                           const std::function<void(const TProfileInfo2&)>& SetDocumentProfile);
void ExportProfilesToCSV(TComponent* Owner, TProfileDB2& DB);
