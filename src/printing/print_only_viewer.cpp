/*
 * Builds a window with one tab per sheet and draws the chosen sheet's labels onto a disabled paper
 * view. LoadDocument replaces the document and shows sheet 0; ShowSheet makes a sheet current in
 * the document, and FillSheet and PrintSheet work from that current sheet. Printing runs the
 * dialog first, then turns its confirmed choices into a spec for the print site, which reports to
 * a progress window.
 */
#include "printing/print_only_viewer.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/single_instance.h"
#include "graphics/phased_progress.h"
#include "label/document.h"
#include "layout/site/lo_interfaces.h"
#include "paper/paper_info.h"
#include "printing/paper_view.h"
#include "printing/print_dialog.h"
#include "printing/print_progress.h"
#include "printing/print_site.h"
#include "platform/printing/printer.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/application.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TfrmPrintOnly) {}

namespace {
constexpr int kButtonWidth = 96, kButtonHeight = 28, kBarHeight = 44;
constexpr int kLabelLayer = -10;
}  // namespace

TfrmPrintOnly::TfrmPrintOnly(TComponent* Owner) : TForm(Owner) {
  SetName("frmPrintOnly");
  SetCaption("印刷専用ビューア"_sj);
  SetPosition(poScreenCenter);
  SetClientSize(720, 540);
  Constraints()->SetMinWidth(420);
  Constraints()->SetMinHeight(360);

  auto* bar = new TPanel(this);
  bar->SetName("pnlButtons");
  bar->SetParent(this);
  bar->SetBevelOuter(bvNone);
  bar->SetCaption("");
  bar->SetAlign(alBottom);
  bar->SetHeight(kBarHeight);
  btnPrint = new TButton(this);
  btnPrint->SetName("btnPrint");
  btnPrint->SetParent(bar);
  btnPrint->SetCaption("印刷(&P)..."_sj);
  btnPrint->SetDefault(true);
  btnPrint->SetBounds(720 - 2 * (kButtonWidth + 8) - 4, 8, kButtonWidth, kButtonHeight);
  btnPrint->SetAnchors({akTop, akRight});
  btnPrint->SetOnClick([this](TObject*) { PrintSheet(); });
  btnClose = new TButton(this);
  btnClose->SetName("btnClose");
  btnClose->SetParent(bar);
  btnClose->SetCaption("閉じる(&C)"_sj);
  btnClose->SetCancel(true);
  btnClose->SetBounds(720 - kButtonWidth - 12, 8, kButtonWidth, kButtonHeight);
  btnClose->SetAnchors({akTop, akRight});
  btnClose->SetOnClick([this](TObject*) { Close(); });

  tabSheets = new TTabControl(this);
  tabSheets->SetName("tabSheets");
  tabSheets->SetParent(this);
  tabSheets->SetAlign(alClient);
  tabSheets->SetOnChange([this](TObject*) { ShowSheet(tabSheets->TabIndex()); });
  pnlSheet = new TPanel(this);
  pnlSheet->SetName("pnlSheet");
  pnlSheet->SetParent(tabSheets);
  pnlSheet->SetBevelOuter(bvNone);
  pnlSheet->SetCaption("");
  pnlSheet->SetColor(static_cast<TColor>(0xE6E6E6));
  pnlSheet->SetAlign(alClient);
  // The labels follow the paper's scale.
  pnlSheet->SetOnResize([this](TObject*) {
    // PaperSite1 is made further down, so it is still null if a resize arrives before that.
    if (PaperSite1) PaperSite1->FitToParent();
  });
  PaperSite1 = new TPaperSite(this);
  PaperSite1->SetName("PaperSite1");
  PaperSite1->Scaler()->SetUnitDPI(254);
  PaperSite1->SetParent(pnlSheet);
  // Only shown: nothing on the sheet can be picked or moved.
  PaperSite1->SetEnabled(false);
  InitializeForm(this);
}

TfrmPrintOnly::~TfrmPrintOnly() = default;

void TfrmPrintOnly::LoadDocument(const AnsiString& FileName) {
  auto doc = std::make_unique<TLabelData>(nullptr);
  // Loading goes into a separate document, so if it throws, the document, tabs and caption shown
  // before stay as they were.
  doc->LoadFromFile(FileName);
  FLabelData = std::move(doc);
  TStringList names;
  FLabelData->GetSheetNames(names);
  tabSheets->Tabs()->Assign(names);
  SetCaption("印刷専用ビューア - "_sj + ExtractFileName(FileName));
  ShowSheet(0);
}

void TfrmPrintOnly::ShowSheet(int Index) {
  if (!FLabelData || Index < 0 || Index >= FLabelData->GetSheetCount()) return;
  FLabelData->SetCurrentSheetNo(Index);
  FLabelData->SetCurrentLabelNo(0);
  // After a tab click the index already matches; a call from LoadDocument or from outside has to
  // move the tab itself.
  if (tabSheets->TabIndex() != Index) tabSheets->SetTabIndex(Index);
  FillSheet();
}

void TfrmPrintOnly::FillSheet() {
  TPaperInfo* paper = FLabelData ? FLabelData->GetPaperInfo() : nullptr;
  PaperSite1->SetPaper(paper);
  if (!paper) return;
  // The labels go into a layer under the faces, so the faces are made non-solid to let them show
  // through.
  for (int i = 0; i < GetFaceObjectCount(PaperSite1); ++i) GetFaceObject(PaperSite1, i)->SetSolid(false);
  for (int i = 0; i < paper->GetFaceCount(); ++i) {
    TDOList objects;
    FLabelData->ReadLabelObjects(i, objects);
    TRect bleed{0, 0, 0, 0};
    paper->GetFaceBleedRect(i, bleed);
    for (TDrawObject* o : objects) {
      // The paper view becomes the owner of the objects; the local list only carries the pointers
      // over.
      PaperSite1->InsertComponent(o);
      IPtr<IDOEncloseBounds> bounds;
      // Objects come placed relative to their own label and are moved to its face: one at (10, 5)
      // on a face whose bleed starts at (200, 300) lands at (210, 305).
      if (QueryObjectInterface(o, bounds)) bounds->MoveBy(bleed.Left, bleed.Top);
      o->SetSelectable(false);
      o->SetEnabled(false);
      // Under the outlines of the faces.
      o->SetLayerGroup(kLabelLayer);
      PaperSite1->AddObject(o);
    }
  }
  PaperSite1->Invalidate();
}

bool TfrmPrintOnly::PrintSheet() {
  TLabelData* doc = FLabelData.get();
  if (!doc || !doc->GetPaperInfo()) return false;
  {
    // No profiles are passed, so nothing can be merged. The block destroys the dialog before the
    // progress window opens; the confirmed choices outlive it in PrintPaperChoices.
    TfrmPrintPaper dialog(this, doc, nullptr);
    dialog.SetFrontSide(doc->CurrentSheetNo() == 0);
    dialog.SetPaper(doc->GetPaperInfo());
    if (dialog.ShowModal() != mrOk) return false;
  }
  TfrmPrinting* form = nullptr;
  // The factory hands the form out through form, which is used right after, so the popup has to
  // create it while being constructed.
  TModalPopup popup(
      [&form](TComponent* owner) {
        form = new TfrmPrinting(owner);
        return form;
      },
      crHourGlass, this);
  Printer()->SetTitle(ExtractFileName(doc->DataName().empty() ? AnsiString("VN6Pr") : doc->DataName()));
  TSTDPhasedProgress progress(form->ProgressBar1);
  TPrintSpec spec;
  FillPrintSpec(spec);
  TPrintSite site(doc, &spec, &progress);
  // Connected before Print so that a cancel during the job reaches the site; the same state then
  // decides the result.
  form->SetOnCancel([&site] { site.Cancel(); });
  site.Print();
  return !site.Cancelled();
}
