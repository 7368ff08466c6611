#pragma once
// The main window's printing: the print command (the print dialog, its
// preview, the printing popup and the print site over the document, with
// the profiles merged), the printer setup command, and the merge list of
// the run or preview that is going on.
class TDOList;
class TfrmMain;

// actPrint.
void RunPrintCommand(TfrmMain& Main);
// actPrinterSetup: the program's printer setting dialog for the document's
// paper; the system's printer dialog when "UseSystemPrinterDialog" is on.
void RunPrinterSetupCommand(TfrmMain& Main);

// actPaperInfoToPrinter: the document's paper applied to the current printer
// (form, orientation, the makers' media, quality, source and borderless).
void RunPaperInfoToPrinterCommand(TfrmMain& Main);

// The merge list: every record of the profile database in order, or with
// OnlySelected those marked for merging.
void BuildMergeProfileList(bool OnlySelected);
void ClearMergeProfileList();
// The record of merge step Index; -1 for a step past the marked records.
int MergeProfileIndex(int Index);
// The print site's request: the profile-bound objects of List filled from
// the record of step Index (a step without a record leaves them).
void PrintSiteGetProfile(TDOList& List, int Index);
