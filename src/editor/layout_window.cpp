/*
 * Builds the layout window and connects one label of the document to the objects on DrawSite1.
 * BindDocument takes the document and LoadLabel fills the site from it; edits then live on the
 * site until CommitLabel writes them back, which ShowSide and ShowLabel do before they switch.
 * Mouse and key handlers feed guide drags, arrow-key runs and snapping, while idle time refreshes
 * the bars and the cursor. FDocument may be null and most methods then do nothing. The undo list,
 * the ghost list and the creator hooks are shared beyond this window, so they are cleared or
 * released with care.
 */
#include "editor/layout_window.h"

#include "editor/sheet_arrange_bar.h"
#include <QGuiApplication>
#include <cstdlib>

#include "base/app_frame.h"
#include "editor/help_topics.h"
#include "base/controls/image_pack_controls.h"
#include "base/controls/input_helpers.h"
#include "base/global_notify.h"
#include "editor/main_form.h"
#include "base/interface_base.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/picture_files.h"
#include "label/document.h"
#include "label/label_positions.h"
#include "printing/paper_view.h"
#include "printing/print_merge.h"
#include "editor/profile_dialog_hook.h"
#include "editor/profile_form.h"
#include "layout/object_creator.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/label_object.h"
#include "layout/objects/object_list_utils.h"
#include "layout/profiles/profile_db.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "layout/site/universal_ghosts.h"
#include "platform/rtl/format.h"
#include "platform/vcl/image_list.h"

VN_PUBLISHED(TfrmLayout) {}

// Outlives the window: DoClose stores the zoom and the next constructor applies it. 0 stands for
// automatic zoom, which is also the first start's setting.
int TfrmLayout::RememberedScale = 0;

namespace {

constexpr TColor kSiteBackground = TColor(0xCC9966);

bool IsArrowKey(uint16_t Key) { return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN; }

bool IsModifierKey(uint16_t Key) { return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU; }

// Widened first because the smallest 32-bit value has no positive counterpart in 32 bits.
int64_t Magnitude(int32_t V) { return std::llabs(static_cast<int64_t>(V)); }

// Alt is read when the point is snapped, not from the event that moved it.
TShiftState KeyboardShiftState() {
  TShiftState shift;
  const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
  if (m & Qt::AltModifier) shift.Include(ssAlt);
  if (m & Qt::ShiftModifier) shift.Include(ssShift);
  if (m & Qt::ControlModifier) shift.Include(ssCtrl);
  return shift;
}

}  // namespace

namespace {
// The record of the database with that GUID, -1 when none.
int FindProfileRecord(const GUID& Guid) {
  TProfileDB2& db = GlobalProfileDB();
  TProfileInfo2 key;
  key.SetGuid(Guid);
  // A database that can't be read counts as one without the record, so callers have a single
  // failure case to handle.
  try {
    return db.IndexOf(key);
  } catch (const std::exception&) {
    return -1;
  }
}

// False covers an index out of range as well as a failed read; the combo box's drawing and the
// profile methods rely on no exception coming out.
bool ReadProfileRecord(int Index, TProfileInfo2& Record) {
  try {
    TProfileDB2& db = GlobalProfileDB();
    if (Index < 0 || Index >= db.GetCount()) return false;
    db.Read(Index, Record);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

TLayoutDialogHooks& LayoutDialogHooks() {
  // Created at the first call, so it can be filled before any window exists and whatever the order
  // in which globals are set up.
  static TLayoutDialogHooks hooks;
  return hooks;
}

TfrmLayout::TfrmLayout(TComponent* Owner) : THostedView(Owner) {
  // The window this one replaces closes only once this one is hosted.
  if (TComponent* replaced = Owner ? Owner->FindComponent("frmLayout") : nullptr) replaced->SetName("");
  SetName("frmLayout");
  if (auto* main = dynamic_cast<TControl*>(Owner)) SetFont(main->Font());
  SetCaption("ラベル表示"_sj);
  SetClientSize(780, 540);
  SetHelpContext(hcLayoutWindow);
  AskPosition = LayoutDialogHooks().AskPosition;
  EditGrid = LayoutDialogHooks().EditGrid;
  IsMainWindowActive = [] {
    TCustomForm* main = Application->MainForm();
    // Without a main form the window counts as active, so idle updates still run.
    return !main || Screen->ActiveForm() == main || Application->Active();
  };

  GlobalNotify1 = new TGlobalNotify(this);
  GlobalNotify1->SetName("GlobalNotify1");
  GlobalNotify1->SetOnIdle([this](TObject*) {
    if (IsMainWindowActive && IsMainWindowActive()) IdleUpdate();
  });

  // The order matters: CreateStyleBar places itself below tbCommand, CreateCanvas attaches
  // popupObject, and CreateRulers needs the pnlSite and ExScrollBox1 that CreateCanvas makes.
  CreateCommands();
  CreateMenus();
  CreateCommandBar();
  CreateStyleBar();
  CreateCanvas();
  CreateRulers();
  CreateSidePanels();
  CreateMoveModePanel();

  ClearUndoSteps();
  SwitchOffUndoRepeat();
  LoadDefaultStyle(DefaultStyle);
  ShowToolStyle(DefaultStyle);
  // Has to follow the building of the bars and the canvas, because it sets btnAutoScale and
  // resizes the site.
  SetZoom(RememberedScale);
  SetOnKeyDown([this](TObject*, uint16_t& Key, TShiftState) {
    // Modifier keys don't end a run: pressing Shift halfway only changes the step size, and the
    // moves stay one undo step.
    if (!IsArrowKey(Key) && !IsModifierKey(Key)) EndKeyMoveRun();
  });
  SetOnKeyPress([this](TObject*, char& Key) {
    // Escape returns to the select tool. Enter on the canvas only moves the focus to the scroll
    // box. Setting Key to 0 stops further handling of either.
    if (Key == 27) {
      RunAction("actSelectTool");
      Key = 0;
    } else if (Key == 13 && (DrawSite1->Focused() || ExScrollBox1->Focused())) {
      if (ExScrollBox1->CanFocus()) ExScrollBox1->SetFocus();
      Key = 0;
    }
  });
  RegisterHooks(true);
}

TfrmLayout::~TfrmLayout() {
  RegisterHooks(false);
  // Dropped rather than recorded, since the objects go away with the window.
  FKeyMoveRun.Discard();
  // The ghost list is shared, so it is emptied only while it works on this window's site.
  if (GhostList()->Site() == DrawSite1) GhostList()->CancelGhosts();
  EndGuideDrag();
}

void TfrmLayout::CreateCanvas() {
  TabControl1 = new TTabControl(this);
  TabControl1->SetName("TabControl1");
  TabControl1->SetParent(this);
  TabControl1->SetAlign(alClient);

  pnlSite = new TPanel(this);
  pnlSite->SetName("pnlSite");
  pnlSite->SetParent(TabControl1);
  pnlSite->SetBevelOuter(bvNone);
  pnlSite->SetCaption("");
  pnlSite->SetAlign(alClient);

  ExScrollBox1 = new TExScrollBox(this);
  ExScrollBox1->SetName("ExScrollBox1");
  ExScrollBox1->SetColor(kSiteBackground);
  ExScrollBox1->SetParent(pnlSite);
  ExScrollBox1->SetTabStop(true);

  DrawSite1 = new TDrawSite(this);
  DrawSite1->SetName("DrawSite1");
  // 254 units per inch makes one unit a tenth of a millimetre, the unit of all logical coordinates
  // here: a label 500 wide measures 50.0 mm.
  DrawSite1->Scaler()->SetUnitDPI(254);
  DrawSite1->SetDoubleBuffered(true);
  DrawSite1->SetBorder(false);
  DrawSite1->SetTabStop(true);
  DrawSite1->SetPopupMenu(popupObject);
  // Stays hidden until BindDocument has a label to show.
  DrawSite1->SetVisible(false);
  DrawSite1->SetParent(ExScrollBox1);

  Shadow1 = new TShadow(this);
  Shadow1->SetName("Shadow1");
  Shadow1->SetShadowColor(clBlack);
  Shadow1->SetShadowWidth(2);
  Shadow1->SetParentControl(DrawSite1);
  Shadow1->SendToBack();

  ExScrollBox1->SetBaseControl(DrawSite1);
  // Called whenever the site is placed anew. The shadow shares the site's corner and is 2 pixels
  // larger, so it shows only along the right and bottom edges, and the rulers must move along.
  ExScrollBox1->OnAdjustBaseControl = [this](TObject*) {
    Shadow1->SetBounds(DrawSite1->Left(), DrawSite1->Top(), DrawSite1->Width() + Shadow1->ShadowWidth(),
                       DrawSite1->Height() + Shadow1->ShadowWidth());
    RulersFollowSite();
  };
  ExScrollBox1->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, int, int) {
    // A press beside the label clears the selection, so the run over the old selection is closed
    // first.
    EndKeyMoveRun();
    DrawSite1->SelectAll(false);
    DrawSite1->UpdatePivots();
  });
  // Turns a move over the scroll box or the shadow into site coordinates: 50 in the box with the
  // site at 15 becomes 35. Markers and guide drags thus go on outside the label.
  auto forwardMove = [this](TControl* From) {
    return [this, From](TObject*, TShiftState Shift, int X, int Y) {
      const TPoint p = From->ClientToParent(Point(X, Y), ExScrollBox1);
      SiteMouseMove(Shift, p.X - DrawSite1->Left(), p.Y - DrawSite1->Top());
    };
  };
  ExScrollBox1->SetOnMouseMove(forwardMove(ExScrollBox1));
  Shadow1->SetOnMouseMove(forwardMove(Shadow1));

  DrawSite1->SetOnPaintAfter([this](TObject*) { PaintAfter(); });
  DrawSite1->SetOnScalerChanged([this](TObject*) { ZoomChanged(); });
  // When a tool's ghost is gone and nothing is selected, the bar returns to the default style.
  DrawSite1->SetOnClearGhost([this](TObject*) {
    TDOList selected;
    DrawSite1->GetObjects(selected, true);
    if (selected.Count() == 0) ShowToolStyle(DefaultStyle);
  });
  DrawSite1->SetOnKeyDown([this](TObject*, uint16_t& Key, TShiftState Shift) { SiteKeyDown(Key, Shift); });
  DrawSite1->SetOnMouseDown([this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    SiteMouseDown(Button, Shift, X, Y);
  });
  DrawSite1->SetOnMouseMove([this](TObject*, TShiftState Shift, int X, int Y) { SiteMouseMove(Shift, X, Y); });
  DrawSite1->SetOnMouseUp([this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    SiteMouseUp(Button, Shift, X, Y);
  });
  // Losing the focus ends the run, so later moves become a step of their own.
  DrawSite1->SetOnExit([this](TObject*) { EndKeyMoveRun(); });
}

void TfrmLayout::CreateSidePanels() {
  PanelEx2 = new TPanelEx(this);
  PanelEx2->SetName("PanelEx2");
  PanelEx2->SetCaption("");
  PanelEx2->SetParent(this);
  PanelEx2->SetAlign(alRight);
  PanelEx2->SetWidth(150);
  cmbProfile = new TComboBox(this);
  cmbProfile->SetName("cmbProfile");
  // The items hold no text: item i stands for database record i, which is read at the moment it is
  // drawn.
  cmbProfile->SetStyle(csOwnerDrawFixed);
  cmbProfile->SetParent(PanelEx2);
  cmbProfile->SetBounds(6, 8, 138, 22);
  cmbProfile->SetOnChange([this](TObject*) { ProfileChange(); });
  cmbProfile->SetOnDrawItem([this](TWinControl*, int Index, const TRect& R, TOwnerDrawState State) {
    TCanvas* c = cmbProfile->Canvas();
    const bool selected = State.Contains(odSelected);
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(selected ? clHighlight : cmbProfile->Color());
    c->Font().SetColor(selected ? clHighlightText : clWindowText);
    c->FillRect(R);
    TProfileInfo2 record;
    // A record that can't be read leaves just the background painted above.
    if (!ReadProfileRecord(Index, record)) return;
    int x = R.Left;
    if (auto* checks = dynamic_cast<TCustomImageList*>(MainComponent("ilCheck"))) {
      // The first value only decides which check image is drawn, and the second is the text. Index
      // 4 is shown as "005: " followed by it.
      const bool marked = record.GetValueCount() > 0 && !record.GetValue(0).empty();
      checks->Draw(c, R.Left, R.Top + 1, marked ? 1 : 0, true);
      x += checks->Width();
    }
    const AnsiString text = Format("%.3d: %s", {Index + 1, record.GetValueCount() > 1 ? record.GetValue(1) : ""});
    c->Brush().SetStyle(bsClear);
    c->TextOut(x + 3, R.Top + (R.Height() - c->TextHeight(text)) / 2, text);
  });
  struct TSideButton {
    TButton** Field;
    const char* Name;
    AnsiString Caption;
    const char* Action;
  };
  int top = 40;
  for (const TSideButton& b :
       {TSideButton{&btnProfileEdit, "btnProfileEdit", "プロフィール編集"_sj, "actProduct"},
        TSideButton{&btnTemplate, "btnTemplate", "テンプレート"_sj, "actTemplate"},
        TSideButton{&btnPrint, "btnPrint", "印  刷"_sj, "actPrint"},
        TSideButton{&btnSheet, "btnSheet", "シート全体"_sj, "actSheet"},
        TSideButton{&btnSelectPaper, "btnSelectPaper", "用紙の選択"_sj, "actSelectPaper"}}) {
    auto* button = new TButton(this);
    button->SetName(b.Name);
    button->SetCaption(b.Caption);
    button->SetParent(PanelEx2);
    button->SetBounds(6, top, 138, 28);
    top += 32;
    // The click handler keeps its own copy of the name, because the table entry is gone once the
    // loop ends.
    const AnsiString action = b.Action;
    button->SetOnClick([this, action](TObject*) { RunAction(action); });
    *b.Field = button;
  }

  PaperSite1 = new TPaperSite(this);
  PaperSite1->SetName("PaperSite1");
  PaperSite1->Scaler()->SetScale(25);
  PaperSite1->SetMultiSelect(false);
  PaperSite1->SetDrawInfo(false);
  // The miniature fits itself into a place of its own.
  auto* holder = new TPanel(this);
  holder->SetName("pnlPaperSite");
  holder->SetCaption("");
  holder->SetBevelOuter(bvNone);
  holder->SetParent(PanelEx2);
  holder->SetBounds(6, top + 8, 138, 200);
  PaperSite1->SetParent(holder);
  // An answer of -1 or the label already shown is ignored by ShowLabel.
  PaperSite1->SetOnFaceClick([this](TObject*) { ShowLabel(PaperSite1->GetCheckedFaceIndex()); });
  PaperSite1->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, int, int) {
    // Gives the focus back to the canvas, so that arrow keys go on moving objects after a click on
    // the miniature.
    if (DrawSite1->CanFocus()) DrawSite1->SetFocus();
  });

  const TSheetArrangeBar bar = CreateSheetArrangeBar(
      this,
      [this](const AnsiString& Action) {
        RunMainAction(Action);
        // The buttons are set from the document afterwards, so they are right even if the action
        // was disabled or changed nothing.
        SyncSideButtons();
      },
      [this](bool Back) { ShowSide(Back); });
  pnlSheetArrange = bar.Panel;
  btnPaperSeparatelyOff = bar.SeparatelyOff;
  btnPaperSeparatelyOn = bar.SeparatelyOn;
  btnPaperVertical = bar.Vertical;
  btnPaperHorizontal = bar.Horizontal;
  btnFront = bar.Front;
  btnReverse = bar.Reverse;
}


void TfrmLayout::ReloadLayout() {
  if (auto* main = dynamic_cast<TfrmMain*>(Owner())) BindDocument(main->LabelData());
}

// --- the document ----------------------------------------------------------------

void TfrmLayout::BindDocument(TLabelData* Document) {
  // Not owned. A null document unbinds the window and leaves the site as it is.
  FDocument = Document;
  if (!FDocument) return;
  TabControl1->Tabs()->Clear();
  FDocument->SetCurrentSheetNo(FDocument->CurrentSheetNo());
  TabControl1->SetTabIndex(-1);
  // Must come before the site is made visible, so that the new label and not an old one appears.
  LoadLabel();
  SyncSideButtons();
  SetupStatusBar();
  DrawSite1->SetVisible(true);
  FormResize();
  if (DrawSite1->CanFocus()) DrawSite1->SetFocus();
  RefreshProfileList();
}

// Replaces everything on the site without saving it; callers that switch labels run CommitLabel
// first.
void TfrmLayout::LoadLabel() {
  if (!FDocument) return;
  // The steps refer to objects that are destroyed below, so they can't be recorded any more.
  FKeyMoveRun.Discard();
  TPaperInfo* paper = FDocument->GetPaperInfo();
  const int labelNo = FDocument->CurrentLabelNo();
  PaperSite1->SetPaper(paper);
  // Only with separately designed labels does the miniature choose a label; otherwise it is for
  // viewing.
  if (FDocument->SeparatelyDesign()) {
    CheckPaperSiteFace(PaperSite1, labelNo);
    PaperSite1->SetEnabled(true);
  } else {
    PaperSite1->SetEnabled(false);
  }
  // Stays a default face when there is no paper or the number is out of range.
  TFaceInfo face;
  if (paper && labelNo >= 0 && labelNo < paper->GetFaceCount()) paper->GetFaceInfo(labelNo, face);
  FaceInfo.Assign(&face);
  SetupSiteSize();
  // Ghosts and pivots may refer to the objects, so they go before DestroyComponents frees them.
  if (GhostList()->Site() == DrawSite1) GhostList()->CancelGhosts();
  DrawSite1->ClearPivots();
  DrawSite1->DestroyComponents();
  ::ShowPaperImages(DrawSite1, FDocument);
  SetModified(false);
  ClearUndoSteps();
  TDOList objects;
  FDocument->ReadLabelObjects(labelNo, objects);
  for (TDrawObject* o : objects) {
    o->SetPopupMenu(popupObject);
    // Makes the site the owner, so the next DestroyComponents frees the object; AddObject alone
    // puts it among the drawn ones.
    DrawSite1->InsertComponent(o);
    DrawSite1->AddObject(o);
  }
  // Filling the site is no edit by the user: without this reset, CommitLabel would write back a
  // label nobody touched and undo could take apart the loading. The flag is cleared again below
  // because taking over a profile may set it too.
  SetModified(false);
  ClearUndoSteps();
  SyncProfileFromObjects();
  SetModified(false);
  // The new label may be smaller than the last one, so guides beyond its edges are dropped.
  FDocument->Guide().RemoveOutside(Rect(0, 0, DrawSite1->LogWidth(), DrawSite1->LogHeight()));
  SyncSideButtons();
  RunMainAction("actPaperInfoToPrinter");
  FormResize();
  DrawSite1->Invalidate();
}

void TfrmLayout::SetupSiteSize() {
  TRect r;
  FaceInfo.GetBleedRect(r);
  // Moves the bleed to the origin, so Right and Bottom become its width and height. The rulers
  // count whole millimetres: 500 units give a length of 50.
  OffsetRect(r, -r.Left, -r.Top);
  rlrVertical->SetRulerLength(r.Bottom / 10);
  rlrHorizontal->SetRulerLength(r.Right / 10);
  DrawSite1->SetLogSize(r.Right, r.Bottom);
}

void TfrmLayout::CommitLabel() {
  if (!FDocument || !IsModified()) return;
  // An open run is closed and ghosts are cancelled before the objects are collected, so nothing
  // half done is written.
  EndKeyMoveRun();
  GhostList()->CancelGhosts();
  TDOList all;
  DrawSite1->GetObjects(all, false);
  // Undo doesn't reach back past a save: the steps belong to the state of the site before it.
  ClearUndoSteps();
  TDOList stored;
  // Paper images are left out because LoadLabel puts them on the site anew from the document;
  // stored, they would appear twice.
  for (TDrawObject* o : all)
    if (o->LayerGroup() != kPaperImageLayer) stored.Add(o);
  FDocument->WriteLabelObjects(FDocument->CurrentLabelNo(), stored);
  SetModified(false);
}

bool TfrmLayout::IsModified() const { return DrawSite1->Modified(); }
void TfrmLayout::SetModified(bool Value) { DrawSite1->SetModified(Value); }

void TfrmLayout::ShowSide(bool Back) {
  if (!FDocument) return;
  const int side = Back ? 1 : 0;
  if (FDocument->CurrentSheetNo() == side || side >= FDocument->GetSheetCount()) {
    // The click may have pressed a button for a side that is already shown or doesn't exist, so
    // the buttons are set back to the document's state.
    SyncSideButtons();
    return;
  }
  // Has to run before the sheet number changes, because CommitLabel writes to whatever label is
  // current.
  CommitLabel();
  // Front and back may number the same label differently, so the old number is kept and translated
  // once the other sheet is current.
  const int carried = FDocument->SeparatelyDesign() ? FDocument->CurrentLabelNo() : -1;
  FDocument->SetCurrentSheetNo(side);
  if (FDocument->SeparatelyDesign() && carried >= 0)
    FDocument->SetCurrentLabelNo(OtherSideLabelIndex(carried, FDocument->GetPaperInfo(), *FDocument));
  LoadLabel();
  DrawSite1->Repaint();
}

void TfrmLayout::ShowLabel(int LabelNo) {
  // Returning early for the current label also avoids a reload, which would lose the undo steps.
  if (!FDocument || LabelNo < 0 || LabelNo == FDocument->CurrentLabelNo()) return;
  CommitLabel();
  FDocument->SetCurrentLabelNo(LabelNo);
  LoadLabel();
}

void TfrmLayout::SyncSideButtons() {
  if (!FDocument) return;
  (FDocument->CurrentSheetNo() != 0 ? btnReverse : btnFront)->SetDown(true);
  if (TPaperInfo* paper = FDocument->GetPaperInfo())
    (paper->Landscape() ? btnPaperHorizontal : btnPaperVertical)->SetDown(true);
  (FDocument->SeparatelyDesign() ? btnPaperSeparatelyOn : btnPaperSeparatelyOff)->SetDown(true);
}

bool TfrmLayout::DropImageFile(const AnsiString& FileName) {
  try {
    TPictureEx picture;
    if (!LoadPictureFile(this, &picture, FileName)) return false;
    auto image = std::make_unique<TLOImageV3>();
    image->SetImageSource(isFile);
    image->SetPicture(&picture);
    // Needs the picture already set, as it sizes the object to it.
    image->FitToPicture();
    return InsertNewObject(DrawSite1, image.release(), false, false);
  } catch (const std::exception&) {
    return false;
  }
}

// --- painting --------------------------------------------------------------------

void TfrmLayout::PaintAfter() {
  TCanvas* c = DrawSite1->GetCanvas();
  const TRect label = Rect(0, 0, DrawSite1->LogWidth(), DrawSite1->LogHeight());
  // Without a clear brush the Rectangle below would fill the label and hide the objects, which are
  // painted before this runs.
  c->Brush().SetStyle(bsClear);
  auto pen = [c](TPenMode Mode, TPenStyle Style, TColor Color) {
    c->Pen().SetMode(Mode);
    c->Pen().SetStyle(Style);
    // Width 0 is drawn one pixel wide at any zoom.
    c->Pen().SetWidth(0);
    c->Pen().SetColor(Color);
  };
  // White in XOR mode inverts what lies beneath, so the face's outline shows on light and dark
  // objects alike.
  pen(pmXor, psSolid, clWhite);
  FaceInfo.Draw(*c, true, false);
  if (FDocument) {
    const TGrid& grid = FDocument->Grid();
    if (grid.LineShape())
      pen(pmCopy, psDot, TColor(0xC0C0C0));
    else
      pen(pmCopy, psSolid, TColor(0xFF0000));
    grid.Draw(*c, label);
    pen(pmCopy, psDot, TColor(0xFF0000));
    FDocument->Guide().Draw(*c, label);
  }
  pen(pmCopy, psSolid, clBlack);
  c->Rectangle(label);
  pen(pmCopy, psDot, TColor(0x808080));
  FaceInfo.DrawTrimLine(*c, true);
}

// --- zoom ------------------------------------------------------------------------

int TfrmLayout::ZoomScale() const { return DrawSite1->Scaler()->Scale(); }

bool TfrmLayout::AutoZoom() const {
  TCustomAction* a = FindAction("actAutoScale");
  return a && a->Checked();
}

// 0 means automatic; any other value is a fixed percentage. FormResize at the end computes the
// fitting scale or brings back the scroll bars, depending on the checks set here.
void TfrmLayout::SetZoom(int Percent) {
  TCustomAction* item = nullptr;
  if (Percent == 0) {
    item = FindAction("actAutoScale");
  } else {
    DrawSite1->Scaler()->SetScale(Percent);
    item = FindAction(Format("act%d", {Percent}));
  }
  if (item) {
    item->SetChecked(true);
  } else {
    // A percentage without an action of its own must leave no step checked, nor automatic zoom,
    // which would replace the scale at once.
    for (int step : ZoomSteps)
      if (TCustomAction* a = FindAction(Format("act%d", {step}))) a->SetChecked(false);
    if (TCustomAction* a = FindAction("actAutoScale")) a->SetChecked(false);
  }
  btnAutoScale->SetDown(AutoZoom());
  FormResize();
}

void TfrmLayout::Magnify() {
  // Takes the first step above the current scale, which after an automatic fit can lie between two
  // steps. Both this and Reduce need ZoomSteps in ascending order.
  for (int step : ZoomSteps)
    if (step > ZoomScale()) {
      SetZoom(step);
      return;
    }
}

void TfrmLayout::Reduce() {
  int found = 0;
  for (int step : ZoomSteps)
    if (step < ZoomScale()) found = step;
  // At the smallest step found stays 0, and passing that on would switch to automatic zoom.
  if (found) SetZoom(found);
}

void TfrmLayout::Resize() {
  THostedView::Resize();
  // A resize can arrive during construction, before the canvas exists.
  if (DrawSite1) FormResize();
}

void TfrmLayout::FormResize() {
  if (!ExScrollBox1 || !DrawSite1) return;
  TControlScrollBar* h = ExScrollBox1->HorzScrollBar();
  TControlScrollBar* v = ExScrollBox1->VertScrollBar();
  if (AutoZoom()) {
    // Hidden before the client area is measured; a visible bar would take its width from the fit.
    h->SetVisible(false);
    v->SetVisible(false);
    TRect r = ExScrollBox1->ClientRect();
    InflateRect(r, -ExScrollBox1->Edge(), -ExScrollBox1->Edge());
    // An empty area or label has no fitting scale, so the current one stays. Otherwise at least 1
    // percent is used, however small the window.
    if (r.Width() > 0 && r.Height() > 0 && DrawSite1->LogWidth() > 0 && DrawSite1->LogHeight() > 0)
      DrawSite1->Scaler()->SetScale(std::max(1, DrawSite1->GetFitScale(DrawSite1->Canvas(), r, true, true)));
  } else {
    ExScrollBox1->SetAutoScroll(false);
    // Scrolling starts again from the corner; the object is brought back into view at the end.
    h->SetPosition(0);
    v->SetPosition(0);
    ExScrollBox1->SetAutoScroll(true);
    h->SetVisible(true);
    v->SetVisible(true);
  }
  ExScrollBox1->UpdateScrollBars();
  ExScrollBox1->AdjustBaseControl();
  TDOList selected;
  DrawSite1->GetObjects(selected, true);
  // Changing the size or zoom could otherwise leave the object being worked on outside the view.
  if (selected.Count() > 0) ScrollIntoView(selected.Items(0));
}

void TfrmLayout::ScrollIntoView(TDrawObject* Obj) {
  const TRect r = Obj->BoundsRect();
  // With a client size of 400, a start of 350 and a size of 100 scrolls by 50, just enough to show
  // the end. For an object larger than the view, min stops at its start: start 30 and size 500
  // scroll by 30.
  auto scroll = [](TControlScrollBar* bar, int start, int size) {
    const int client = bar->ClientSize();
    if (start < 0)
      bar->SetPosition(bar->Position() + start);
    else if (start + size > client)
      bar->SetPosition(bar->Position() + std::min(start, start + size - client));
  };
  // The site's Left already includes the scrolling, so the sum is a position within the visible
  // area.
  scroll(ExScrollBox1->HorzScrollBar(), DrawSite1->Left() + r.Left, r.Width());
  scroll(ExScrollBox1->VertScrollBar(), DrawSite1->Top() + r.Top, r.Height());
  ExScrollBox1->AdjustBaseControl();
}

void TfrmLayout::ZoomChanged() {
  // The site has a new size in pixels, so it is placed again before the rulers take over its
  // offset and scale.
  ExScrollBox1->AdjustBaseControl();
  Shadow1->Invalidate();
  RulersFollowSite();
}

// --- keys and the mouse on the canvas -------------------------------------------

void TfrmLayout::SiteKeyDown(uint16_t& Key, TShiftState Shift) {
  if (!IsArrowKey(Key)) {
    if (!IsModifierKey(Key)) EndKeyMoveRun();
    return;
  }
  // One millimetre per key press, or a tenth with Shift.
  const int step = Shift.Contains(ssShift) ? 1 : 10;
  switch (Key) {
    case VK_LEFT: MoveSelection(-step, 0); break;
    case VK_RIGHT: MoveSelection(step, 0); break;
    case VK_UP: MoveSelection(0, -step); break;
    default: MoveSelection(0, step); break;
  }
  Key = 0;
}

void TfrmLayout::MoveSelection(int DX, int DY) {
  TDOList selected;
  DrawSite1->GetObjects(selected, true);
  if (selected.Count() == 0) return;
  // Must come before the move, so that a new run's actions see the old positions. Later presses
  // with the same selection continue the run.
  FKeyMoveRun.Begin(selected);
  for (TDrawObject* o : selected) {
    if (!o->Movable()) continue;
    IPtr<IDOEncloseBounds> bounds;
    if (QueryObjectInterface(o, bounds)) bounds->MoveBy(DX, DY);
  }
  // Applied after each press, so objects pushed over the label's edge come back at once and the
  // run never stores them outside.
  KeepObjectsInside(selected, Rect(0, 0, DrawSite1->LogWidth(), DrawSite1->LogHeight()));
  for (TDrawObject* o : selected) DrawSite1->UpdateObjectBounds(o);
  // Set by hand because the run reaches the undo list only when it ends; CommitLabel would skip
  // the label otherwise.
  DrawSite1->SetModified(true);
  DrawSite1->UpdatePivots();
}

void TfrmLayout::EndKeyMoveRun() { FKeyMoveRun.End(); }

void TfrmLayout::SiteMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  EndKeyMoveRun();
  // Guides can be picked up only with the select tool; while another tool is active the press
  // belongs to that tool.
  if (Button != mbLeft || !IsSelecting()) return;
  const int guide = GuideAt(X, Y);
  if (guide >= 0) StartGuideDrag(guide);
  (void)Shift;
}

void TfrmLayout::SiteMouseMove(TShiftState Shift, int X, int Y) {
  MoveRulerMarkers(X, Y);
  // During a drag the move belongs to the guide alone, and the cursor keeps its shape.
  if (FDraggedGuide >= 0) {
    GuideDragMove(Shift, X, Y);
    return;
  }
  const int guide = GuideAt(X, Y);
  TCursor cursor = crDefault;
  if (guide >= 0 && GhostList()->Count() == 0) {
    TPoint p;
    FDocument->Guide().GetPosition(guide, p);
    cursor = p.X != 0 ? crSizeWE : crSizeNS;
  }
  // The cursor is touched only over a guide or just after leaving one, so a cursor set by a tool
  // survives.
  if (guide >= 0 || DrawSite1->Cursor() == crSizeWE || DrawSite1->Cursor() == crSizeNS)
    DrawSite1->SetCursor(cursor);
}

void TfrmLayout::SiteMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FDraggedGuide >= 0 && Button == mbLeft) GuideDragEnd(Shift, X, Y);
}

bool TfrmLayout::IsSelecting() const {
  TGhostList* ghosts = GhostList();
  // Exactly one ghost, and of the selecting kind: any other ghost means a different tool is at
  // work.
  return ghosts->Count() == 1 && dynamic_cast<TSelectGhost*>(ghosts->Ghosts(0)) != nullptr;
}

void TfrmLayout::SnapPoint(TPoint P, TPoint& Delta, TShiftState Shift) {
  Delta = {0, 0};
  // Alt switches snapping off and leaves a delta of zero.
  if (Shift.Contains(ssAlt) || !FDocument) return;
  TPoint tolerance;
  // Guides attract within 10 screen pixels at any zoom; subtracting the converted origin leaves
  // the bare distance.
  DrawSite1->DeviceToLogical(Point(10, 0), tolerance);
  TPoint origin;
  DrawSite1->DeviceToLogical(Point(0, 0), origin);
  TPoint g, r;
  FDocument->Guide().GetSnapDelta(P, tolerance.X - origin.X, g);
  FDocument->Grid().GetSnapDelta(P, r);
  // Each axis is decided alone: the grid's delta stands unless the guide's is smaller. Grid (4,-3)
  // and guide (-2,6) give (-2,-3).
  Delta = r;
  if (Magnitude(g.X) < Magnitude(Delta.X)) Delta.X = g.X;
  if (Magnitude(g.Y) < Magnitude(Delta.Y)) Delta.Y = g.Y;
}

// --- idle ------------------------------------------------------------------------

void TfrmLayout::IdleUpdate() {
  if (!FDocument) return;
  DrawSite1->UpdatePivots();
  UpdateStatusBar(false);
  SyncToolToSelection();
  // No ghost means no tool is waiting for the mouse, so a leftover cross cursor goes and the
  // select button is shown pressed.
  if (GhostList()->Count() == 0) {
    if (DrawSite1->Cursor() == crCross) DrawSite1->SetCursor(crDefault);
    if (btnSelectTool && !btnSelectTool->Down()) btnSelectTool->SetDown(true);
  }
  MoveModeIdle();
  if (TCustomAction* automatic = FindAction("actAutoScale")) btnAutoScale->SetDown(automatic->Checked());
}


// --- hooks and lifecycle --------------------------------------------------------

void TfrmLayout::RegisterHooks(bool On) {
  TLOCreatorHooks& hooks = LOCreatorHooks();
  if (On) {
    SetNewObjectStyleHandler(this, [this](TDrawObject* Obj) { ApplyNewObjectStyle(Obj); });
    // Captures nothing of this window, so it may stay in place after the window is gone, unlike
    // the two handlers around it.
    hooks.ResetMoveModes = [] {
      TMoveModeOptions& options = MoveModeOptions();
      options.CircumMode = options.RotateOnMove = options.ParallelOnly = false;
    };
    SetSnapHandler(this, [this](TUniversalGhost*, TPoint P, TPoint& Delta) {
      // The keyboard is asked at the moment of snapping, since the ghost passes no shift state.
      SnapPoint(P, Delta, KeyboardShiftState());
    });
    FHooksRegistered = true;
  } else if (FHooksRegistered) {
    // Another window may hold the hooks by now: only our own go.
    SetNewObjectStyleHandler(this, nullptr);
    SetSnapHandler(this, nullptr);
    // Makes a second release harmless: DoClose releases the hooks and the destructor asks again.
    FHooksRegistered = false;
  }
}

void TfrmLayout::Activate() {
  THostedView::Activate();
  // Another layout window may have taken the hooks meanwhile, so the one that becomes active
  // claims them again.
  RegisterHooks(true);
}

void TfrmLayout::Deactivate() {
  THostedView::Deactivate();
  // The release of the mouse button may never arrive here now, and the drag would stay open.
  if (FDraggedGuide >= 0) EndGuideDrag();
}

void TfrmLayout::DoClose(TCloseAction& Action) {
  THostedView::DoClose(Action);
  // The close was refused, so the window must keep its hooks and its run.
  if (Action == caNone) return;
  Action = caFree;
  EndKeyMoveRun();
  if (GhostList()->Site() == DrawSite1) GhostList()->CancelGhosts();
  RegisterHooks(false);
  // Automatic zoom is stored as 0 and not as the percentage it happened to give, so the next
  // window fits itself anew.
  RememberedScale = AutoZoom() ? 0 : ZoomScale();
  SaveDefaultStyle(DefaultStyle);
}

// --- profiles ----------------------------------------------------------------------

bool TfrmLayout::FindProfileLink(GUID& Guid) {
  TDOList all;
  DrawSite1->GetObjects(all, false);
  // The first object with a link decides; when there is none, Guid is left unchanged.
  for (TDrawObject* o : all) {
    IPtr<IDOProfileLink> link;
    if (QueryObjectInterface(o, link)) {
      link->GetProfileGuid(Guid);
      return true;
    }
  }
  return false;
}

void TfrmLayout::ApplyProfileToObjects() {
  if (!FDocument) return;
  const GUID guid = FDocument->Profile().Guid();
  TDOList all;
  DrawSite1->GetObjects(all, false);
  for (TDrawObject* o : all) {
    IPtr<IDOProfileLink> link;
    if (QueryObjectInterface(o, link)) link->SetProfileGuid(guid);
  }
}


void TfrmLayout::SyncProfileFromObjects() {
  GUID guid{};
  if (!FDocument || !FindProfileLink(guid)) return;
  int index = FindProfileRecord(guid);
  // A link to a profile the database doesn't know falls back to the first record. With an empty
  // database the read below fails and the document keeps its profile.
  if (index < 0) index = 0;
  TProfileInfo2 record;
  if (ReadProfileRecord(index, record)) FDocument->SetProfileInfo(record);
  RefreshProfileList();
}

void TfrmLayout::AdoptPastedProfile(const TDOList& List) {
  if (!FDocument) return;
  for (TDrawObject* o : List) {
    IPtr<IDOProfileLink> link;
    if (!QueryObjectInterface(o, link)) continue;
    GUID guid{};
    link->GetProfileGuid(guid);
    const int index = FindProfileRecord(guid);
    TProfileInfo2 record;
    // The first pasted object whose profile is known decides for the whole document. Those before
    // it with unknown profiles get the document's link, and ApplyProfileToObjects finally brings
    // every linked object on the site to the same one.
    if (index >= 0 && ReadProfileRecord(index, record)) {
      FDocument->SetProfileInfo(record);
      RefreshProfileList();
      break;
    }
    link->SetProfileGuid(FDocument->Profile().Guid());
  }
  ApplyProfileToObjects();
}

void TfrmLayout::ProfileChange() {
  if (FProfileGuard || !FDocument) return;
  // While the guard is up, RefreshProfileList does nothing, so the list can't be rebuilt under the
  // selection being handled. Both exits must lower it again, or the list would stay frozen.
  ++FProfileGuard;
  try {
    TProfileInfo2 record;
    if (cmbProfile->ItemIndex() >= 0 && ReadProfileRecord(cmbProfile->ItemIndex(), record)) {
      FDocument->SetProfileInfo(record);
      ApplyProfileToObjects();
      ChangeFields();
    }
  } catch (...) {
    --FProfileGuard;
    throw;
  }
  --FProfileGuard;
}

void TfrmLayout::ChangeFields() {
  if (!FDocument) return;
  // A hook replaces the standard filling altogether; the label counts as modified either way.
  if (ChangeFieldsHook) {
    ChangeFieldsHook(*this);
  } else {
    TDOList all;
    DrawSite1->GetObjects(all, false);
    FillObjectsFromProfile(all, FDocument->Profile(), true, true);
  }
  DrawSite1->SetModified(true);
  DrawSite1->Invalidate();
}

TProfileDialogHook& ProfileDialogHook() {
  static TProfileDialogHook hook;
  return hook;
}

void TfrmLayout::ProductCommand() {
  if (!FDocument) return;
  EndKeyMoveRun();
  GUID linked{};
  const bool hasLink = FindProfileLink(linked);
  TProfileInfo2 profile;
  // The dialog works on a copy, so a cancelled one leaves the document's profile alone.
  profile.Assign(&FDocument->Profile());
  // The list shows the database as the dialog left it, whatever the answer.
  struct Refresh {
    TfrmLayout* Form;
    // Runs on each way out, an exception from the dialog included.
    ~Refresh() { Form->RefreshProfileList(); }
  } refresh{this};
  // A null pointer tells the dialog that no object on the label is linked to a profile.
  const GUID* field = hasLink ? &linked : nullptr;
  TProfileDialogHook& dialog = ProfileDialogHook();
  switch (dialog ? dialog(this, profile, field) : ShowProfileRegistration(this, profile, field)) {
    case pcChosen:
      FDocument->SetProfileInfo(profile);
      ApplyProfileToObjects();
      ChangeFields();
      break;
    case pcReplaced:
      // Differs from pcChosen only in leaving the contents of the objects as they are; just the
      // links follow the new profile.
      FDocument->SetProfileInfo(profile);
      ApplyProfileToObjects();
      break;
    case pcKept: break;
  }
}

void TfrmLayout::RefreshProfileList() {
  if (FProfileGuard) return;
  // Keeps a change event caused by rebuilding the list from reaching ProfileChange and being taken
  // for the user's choice.
  ++FProfileGuard;
  TProfileDB2& db = GlobalProfileDB();
  int count = 0;
  try {
    count = db.GetCount();
  } catch (const std::exception&) {
    count = 0;
  }
  cmbProfile->Items()->Clear();
  // Blank entries suffice, because drawing reads each record by its index; only the count has to
  // be right.
  for (int i = 0; i < count; ++i) cmbProfile->Items()->Add("");
  // No document or an unknown profile gives -1, which leaves nothing selected.
  cmbProfile->SetItemIndex(FDocument ? FindProfileRecord(FDocument->Profile().Guid()) : -1);
  --FProfileGuard;
}

// --- the main window's parts -------------------------------------------------------

TComponent* TfrmLayout::MainComponent(const AnsiString& Name) const {
  // The main window owns this one, so its parts are found by name through the owner; without an
  // owner there are none.
  return Owner() ? Owner()->FindComponent(Name) : nullptr;
}

TBasicAction* TfrmLayout::MainAction(const AnsiString& Name) const {
  return dynamic_cast<TBasicAction*>(MainComponent(Name));
}

bool TfrmLayout::RunMainAction(const AnsiString& Name) {
  auto* action = dynamic_cast<TCustomAction*>(MainAction(Name));
  if (!action) return false;
  // Enabled may be out of date until the action's update handler has run. False means the action
  // is absent, disabled or wasn't handled.
  action->Update();
  if (!action->Enabled()) return false;
  return action->Execute();
}
