/*
 * Shows a whole label sheet with its label positions, and lets the user pick, drag, copy and clear
 * labels, switch sides and manage sheets. The document in FLabelData holds the data and the
 * current label and sheet numbers; edits to labels and to the set of sheets go there first, and
 * LoadDocument then rebuilds DrawSite1 from it. A drag runs from mouse down through move and key
 * events to mouse up, sharing FDragSourceFace and FHoverFace, which are -1 when idle. Commands are
 * actions found by name, here or in the main window, so they must exist before menus and zoom look
 * them up.
 */
#include "editor/sheet_window.h"

#include "editor/sheet_arrange_bar.h"
#include <filesystem>

#include "base/app_frame.h"
#include "editor/help_topics.h"
#include "base/interface_base.h"
#include "editor/layout_operations.h"
#include "editor/layout_window.h"
#include "label/document.h"
#include "label/label_positions.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "layout/site/lo_interfaces.h"
#include "paper/extra_paper_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/application.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/shortcuts.h"
#include "printing/paper_view.h"

VN_PUBLISHED(TfrmSheet) {}

// Carries the zoom from a closed window to the next one: a percentage, or 0 for automatic fit,
// which is also what the first window gets.
int TfrmSheet::RememberedScale = 0;

namespace {

constexpr TColor kSiteBackground = TColor(0xCC9966);

// A label position that shows where a dragged label would go.
class TSheetFace : public TLOFace {
 public:
  using TLOFace::TLOFace;
  // 0 draws nothing, 1 a solid blue frame for a copy, 2 a dashed red one for a move.
  int DropMark = 0;

 protected:
  void Paint() override {
    TLOFace::Paint();
    if (DropMark == 0) return;
    TCanvas* c = Canvas();
    // A clear brush keeps Rectangle from filling over the label's contents.
    c->Brush().SetStyle(bsClear);
    c->Pen().SetMode(pmCopy);
    c->Pen().SetStyle(DropMark == 2 ? psDash : psSolid);
    c->Pen().SetWidth(3);
    c->Pen().SetColor(DropMark == 2 ? clRed : clBlue);
    c->Rectangle(Rect(1, 1, Width() - 1, Height() - 1));
  }
};

// Null when the face is of another class, so callers test the result.
TSheetFace* SheetFace(TDrawSite* Site, int Index) { return dynamic_cast<TSheetFace*>(GetFaceObject(Site, Index)); }

// Gives an empty rectangle when there is no document, no paper or no such label; as an offset that
// means no shift.
TRect BleedRectOf(TLabelData* Doc, int LabelNo) {
  TRect r{};
  if (TPaperInfo* paper = Doc ? Doc->GetPaperInfo() : nullptr)
    if (LabelNo >= 0 && LabelNo < paper->GetFaceCount()) paper->GetFaceBleedRect(LabelNo, r);
  return r;
}

// Frees what it holds on every path.
struct TFreeList {
  TDOList List;
  ~TFreeList() { List.FreeObjects(); }
};

// Any answer other than Yes counts as a refusal.
bool Ask(const AnsiString& Text) { return AppMessageBoxText(Text, {bkYes, bkNo}, 0, 1) == mrYes; }

}  // namespace

// The name depends on the program file: Card.exe registers "Card.SheetLabel", so a copy of the
// program under another file name does not share labels with it.
uint16_t SheetLabelFormat() {
  // Registered once, before the configured title exists: the program file's name.
  static const uint16_t format = [] {
    AnsiString exe = Application ? Application->ExeName() : AnsiString();
    // The second byte of a Shift-JIS character can equal a backslash, which would look like a path
    // separator; UTF-8 has no such bytes, so the stem is cut from that form.
    AnsiString title = vn::Utf8ToSjis(std::filesystem::path(vn::SjisToUtf8(exe)).stem().string());
    return RegisterClipboardFormat(title + ".SheetLabel");
  }();
  return format;
}

// Packs a label size into an object name of fixed length, 4 + 8 + 8 = 20 characters. 910 by 550
// becomes "Size0000038e00000226", which still has the form of a valid component name.
AnsiString LabelSizeName(int Width, int Height) {
  return Format("Size%.8x%.8x", {static_cast<int>(Width), static_cast<int>(Height)});
}

// The inverse of LabelSizeName. Width and Height are left untouched when the name does not have
// that form.
bool ParseLabelSizeName(const AnsiString& Name, int& Width, int& Height) {
  if (Name.size() != 20 || Name.compare(0, 4, "Size") != 0) return false;
  // std::stoul throws when it finds no digits and also accepts blanks and signs, so each character
  // is checked first.
  for (size_t i = 4; i < 20; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(Name[i]))) return false;
  Width = static_cast<int>(std::stoul(Name.substr(4, 8), nullptr, 16));
  Height = static_cast<int>(std::stoul(Name.substr(12, 8), nullptr, 16));
  return true;
}

// Differences up to 20 units count as the same size: widths 910 and 930 match, 910 and 931 do not.
// Either direction alone is enough to differ.
bool LabelSizesDiffer(const TRect& A, const TRect& B) {
  return std::abs(A.Width() - B.Width()) > 20 || std::abs(A.Height() - B.Height()) > 20;
}

TfrmSheet::TfrmSheet(TComponent* Owner) : THostedView(Owner) {
  // The window this one replaces closes only once this one is hosted.
  if (TComponent* replaced = Owner ? Owner->FindComponent("frmSheet") : nullptr) replaced->SetName("");
  // Names are unique within an owner, so this one can be taken only after the replaced window has
  // given it up.
  SetName("frmSheet");
  if (auto* main = dynamic_cast<TControl*>(Owner)) SetFont(main->Font());
  SetCaption("シート表示"_sj);
  SetClientSize(780, 540);
  SetHelpContext(hcSheetWindow);
  CreateCommands();
  CreateMenus();
  CreateBars();
  CreateCanvas();
  ClearUndoSteps();
  SwitchOffUndoRepeat();
  // Needs the zoom actions and DrawSite1, so it follows CreateCommands and CreateCanvas.
  SetZoom(RememberedScale);
  // Called only for its effect: the format is registered from here on.
  SheetLabelFormat();
}

TfrmSheet::~TfrmSheet() {
  // The ghost list is not this window's own, so a drag is cancelled only if it runs on this site,
  // and before the site goes away.
  if (GhostList()->Site() == DrawSite1) GhostList()->CancelGhosts();
}

TComponent* TfrmSheet::MainComponent(const AnsiString& Name) const {
  return Owner() ? Owner()->FindComponent(Name) : nullptr;
}

TAction* TfrmSheet::FindAction(const AnsiString& Name) const {
  for (int i = 0; i < ActionList1->ActionCount(); ++i)
    if (ActionList1->Actions(i)->Name() == Name) return dynamic_cast<TAction*>(ActionList1->Actions(i));
  return nullptr;
}

bool TfrmSheet::RunMainAction(const AnsiString& Name) {
  auto* action = dynamic_cast<TCustomAction*>(MainComponent(Name));
  if (!action) return false;
  // Refreshes the enabled state first, so the test below sees the present situation and not that
  // of the last idle update.
  action->Update();
  return action->Enabled() && action->Execute();
}

// The window's own action wins. The main window is asked only when the name is unknown here, not
// when the action here is disabled.
bool TfrmSheet::RunAction(const AnsiString& Name) {
  TAction* action = FindAction(Name);
  if (!action) return RunMainAction(Name);
  action->Update();
  return action->Enabled() && action->Execute();
}

// --- commands and menus -------------------------------------------------------------

void TfrmSheet::CreateCommands() {
  ActionList1 = new TCustomActionList(this);
  ActionList1->SetName("ActionList1");
  // Run and Enabled may both be left out. When Enabled is given it is asked again at each update.
  // The action is returned so that a caller can set more on it.
  auto make = [this](const char* Name, const AnsiString& Category, const AnsiString& Caption,
                     std::function<void()> Run, std::function<bool()> Enabled = {}, TShortCut Key = 0) {
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCategory(Category);
    a->SetCaption(Caption);
    a->SetShortCut(Key);
    a->SetActionList(ActionList1);
    if (Run) a->SetOnExecute([Run = std::move(Run)](TObject*) { Run(); });
    if (Enabled) a->SetOnUpdate([a, Enabled = std::move(Enabled)](TObject*) { a->SetEnabled(Enabled()); });
    return a;
  };
  // DrawSite1 does not exist yet at this point; the lambda reads the field when an action updates,
  // and only once a document is set. The site is enabled only while labels have separate designs.
  auto siteOn = [this] { return FLabelData && DrawSite1->Enabled(); };
  // No handler: never enabled.
  make("actUndo", "編集"_sj, "取り消し(&U)"_sj, {}, {}, ShortCut('Z', {ssCtrl}));
  make("actRedo", "編集"_sj, "やり直し(&R)"_sj, {}, {}, ShortCut('Z', {ssShift, ssCtrl}));
  make(
      "actCut", "編集"_sj, "切り取り(&T)"_sj, [this] { CutLabel(); },
      [this, siteOn] { return siteOn() && LabelHasObjects(EffectiveLabelIndex()); }, ShortCut('X', {ssCtrl}));
  make(
      "actCopy", "編集"_sj, "コピー(&C)"_sj, [this] { CopyLabel(); },
      [this, siteOn] { return siteOn() && LabelHasObjects(FLabelData->CurrentLabelNo()); },
      ShortCut('C', {ssCtrl}));
  make(
      "actPaste", "編集"_sj, "貼り付け(&P)"_sj, [this] { PasteLabel(); },
      [siteOn] { return siteOn() && Clipboard()->HasFormat(SheetLabelFormat()); }, ShortCut('V', {ssCtrl}));
  // Unlike cut, copy and paste, this also works while all labels share one design;
  // EffectiveLabelIndex then gives label 0.
  make(
      "actClear", "編集"_sj, "クリア(&D)"_sj, [this] { ClearLabel(); },
      [this] { return FLabelData && LabelHasObjects(EffectiveLabelIndex()); }, ShortCut(VK_DELETE, {}));
  // Deleting or moving a sheet needs at least two of them.
  auto several = [this] { return FLabelData && FLabelData->GetSheetCount() > 1; };
  auto any = [this] { return FLabelData != nullptr; };
  make(
      "actAddSheet", "シート"_sj, "ラベルシートの追加(&A)"_sj, [this] { AddSheet(); }, any);
  make(
      "actDelSheet", "シート"_sj, "ラベルシートの削除(&D)..."_sj, [this] { DeleteSheet(); }, several);
  make(
      "actCopySheet", "シート"_sj, "ラベルシートの複写(&C)..."_sj, [this] { CopySheet(); }, any);
  make(
      "actMoveSheet", "シート"_sj, "ラベルシートの移動(&M)..."_sj, [this] { MoveSheet(); }, several);
  make(
      "actSheetName", "シート"_sj, "ラベルシートの名前(&N)..."_sj, [this] { RenameSheet(); }, any);
  // The name is built from the percentage, 75 giving "act75", and both SetZoom and the view menu
  // look it up that way. Sharing group 1 with actAutoScale means checking one unchecks the rest.
  for (int step : ZoomSteps) {
    auto* a = new TAction(this);
    a->SetName(Format("act%d", {step}));
    a->SetCategory("表示"_sj);
    a->SetCaption(Format("%d%%", {step}));
    a->SetGroupIndex(1);
    a->SetActionList(ActionList1);
    a->SetOnExecute([this, step](TObject*) { SetZoom(step); });
  }
  make("actAutoScale", "表示"_sj, "自動(&A)"_sj, [this] { SetZoom(0); })->SetGroupIndex(1);
}

void TfrmSheet::CreateMenus() {
  auto menu = [this](const char* Name, std::initializer_list<const char*> Items) {
    auto* m = new TPopupMenu(this);
    m->SetName(Name);
    for (const char* n : Items) {
      auto* item = new TMenuItem(this);
      if (AnsiString(n) == "-") {
        item->SetCaption("-");
      } else {
        TBasicAction* a = FindAction(n);
        if (!a) a = dynamic_cast<TBasicAction*>(MainComponent(n));
        item->SetAction(a);
        // A command found nowhere leaves a hidden item instead of none, so the positions of the
        // items after it do not shift.
        if (!a) item->SetVisible(false);
      }
      m->Items()->Add(item);
    }
    return m;
  };
  popupEdit = menu("popupEdit", {"actUndo", "actRedo", "-", "actCut", "actCopy", "actPaste", "-", "actClear"});
  popupSheet =
      menu("popupSheet", {"actAddSheet", "actDelSheet", "-", "actCopySheet", "actMoveSheet", "-", "actSheetName"});
  popupView = menu("popupView", {"act25", "act50", "act75", "act100", "act150", "act200", "act400", "actAutoScale",
                                 "-", "actSheet", "actLayout", "-"});
  // Counts on the first eight entries of popupView being the seven scales and the automatic one; a
  // change to that list must change this number.
  for (int i = 0; i < 8; ++i) popupView->Items()->Items(i)->SetRadioItem(true);
  // The two buttons are made later, in CreateBars, so the addresses of the fields are passed and
  // not their present values.
  AddSideMenuItems(popupView, this, &btnFront, &btnReverse, [this](bool Back) { ShowSide(Back); });
  PopupFace = menu("PopupFace", {"actCut", "actCopy", "actPaste", "actClear"});

  tbMenu = CreateMenuBar(84, 22,
                         {{"tbFile", "ファイル(&F)"_sj, dynamic_cast<TPopupMenu*>(MainComponent("popupFile"))},
                          {"tbEdit", "編集(&E)"_sj, popupEdit},
                          {"tbSheet", "ラベルシート(&S)"_sj, popupSheet, false},
                          {"tbView", "表示(&V)"_sj, popupView},
                          {"tbHelp", "ヘルプ(&H)"_sj, dynamic_cast<TPopupMenu*>(MainComponent("popupHelp"))}});
}

void TfrmSheet::CreateBars() {
  tbCommand = new TToolBar(this);
  tbCommand->SetName("tbCommand");
  tbCommand->SetParent(this);
  tbCommand->SetAlign(alTop);
  // Controls aligned to the top stack by their Top value, so this places the toolbar below the
  // menu bar.
  tbCommand->SetTop(tbMenu->Top() + tbMenu->Height());
  tbCommand->SetShowCaptions(true);
  tbCommand->SetFlat(true);
  tbCommand->SetButtonWidth(80);
  tbCommand->SetButtonHeight(24);
  tbCommand->SetHeight(26);
  struct TCommandButton {
    const char* Name;
    AnsiString Caption;
    AnsiString Hint;
    const char* Action;
  };
  int left = 0;
  for (const TCommandButton& b :
       {TCommandButton{"btnNew", "新規"_sj, "新しい名刺シートを開きます"_sj, "actNew"},
        TCommandButton{"btnOpen", "開く"_sj, "保存されているデータを開きます"_sj, "actOpen"},
        TCommandButton{"btnSave", "保存"_sj, "編集したデータを保存します"_sj, "actSave"},
        TCommandButton{"btnLayout", "ラベル編集"_sj, "ラベル表示画面に切替えます"_sj, "actLayout"},
        TCommandButton{"btnTemplate", "テンプレート"_sj, "名刺テンプレートを呼び出します"_sj, "actTemplate"},
        TCommandButton{"btnPrint", "印  刷"_sj, "名刺シートを印刷します"_sj, "actPrint"},
        TCommandButton{"btnProfile", "プロフィール選択"_sj, "", nullptr}}) {
    auto* button = new TToolButtonEx(this);
    button->SetName(b.Name);
    auto* a = b.Action ? dynamic_cast<TBasicAction*>(MainComponent(b.Action)) : nullptr;
    if (a) button->SetAction(a);
    // Linking an action copies its caption and hint to the button, so the bar's own texts are set
    // afterwards.
    button->SetCaption(b.Caption);
    button->SetHint(b.Hint);
    button->SetShowHint(!b.Hint.empty());
    button->SetLeft(left++);
    button->SetParent(tbCommand);
    // A button whose command the main window lacks, or that names none, like btnProfile, stays
    // hidden and disabled.
    if (!a) {
      button->SetVisible(false);
      button->SetEnabled(false);
    }
  }

  const TSheetArrangeBar bar = CreateSheetArrangeBar(
      this,
      [this](const AnsiString& Action) {
        RunMainAction(Action);
        // The click has already pressed the button. If the command was refused or changed nothing,
        // this puts the buttons back to what the document says.
        SyncButtons();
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

void TfrmSheet::CreateCanvas() {
  TabControl1 = new TTabControl(this);
  TabControl1->SetName("TabControl1");
  TabControl1->SetParent(this);
  TabControl1->SetAlign(alClient);
  pnlSite = new TPanel(this);
  pnlSite->SetName("pnlSite");
  pnlSite->SetCaption("");
  pnlSite->SetBevelOuter(bvNone);
  pnlSite->SetParent(TabControl1);
  pnlSite->SetAlign(alClient);
  ExScrollBox1 = new TExScrollBox(this);
  ExScrollBox1->SetName("ExScrollBox1");
  ExScrollBox1->SetColor(kSiteBackground);
  ExScrollBox1->SetParent(pnlSite);
  ExScrollBox1->SetAlign(alClient);
  DrawSite1 = new TDrawSite(this);
  DrawSite1->SetName("DrawSite1");
  // 254 units to the inch make one logical unit a tenth of a millimetre.
  DrawSite1->Scaler()->SetUnitDPI(254);
  DrawSite1->SetDoubleBuffered(true);
  DrawSite1->SetBorder(false);
  // Stays hidden until LoadDocument has filled it for a document with paper.
  DrawSite1->SetVisible(false);
  DrawSite1->SetParent(ExScrollBox1);
  Shadow1 = new TShadow(this);
  Shadow1->SetName("Shadow1");
  Shadow1->SetShadowColor(clBlack);
  Shadow1->SetShadowWidth(2);
  Shadow1->SetParent(ExScrollBox1);
  Shadow1->SetParentControl(DrawSite1);
  ExScrollBox1->SetBaseControl(DrawSite1);
  DrawSite1->SetOnMouseDown([this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    SiteMouseDown(Button, Shift, X, Y);
  });
  DrawSite1->SetOnMouseMove([this](TObject*, TShiftState Shift, int X, int Y) { SiteMouseMove(Shift, X, Y); });
  DrawSite1->SetOnMouseUp([this](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
    SiteMouseUp(Button, Shift, X, Y);
  });
  // Key down and key up share one handler because pressing and releasing Shift both change the
  // drop mark during a drag.
  DrawSite1->SetOnKeyDown([this](TObject*, uint16_t& Key, TShiftState Shift) { SiteKey(Key, Shift); });
  DrawSite1->SetOnKeyUp([this](TObject*, uint16_t& Key, TShiftState Shift) { SiteKey(Key, Shift); });
}

// --- the view ----------------------------------------------------------------------

void TfrmSheet::LoadDocument(TLabelData* Document) {
  // Also called with the current document to refresh the view after an edit. A null document
  // leaves the site empty, and one without paper stops before anything is placed.
  ClearUndoSteps();
  FLabelData = Document;
  // A running drag refers to objects on the site, so it is ended before DestroyComponents frees
  // them.
  if (GhostList()->Site() == DrawSite1) GhostList()->CancelGhosts();
  DrawSite1->ClearPivots();
  DrawSite1->DestroyComponents();
  FHoverFace = FDragSourceFace = -1;
  if (!FLabelData) return;
  RefreshTabs();
  TPaperInfo* paper = FLabelData->GetPaperInfo();
  if (!paper) return;
  DrawSite1->SetLogSize(paper->Width(), paper->Height());
  for (int i = 0; i < paper->GetFaceCount(); ++i) {
    TDOList objects;
    FLabelData->ReadLabelObjects(i, objects);
    if (TImagePaperInfo* images = FLabelData->GetImagePaperInfo()) {
      TDOList pictures;
      images->CopyImages(i, pictures);
      // Only the paper's own pictures are turned for landscape here; the label objects are placed
      // as they were read.
      if (paper->Landscape()) RotateObjectsForLandscape(pictures, paper, i, true);
      for (TDrawObject* o : pictures) {
        o->SetLayerGroup(kPaperImageLayer);
        objects.Add(o);
      }
    }
    const TRect bleed = BleedRectOf(FLabelData, i);
    for (TDrawObject* o : objects) {
      // Makes the site the owner, which is how DestroyComponents disposes of the object at the
      // next load.
      DrawSite1->InsertComponent(o);
      IPtr<IDOEncloseBounds> bounds;
      // Label objects are stored relative to their label's corner. With a bleed corner at (140,
      // 110), an object at (20, 30) lands at (160, 140) on the sheet. One that is not movable
      // keeps its own coordinates.
      if (o->Movable() && QueryObjectInterface(o, bounds)) bounds->MoveBy(bleed.Left, bleed.Top);
      // Here the objects are only for show; picking and dragging work on the faces.
      o->SetSelectable(false);
      o->SetEnabled(false);
      DrawSite1->AddObject(o);
    }
  }
  // The factory makes the faces TSheetFace objects; with plain ones the cast in SheetFace would
  // fail and no drop mark would appear.
  AddFaceObjects(DrawSite1, paper, true, false, [](TComponent* Owner) { return new TSheetFace(Owner); });
  // With one shared design there is no single label to pick, so the site is switched off; the edit
  // commands read this state too.
  DrawSite1->SetEnabled(FLabelData->SeparatelyDesign());
  if (DrawSite1->Enabled()) CheckFaceObject(DrawSite1, FLabelData->CurrentLabelNo());
  for (int i = 0; i < GetFaceObjectCount(DrawSite1); ++i) {
    TLOFace* face = GetFaceObject(DrawSite1, i);
    face->SetPopupMenu(PopupFace);
    face->SetOnDblClick([this](TObject*) { RunMainAction("actLayout"); });
    // The left button reaches the site's own handler; the right one only the face.
    face->SetOnMouseDown([this, face](TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
      // The face reports positions relative to itself. A click at (5, 6) on a face at (100, 40) is
      // passed on as (105, 46) in site coordinates.
      if (Button == mbRight) SiteMouseDown(Button, Shift, X + face->Left(), Y + face->Top());
    });
  }
  SyncButtons();
  RunMainAction("actPaperInfoToPrinter");
  // Comes after SetLogSize, because an automatic fit depends on the paper's size.
  FormResize();
  if (auto* bar = dynamic_cast<TStatusBar*>(MainComponent("StatusBar")))
    for (int i = 0; i < bar->PanelCount(); ++i) bar->Panels(i)->SetText("");
  DrawSite1->SetVisible(true);
  DrawSite1->Invalidate();
}

void TfrmSheet::SyncButtons() {
  // Presses the buttons that match the document. Any sheet number other than 0 counts as the
  // reverse side.
  if (!FLabelData) return;
  if (TPaperInfo* paper = FLabelData->GetPaperInfo())
    (paper->Landscape() ? btnPaperHorizontal : btnPaperVertical)->SetDown(true);
  (FLabelData->SeparatelyDesign() ? btnPaperSeparatelyOn : btnPaperSeparatelyOff)->SetDown(true);
  (FLabelData->CurrentSheetNo() != 0 ? btnReverse : btnFront)->SetDown(true);
}

void TfrmSheet::RefreshTabs() {
  TabControl1->Tabs()->Clear();
  if (!FLabelData) return;
  FLabelData->SetCurrentSheetNo(FLabelData->CurrentSheetNo());
  TabControl1->SetTabIndex(-1);
}

// With one shared design label 0 stands for all of them, whatever label is current.
int TfrmSheet::EffectiveLabelIndex() const {
  return FLabelData && FLabelData->SeparatelyDesign() ? FLabelData->CurrentLabelNo() : 0;
}

// Finds out by really reading the objects, which TFreeList then frees. A negative number counts as
// empty.
bool TfrmSheet::LabelHasObjects(int LabelNo) {
  if (!FLabelData || LabelNo < 0) return false;
  TFreeList read;
  FLabelData->ReadLabelObjects(LabelNo, read.List);
  return read.List.Count() > 0;
}

// Takes device pixels and returns the first face in index order that contains the point, or -1 for
// none.
int TfrmSheet::FaceAtPoint(int X, int Y) {
  TPoint p;
  DrawSite1->DeviceToLogical(Point(X, Y), p);
  for (int i = 0; i < GetFaceObjectCount(DrawSite1); ++i) {
    // The face being dragged has moved with the ghost; it is not where it stands.
    if (i == FDragSourceFace) continue;
    if (GetFaceObject(DrawSite1, i)->HitTest(p)) return i;
  }
  return -1;
}

void TfrmSheet::SetFaceDropMark(int Index, int Mark) {
  TSheetFace* face = SheetFace(DrawSite1, Index);
  // An unchanged mark returns before Invalidate, so moving the mouse within one face does not
  // repaint it.
  if (!face || face->DropMark == Mark) return;
  face->DropMark = Mark;
  face->Invalidate();
}

int TfrmSheet::FaceDropMark(int Index) {
  TSheetFace* face = SheetFace(DrawSite1, Index);
  return face ? face->DropMark : 0;
}

// --- zoom --------------------------------------------------------------------------

int TfrmSheet::ZoomScale() const { return DrawSite1->Scaler()->Scale(); }

// The check on actAutoScale is the record of the mode that FormResize and DoClose go by.
bool TfrmSheet::AutoZoom() const {
  TAction* a = FindAction("actAutoScale");
  return a && a->Checked();
}

// 0 asks for automatic fit and sets no scale here; FormResize works it out. The item must be
// checked before that call, since AutoZoom reads the check.
void TfrmSheet::SetZoom(int Percent) {
  if (Percent != 0) DrawSite1->Scaler()->SetScale(Percent);
  TAction* item = FindAction(Percent == 0 ? AnsiString("actAutoScale") : Format("act%d", {Percent}));
  if (item) item->SetChecked(true);
  FormResize();
}

void TfrmSheet::Resize() {
  THostedView::Resize();
  FormResize();
}

void TfrmSheet::FormResize() {
  // A resize can arrive from the constructor's SetClientSize, before CreateCanvas has run.
  if (!ExScrollBox1 || !DrawSite1) return;
  TControlScrollBar* h = ExScrollBox1->HorzScrollBar();
  TControlScrollBar* v = ExScrollBox1->VertScrollBar();
  const bool fit = AutoZoom();
  // Hidden before the client area is measured, so that the fit can use the room the bars took.
  h->SetVisible(!fit);
  v->SetVisible(!fit);
  if (fit) {
    TRect r = ExScrollBox1->ClientRect();
    InflateRect(r, -ExScrollBox1->Edge(), -ExScrollBox1->Edge());
    // Before a document is loaded, or in a window with no room, there is nothing to fit and the
    // scale stays. The lower limit of 1 keeps a tiny window from giving a scale of 0.
    if (r.Width() > 0 && r.Height() > 0 && DrawSite1->LogWidth() > 0 && DrawSite1->LogHeight() > 0)
      DrawSite1->Scaler()->SetScale(std::max(1, DrawSite1->GetFitScale(DrawSite1->GetCanvas(), r, true, true)));
  }
  // The order matters: the site first takes its size from the scale, then the scroll box places
  // it, and the shadow copies the final bounds.
  DrawSite1->UpdateLayout();
  ExScrollBox1->AdjustBaseControl();
  Shadow1->SetBounds(DrawSite1->Left(), DrawSite1->Top(), DrawSite1->Width() + Shadow1->ShadowWidth(),
                     DrawSite1->Height() + Shadow1->ShadowWidth());
}

void TfrmSheet::DoClose(TCloseAction& Action) {
  THostedView::DoClose(Action);
  // caNone means the close was refused, so the window must keep its state.
  if (Action == caNone) return;
  Action = caFree;
  ClearUndoSteps();
  RememberedScale = AutoZoom() ? 0 : ZoomScale();
}

// --- picking and dragging labels ------------------------------------------------------

void TfrmSheet::SiteMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  (void)Shift;
  if (!FLabelData) return;
  if (Button == mbRight) {
    // The context menu works on the face under the mouse.
    GhostList()->CancelGhosts();
    const int f = FaceAtPoint(X, Y);
    // A right click beside the labels, or with one shared design, leaves the current label as it
    // was.
    if (f >= 0 && DrawSite1->Enabled()) {
      CheckFaceObject(DrawSite1, f);
      FLabelData->SetCurrentLabelNo(f);
    }
    return;
  }
  // Brings the document's current label in line with the checked face; SiteMouseUp later takes it
  // as the source of the drag.
  if (TLOFace* checked = FindCheckedFaceObject(DrawSite1))
    FLabelData->SetCurrentLabelNo(GetFaceObjectIndex(checked));
  // -1 when the press missed the labels; the move and release handlers then do nothing.
  FDragSourceFace = FaceAtPoint(X, Y);
}

// Shift is read afresh at each move and key event, so the user can change between copy and move in
// the middle of a drag.
void TfrmSheet::MarkHover(TShiftState Shift) {
  if (FHoverFace >= 0) SetFaceDropMark(FHoverFace, Shift.Contains(ssShift) ? 2 : 1);
}

void TfrmSheet::SiteMouseMove(TShiftState Shift, int X, int Y) {
  // Without ghosts nothing is being dragged, even if a face was pressed.
  if (GhostList()->Count() == 0 || FDragSourceFace < 0) return;
  const int f = FaceAtPoint(X, Y);
  if (f == FHoverFace) {
    MarkHover(Shift);
    return;
  }
  // The old face loses its mark before the new one gets it, so the two are not marked together.
  if (FHoverFace >= 0) SetFaceDropMark(FHoverFace, 0);
  FHoverFace = f != FDragSourceFace ? f : -1;
  MarkHover(Shift);
}

void TfrmSheet::SiteKey(uint16_t& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE && FDragSourceFace >= 0) {
    GhostList()->CancelGhosts();
    if (FHoverFace >= 0) SetFaceDropMark(FHoverFace, 0);
    FHoverFace = FDragSourceFace = -1;
    // Rebuilding the site puts the dragged face back in its place.
    LoadDocument(FLabelData);
    // Zero tells the VCL that the key has been used up.
    Key = 0;
    return;
  }
  MarkHover(Shift);
}

void TfrmSheet::SiteMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft || FDragSourceFace < 0) return;
  if (FHoverFace >= 0) SetFaceDropMark(FHoverFace, 0);
  FHoverFace = -1;
  // Looked up while FDragSourceFace is still set, so the dragged face under the mouse is skipped.
  // Cleared earlier, it could be hit itself, and the drop would count as one on the source.
  const int target = FaceAtPoint(X, Y);
  FDragSourceFace = -1;
  const int source = FLabelData->CurrentLabelNo();
  // A drop on the source, beside the labels or from an empty label changes nothing. The question
  // comes last, so the user is asked only when there is something to copy.
  if (target >= 0 && target != source && LabelHasObjects(source) &&
      ConfirmLabelOverwrite(BleedRectOf(FLabelData, source), target)) {
    TFreeList read;
    FLabelData->ReadLabelObjects(source, read.List);
    if (read.List.Count() > 0) {
      // Between reading a label and writing it the list is reversed once. CopyLabel does so for
      // the clipboard, which is why PasteLabel does not.
      ReverseObjectList(read.List);
      FLabelData->WriteLabelObjects(target, read.List);
    }
    // Shift makes it a move: the source is deleted only after the target has been written.
    if (Shift.Contains(ssShift)) FLabelData->DeleteLabelData(source);
  }
  // A face that went nowhere comes back to its place too.
  LoadDocument(FLabelData);
}

// Asks at most one question. If the sizes differ, that question is the only one, even when the
// target already holds data.
bool TfrmSheet::ConfirmLabelOverwrite(const TRect& SourceRect, int Target) {
  if (LabelSizesDiffer(SourceRect, BleedRectOf(FLabelData, Target)))
    return Ask("複写先のﾗﾍﾞﾙｻｲｽﾞが異なっています。\r\nﾃﾞｰﾀの位置関係が変わりますが複写しますか？"_sj);
  if (LabelHasObjects(Target))
    return Ask("複写先ﾗﾍﾞﾙのﾃﾞｰﾀを削除してから複写します。\r\n複写してもよろしいですか？"_sj);
  return true;
}

// With one shared design the deletion affects all labels, and the question says so.
bool TfrmSheet::ConfirmLabelDelete() {
  return Ask(FLabelData->SeparatelyDesign() ? "指定されたラベルデータを削除します。よろしいですか？"_sj
                                            : "全てのラベルデータを削除します。よろしいですか？"_sj);
}

// --- the clipboard -------------------------------------------------------------------

void TfrmSheet::CopyLabel() {
  const int label = FLabelData->CurrentLabelNo();
  TFreeList read;
  FLabelData->ReadLabelObjects(label, read.List);
  // An empty label leaves the clipboard as it was.
  if (read.List.Count() == 0) return;
  ReverseObjectList(read.List);
  const TRect bleed = BleedRectOf(FLabelData, label);
  // The size travels as the name of the first object, where PasteLabel looks for it, so it is set
  // after the reversal has settled which object is first.
  read.List.Items(0)->SetName(LabelSizeName(bleed.Width(), bleed.Height()));
  read.List.CopyToClipboard(SheetLabelFormat());
}

void TfrmSheet::CutLabel() {
  // A refusal stops the cut before the clipboard is touched; the copy then has to come before the
  // deletion.
  if (!ConfirmLabelDelete()) return;
  CopyLabel();
  FLabelData->DeleteLabelData(EffectiveLabelIndex());
  LoadDocument(FLabelData);
}

void TfrmSheet::PasteLabel() {
  TFreeList pasted;
  pasted.List.PasteFromClipboard(SheetLabelFormat());
  // Another program's (or version's) data: nothing, or a size not named, is no label to ask about.
  if (pasted.List.Count() == 0) return;
  TPaperInfo* paper = FLabelData->GetPaperInfo();
  // Limits are those of the whole paper, not of the target label.
  if (paper) KeepObjectsInside(pasted.List, Rect(0, 0, paper->Width(), paper->Height()));
  int w = 0, h = 0;
  TRect source{};
  if (ParseLabelSizeName(pasted.List.Items(0)->Name(), w, h))
    source = Rect(0, 0, w, h);
  else
    source = Rect(0, 0, -1000, -1000);  // unknown: asked as a different size
  if (!ConfirmLabelOverwrite(source, FLabelData->CurrentLabelNo())) return;
  FLabelData->WriteLabelObjects(FLabelData->CurrentLabelNo(), pasted.List);
  LoadDocument(FLabelData);
}

void TfrmSheet::ClearLabel() {
  if (!ConfirmLabelDelete()) return;
  FLabelData->DeleteLabelData(EffectiveLabelIndex());
  LoadDocument(FLabelData);
}

// --- sides and sheets -------------------------------------------------------------------

void TfrmSheet::ShowSide(bool Back) {
  if (!FLabelData) return;
  const int side = Back ? 1 : 0;
  // Already on that side, or a single sheet with no reverse. The click has pressed a button all
  // the same, so the buttons are set back.
  if (FLabelData->CurrentSheetNo() == side || side >= FLabelData->GetSheetCount()) {
    SyncButtons();
    return;
  }
  // Read before the sheet changes, then translated to a label number for the other side.
  const int l = FLabelData->CurrentLabelNo();
  FLabelData->SetCurrentSheetNo(side);
  FLabelData->SetCurrentLabelNo(OtherSideLabelIndex(l, FLabelData->GetPaperInfo(), *FLabelData));
  LoadDocument(FLabelData);
}

void TfrmSheet::AddSheet() {
  // FLabelData is not tested here: the action is enabled only with a document, so a direct caller
  // has to make sure of one.
  FLabelData->NewSheet();
  LoadDocument(FLabelData);
}

void TfrmSheet::DeleteSheet() {
  if (FLabelData->GetSheetCount() <= 1) return;
  if (AppMessageBoxText(Format("「%s」を削除しますか？"_sj, {FLabelData->SheetName()}), {bkOK, bkCancel}, 0, 1) !=
      mrOk)
    return;
  FLabelData->DeleteSheet(FLabelData->CurrentSheetNo());
  LoadDocument(FLabelData);
}

void TfrmSheet::CopySheet() {
  int position = 0;
  // AskSheetPosition, when set, answers in place of the dialog.
  auto ask = AskSheetPosition ? AskSheetPosition : [](TfrmSheet& Form, bool ForCopy, int& Position) {
    TStringList names;
    Form.LabelData()->GetSheetNames(names);
    return ShowSheetPositionDialog(&Form, names, ForCopy, Position);
  };
  if (!ask(*this, true, position)) return;
  // The copy exists before it is moved, so position counts it as well: with two sheets the
  // dialog's rows run from 0 to 2.
  FLabelData->DuplicateSheet();
  FLabelData->MoveSheet(position);
  RefreshTabs();
  LoadDocument(FLabelData);
}

void TfrmSheet::MoveSheet() {
  if (FLabelData->GetSheetCount() <= 1) return;
  // The current sheet starts out selected in the dialog.
  int position = FLabelData->CurrentSheetNo();
  auto ask = AskSheetPosition ? AskSheetPosition : [](TfrmSheet& Form, bool ForCopy, int& Position) {
    TStringList names;
    Form.LabelData()->GetSheetNames(names);
    return ShowSheetPositionDialog(&Form, names, ForCopy, Position);
  };
  if (!ask(*this, false, position)) return;
  FLabelData->MoveSheet(position);
  RefreshTabs();
  LoadDocument(FLabelData);
}

void TfrmSheet::RenameSheet() {
  // A working copy; the document's name is changed only after a name has been accepted.
  AnsiString name = FLabelData->SheetName();
  // The current sheet keeping its own name is no clash.
  auto accept = [this](const AnsiString& Name) {
    TStringList names;
    FLabelData->GetSheetNames(names);
    for (int i = 0; i < names.Count(); ++i)
      if (i != FLabelData->CurrentSheetNo() && names.Strings(i) == Name) {
        AppMessageBoxText("指定されたシート名はすでに存在します"_sj, {bkOK}, 0, 0);
        return false;
      }
    return true;
  };
  bool ok = false;
  if (AskSheetName) {
    // Asks again after each clash, starting from the name last given, until one is accepted or the
    // user gives up. The dialog below needs no loop, since it stays open while accept refuses.
    while ((ok = AskSheetName(*this, name)) && !accept(name)) {
    }
  } else {
    ok = ShowSheetNameDialog(this, name, accept);
  }
  if (!ok) return;
  FLabelData->SetSheetName(name);
  // No label has changed, so the site is not rebuilt.
  RefreshTabs();
}
