/*
 * Carries out commands on the current label, its paper and the profile database. Commands that
 * read or rearrange the document first have the layout window write its edits back, since the
 * document would otherwise be out of date. The orientation and design switches ask their question
 * before the first change to the paper or the labels, and afterwards bind the hosted window again
 * so that it shows the result. Export takes a shorter path: dialog, scale from the chosen filter
 * entry, rendering, then a file in the matching format.
 */
#include "editor/label_commands.h"

#include <memory>

#include "base/app_frame.h"
#include "editor/data_module.h"
#include "editor/hosted_view.h"
#include "editor/main_form.h"
#include "graphics/formats/jpeg_image.h"
#include "label/document.h"
#include "label/label_positions.h"
#include "layout/objects/object_list_utils.h"
#include "layout/profiles/profile_db.h"
#include "layout/site/designers.h"
#include "layout/site/draw_objects.h"
#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"
#include "platform/gdi/graphic.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/shell.h"
#include "platform/storage/storage_errors.h"
#include "platform/vcl/dialogs.h"

namespace {

// An answer other than mrYes counts as a refusal.
bool Ask(const AnsiString& Text) { return AppMessageBoxText(Text, {bkYes, bkNo}, 0, 1) == mrYes; }

// The hosted window shows the document as it is now.
void RebindHostedView(TfrmMain& Main) {
  THostedView* view = Main.HostedView();
  if (!view) return;
  if (view->IsLayoutView())
    view->ReloadLayout();
  else
    view->LoadDocument(Main.LabelData());
}

// Faces count from 0, so the default Except of -1 leaves no face out. Without paper there is
// nothing to check and the answer is false.
bool AnyLabelHoldsObjects(TLabelData& Doc, int Except = -1) {
  const TPaperInfo* paper = Doc.GetPaperInfo();
  if (!paper) return false;
  for (int i = 0; i < paper->GetFaceCount(); ++i)
    if (i != Except && Doc.HasLabelData(i)) return true;
  return false;
}

// A copy of each object through its stream, as the label stores them.
void CopyObjects(const TDOList& From, TDOList& To) {
  TMemoryStream s;
  From.SaveToStream(s);
  // Saving leaves the stream at its end; the load has to start from the beginning again.
  s.SetPosition(0);
  To.LoadFromStream(s);
}

}  // namespace

void RenderCurrentLabel(TfrmMain& Main, TBitmap& Bitmap, int Scale) {
  Main.CommitLayout();
  TLabelData* doc = Main.LabelData();
  // Without a document or paper, Bitmap stays as the caller passed it.
  if (!doc || !doc->GetPaperInfo()) return;
  TDOList objects;
  doc->ReadLabelObjects(doc->CurrentLabelNo(), objects);
  TFaceInfo face;
  doc->GetPaperInfo()->GetFaceInfo(doc->CurrentLabelNo(), face);
  RenderFaceBitmap(face, objects, Bitmap, Scale);
}

// Filter entries count from 1. On a 96 dpi screen 187 percent gives about 180 dpi and 375 percent
// gives 360 dpi; 1, 4 and unknown entries keep screen size.
int ExportScale(int FilterIndex) {
  switch (FilterIndex) {
    case 2:
    case 5: return 187;
    case 3:
    case 6: return 375;
    default: return 100;
  }
}

bool ExportIsJPEG(int FilterIndex) { return FilterIndex >= 4 && FilterIndex <= 6; }

void ExportLabelPicture(TfrmMain& Main) {
  auto dialog = std::make_unique<TSaveDialog>(&Main);
  dialog->SetName("SavePictureDialog1");
  dialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
  dialog->SetDefaultExt("bmp");
  static const AnsiString kFilter =
      AnsiString("ビットマップ 画面サイズ(*.bmp)|*.bmp|ビットマップ 180dpi|*.bmp|ビットマップ 360dpi|*.bmp|"_sj) +
      "JPEGイメージ 画面サイズ(*.jpg)|*.jpg|JPEGイメージ 180dpi|*.jpg|JPEGイメージ 360dpi|*.jpg"_sj;
  dialog->SetFilter(kFilter);
  TSaveDialog* d = dialog.get();
  // The handler captures a plain pointer, as the unique_ptr cannot be copied into it; the dialog
  // holds the handler and so outlives it.
  dialog->SetOnTypeChange([d](TObject*) { d->SetDefaultExt(ExportIsJPEG(d->FilterIndex()) ? "jpg" : "bmp"); });
  if (!dialog->Execute()) return;
  const int index = dialog->FilterIndex();
  TBitmap bitmap;
  RenderCurrentLabel(Main, bitmap, ExportScale(index));
  if (ExportIsJPEG(index)) {
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SaveToFile(dialog->FileName());
  } else {
    bitmap.SaveToFile(dialog->FileName());
  }
}

void SetPaperLandscape(TfrmMain& Main, bool Landscape) {
  TAction* on = Main.FindAction("actPaperLandscapeTrue");
  TAction* off = Main.FindAction("actPaperLandscapeFalse");
  // Both actions stay disabled while the paper turns, and both ways out, the exception path
  // included, enable them again.
  for (TAction* a : {on, off})
    if (a) a->SetEnabled(false);
  try {
    Main.CommitLayout();
    TLabelData* doc = Main.LabelData();
    TPaperInfo* paper = doc ? doc->GetPaperInfo() : nullptr;
    if (paper && paper->Landscape() != Landscape &&
        (!AnyLabelHoldsObjects(*doc) ||
         Ask("用紙の方向を変更すると\r\nデータの位置関係が変わります\r\nよろしいですか？"_sj))) {
      // On a sheet other than 0 the turn is made in the other side's terms: map the label across,
      // mirror, turn, mirror back, map again. The first mapping needs the old orientation and the
      // second the new one, so these steps cannot be swapped.
      if (doc->CurrentSheetNo() != 0) {
        const int a = OtherSideLabelIndex(doc->CurrentLabelNo(), paper, *doc);
        MirrorPaper(paper);
        paper->SetLandscape(Landscape);
        MirrorPaper(paper);
        doc->SetCurrentLabelNo(OtherSideLabelIndex(a, paper, *doc));
      } else {
        paper->SetLandscape(Landscape);
      }
      doc->SetModified(true);
    }
    RebindHostedView(Main);
  } catch (...) {
    for (TAction* a : {on, off})
      if (a) a->SetEnabled(true);
    throw;
  }
  for (TAction* a : {on, off})
    if (a) a->SetEnabled(true);
}

void SetSeparatelyDesign(TfrmMain& Main, bool Value) {
  THostedView* view = Main.HostedView();
  const bool layout = view && view->IsLayoutView();
  if (layout) Main.CommitLayout();
  TLabelData* doc = Main.LabelData();
  if (!doc || !doc->GetPaperInfo() || doc->SeparatelyDesign() == Value) return;
  const int faces = doc->GetPaperInfo()->GetFaceCount();
  bool go = true;
  // A single face needs no question. Going to one design asks when a label other than the current
  // one holds objects; going to separate designs asks when label 0 does.
  if (faces > 1) {
    if (!Value && AnyLabelHoldsObjects(*doc, doc->CurrentLabelNo()))
      go = Ask(layout ? "現在表示中のラベルで用紙の全てのラベルを同一デザインにします\r\nよろしいですか？"_sj
                      : "現在選択中のラベルで用紙の全てのラベルを同一デザインにします\r\nよろしいですか？"_sj);
    else if (Value && doc->HasLabelData(0))
      go = Ask("現在表示中の用紙を個別デザイン可能にします\r\nよろしいですか？"_sj);
  }
  if (go) {
    // Read before labels are deleted or overwritten, so the current design survives both branches.
    TOwnedDOList current;
    doc->ReadLabelObjects(doc->CurrentLabelNo(), current.List());
    ReverseObjectList(current.List());
    doc->SetSeparatelyDesign(Value);
    if (Value) {
      // A fresh copy for each face, so that no two labels share objects.
      for (int i = 0; i < faces; ++i) {
        TOwnedDOList copy;
        CopyObjects(current.List(), copy.List());
        doc->WriteLabelObjects(i, copy.List());
      }
    } else {
      // The kept design moves to label 0, whichever label it came from, and the current label
      // number follows it there.
      for (int i = faces - 1; i >= 0; --i) doc->DeleteLabelData(i);
      doc->WriteLabelObjects(0, current.List());
      doc->SetCurrentLabelNo(0);
    }
  }
  RebindHostedView(Main);
}

void SaveProfileBackup(TfrmMain& Main) {
  AnsiString ext = ExtractFileExt(AppExpandMacros("$(ProfileDB)"));
  // The filter and the default extension supply their own dot, so ".abc" is cut to "abc" and the
  // pattern reads "*.abc".
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  auto dialog = std::make_unique<TSaveDialog>(&Main);
  dialog->SetName("SaveDialog2");
  dialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
  dialog->SetFileName("");
  dialog->SetFilter(Format("%sﾌﾟﾛﾌｨｰﾙﾃﾞｰﾀ(*.%s)|*.%s"_sj, {Application->Title(), ext, ext}));
  dialog->SetDefaultExt(ext);
  if (!dialog->Execute()) return;
  try {
    GlobalProfileDB().SaveCopyAs(dialog->FileName());
  } catch (const Exception& e) {
    // Compound-file and file errors are the user's to see; the rest is a fault.
    if (!dynamic_cast<const EOleSysError*>(&e) && !dynamic_cast<const EStreamError*>(&e) &&
        !dynamic_cast<const EOSError*>(&e) && !dynamic_cast<const EInOutError*>(&e))
      throw;
    AppMessageBoxText(Format("プロフィールデータのバックアップに失敗しました\r\n\r\n%s"_sj, {e.Message()}), {bkOK},
                      0, 0);
  }
}

void OpenHomepage() {
  vn::shell::ShowHelp(AppExpandMacros("$(ExeDir)Data/help/homepage.html"), vn::shell::HELP_FINDER, 0);
}
