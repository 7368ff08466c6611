/*
 * Shows the pages a print job would produce on a copy of the paper resized to the printer's sheet.
 * The constructor takes the confirmed choices into FSpec, and SetPaper must follow before a page
 * can show. ShowPage puts the paper into the view again, and idle passes of FillNextFace then move
 * objects from FSite into the faces, one face at a time. PaintAfter draws the frames and the
 * unprintable margin on top. The print offset is applied separately to the paper's faces, their
 * contents and the frames, so these three must stay in step.
 */
#include "printing/print_preview.h"

#include <algorithm>

#include "base/controls/form_setup.h"
#include "label/document.h"
#include "layout/objects/label_object.h"
#include "paper/paper_info.h"
#include "platform/printing/printer.h"
#include "platform/rtl/format.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/application.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/scroll_box.h"
#include "platform/vcl/std_controls.h"
#include "printing/print_dialog.h"
#include "printing/printer_util.h"

VN_PUBLISHED(TLOPreviewFace) {}
VN_PUBLISHED(TfrmPrintPreview) {}

namespace {
// Percentages in the order of the entries of cmbScale; 0 stands for the automatic fit.
const int kScales[] = {0, 25, 50, 100, 200, 400};
// Only its address is used, as the key of the face class given to the paper view.
char kPreviewFaceKey;
}  // namespace

TLOPreviewFace::TLOPreviewFace(TComponent* AOwner) : TLOFace(AOwner) {}

// FillNextFace takes the objects away from the print site, so the face has to free them.
TLOPreviewFace::~TLOPreviewFace() { FObjects.FreeObjects(); }

void TLOPreviewFace::Paint() {
  TCanvas* canvas = GetCanvas();
  if (!canvas) return;
  HDC dc = canvas->Handle();
  // Objects that must not print stay hidden, as on paper.
  const bool was = PrintRenderMode;
  PrintRenderMode = true;
  const int level = SaveDC(dc);
  try {
    // Lowering the window origin moves the drawing the other way: with an offset of 20, a point at
    // 100 is drawn at 120.
    OffsetWindowOrgEx(dc, -FOffset.X, -FOffset.Y, nullptr);
    // Index 0 is the topmost object, so it is painted last.
    for (int k = FObjects.Count() - 1; k >= 0; --k) FObjects.Items(k)->DrawTo(canvas);
  } catch (...) {
    RestoreDC(dc, level);
    PrintRenderMode = was;
    throw;
  }
  RestoreDC(dc, level);
  PrintRenderMode = was;
}

TfrmPrintPreview::TfrmPrintPreview(TComponent* Owner, TLabelData* LabelData, TFillProfileEvent FillProfile)
    : TForm(Owner) {
  SetName("frmPrintPreview");
  SetCaption("印刷プレビュー"_sj);
  SetPosition(poMainFormCenter);
  SetClientSize(720, 560);
  Constraints()->SetMinWidth(540);
  Constraints()->SetMinHeight(400);
  // Taken once, before the face offset and the print site below use it; choices confirmed later do
  // not reach an open preview.
  FillPrintSpec(FSpec);

  // The undo list has the VCL name of an action list.
  auto* list = new TCustomActionList(this);
  list->SetName("ActionList1");
  auto action = [&](const char* name, const AnsiString& caption, TNotifyEvent run) {
    auto* a = new TAction(this);
    a->SetName(name);
    a->SetActionList(list);
    a->SetCaption(caption);
    a->SetOnExecute(std::move(run));
    return a;
  };
  actPrev = action("actPrev", "前"_sj, [this](TObject*) { ShowPage(FPageIndex - 1); });
  actNext = action("actNext", "次"_sj, [this](TObject*) { ShowPage(FPageIndex + 1); });
  // Printing is left to the caller, which sees mrOk as the modal result.
  actPrint = action("actPrint", "印刷"_sj, [this](TObject*) { SetModalResult(mrOk); });
  actClose = action("actClose", "閉じる"_sj, [this](TObject*) { SetModalResult(mrCancel); });

  auto* bar = new TPanel(this);
  bar->SetName("pnlTop");
  bar->SetParent(this);
  bar->SetAlign(alTop);
  bar->SetHeight(40);
  bar->SetBevelOuter(bvNone);
  auto button = [&](const char* name, TAction* a, int x, int w) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(bar);
    b->SetAction(a);
    b->SetBounds(x, 6, w, 28);
    return b;
  };
  btnPrev = button("btnPrev", actPrev, 8, 64);
  btnNext = button("btnNext", actNext, 76, 64);
  auto* scaleLabel = new TLabel(this);
  scaleLabel->SetName("lblScale");
  scaleLabel->SetParent(bar);
  scaleLabel->SetCaption("表示倍率："_sj);
  scaleLabel->SetBounds(156, 12, 76, 20);
  cmbScale = new TComboBox(this);
  cmbScale->SetName("cmbScale");
  cmbScale->SetParent(bar);
  cmbScale->SetStyle(csDropDownList);
  cmbScale->SetBounds(234, 8, 96, 24);
  for (const AnsiString& s : {"自動"_sj, AnsiString("25%"), AnsiString("50%"), AnsiString("100%"),
                              AnsiString("200%"), AnsiString("400%")})
    cmbScale->Items()->Add(s);
  cmbScale->SetItemIndex(0);
  cmbScale->SetOnChange([this](TObject*) { ApplyScale(); });
  scaleLabel->SetFocusControl(cmbScale);
  btnPrint = button("btnPrint", actPrint, 720 - 2 * 104 - 8, 100);
  // Set after the action is linked, because linking copies the action's own caption to the button.
  btnPrint->SetCaption("印刷開始"_sj);
  btnPrint->SetDefault(true);
  btnClose = button("btnClose", actClose, 720 - 104 - 4, 100);
  btnClose->SetCancel(true);
  btnPrint->SetAnchors({akTop, akRight});
  btnClose->SetAnchors({akTop, akRight});

  StatusBar1 = new TStatusBar(this);
  StatusBar1->SetName("StatusBar1");
  StatusBar1->SetParent(this);
  StatusBar1->AddPanel()->SetWidth(100);
  TStatusPanel* notice = StatusBar1->AddPanel();
  notice->SetAlignment(taCenter);
  notice->SetText("お使いのプリンタによっては印刷結果がプレビューと異なる場合があります"_sj);

  pnlPreview = new TScrollBox(this);
  pnlPreview->SetName("pnlPreview");
  pnlPreview->SetParent(this);
  pnlPreview->SetAlign(alClient);
  PaperSite1 = new TPaperSite(this);
  PaperSite1->SetName("PaperSite1");
  PaperSite1->SetParent(pnlPreview);
  PaperSite1->SetEnabled(false);
  PaperSite1->SetDoubleBuffered(true);
  PaperSite1->SetMultiSelect(true);
  PaperSite1->SetDrawInfo(false);
  PaperSite1->SetFaceColor(static_cast<TColor>(11197695));
  PaperSite1->Scaler()->SetUnitDPI(254);
  const TPoint offset = FSpec.Offset;
  // Faces are made whenever the view needs them, so the factory keeps its own copy of the offset.
  PaperSite1->SetFaceClass(&kPreviewFaceKey, [offset](TComponent* owner) {
    auto* face = new TLOPreviewFace(owner);
    face->SetOffset(offset);
    return face;
  });
  PaperSite1->SetOnPaintAfter([this](TObject*) { PaintAfter(); });

  // The site receives the address of FSpec, which is declared before FSite and therefore destroyed
  // after it.
  FSite = std::make_unique<TPrintPreviewSite>(LabelData, &FSpec, nullptr);
  FSite->SetOnFillProfile(std::move(FillProfile));
  InitializeForm(this);
  // Done stays false while faces are being filled, which asks for another idle pass; once all have
  // been asked, the application can wait for messages.
  FIdle = Application->AddIdleHandler([this](TObject*, bool& Done) { Done = !FillNextFace(); });
}

TfrmPrintPreview::~TfrmPrintPreview() {
  // The handler captures this and must not run once the form is being torn down.
  Application->RemoveIdleHandler(FIdle);
  // The faces go before the paper they show.
  PaperSite1->SetPaper(nullptr);
}

void TfrmPrintPreview::SetPaper(TPaperInfo* Paper) {
  FPreviewPaper.reset();
  if (!Paper) return;
  FPreviewPaper = vn::paper::ClonePaper(*Paper);
  // The printer's sheet as it lies, each axis at its own resolution.
  TPrinter* printer = Printer();
  // Set before the handle is read, since the physical width and height depend on the orientation.
  printer->SetOrientation(Paper->Landscape() ? poLandscape : poPortrait);
  HDC dc = printer->Handle();
  // At least 1, as both serve as divisors. A width of 4960 pixels at 600 dpi becomes 4960 * 254 /
  // 600, rounded to 2100, which is 210 mm in units of 0.1 mm.
  const int rx = std::max(1, GetDeviceCaps(dc, LOGPIXELSX)), ry = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  FPreviewPaper->SetWidth(MulDiv(GetDeviceCaps(dc, PHYSICALWIDTH), 254, rx));
  FPreviewPaper->SetHeight(MulDiv(GetDeviceCaps(dc, PHYSICALHEIGHT), 254, ry));
  // Only the clone is shifted, so the document's paper keeps its offsets. A matrix paper moves as
  // a whole through its margins, while a free paper needs each face moved.
  if (auto* m = dynamic_cast<TMatrixPaperInfo*>(FPreviewPaper.get())) {
    m->SetLeftOffset(m->LeftOffset() + FSpec.Offset.X);
    m->SetTopOffset(m->TopOffset() + FSpec.Offset.Y);
  } else if (auto* f = dynamic_cast<TFreePaperInfo*>(FPreviewPaper.get())) {
    for (int i = 0; i < f->Faces().Count(); ++i) {
      TFaceItem* item = f->Faces().GetItem(i);
      item->SetLeft(item->Left() + FSpec.Offset.X);
      item->SetTop(item->Top() + FSpec.Offset.Y);
    }
  }
  ShowPage(0);
}

void TfrmPrintPreview::ShowPage(int Index) {
  // With 3 pages, index 3 becomes 2 and -1 becomes 0; a page count of 0 still gives page 0.
  FPageIndex = std::clamp(Index, 0, std::max(0, FSpec.PageCount - 1));
  // Set again even for the same paper: no code here resets Visited, so a new page relies on this
  // call to supply fresh faces.
  PaperSite1->SetPaper(FPreviewPaper.get());
  StatusBar1->Panels(0)->SetText(Format("%d/%dページ"_sj, {FPageIndex + 1, FSpec.PageCount}));
  ApplyScale();
  UpdateActions();
}

void TfrmPrintPreview::UpdateActions() {
  actPrev->SetEnabled(FPageIndex > 0);
  actNext->SetEnabled(FPageIndex < FSpec.PageCount - 1);
}

bool TfrmPrintPreview::FillNextFace() {
  for (int i = GetFaceObjectCount(PaperSite1) - 1; i >= 0; --i) {
    auto* face = dynamic_cast<TLOPreviewFace*>(GetFaceObject(PaperSite1, i));
    if (!face || face->Visited) continue;
    // Marked before asking, so a face that gets no objects is not asked again on the next pass.
    // Such faces are skipped within the same pass, and only a filled one ends it.
    face->Visited = true;
    FSite->ClearObjects();
    if (!FSite->AddLabelObjects(FPageIndex, i)) continue;
    TDOList objects;
    FSite->GetObjects(objects, false);
    for (TDrawObject* o : objects) {
      // Detached from the site before the face takes them, so that the next ClearObjects does not
      // reach objects the face now owns.
      FSite->RemoveComponent(o);
      o->SetParent(nullptr);
      face->Objects().Add(o);
    }
    face->Invalidate();
    return true;
  }
  return false;
}

void TfrmPrintPreview::ApplyScale() {
  // No selection (-1) counts as entry 0, the automatic fit.
  const int item = std::clamp(cmbScale->ItemIndex(), 0, int(std::size(kScales)) - 1);
  const bool automatic = kScales[item] == 0;
  pnlPreview->SetAutoScroll(!automatic);
  if (automatic) {
    // Fitted into the box less its edge.
    PaperSite1->SetPaper(PaperSite1->Paper());
  } else {
    PaperSite1->Scaler()->SetScale(kScales[item]);
    PaperSite1->SetLeft(0);
    PaperSite1->SetTop(0);
    PaperSite1->UpdateLayout();
  }
}

void TfrmPrintPreview::Resize() {
  TForm::Resize();
  // Only the automatic fit depends on the box's size. The null checks cover resizes during
  // construction and before SetPaper.
  if (cmbScale && cmbScale->ItemIndex() <= 0 && FPreviewPaper) ApplyScale();
}

void TfrmPrintPreview::PaintAfter() {
  TCanvas* canvas = PaperSite1->GetCanvas();
  HDC dc = canvas->Handle();
  const int level = SaveDC(dc);
  OffsetWindowOrgEx(dc, -FSpec.Offset.X, -FSpec.Offset.Y, nullptr);
  FSite->DrawFrames(canvas);
  // The offset ends here: the printable area belongs to the printer's sheet and does not move with
  // the labels.
  RestoreDC(dc, level);
  // What the printer cannot reach, greyed.
  TRect printable;
  GetPrintableRect(254, printable);
  // A rectangle far larger than the sheet, less the printable one, leaves the margins on all four
  // sides: if printing starts at 40, everything left of 40 is greyed.
  vn::Region outside(TRect{-32767, -32767, 32767, 32767});
  vn::Region inside(printable);
  CombineRgn(outside, outside, inside, RGN_DIFF);
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(static_cast<TColor>(0xC0C0C0));
  FillRgn(dc, outside, canvas->Brush().Handle());
}
