/*
 * Reads the template layout into a temporary list, scales its objects from the template's face to
 * the current label's face, then creates a text per checked field. Each text first takes the
 * dialog's settings, then its own field and profile value, and last whatever the page's automatic
 * options borrow from the matching template. The early returns all come before the undo group
 * opens, so a failed start leaves no empty group.
 */
#include "dialogs/text/bulk_insertion.h"

#include <cmath>
#include <map>
#include <memory>

#include "dialogs/text/text_pages.h"
#include "label/document.h"
#include "layout/faces/face_info.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "layout/site/undo.h"
#include "layout/text/profile_text.h"
#include "paper/paper_info.h"

namespace {

// Frees the template objects however the insertion ends.
struct TOwnedList {
  TDOList List;
  ~TOwnedList() { List.FreeObjects(); }
};

// Type and number must both agree, and the first match in the list wins. On null the text keeps
// the dialog's style and the place FitObjectToView gave it.
TLOTextVardelV3* MatchingTemplate(const TDOList& List, const TLOTextVardelV3* Text) {
  for (int i = 0; i < List.Count(); ++i) {
    auto* t = dynamic_cast<TLOTextVardelV3*>(List.Items(i));
    if (t && t->FieldType() == Text->FieldType() && t->FieldNo() == Text->FieldNo()) return t;
  }
  return nullptr;
}

}  // namespace

void InsertBulkFields(const TBulkTarget& Target, TfrmTextPropField& Page,
                      const std::function<void(TLOTextVardelV3*)>& SaveTo) {
  TDrawSite* site = Target.Site;
  if (!site || !Target.Document) return;
  // Clears the old selection, so that the new texts are the ones selected at the end.
  site->SelectAll(false);
  const int group = Page.rgMltFieldType->ItemIndex();
  const bool vertical = Page.cbAutoVertical->Checked();
  const bool tall = site->LogHeight() > site->LogWidth();
  const AnsiString file = Page.Layout.TemplateFile(group, vertical, tall);
  if (file.empty() || !FileExists(file)) return;

  TOwnedList templates;
  TRect templateRect;
  {
    // The layout is needed only inside this block; the objects read from it live on in templates.
    TLabelData layout;
    layout.LoadFromFile(file);
    layout.SetCurrentSheetNo(0);
    layout.ReadLabelObjects(0, templates.List);
    ReverseObjectList(templates.List);
    if (TPaperInfo* paper = layout.GetPaperInfo()) paper->GetFaceBleedRect(0, templateRect);
  }
  TPaperInfo* paper = Target.Document->GetPaperInfo();
  if (!paper) return;
  const int labelNo = Target.Document->CurrentLabelNo();
  TFaceInfo face;
  paper->GetFaceInfo(labelNo, face);
  const TRect faceRect = face.Rect();
  const int bleed = paper->GetFaceMargin(labelNo);

  UndoList.BeginGroup("一括追加"_sj);
  // Its destructor runs on each way out from here, exceptions included. The catch is needed
  // because an exception leaving a destructor would end the program.
  struct TGroupEnd {
    TDrawSite* Site;
    ~TGroupEnd() {
      try {
        UndoList.EndGroup();
      } catch (const Exception&) {
        // Closed already: nothing is left open.
      }
      Site->UpdatePivots();
    }
  } groupEnd{site};
  if (GhostList()->Site() == site) GhostList()->CancelGhosts();
  // The sizes the templates were made with: fitting scales fonts too, and
  // the automatic size below scales from the template's own.
  std::map<const TDrawObject*, int> templateSizes;
  for (int i = 0; i < templates.List.Count(); ++i)
    if (auto* t = dynamic_cast<TLOTextVardelV3*>(templates.List.Items(i))) templateSizes[t] = t->Font().Size();
  FitObjectsToRect(templates.List, templateRect, faceRect);
  // The side that limits font size: the width for vertical text, the height for horizontal.
  const auto extent = [](const TRect& r, bool vertical) { return vertical ? r.Right - r.Left : r.Bottom - r.Top; };
  for (int no : Page.CheckedFields()) {
    auto* text = new TLOTextVardelV3(site);
    text->SetFieldNo(1);
    text->SetAutoSize(true);
    if (Target.NewObjectStyle) Target.NewObjectStyle(text);
    text->SetCursor(crHandPoint);
    site->AddObject(text);
    if (SaveTo) SaveTo(text);
    // These follow SaveTo because it may overwrite them with the dialog's own field. Checked
    // fields count from 0 and field numbers from 1: entry 4 becomes field 5 but reads profile
    // value 4. The template search below relies on this number.
    text->SetAddedText("");
    text->SetFieldNo(no + 1);
    text->SetBaseText(Target.Document->Profile().GetValue(no));
    FitObjectToView(text, site);
    text->SetSelected(true);
    if (TLOTextVardelV3* t = MatchingTemplate(templates.List, text)) {
      if (Page.cbAutoVertical->Checked()) text->SetVertical(t->Vertical());
      if (Page.cbAutoSize->Checked()) {
        // A template face without extent gives no ratio: the size stays.
        const int from = extent(templateRect, t->Vertical()), to = extent(faceRect, t->Vertical());
        if (from != 0) {
          TFont font;
          font.Assign(&text->Font());
          // Rounds to the nearest whole size: 12 on a face of 500 becomes 18 on one of 750, and 10
          // going from 400 to 250 gives 6.25, so 6.
          font.SetSize(int(std::trunc(double(templateSizes[t]) * to / from + 0.5)));
          text->SetFont(font);
        }
      }
      // Without the callback, or if it refuses the name, the text keeps its font.
      if (Page.cbAutoFont->Checked() && Page.OnFontAvailable && Page.OnFontAvailable(t->Font().Name())) {
        TFont font;
        font.Assign(&text->Font());
        font.SetName(t->Font().Name());
        font.SetCharset(t->Font().Charset());
        text->SetFont(font);
      }
      if (Page.cbAutoHanToZen->Checked()) {
        text->SetHanToZen(t->HanToZen());
        text->SetMinusExc(t->MinusExc());
        text->SetNumToKnj(t->NumToKnj());
      }
      // Only the top left corner comes from the template, moved by the face margin: 120 with a
      // margin of 30 becomes 150. Width and height stay the text's own.
      const TRect r = text->ObjectRect();
      const int left = t->ObjectRect().Left + bleed, top = t->ObjectRect().Top + bleed;
      text->SetObjectRect(TRect{left, top, left + r.Right - r.Left, top + r.Bottom - r.Top});
      // Set again because SaveTo may have turned it off.
      text->SetAutoSize(true);
    }
    // Recorded last, when the text has its final style and place.
    auto* action = new TDOAddAction(text);
    action->SetName("一括追加"_sj);
    UndoList.Add(action);
  }
}
