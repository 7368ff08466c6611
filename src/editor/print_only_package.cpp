/*
 * Saves the open document to a temporary folder, reloads it as a separate copy, strips that copy
 * of labels and profile, and puts one rendered picture on each of at most two sheets. The reduced
 * copy replaces the saved file and is packed with the viewer and the paper databases into a
 * self-extracting file. Rendering reads the open document's current sheet and label, so the run
 * moves them and TKeepOpenDocument puts them back. The temporary folder has to outlive the build,
 * which is given paths inside it.
 */
#include "editor/print_only_package.h"

#include <memory>

#include "base/app_frame.h"
#include "base/path_utils.h"
#include "base/self_extractor_builder.h"
#include "editor/main_form.h"
#include "editor/waiting_form.h"
#include "graphics/fill_style.h"
#include "graphics/phased_progress.h"
#include "label/document.h"
#include "label/label_positions.h"
#include "layout/objects/back_image.h"
#include "layout/objects/label_object.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/designers.h"
#include "paper/paper_info.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/durable_save.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/vcl/application.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

namespace {

// A bare file name: the source path adds $(ExeDir), the copy adds the temporary folder. The
// document and the main paper file take the same base name with their own extensions.
AnsiString ViewerName() { return AppExpandMacros("$(PrintOnlyExe)"); }
AnsiString PackageDocumentName() { return ChangeFileExt(ViewerName(), ".kd6"); }

// The file must be there before anything is written.
bool RequireFile(const AnsiString& FileName) {
  if (FileExists(FileName)) return true;
  AppMessageBoxText(Format("必要なファイル「%s」が開けませんでした"_sj, {ExtractFileName(FileName)}), {bkOK}, 0,
                    0);
  return false;
}

void CopyInto(const AnsiString& Source, const AnsiString& Target) {
  vn::CopyFileReplacing(vn::SysPath(Source), vn::SysPath(Target));
}

// The state of the open document that the package run must give back.
class TKeepOpenDocument {
 public:
  // Create it before SaveToFile and the sheet changes, so that it reads the untouched state. Doc
  // is held by reference and must outlive the object.
  explicit TKeepOpenDocument(TLabelData& Doc)
      : FDoc(Doc), FModified(Doc.Modified()), FSheet(Doc.CurrentSheetNo()), FLabel(Doc.CurrentLabelNo()) {}
  ~TKeepOpenDocument() {
    try {
      // The sheet goes first, so that the label number is applied on the sheet it was read from.
      if (FDoc.CurrentSheetNo() != FSheet) FDoc.SetCurrentSheetNo(FSheet);
      FDoc.SetCurrentLabelNo(FLabel);
    } catch (...) {
      // Restoring must not hide the error that brought us here.
    }
    // Last and outside the try, so the flag returns even when the calls above throw, and overrides
    // whatever they did to it.
    FDoc.SetModified(FModified);
  }
  int Sheet() const { return FSheet; }
  int Label() const { return FLabel; }

 private:
  TLabelData& FDoc;
  bool FModified;
  int FSheet, FLabel;
};

class TTempFolder {
 public:
  TTempFolder() : FPath(CreateTempDir("tmp")) {}
  ~TTempFolder() { DeleteTree(FPath, true); }
  AnsiString File(const AnsiString& Name) const { return ConcatPath(FPath, Name); }

 private:
  AnsiString FPath;
};

void EmptyEverySheet(TLabelData& Copy) {
  // Runs downwards, so the loop ends with sheet 0 current. A sheet without paper info has nothing
  // deleted.
  for (int s = Copy.GetSheetCount() - 1; s >= 0; --s) {
    Copy.SetCurrentSheetNo(s);
    Copy.SetSeparatelyDesign(true);
    if (const TPaperInfo* paper = Copy.GetPaperInfo())
      for (int i = 0; i < paper->GetFaceCount(); ++i) {
        Copy.DeleteLabelData(i);
        Application->ProcessMessages();
      }
    Copy.SetSeparatelyDesign(false);
  }
}

// The rendered label as the only object of the copy's position 0.
void PutRenderedLabel(TLabelData& Copy, const TBitmap& Picture, int OpenLabel) {
  TRect bleed{0, 0, 0, 0};
  Copy.GetPaperInfo()->GetFaceBleedRect(OpenLabel, bleed);
  TOwnedDOList list;
  auto back = std::make_unique<TLOBackImageV3>();
  // As the fill's own bitmap kind, which is what the fill reads back.
  back->FillColor().GetBitmap().Assign(&Picture);
  back->FillColor().SetKind(cskBitmap);
  back->SetObjectRect({0, 0, bleed.Width(), bleed.Height()});
  back->SetSelectable(false);
  back->SetEnabled(false);
  list.Add(std::move(back));
  Copy.WriteLabelObjects(0, list.List());
}

}  // namespace

bool CheckPackageFiles() {
  return RequireFile(AppExpandMacros("$(ExeDir)$(MakeSelfExt)")) &&
         RequireFile(AppExpandMacros("$(ExeDir)") + ViewerName());
}

// Without a document or paper info, Bitmap is left as it was. Objects that are not a TLabelObject
// count as printed.
void RenderPrintableLabel(TfrmMain& Main, TBitmap& Bitmap, int Scale) {
  TLabelData* doc = Main.LabelData();
  if (!doc || !doc->GetPaperInfo()) return;
  TOwnedDOList objects;
  doc->ReadLabelObjects(doc->CurrentLabelNo(), objects.List());
  TDOList printed;
  for (TDrawObject* o : objects.List()) {
    auto* obj = dynamic_cast<TLabelObject*>(o);
    if (!obj || !obj->DontPrint()) printed.Add(o);
  }
  // A loop of its own, since removing entries would upset the walk above. Of A, B and C with B
  // marked DontPrint, A and C leave for the renderer, and B stays in objects, which frees it.
  for (TDrawObject* o : printed) objects.List().Remove(o);
  TFaceInfo face;
  doc->GetPaperInfo()->GetFaceInfo(doc->CurrentLabelNo(), face);
  // Takes the printed objects over and frees them.
  RenderFaceBitmap(face, printed, Bitmap, Scale);
}

void SavePrintOnlyPackage(TfrmMain& Main, const AnsiString& FileName) {
  Main.CommitLayout();
  TLabelData* doc = Main.LabelData();
  if (!doc || !CheckPackageFiles()) return;
  Application->ProcessMessages();
  TfrmWaiting* waiting = nullptr;
  // The factory sets waiting while popup is being constructed; the progress line below already
  // needs it.
  TModalPopup popup(
      [&waiting](TComponent* owner) {
        waiting = new TfrmWaiting(owner);
        return waiting;
      },
      crHourGlass, &Main);
  TSTDPhasedProgress progress(waiting->ProgressBar1);
  progress.BeginPhase(0, 18);
  TTempFolder temp;
  const AnsiString docFile = temp.File(PackageDocumentName());
  {
    // This scope ends before the parts are collected, so the open document has its state back
    // before the extractor runs.
    TKeepOpenDocument keep(*doc);
    doc->SaveToFile(docFile);
    progress.StepIt();
    auto copy = std::make_unique<TLabelData>(nullptr);
    copy->LoadFromFile(docFile);
    progress.StepIt();
    progress.BeginPhase(0, copy->GetSheetCount());
    EmptyEverySheet(*copy);
    progress.EndPhase();
    progress.StepIt();
    TProfileInfo2 blank;
    blank.InitFields();
    copy->SetProfileInfo(blank);
    progress.StepIt();
    progress.BeginPhase(0, 2);
    // At most two sheets, and none that either document lacks.
    for (int s = 0; s < 2 && s < doc->GetSheetCount() && s < copy->GetSheetCount(); ++s) {
      doc->SetCurrentSheetNo(s);
      copy->SetCurrentSheetNo(s);
      // The sheet that was open renders the label that was open; the other sheet renders the
      // matching label of the other side. This must be set before RenderPrintableLabel, which
      // reads the current label.
      doc->SetCurrentLabelNo(s == keep.Sheet() ? keep.Label()
                                               : OtherSideLabelIndex(keep.Label(), doc->GetPaperInfo(), *doc));
      copy->SetCurrentLabelNo(0);
      // A bitmap of its own for each side: the render draws over what a
      // bitmap of the same size held.
      TBitmap rendered;
      RenderPrintableLabel(Main, rendered, 360);
      PutRenderedLabel(*copy, rendered, doc->CurrentLabelNo());
      progress.StepIt();
    }
    progress.EndPhase();
    copy->SetCurrentSheetNo(0);
    // Overwrites the full document saved earlier under this name, so the reduced copy is what gets
    // packed.
    copy->SaveToFile(docFile);
    progress.StepIt();
  }
  TSelfExtructor sfx;
  sfx.SetStubFile(AppExpandMacros("$(ExeDir)$(MakeSelfExt)"));
  sfx.SetMainInfo(ViewerName());
  const AnsiString viewer = temp.File(ViewerName());
  const AnsiString papers = temp.File(ChangeFileExt(ViewerName(), ".ppr"));
  const AnsiString userPapers = temp.File("UserPaper.ppr");
  CopyInto(AppExpandMacros("$(ExeDir)") + ViewerName(), viewer);
  CopyInto(AppExpandMacros("$(PaperInfo)"), papers);
  const AnsiString ownPapers = AppExpandMacros("$(UserPaperInfo)");
  // User papers are optional: a missing file is left out of the package instead of stopping the
  // run.
  const bool withUserPapers = FileExists(ownPapers);
  if (withUserPapers) CopyInto(ownPapers, userPapers);
  // Every copy is checked: a package without its parts would not print.
  for (const AnsiString& f : {docFile, viewer, papers})
    if (!FileExists(f)) throw EFOpenError(Format("ファイル %s は開けません"_sj, {f}));
  sfx.Files().Add(docFile);
  sfx.Files().Add(viewer);
  sfx.Files().Add(papers);
  if (withUserPapers) sfx.Files().Add(userPapers);
  progress.StepIt();
  sfx.Build(FileName);
  progress.EndPhase();
}

void RunSavePrintOnlyPackage(TfrmMain& Main) {
  auto dialog = std::make_unique<TSaveDialog>(&Main);
  dialog->SetName("svDlgSfx");
  dialog->SetTitle("実行形式ファイルの保存"_sj);
  dialog->SetFilter("実行形式(*.run)|*.run"_sj);
  dialog->SetDefaultExt("run");
  dialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
  if (!dialog->Execute()) return;
  SavePrintOnlyPackage(Main, dialog->FileName());
}
