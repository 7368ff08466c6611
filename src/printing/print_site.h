#pragma once
// Printing the current sheet of a document: what to print (TPrintSpec) and
// the invisible site that prints it (TPrintSite). For every page and label
// position the site loads the label's objects, fills in the profile chosen
// for that position, adds the paper images, clips to the face and draws the
// label through a banded page onto the printer; then frames and cut marks.
// The print preview uses the same site without printing.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "layout/site/draw_site.h"

class TLabelData;
class TOwnedDOList;
class TPaperInfo;
class TPhasedProgressBase;

class TPrintSpec {
 public:
  int PageCount = 0;
  std::vector<bool> LabelFlags;
  bool PrintFrame = false;
  // 0 none, 1 dashed trim line, 2 corner marks outside the faces, 3 crosses at the corners.
  uint8_t CutLine = 0;
  bool PrintPaperImages = false;
  // 0.1 mm; positive X moves right, positive Y down.
  TPoint Offset{0, 0};
  bool AllLabels = false;
  // 0: from the "Banding" setting.
  int BandDPI = 0;
  bool FixedProfile = false;
  bool ProfilePerSheet = false;
  int SheetsPerProfile = 0;
  int LabelsPerProfile = 0;
  bool CountPrintedLabelsOnly = false;
  // 1-based, inclusive.
  int ProfileStart = 0, ProfileEnd = 0;
  bool SelectedProfilesOnly = false;

  bool IsLabelPrinted(int Position) const;
  void SetLabelPrinted(int Position, bool Value);
};

// Fills the profile-bound objects of Objects from merge step ProfileIndex
// (0-based in the caller's merge list).
using TFillProfileEvent = std::function<void(TDOList& Objects, int ProfileIndex)>;

class TPrintSite : public TDrawSite {
  VN_CLASS(TPrintSite, TDrawSite)
 public:
  struct TEntry {
    bool Print = false;
    int Profile = -1;
  };

  // The table of what each page and position prints is built here, so Spec
  // must be complete. Progress may be null (the preview).
  TPrintSite(TLabelData* LabelData, TPrintSpec* Spec, TPhasedProgressBase* Progress);
  ~TPrintSite() override;

  bool Cancelled() const { return FCancelled; }
  // Only ever from False to True: the job ends after the current band; while
  // the finished job is being handed to the printer, it is taken back.
  void Cancel();
  const TFillProfileEvent& OnFillProfile() const { return FOnFillProfile; }
  void SetOnFillProfile(TFillProfileEvent Value) { FOnFillProfile = std::move(Value); }

  const TEntry& Entry(int Page, int Position) const;
  TLabelData* LabelData() const { return FLabelData; }
  const TPrintSpec& Spec() const { return *FSpec; }

  // The whole job on the application's printer. A cancel ends the job with
  // the pages done; an error aborts it (nothing printed, no file) and is
  // raised again.
  void Print();
  // Puts the objects the entry prints onto the site, in paper coordinates;
  // false when it prints nothing there.
  bool AddLabelObjects(int Page, int Position);
  // Frames and cut marks of every printed position onto a canvas mapped to
  // document units.
  void DrawFrames(TCanvas* Canvas);
  // Frees every object on the site.
  void ClearObjects();

 protected:
  void DoDrawToProgress(int Index) override;
  void DrawObject(TDrawObject* Obj) override;

 private:
  void BuildTable();
  void PrintPage(int Page, TPoint DeviceOffset);
  void PrintLabel(int Page, int Position, TPoint DeviceOffset);
  void PrintFrames(TPoint DeviceOffset);
  bool Going() const;
  TPaperInfo& Paper() const;
  void ReadLabel(int Position, TDOList& List);

  TLabelData* FLabelData;
  TPrintSpec* FSpec;
  TPhasedProgressBase* FProgress;
  bool FCancelled = false;
  TFillProfileEvent FOnFillProfile;
  int FFaceCount = 0;
  std::vector<TEntry> FTable;  // PageCount rows of FFaceCount entries
  // While a job runs: each position's objects as read, copied for every label.
  bool FKeepTemplates = false;
  std::map<int, std::unique_ptr<TOwnedDOList>> FTemplates;
  int FBanding = 1;
};

// The preview's site: the same table and objects, never printed.
class TPrintPreviewSite : public TPrintSite {
  VN_CLASS(TPrintPreviewSite, TPrintSite)
 public:
  using TPrintSite::TPrintSite;
};

// A printer canvas (device pixels of each axis) mapped to document units,
// paper corner at Offset device pixels.
void MapPrinterToDocument(HDC DC, TPoint Offset);
