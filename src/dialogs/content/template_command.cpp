/*
 * Replaces the objects of the current label with those of a template picked in a modal dialog.
 * RunTemplateCommand reads the chosen template's objects and bleed rectangle, settles a difference
 * in orientation by turning the paper or asking the user, then fits, fills, resets and writes the
 * objects. The template is read before the paper is turned or the label written, so a failed read
 * stops short of both changes. The views are reloaded last, once the document holds the new
 * objects.
 */
#include "dialogs/content/template_command.h"

#include "base/app_frame.h"
#include "base/controls/watch_cursor.h"
#include "dialogs/content/template_dialog.h"
#include "editor/hosted_view.h"
#include "editor/main_commands.h"
#include "editor/main_form.h"
#include "label/document.h"
#include "label/label_positions.h"
#include "layout/objects/back_image.h"
#include "layout/objects/deco_line.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/object_group.h"
#include "layout/objects/object_list_utils.h"
#include "layout/objects/photo_objects.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"
#include "printing/print_merge.h"

namespace {

bool Ask(const AnsiString& Text) { return AppMessageBoxText(Text, {bkYes, bkNo}, 0, 1) == mrYes; }

// Recurses through nested groups. The casts are separate tests, not an else chain, and a null
// object fails all of them.
void ResetGallerySelection(TDrawObject* Object) {
  if (auto* group = dynamic_cast<TDOGroup*>(Object))
    for (int i = 0; i < group->MemberCount(); ++i) ResetGallerySelection(group->Members(i));
  if (auto* image = dynamic_cast<TLOImageV3*>(Object)) {
    image->SetSelectNo(0);
    image->SetFrameNo(0);
  }
  if (auto* back = dynamic_cast<TLOBackImageV3*>(Object)) {
    back->SetFigureNo(0);
    back->SetSelectNo(0);
  }
  if (auto* photo = dynamic_cast<TLOProfilePhoto*>(Object)) photo->SetFrameNo(0);
  if (auto* line = dynamic_cast<TLODecoLineV3*>(Object)) line->SetSelectNo(0);
}

// The current label holds objects: on the canvas when it is shown.
bool CurrentLabelHoldsObjects(TfrmMain& Main, TLabelData& Doc) {
  // This is asked before CommitLayout runs, so a label on show is judged by its canvas and not by
  // the stored data.
  if (TDrawSite* site = Main.GetLayoutDrawSite()) return site->ControlCount() > 0;
  return Doc.HasLabelData(Doc.CurrentLabelNo());
}

// The current side's paper turned, as the orientation command turns it.
void TurnPaper(TLabelData& Doc) {
  TPaperInfo* paper = Doc.GetPaperInfo();
  const bool landscape = !paper->Landscape();
  if (Doc.CurrentSheetNo() != 0) {
    // The label index goes to the other side by the unturned paper and comes back by the turned
    // one, so the two conversions must stay around the change.
    const int a = OtherSideLabelIndex(Doc.CurrentLabelNo(), paper, Doc);
    MirrorPaper(paper);
    paper->SetLandscape(landscape);
    MirrorPaper(paper);
    Doc.SetCurrentLabelNo(OtherSideLabelIndex(a, paper, Doc));
  } else {
    paper->SetLandscape(landscape);
  }
  // The paper object is changed in place, which marks nothing by itself.
  Doc.SetModified(true);
}

}  // namespace

void FillObjectsFromDocumentProfile(const TDOList& List, TLabelData& LabelData) {
  FillObjectsFromProfile(List, LabelData.Profile(), true, true);
}

void ResetGallerySelections(const TDOList& List) {
  for (TDrawObject* o : List) ResetGallerySelection(o);
}

bool IsLandscapeShaped(const TRect& R) { return R.Width() > R.Height(); }

void RunTemplateCommand(TfrmMain& Main) {
  TLabelData* doc = Main.LabelData();
  if (!doc || !doc->GetPaperInfo()) return;
  TfrmTemplate2 dialog(&Main);
  TFaceInfo face;
  doc->GetPaperInfo()->GetFaceInfo(doc->CurrentLabelNo(), face);
  dialog.SetFaceInfo(face);
  if (CurrentLabelHoldsObjects(Main, *doc) &&
      !Ask("このラベルのデータをすべて削除してからテンプレートを呼出します。\r\nよろしいですか？"_sj))
    return;
  if (dialog.ShowModal() != mrOk || !dialog.GetSelected()) return;

  IPtr<IUnknown> watch = ShowWatchCursor();
  Main.CommitLayout();
  TOwnedDOList objects;
  TRect from{};
  dialog.GetTemplateObjects(objects.List(), from);
  // A whole document without a fitting label is no template: nothing to apply.
  if (from.Width() <= 0 || from.Height() <= 0) return;
  TRect to;
  doc->GetPaperInfo()->GetFaceBleedRect(doc->CurrentLabelNo(), to);
  // A 55 x 91 template on a 91 x 55 label gives false against true, so the orientation has to be
  // settled; two landscape shapes of different sizes pass straight to the fitting.
  if (IsLandscapeShaped(from) != IsLandscapeShaped(to)) {
    if (doc->SeparatelyDesign()) {
      if (!Ask(
              "ラベルとテンプレートの方向が異なります。\r\n個別デザインの時はデータの位置関係が変わりますが、\r\nよろしいですか？"_sj))
        return;
    } else {
      TurnPaper(*doc);
      // The rectangle read above belongs to the unturned paper, so it is read again before
      // fitting.
      doc->GetPaperInfo()->GetFaceBleedRect(doc->CurrentLabelNo(), to);
    }
  }
  FitObjectsToRect(objects.List(), from, to);
  FillObjectsFromDocumentProfile(objects.List(), *doc);
  ResetGallerySelections(objects.List());
  doc->WriteLabelObjects(doc->CurrentLabelNo(), objects.List());
  Main.ReloadLayout();
  if (THostedView* view = Main.HostedView(); view && !view->IsLayoutView()) view->LoadDocument(doc);
}

void InstallTemplateCommand() { SetTemplateCommand(RunTemplateCommand); }
