/*
 * Offers maintenance commands for a whole paper database from a button with a popup menu. A
 * typical command checks FPapers, asks the user or shows a dialog, writes the result to the
 * database and calls Refresh, which passes the news to the host through FOnRefresh. Papers are
 * changed by storing an altered clone under the same name, while the group, maker and purpose
 * lists are replaced as a whole. MergePaperFile and SaveGroupNames do the work of their commands
 * without a file dialog, so they can be called with a known path.
 */
#include "printing/paper_maintenance.h"

#include <filesystem>

#include "base/app_frame.h"
#include "paper/papers.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"
#include "printing/paper_name_lists.h"
#include "printing/paper_purpose_dialogs.h"
#include "printing/paper_update_info_dialog.h"

namespace {

// The same file, however the two paths spell it.
bool SameFile(const AnsiString& A, const AnsiString& B) {
  // With the error code given, a file that cannot be examined does not throw; it counts as a
  // different file.
  std::error_code ec;
  const bool same = std::filesystem::equivalent(std::filesystem::path(vn::SjisToUtf8(A)),
                                                std::filesystem::path(vn::SjisToUtf8(B)), ec);
  return !ec && same;
}

}  // namespace

VN_PUBLISHED(TframePaperSelectExFunc) {}

TframePaperSelectExFunc::TframePaperSelectExFunc(TComponent* Owner) : TCustomPanel(Owner) {
  SetBevelOuter(bvNone);
  // The button, the menu and its items get this panel as Owner, which frees them.
  btnExFunc = new TButton(this);
  btnExFunc->SetName("btnExFunc");
  btnExFunc->SetParent(this);
  btnExFunc->SetCaption("拡張機能..."_sj);
  btnExFunc->SetAlign(alClient);
  popupExFunc = new TPopupMenu(this);
  popupExFunc->SetName("popupExFunc");
  // The order here is the order in the menu; a new command needs one more row and a method without
  // parameters.
  const std::pair<AnsiString, void (TframePaperSelectExFunc::*)()> items[] = {
      {"更新情報(&U)..."_sj, &TframePaperSelectExFunc::UpdateInfoClick},
      {"用紙情報のマージ(&M)..."_sj, &TframePaperSelectExFunc::MergeClick},
      {"全てをシステム用紙に(&R)..."_sj, &TframePaperSelectExFunc::AllToSystemClick},
      {"グループ編集(&G)..."_sj, &TframePaperSelectExFunc::GroupsClick},
      {"用紙メーカー編集(&M).."_sj, &TframePaperSelectExFunc::MakersClick},
      {"用途IDの編集(&P)..."_sj, &TframePaperSelectExFunc::PurposesClick},
      {"用紙順の変更(&O)..."_sj, &TframePaperSelectExFunc::OrderClick},
      {"すべての用紙用途の削除(&A)..."_sj, &TframePaperSelectExFunc::DeletePurposesClick},
      {"用途情報の最適化"_sj, &TframePaperSelectExFunc::OptimizePurposesClick},
      {"グループ名の出力"_sj, &TframePaperSelectExFunc::SaveGroupNamesClick}};
  for (const auto& [caption, command] : items) {
    auto* item = new TMenuItem(this);
    item->SetCaption(caption);
    // The handler copies the method pointer, because the table is gone once the constructor
    // returns.
    item->SetOnClick([this, command](TObject*) { (this->*command)(); });
    popupExFunc->Items()->Add(item);
  }
  btnExFunc->SetOnClick([this](TObject*) {
    // Popup takes screen coordinates; this point is the button's upper right corner, so the menu
    // opens beside it.
    const TPoint at = btnExFunc->ClientToScreen({btnExFunc->Width(), 0});
    popupExFunc->Popup(at.X, at.Y);
  });
}

void TframePaperSelectExFunc::Refresh() {
  if (FOnRefresh) FOnRefresh();
}

void TframePaperSelectExFunc::UpdateInfoClick() {
  TfrmPaperUpdateInfo dialog(this);
  dialog.Load(FPapers);
  dialog.ShowModal();
}

void TframePaperSelectExFunc::MergeClick() {
  TOpenDialog dialog(this);
  dialog.SetTitle("用紙情報ファイルの選択"_sj);
  dialog.SetFilter("ppr(*.ppr)|*.ppr|All Files|*.*");
  dialog.SetDefaultExt("ppr");
  dialog.SetOptions({ofHideReadOnly, ofFileMustExist, ofEnableSizing});
  if (dialog.Execute()) MergePaperFile(dialog.FileName());
}

void TframePaperSelectExFunc::MergePaperFile(const AnsiString& FileName) {
  if (!FPapers) return;
  // Compared before the file is opened as a source, so the database is never merged with itself.
  if (SameFile(FileName, FPapers->FileName())) {
    AppMessageBox("このファイルは、現在の保存先です"_sj, {bkOK}, 0, 0);
    return;
  }
  {
    // The inner block closes the source before Refresh lets the host read the merged database.
    TPapersV2 source(FileName, true);
    source.AddStandardExtraInfos();
    TStringList kept;
    // Names of papers held back because a user paper has the same name come back in kept and are
    // listed for the user.
    MergeSystemPapers(*FPapers, source, nullptr, &kept);
    if (kept.Count() > 0) {
      AnsiString text = "同じ名前のユーザー用紙があるため、次の用紙は取り込みませんでした："_sj;
      for (int i = 0; i < kept.Count(); ++i) text += "\r\n" + kept[i];
      AppMessageBoxText(text, {bkOK}, 0, 0);
    }
  }
  Refresh();
}

void TframePaperSelectExFunc::AllToSystemClick() {
  if (FPapers && AppConfirm("すべての用紙をシステム用紙にします"_sj)) {
    // The names are collected first and each is looked up again before storing, so the loop does
    // not depend on positions staying the same while papers are stored. A name no longer found is
    // skipped.
    TStringList names;
    for (int i = 0; i < FPapers->GetCount(); ++i)
      if (!FPapers->GetPaper(i)->ReadOnly()) names.Add(FPapers->GetPaper(i)->PaperName());
    for (int i = 0; i < names.Count(); ++i) {
      const int at = FPapers->IndexOfPaper(names[i]);
      if (at < 0) continue;
      // The flag is set on a clone, and the database takes the change through StorePaper rather
      // than by an edit of its own object.
      std::unique_ptr<TPaperInfo> copy = vn::paper::ClonePaper(*FPapers->GetPaper(at));
      copy->SetReadOnly(true);
      FPapers->StorePaper(copy.get());
    }
  }
  Refresh();
}

// Uses FPapers unchecked; GroupsClick and SaveGroupNamesClick test it before they get here.
void TframePaperSelectExFunc::GetAllGroupNames(TStrings& List) {
  List.Assign(FPapers->GetGroupList());
  FPapers->GetGroupNames(List);
}

void TframePaperSelectExFunc::GroupsClick() {
  if (!FPapers) return;
  TStringList names;
  GetAllGroupNames(names);
  TfrmEditPaperGroup dialog(this);
  dialog.SetNames(names);
  if (dialog.ShowModal() != mrOk) return;
  dialog.GetNames(names);
  // Only the list is replaced, and no paper is rewritten. A group removed here but still used by a
  // paper therefore shows up again in TPapersUI, which adds the values of its entries to the list.
  FPapers->GetGroupList().Assign(names);
  Refresh();
}

void TframePaperSelectExFunc::MakersClick() {
  if (!FPapers) return;
  TStringList makers, purposes;
  // The call delivers both lists; the purposes are not needed here.
  GetCompaniesAndPurposes(*FPapers, makers, purposes);
  TfrmEditPaperMaker dialog(this);
  dialog.SetNames(makers);
  if (dialog.ShowModal() != mrOk) return;
  dialog.GetNames(makers);
  FPapers->GetCompanyList().Assign(makers);
  Refresh();
}

void TframePaperSelectExFunc::PurposesClick() {
  if (!FPapers) return;
  TfrmEditPurpose dialog(this);
  dialog.SetPapers(FPapers);
  dialog.LoadPurposes(FPapers->PurposeList());
  if (dialog.ShowModal() == mrOk) FPapers->SetPurposeList(&dialog.Purposes());
  Refresh();
}

void TframePaperSelectExFunc::OrderClick() {
  if (!FPapers) return;
  TfrmStringsEditor dialog(this);
  TStringList names;
  // The editor starts with the paper names in their present order, one per line, and the user
  // rearranges the lines.
  for (int i = 0; i < FPapers->GetCount(); ++i) names.Add(FPapers->GetPaper(i)->PaperName());
  dialog.Memo1->Lines()->Assign(names);
  if (dialog.ShowModal() != mrOk) return;
  // All names are looked up before SetOrder runs, so an unknown one ends the command with the old
  // order in place and without a Refresh.
  names.Assign(*dialog.Memo1->Lines());
  // A list naming no paper changes nothing rather than half the order.
  for (int i = 0; i < names.Count(); ++i)
    if (FPapers->IndexOfPaper(names[i]) < 0) throw Exception("Bad paper name");
  FPapers->SetOrder(names);
  Refresh();
}

void TframePaperSelectExFunc::DeletePurposesClick() {
  if (!FPapers || !AppConfirm("すべての用紙用途を削除します"_sj)) return;
  for (int i = 0; i < FPapers->GetCount(); ++i) {
    auto record = FPapers->GetExtraPaperInfo("ExtraInfos", FPapers->GetPaper(i)->PaperName());
    auto* ex = dynamic_cast<TExPaperInfo*>(record.get());
    // A paper without this record has no purpose to delete, and none is created for it.
    if (!ex) continue;
    // The record and its maker stay; with the purpose empty, TPapersUI lists the paper under
    // "その他".
    ex->SetPurpose("");
    FPapers->StoreExtraPaperInfo("ExtraInfos", ex);
  }
}

void TframePaperSelectExFunc::OptimizePurposesClick() {
  if (FPapers && AppConfirm("用途を最適化します"_sj)) {
    // Stored again, so that the lists last beyond this run.
    for (int i = 0; i < FPapers->GetCount(); ++i) {
      std::unique_ptr<TPaperInfo> copy = vn::paper::ClonePaper(*FPapers->GetPaper(i));
      // The purpose list of the database replaces the one in each paper's clone, so all papers are
      // stored with the same list.
      copy->PurposeList().Assign(&FPapers->PurposeList());
      FPapers->StorePaper(copy.get());
    }
  }
  Refresh();
}

void TframePaperSelectExFunc::SaveGroupNamesClick() {
  if (!FPapers) return;
  TSaveDialog dialog(this);
  dialog.SetDefaultExt("txt");
  dialog.SetFilter("テキスト(*.txt)|*.txt|All Files|*.*"_sj);
  dialog.SetOptions({ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
  // The question about overwriting comes from the dialog; SaveGroupNames itself replaces an
  // existing file without asking.
  if (dialog.Execute()) SaveGroupNames(dialog.FileName());
}

// Writes one group name per line and, like GetAllGroupNames, needs FPapers to be set.
void TframePaperSelectExFunc::SaveGroupNames(const AnsiString& FileName) {
  TStringList names;
  GetAllGroupNames(names);
  names.SaveToFile(FileName);
}
