#pragma once
// The main window's template command: the current label's objects replaced
// by a template's, fitted to the label and filled from the document's own
// profile. The paper is turned first when the template has the other
// orientation and all labels share one design.
class TDOList;
class TFaceInfo;
class TLabelData;
class TfrmMain;
struct TRect;

// Every profile-bound object filled from the document's profile, with the
// placeholder pictures for a profile without them, and linked to it.
void FillObjectsFromDocumentProfile(const TDOList& List, TLabelData& LabelData);
// The gallery numbers the objects were chosen by mean nothing in the new
// label: set to 0 (also inside groups).
void ResetGallerySelections(const TDOList& List);
// A landscape-shaped rectangle is wider than high; a square one counts as
// portrait.
bool IsLandscapeShaped(const TRect& R);

// The command itself: the dialog, the questions, the change of the label.
void RunTemplateCommand(TfrmMain& Main);
// actTemplate of the main window runs RunTemplateCommand.
void InstallTemplateCommand();
