// The layout window's command table, its menus and tool bars, and what the
// commands do that is not a style tool.
#include "editor/sheet_arrange_bar.h"
#include <tuple>
#include <vector>

// First: the draw-site commands name the undo list TActionList.
#include "editor/draw_site_operations.h"
#include "base/interface_base.h"
#include "editor/layout_window.h"
#include "label/document.h"
#include "layout/objects/label_object.h"
#include "layout/objects/object_group.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "layout/site/lo_interfaces.h"
#include "layout/site/universal_ghosts.h"
#include "layout/text/text_object.h"
#include "platform/rtl/format.h"
#include "platform/vcl/clipboard.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/shortcuts.h"

namespace {

// A row of the insert commands. Action is the name that menus and buttons look up, Tool is the
// class name handed to the designers, and ApplyProfile tells InsertTool to apply the profile once
// the object is in.
struct TInsertTool {
  const char* Action;
  AnsiString Category;
  AnsiString Caption;
  const char* Tool;
  bool ApplyProfile;
  bool Hidden;
};

// Built on the first call and kept. CreateCommands turns each row into an action, but a menu or
// tool bar shows it only if its own list names that action.
const std::vector<TInsertTool>& InsertTools() {
  static const std::vector<TInsertTool> tools = {
      {"actText", "文字"_sj, "文字(&T)..."_sj, "TLOText", true, false},
      {"actDate", "文字"_sj, "日付・時間(&D)..."_sj, "TLODate", false, true},
      {"actProfile", "文字"_sj, "プロフィール項目(&F)..."_sj, "TLOField", true, false},
      {"actDecoString", "文字"_sj, "飾り文字(&I)..."_sj, "TLODecoString", false, true},
      {"actLine", "図形"_sj, "直線(&L)"_sj, "TLOLine", false, false},
      {"actArc", "図形"_sj, "円弧(&A)"_sj, "TLOCurve", false, false},
      {"actRect", "図形"_sj, "四角(&R)"_sj, "TLORect", false, false},
      {"actCircle", "図形"_sj, "円(&E)"_sj, "TLOCircle", false, false},
      {"actDecoLine", "図形"_sj, "飾り罫線(&D)..."_sj, "TLODecoLine", false, false},
      {"actAlphaMask", "図形"_sj, "シェード図形(&A)"_sj, "TLOAlphaMask", false, false},
      {"actLogo", "図形"_sj, "ロゴの作成(&G)"_sj, "TLOLogo", false, false},
      {"actOnePoint", "画像"_sj, "ワンポイントイラスト(&O)..."_sj, "TLOOnePoint", false, false},
      {"actImageFile", "画像"_sj, "イメージファイル(&F)..."_sj, "TLOImage", false, false},
      {"actTwain", "画像"_sj, "TWAIN取り込み(&T)..."_sj, "TLOTwain", false, false},
      {"actJANCode", "画像"_sj, "JANコード(&J)..."_sj, "TLOJANCode", false, true},
      {"actProfileFace", "画像"_sj, "プロフィール写真(&P)..."_sj, "TLOFacePhoto", true, false},
      {"actProfileMark", "画像"_sj, "プロフィールマーク(&M)..."_sj, "TLOLogoPhoto", true, false},
      {"actProfileQR", "画像"_sj, "QRコード電話帳(&Q)..."_sj, "TLOProfileQR", true, false},
      {"actInsertion", "画像"_sj, "プロフィール項目"_sj, "TLOInsertionCreator", true, false},
  };
  return tools;
}

// Tools that need no trial object: ToolEnabled offers these four as soon as there is a document.
bool IsDragTool(const AnsiString& Tool) {
  return Tool == "TLOLine" || Tool == "TLOCurve" || Tool == "TLORect" || Tool == "TLOCircle";
}


}  // namespace

// Compares names one by one and takes the first match. Null means an unknown name, or an action
// that is not a TCustomAction.
TCustomAction* TfrmLayout::FindAction(const AnsiString& Name) const {
  for (int i = 0; i < ActionList1->ActionCount(); ++i)
    if (ActionList1->Actions(i)->Name() == Name) return dynamic_cast<TCustomAction*>(ActionList1->Actions(i));
  return nullptr;
}

// Names this window does not have go on to the main window. The update comes first because Enabled
// may still reflect an earlier selection or document; a disabled action is not run and gives
// false.
bool TfrmLayout::RunAction(const AnsiString& Name) {
  TCustomAction* action = FindAction(Name);
  if (!action) return RunMainAction(Name);
  action->Update();
  if (!action->Enabled()) return false;
  return action->Execute();
}

// The flag true asks for selected objects; Paste passes false to get the whole site. The list is
// emptied first, so earlier contents do not mix in.
void TfrmLayout::SelectedObjects(TDOList& List) {
  List.Clear();
  DrawSite1->GetObjects(List, true);
}

// Has to run before CreateMenus and CreateCommandBar, which look these actions up by name in
// ActionList1. The list itself comes first here because both helpers below attach what they make
// to it.
void TfrmLayout::CreateCommands() {
  ActionList1 = new TCustomActionList(this);
  ActionList1->SetName("ActionList1");
  // Builds a plain action. Without an Enabled test it gets no update handler from here, so callers
  // such as the snap switch can set one that also keeps the check mark.
  auto make = [this](const AnsiString& Name, const AnsiString& Category, const AnsiString& Caption,
                     std::function<void()> Run, std::function<bool()> Enabled = {}, TShortCut Key = 0) {
    auto* a = new TAction(this);
    a->SetName(Name);
    a->SetCategory(Category);
    a->SetCaption(Caption);
    a->SetShortCut(Key);
    a->SetActionList(ActionList1);
    a->SetOnExecute([Run = std::move(Run)](TObject*) { Run(); });
    if (Enabled) a->SetOnUpdate([a, Enabled = std::move(Enabled)](TObject*) { a->SetEnabled(Enabled()); });
    return a;
  };
  auto selected = [this] {
    TDOList list;
    SelectedObjects(list);
    return list;
  };
  // The document is tested first, so the site is not asked for its selection while there is none.
  auto anySelected = [this, selected] { return FDocument && selected().Count() > 0; };

  for (const TInsertTool& t : InsertTools()) {
    const AnsiString tool = t.Tool;
    const bool profile = t.ApplyProfile;
    make(
        t.Action, t.Category, t.Caption, [this, tool, profile] { InsertTool(tool, profile); },
        [this, tool] { return ToolEnabled(tool); });
  }
  make(
      "actBackground", "画像"_sj, "背景柄(&B)..."_sj, [this] { BackgroundCommand(); },
      [this] { return ToolEnabled("TLOBackImage"); });

  // Shown in no menu and handled by nothing, as the table has it.
  make("actCreator", "文字"_sj, "クリエーター情報の編集(&C)..."_sj, {}, [] { return false; });
  make(
      "actProduct", "文字"_sj, "プロダクト情報の編集(&P)..."_sj, [this] { ProductCommand(); },
      [this] { return FDocument != nullptr; });
  make(
      "actAlign", "位置"_sj, "位置合わせ(&A)..."_sj,
      [this] {
        int choice = 0;
        // A cancelled dialog leaves the objects where they are. The pivots are updated after the
        // move so that they match the new positions.
        if (!AskPosition || !AskPosition(choice)) return;
        TDOList list;
        SelectedObjects(list);
        AdjustPositions(list, choice, FaceInfo, DrawSite1->LogWidth(), DrawSite1->LogHeight());
        DrawSite1->UpdatePivots();
      },
      [this, anySelected] { return anySelected() && AskPosition; });
  make(
      "actGrid", "設定"_sj, "グリッド設定(&G)..."_sj,
      [this] {
        if (EditGrid && EditGrid(*this)) DrawSite1->Invalidate();
      },
      [this] { return FDocument && EditGrid; });
  // The body uses FDocument without a test and relies on the update handler set just below, which
  // disables the action while there is no document. RunAction keeps to this by updating before it
  // executes.
  auto* snap = make("actSnapToGrid", "設定"_sj, "グリッドに吸着(&R)"_sj, [this] {
    FDocument->Grid().SetEnabled(!FDocument->Grid().Enabled());
    DrawSite1->Invalidate();
  });
  snap->SetOnUpdate([this, snap](TObject*) {
    snap->SetEnabled(FDocument != nullptr);
    snap->SetChecked(FDocument && FDocument->Grid().Enabled());
  });
  // The same rule holds here: GuideBarClick needs a document, and the update handler guards it.
  auto* guides = make("actGuideBar", "設定"_sj, "ガイドバーに吸着(&B)"_sj, [this] { GuideBarClick(); });
  guides->SetOnUpdate([this, guides](TObject*) {
    guides->SetEnabled(FDocument != nullptr);
    guides->SetChecked(FDocument && FDocument->Guide().Enabled());
  });
  // The name comes from the step: 150 gives "act150" with the caption "150%". CreateMenus lists
  // these names literally, so a changed step has to be changed there too. Group 1 ties the steps
  // and the automatic zoom together as one choice.
  for (int step : ZoomSteps) {
    auto* a = make(Format("act%d", {step}), "表示"_sj, Format("%d%%", {step}), [this, step] { SetZoom(step); });
    a->SetGroupIndex(1);
  }
  // Zoom 0 stands for automatic.
  make("actAutoScale", "表示"_sj, "自動(&A)"_sj, [this] { SetZoom(0); })->SetGroupIndex(1);
  make("actSelectTool", "", "選択"_sj, [] { GhostList()->CancelGhosts(); });
  make("actMagnify", "", "", [this] { Magnify(); })->SetHint("ラベルを拡大表示します"_sj);
  make("actReduce", "", "", [this] { Reduce(); })->SetHint("ラベルを縮小表示します"_sj);

  // The style commands (their buttons are made with the style bar).
  const char* styles[] = {"actBold", "actItalic", "actUnderLine", "actStrikeOut"};
  // The index ties a name to its button, so both arrays must keep the same order. The button array
  // is built when the command runs, not here, where the buttons may not exist yet. The button is
  // flipped first, then the style command runs.
  for (int i = 0; i < 4; ++i)
    make(styles[i], "", "", [this, i] {
      TSpeedButton* b[] = {btnBold, btnItalic, btnUnderline, btnStrikeOut};
      b[i]->SetDown(!b[i]->Down());
      StyleCommand(2);
    });
  const char* aligns[] = {"actLeftAlign", "actCentering", "actRightAlign", "actEquality"};
  // Alignment is one choice out of four, so the button is pressed rather than flipped: running
  // actCentering twice leaves centring on.
  for (int i = 0; i < 4; ++i)
    make(aligns[i], "", "", [this, i] {
      TSpeedButton* b[] = {btnLeftAlign, btnCentering, btnRightAlign, btnEquality};
      b[i]->SetDown(true);
      StyleCommand(3);
    });
  make("actPenColor", "", "", [this] { DropColorGrid(false); });
  make("actBrushColor", "", "", [this] { DropColorGrid(true); });

  // Move options.
  TMoveModeOptions& mm = MoveModeOptions();
  // The check mark is worked out again from the options at each update, not stored, so a change
  // made elsewhere, as in SeparateText, shows without further calls.
  auto check = [make](const char* Name, const AnsiString& Caption, std::function<void()> Run,
                      std::function<bool()> On) {
    auto* a = make(Name, "EditSwitch", Caption, std::move(Run));
    a->SetOnUpdate([a, On = std::move(On)](TObject*) { a->SetChecked(On()); });
    return a;
  };
  // This action and the next are two faces of one flag, so exactly one of them is checked after an
  // update.
  check(
      "actFreeMove", "自由移動"_sj, [&mm] { mm.CircumMode = false; }, [&mm] { return !mm.CircumMode; });
  check(
      "actCircumMove", "円周・直径上"_sj, [&mm] { mm.CircumMode = true; }, [&mm] { return mm.CircumMode; });
  check(
      "actParallelMove", "水平・垂直方向のみ"_sj, [&mm] { mm.ParallelOnly = !mm.ParallelOnly; },
      [&mm] { return mm.ParallelOnly; });
  check(
      "actCircumRotate", "オブジェクトの回転もする"_sj, [&mm] { mm.RotateOnCircum = !mm.RotateOnCircum; },
      [&mm] { return mm.RotateOnCircum; });
  check(
      "actCircumPhased", "ステップ単位で移動"_sj, [&mm] { mm.StepMove = !mm.StepMove; },
      [&mm] { return mm.StepMove; });
  // The angle is a full turn divided by the steps: 360 / 60 = 6, 360 / 12 = 30, 360 / 8 = 45.
  // MoveModeIdle works with the same three values.
  for (auto [name, caption, angle] : {std::tuple{"act60Phase", "６０ステップ（６度）"_sj, 6},
                                      std::tuple{"act12Phase", "１２ステップ（３０度）"_sj, 30},
                                      std::tuple{"act8Phase", "８ステップ（４５度）"_sj, 45}}) {
    // C++17 does not let a lambda capture a structured binding, hence the plain copy.
    const int a = angle;
    check(
        name, caption, [&mm, a] { mm.StepAngle = a; }, [&mm, a] { return mm.StepAngle == a; });
  }
  // The caption names the mode in force, while a click goes to the other one: with CircumMode set
  // it runs actFreeMove, and the next update changes the caption.
  auto* toggle = make("actToggleMoveMode", "EditSwitch", "自由移動"_sj,
                      [this, &mm] { RunAction(mm.CircumMode ? "actFreeMove" : "actCircumMove"); });
  toggle->SetOnUpdate(
      [toggle, &mm](TObject*) { toggle->SetCaption(mm.CircumMode ? "円周・直径上"_sj : "自由移動"_sj); });

  // The edit commands of the canvas: draw-site actions, offered to the site.
  auto dsa = [this](TDrawSiteActionBase* a, const char* Name, const AnsiString& Caption, TShortCut Key,
                    TDSAUndoType Type, const AnsiString& Step) {
    a->SetName(Name);
    a->SetCategory("オブジェクト"_sj);
    a->SetCaption(Caption);
    a->SetShortCut(Key);
    // atNone and an empty step are not passed on, so the action keeps whatever type and text it
    // was constructed with.
    if (Type != atNone) a->SetActionType(Type);
    if (!Step.empty()) a->SetActionString(Step);
    a->SetActionList(ActionList1);
    return a;
  };
  const AnsiString none;
  // The last two arguments describe the undo step: atDelete for what removes objects, atAdd for
  // pasting, atLayer for reordering, atChange for edits in place. Copying, selecting, undo and
  // redo record no step of their own and pass atNone.
  dsa(new TDSACopy(this), "DSACopy1", "コピー(&C)"_sj, ShortCut('C', {ssCtrl}), atNone, none);
  dsa(new TDSACut(this), "DSACut1", "切り取り(&T)"_sj, ShortCut('X', {ssCtrl}), atDelete, "切り取り"_sj);
  dsa(new TDSAClear(this), "DSAClear1", "クリア(&D)"_sj, ShortCut(VK_DELETE, {}), atDelete, "クリア"_sj);
  dsa(new TDSAPaste(this), "DSAPaste1", "貼り付け(&P)"_sj, ShortCut('V', {ssCtrl}), atAdd, "貼り付け"_sj);
  dsa(new TDSABringToFront(this), "DSABringToFront1", "前面に移動(&W)"_sj, ShortCut('F', {ssCtrl}), atLayer,
      "最前面"_sj)
      ->SetHint("選択されているオブジェクトを最前面に移動します"_sj);
  dsa(new TDSASendToBack(this), "DSASendToBack1", "背面に移動(&K)"_sj, ShortCut('B', {ssCtrl}), atLayer,
      "最背面"_sj)
      ->SetHint("選択されているオブジェクトを最背面に移動します"_sj);
  dsa(new TDSASelectAll(this), "DSASelectAll1", "すべて選択(&A)"_sj, ShortCut('A', {ssCtrl}), atNone, none);
  dsa(new TDSALock(this), "DSALock1", "固定する(&O)"_sj, 0, atChange, "オブジェクト固定"_sj);
  dsa(new TDSAUnlock(this), "DSAUnlock1", "固定しない(&U)"_sj, 0, atChange, "オブジェクト固定解除"_sj);
  dsa(new TDSAUndo(this), "DSAUndo1", "取り消し(&U)"_sj, ShortCut('Z', {ssCtrl}), atNone, none);
  dsa(new TDSARedo(this), "DSARedo1", "やり直し(&R)"_sj, ShortCut('Z', {ssShift, ssCtrl}), atNone, none);
  // Both printing switches are aimed at TLabelObject targets, the class PropertyCommand also tests
  // for.
  for (auto* a :
       {dsa(new TDSADoPrint(this), "DSADoPrint1", "印刷禁止にしない(&I)"_sj, 0, atChange, "設定変更"_sj),
        dsa(new TDSADontPrint(this), "DSADontPrint1", "印刷禁止にする(&N)"_sj, 0, atChange, "設定変更"_sj)})
    a->SetTargetClassName("TLabelObject");
  // Properties are edited for one object at a time, so selecting several does not qualify.
  auto* property =
      dsa(new TDSAEditProperty(this), "DSAEditProperty1", "プロパティ(&O)"_sj, 0, atChange, "設定変更"_sj);
  property->SetMultiSelect(false);
  property->SetTargetClassName("TLabelObject");
  dsa(new TDSAVertText(this), "DSAVertText1", "縦書き(&V)"_sj, 0, atChange, "設定変更"_sj);
  dsa(new TDSAHorzText(this), "DSAHorzText1", "横書き(&H)"_sj, 0, atChange, "設定変更"_sj);
  // Angles count clockwise, so a quarter turn to the left is 360 - 90 = 270.
  for (auto [name, caption, angle] :
       {std::tuple{"DSARotate90", "右に90ﾟ(&I)"_sj, 90}, std::tuple{"DSARotate180", "180ﾟ(&O)"_sj, 180},
        std::tuple{"DSARotate270", "左に90ﾟ(&E)"_sj, 270}}) {
    auto* turn = new TDSAOffsetAngle(this);
    turn->SetOffsetAngle(angle);
    dsa(turn, name, caption, 0, atChange, "設定変更"_sj);
  }
  // Shown in no menu: it splits a text of several lines into one text a line.
  auto* separate = new TDrawSiteAction(this);
  dsa(separate, "DSASeparateText", "文字列の分割"_sj, 0, atNone, "文字列の分割"_sj);
  // Not by the class name "TLOText": the registry gives that name to the
  // older text class, which no text on the site is.
  separate->SetOnMakeList([separate](TObject*) {
    // Runs from the end because Delete moves the later items down; going upwards would skip the
    // item after each deletion. Texts of one line go too, as there is nothing to split.
    TDOList& targets = separate->Targets();
    for (int i = targets.Count() - 1; i >= 0; --i) {
      auto* text = dynamic_cast<TLOText*>(targets.Items(i));
      if (!text || text->Text().Count() <= 1) targets.Delete(i);
    }
  });
  // Called for the targets left by the filter above. SeparateText repeats the same checks, so it
  // does not depend on that filter.
  separate->SetOnEachObject([this](TObject*, TDrawObject* Obj) { SeparateText(Obj); });

  // The operations the window runs from its own commands.
  DSOAlign = NewAlignOperation(this);
  DSOGrouping = NewGroupingOperation(this);
  DSOUnGrouping = NewUngroupingOperation(this);
  // Makes a handler for one operation. The pivots are cleared before it and updated after it,
  // since aligning moves objects and grouping changes which objects there are. The site is read
  // when the handler runs, not when it is made.
  auto run = [this](TDSOperation* Op) {
    return [this, Op] {
      EndKeyMoveRun();
      DrawSite1->ClearPivots();
      Op->Execute(DrawSite1);
      DrawSite1->UpdatePivots();
    };
  };
  // The matching enable test: without a document the operation is not asked.
  auto can = [this](TDSOperation* Op) { return [this, Op] { return FDocument && Op->CanExecute(DrawSite1); }; };
  make("actOrder", "位置"_sj, "位置揃え(&O)..."_sj, run(DSOAlign), can(DSOAlign));
  make("actGroup", "位置"_sj, "グループ化(&G)"_sj, run(DSOGrouping), can(DSOGrouping), ShortCut('G', {ssCtrl}));
  make("actUngroup", "位置"_sj, "グループ化解除(&N)"_sj, run(DSOUnGrouping), can(DSOUnGrouping),
       ShortCut('U', {ssCtrl}));

  // The canvas commands work on this window's site, or on the edit box that
  // has the focus when they are its commands too.
  ActionList1->SetOnExecute([this](TBasicAction* Action, bool& Handled) {
    // Placed before the checks, so any action of this list ends a run of key moves, not just the
    // canvas commands.
    EndKeyMoveRun();
    auto* command = dynamic_cast<TDrawSiteActionBase*>(Action);
    // Leaving Handled as it is lets the usual dispatch go on: a plain action reaches its own
    // handler, and an edit box with the focus gets its copy or paste.
    if (!command || EditBoxTakes(Action)) return;
    Handled = true;
    // Pasting takes its own route because the new objects must also adopt the profile, which the
    // bare action does not do.
    if (Action->Name() == "DSAPaste1") {
      Paste();
      return;
    }
    // Brings Enabled up to date with the present selection before it is tested.
    command->UpdateTarget(DrawSite1);
    if (FDocument && command->Enabled()) command->ExecuteTarget(DrawSite1);
    DrawSite1->UpdatePivots();
  });
  ActionList1->SetOnUpdate([this](TBasicAction* Action, bool& Handled) {
    auto* command = dynamic_cast<TDrawSiteActionBase*>(Action);
    if (!command || EditBoxTakes(Action)) return;
    command->UpdateTarget(DrawSite1);
    // Must follow UpdateTarget, which works out Enabled from the site and could switch the command
    // on again. Handled then keeps the usual dispatch from updating it against another target.
    if (!FDocument) command->SetEnabled(false);
    Handled = true;
  });
}

// Lays the lines out as a stack of equal rows in the middle of the site, with the width and
// overall height of the source text. A null object, one of another class, or a text of at most one
// line is left alone.
void TfrmLayout::SeparateText(TDrawObject* Obj) {
  auto* text = dynamic_cast<TLOText*>(Obj);
  const int n = text ? text->Text().Count() : 0;
  if (n <= 1) return;
  TRect r;
  text->MeasureTextRect(r);
  // Moves the rectangle's centre to the site's centre. With a site 1000 wide and a text from 100
  // to 300, the shift is 500 - 200 = 300, giving 400 to 600.
  OffsetRect(r, DrawSite1->LogWidth() / 2 - (r.Left + r.Right) / 2,
             DrawSite1->LogHeight() / 2 - (r.Top + r.Bottom) / 2);
  // Whole-number division: 100 units over 3 lines gives rows of 33 at offsets 0, 33 and 66, with
  // one unit left over at the bottom.
  const int h = r.Height() / n;
  // Cleared before the loop, which selects the lines it adds; they end up as the whole selection.
  DrawSite1->SelectAll(false);
  for (int i = 0; i < n; ++i) {
    // The class a new text is made of today, as the text tool makes it.
    TComponent* made = DODesignerList().CreateComponent("TLOText");
    auto* line = dynamic_cast<TLOText*>(made);
    // Null or a class other than the text class ends the split; deleting null does nothing. Lines
    // added in earlier rounds stay.
    if (!line) {
      delete made;
      return;
    }
    // Until AddObject returns, a failure would leave a half-made line behind, so it is deleted and
    // the error passed on. A VCL component leaves its owner when destroyed, so this works on
    // either side of InsertComponent.
    try {
      TStringList one;
      one.Add(text->Text().Strings(i));
      line->SetText(one);
      DrawSite1->InsertComponent(line);
      IPtr<IDOPosition> pos;
      // A line without the position interface keeps the place it was made with.
      if (QueryObjectInterface(line, pos)) {
        pos->SetLeft(r.Left);
        pos->SetTop(r.Top + i * h);
        pos->SetWidth(r.Width());
        pos->SetHeight(h);
      }
      ApplyNewObjectStyle(line);
      line->SetCursor(crHandPoint);
      DrawSite1->AddObject(line);
    } catch (...) {
      delete line;
      throw;
    }
    // Recorded once the site has the object, so undo does not refer to a line that failed. A text
    // of three lines adds three entries.
    UndoList.Add(new TDOAddAction(line));
    line->SetSelected(true);
  }
  // These options are shared with the move commands, so the new lines can be moved freely at once,
  // and the setting lasts beyond this command.
  TMoveModeOptions& options = MoveModeOptions();
  options.CircumMode = options.RotateOnMove = options.ParallelOnly = false;
}

// CanEdit needs an object to judge, so a trial object is made for the tool and kept in
// FToolSamples without being put on the site. Updates ask often, and later calls reuse it.
bool TfrmLayout::ToolEnabled(const AnsiString& Tool) {
  if (!FDocument) return false;
  if (IsDragTool(Tool)) return true;
  // A reference into the map: a first request adds an empty entry, which the next line fills. If
  // no object could be made the entry stays empty, the tool is disabled, and the next call tries
  // again.
  auto& sample = FToolSamples[Tool];
  if (!sample) sample.reset(dynamic_cast<TDrawObject*>(DODesignerList().CreateComponent(Tool)));
  return sample && DODesignerList().CanEdit(sample.get());
}

// The profile step has to follow the insertion, or the new object would not be there to receive
// its data.
void TfrmLayout::InsertTool(const AnsiString& Tool, bool ApplyProfile) {
  if (!FDocument) return;
  EndKeyMoveRun();
  DODesignerList().InsertObject(DrawSite1, Tool);
  if (ApplyProfile) ApplyProfileToObjects();
}

// Asks the paste action itself, after aiming it at this site, so menus and Paste share one test.
// As a side effect the action's Enabled is refreshed; the document is tested separately because
// the action does not know of it.
bool TfrmLayout::CanPaste() {
  auto* paste = dynamic_cast<TDrawSiteActionBase*>(FindAction("DSAPaste1"));
  if (!paste) return false;
  paste->UpdateTarget(DrawSite1);
  return FDocument && paste->Enabled();
}

// Finds what was pasted by comparing the site before and after: with A and B before and A, B and C
// after, C is the pasted one. Only those objects adopt the profile; the ones already there keep
// their data.
void TfrmLayout::Paste() {
  if (!CanPaste()) return;
  EndKeyMoveRun();
  TDOList before;
  DrawSite1->GetObjects(before, false);
  // Goes straight to the target. Running the action through the list would lead to the list's
  // handler, which sends this command back here.
  FindAction("DSAPaste1")->ExecuteTarget(DrawSite1);
  TDOList all, pasted;
  DrawSite1->GetObjects(all, false);
  for (TDrawObject* o : all)
    if (before.IndexOf(o) < 0) pasted.Add(o);
  AdoptPastedProfile(pasted);
  DrawSite1->UpdatePivots();
}

// True when the focus is on a control other than the canvas and the action can work on that
// control. Both list handlers ask this, so Ctrl+C in an edit box copies its text and not the
// selected objects.
bool TfrmLayout::EditBoxTakes(TBasicAction* Action) const {
  TWinControl* focused = Screen->ActiveControl();
  return focused && focused != DrawSite1 && Action->HandlesTarget(focused);
}

// One command for two cases: with no background on the label it inserts one, otherwise it opens
// the existing ones for editing.
void TfrmLayout::BackgroundCommand() {
  if (!FDocument) return;
  TDOList all, backgrounds;
  DrawSite1->GetObjects(all, false);
  for (TDrawObject* o : all) {
    IPtr<IDOFaceInfo> face;
    // Offering IDOFaceInfo marks a background, but objects in the paper image layer offer it too
    // or may do so, and they belong to the paper rather than the design.
    if (o->LayerGroup() != kPaperImageLayer && QueryObjectInterface(o, face)) backgrounds.Add(o);
  }
  if (backgrounds.Count() == 0) {
    InsertTool("TLOBackImage", false);
    return;
  }
  // The change is recorded under this step name, and the callback reports whether the editor
  // changed the object.
  RecordChanges(backgrounds, "背景変更"_sj, [](TDrawObject* o) { return DODesignerList().EditObject(o); });
}

// Needs exactly one selected label object that can be edited. Nothing selected, several selected
// or another kind of object leads to the background instead.
void TfrmLayout::PropertyCommand() {
  TDOList list;
  SelectedObjects(list);
  if (list.Count() == 1 && dynamic_cast<TLabelObject*>(list.Items(0)) && DODesignerList().CanEdit(list.Items(0))) {
    RecordChanges(list, "設定変更"_sj, [](TDrawObject* o) { return DODesignerList().EditObject(o); });
    return;
  }
  BackgroundCommand();
}

// Needs a document. Visibility follows the switch, so turning snapping off also hides the guides.
void TfrmLayout::GuideBarClick() {
  TGuide& guide = FDocument->Guide();
  guide.SetEnabled(!guide.Enabled());
  guide.SetVisible(guide.Enabled());
  // First use only: empty guides are put through the middle. On a site of 1000 by 600, guide 0
  // goes to (0, 300) and guide 1 to (500, 0). Guides placed earlier keep their positions.
  if (guide.Enabled() && guide.IsEmpty()) {
    guide.SetPosition(0, Point(0, DrawSite1->LogHeight() / 2));
    guide.SetPosition(1, Point(DrawSite1->LogWidth() / 2, 0));
    guide.SetVisible(true);
  }
  DrawSite1->Invalidate();
}

void TfrmLayout::MoveModeIdle() {
  // The step box decides: it starts with nothing chosen, so the first update
  // switches stepping on at 30 degrees.
  TMoveModeOptions& mm = MoveModeOptions();
  // The index follows the order of the items added in CreateMoveModePanel: 0 is no stepping, 1 is
  // 6 degrees, 2 is 30, 3 is 45. Index 0 leaves StepAngle as it was.
  const int index = cmbStepMode->ItemIndex();
  mm.StepMove = index != 0;
  if (index == 1) mm.StepAngle = 6;
  if (index == 3) mm.StepAngle = 45;
  if (index == 2 || index < 0) mm.StepAngle = 30;
  // Writes the outcome back, which matters when nothing was chosen: -1 turns stepping on, sets 30
  // degrees, and ends here as index 2. The other indexes come back unchanged.
  cmbStepMode->SetItemIndex(!mm.StepMove ? 0 : mm.StepAngle == 6 ? 1 : mm.StepAngle == 45 ? 3 : 2);
}

// --- menus and tool bars -----------------------------------------------------------

void TfrmLayout::CreateMenus() {
  auto menu = [this](const char* Name) {
    auto* m = new TPopupMenu(this);
    m->SetName(Name);
    return m;
  };
  // A separator takes up an index like any other item. A name found neither here nor in the main
  // window still adds an item, merely hidden, so positions stay as listed; the caption changes
  // below count on that.
  auto fill = [this](TPopupMenu* Menu, std::initializer_list<const char*> Names) {
    for (const char* n : Names) {
      auto* item = new TMenuItem(this);
      if (AnsiString(n) == "-") {
        item->SetCaption("-");
      } else {
        TBasicAction* a = FindAction(n);
        if (!a) a = MainAction(n);
        item->SetAction(a);
        if (!a) item->SetVisible(false);
      }
      Menu->Items()->Add(item);
    }
  };
  // Looks in this window's actions alone, without going on to the main window as fill does.
  auto submenu = [this](TPopupMenu* Menu, const AnsiString& Caption, std::initializer_list<const char*> Names) {
    auto* parent = new TMenuItem(this);
    parent->SetCaption(Caption);
    for (const char* n : Names) {
      auto* item = new TMenuItem(this);
      item->SetAction(FindAction(n));
      parent->Add(item);
    }
    Menu->Items()->Add(parent);
  };
  popupEdit = menu("popupEdit");
  fill(popupEdit, {"DSAUndo1", "DSARedo1", "-", "DSAPaste1", "-", "DSAClear1", "-", "DSASelectAll1"});
  popupText = menu("popupText");
  fill(popupText, {"actText", "actProfile", "-", "actProduct", "-", "DSAHorzText1", "DSAVertText1"});
  // Index 3 is actProduct: actText 0, actProfile 1, separator 2. The caption is set after the
  // action, whose own caption would otherwise replace it, and the action's other uses keep theirs.
  popupText->Items()->Items(3)->SetCaption("プロフィールの選択・編集(&P)..."_sj);
  popupFigure = menu("popupFigure");
  fill(popupFigure,
       {"actLine", "actArc", "-", "actRect", "actCircle", "-", "actDecoLine", "-", "actAlphaMask", "actLogo"});
  // Separators at 2, 5 and 7 put actAlphaMask at 8 and actLogo at 9. An entry added earlier in the
  // list shifts both.
  popupFigure->Items()->Items(8)->SetCaption("シェード図形(&S)..."_sj);
  popupFigure->Items()->Items(9)->SetCaption("ロゴの作成(&G)..."_sj);
  popupImage = menu("popupImage");
  fill(popupImage, {"actOnePoint", "actImageFile", "actTwain", "-", "actProfileFace", "actProfileMark",
                    "actProfileQR", "-", "actBackground"});
  // actOnePoint is 0; the separator at 3 puts actProfileQR at 6.
  popupImage->Items()->Items(0)->SetCaption("イラスト(&O)..."_sj);
  popupImage->Items()->Items(6)->SetCaption("QRコード(&Q)..."_sj);
  popupLocation = menu("popupLocation");
  fill(popupLocation, {"actAlign", "actOrder", "-", "actGroup", "actUngroup", "-"});
  submenu(popupLocation, "回転(&T)"_sj, {"DSARotate90", "DSARotate270", "DSARotate180"});
  popupSetting = menu("popupSetting");
  fill(popupSetting, {"actGrid", "actSnapToGrid", "-", "actGuideBar", "-"});
  submenu(popupSetting, "オブジェクト固定(&L)"_sj, {"DSALock1", "DSAUnlock1"});
  submenu(popupSetting, "オブジェクト印刷禁止(&P)"_sj, {"DSADontPrint1", "DSADoPrint1"});
  popupView = menu("popupView");
  fill(popupView, {"act25", "act50", "act75", "act100", "act150", "act200", "act400", "actAutoScale", "-",
                   "actSheet", "actLayout", "-"});
  // The first eight entries are the seven zoom steps and the automatic zoom, shown as radio
  // choices. A new step in the list needs this bound raised.
  for (int i = 0; i < 8; ++i) popupView->Items()->Items(i)->SetRadioItem(true);
  AddSideMenuItems(popupView, this, &btnFront, &btnReverse, [this](bool Back) { ShowSide(Back); });
  popupObject = menu("popupObject");
  fill(popupObject, {"DSAPaste1", "DSAClear1", "-", "actAlign", "actOrder"});
  submenu(popupObject, "回転(&T)"_sj, {"DSARotate90", "DSARotate270", "DSARotate180"});
  fill(popupObject, {"-", "DSAEditProperty1"});
  popupObject->Items()->Items(popupObject->Items()->Count() - 1)->SetCaption("プロパティ(&R)"_sj);

  // Built as the move options' menu, attached to nothing.
  PopupMenu1 = menu("PopupMenu1");
  fill(PopupMenu1, {"actFreeMove", "actCircumMove", "-", "actParallelMove", "actCircumRotate", "actCircumPhased",
                    "act60Phase", "act12Phase", "act8Phase"});

  // Comes after the menus because the list copies their pointers as they are now. The file and
  // help menus belong to the main window; if one is not found the cast gives null and its button
  // stays hidden.
  tbMenu = CreateMenuBar(64, 22,
                         {{"tbFile", "ファイル(&F)"_sj, dynamic_cast<TPopupMenu*>(MainComponent("popupFile"))},
                          {"tbEdit", "編集(&E)"_sj, popupEdit},
                          {"tbText", "文字(&S)"_sj, popupText},
                          {"tbFigure", "図形(&R)"_sj, popupFigure},
                          {"tbImage", "画像(&I)"_sj, popupImage},
                          {"tbLocation", "位置(&L)"_sj, popupLocation},
                          {"tbSetting", "設定(&D)"_sj, popupSetting},
                          {"tbView", "表示(&V)"_sj, popupView},
                          {"tbHelp", "ヘルプ(&H)"_sj, dynamic_cast<TPopupMenu*>(MainComponent("popupHelp"))}});
  // The clipboard can change while another program is in use, so pasting is tested as the menu
  // opens. The item is found by its caption, which must stay identical to the one given to
  // DSAPaste1.
  for (TPopupMenu* m : {popupEdit, popupObject})
    m->SetOnPopup([this, m](TObject*) {
      if (TMenuItem* paste = m->Items()->Find("貼り付け(&P)"_sj)) paste->SetEnabled(CanPaste());
    });
}

void TfrmLayout::CreateCommandBar() {
  tbCommand = new TToolBar(this);
  tbCommand->SetName("tbCommand");
  tbCommand->SetParent(this);
  tbCommand->SetAlign(alTop);
  // Starts at the lower edge of the menu bar so that it docks beneath it; tbMenu must already
  // exist.
  tbCommand->SetTop(tbMenu->Top() + tbMenu->Height());
  tbCommand->SetShowCaptions(true);
  tbCommand->SetFlat(true);
  tbCommand->SetButtonWidth(52);
  tbCommand->SetButtonHeight(24);
  tbCommand->SetHeight(26);
  // Tool marks buttons that stay down as the current tool; the others act and spring back.
  struct TCommandButton {
    const char* Name;
    AnsiString Caption;
    const char* Action;
    bool Tool;
  };
  int left = 0;
  for (const TCommandButton& b :
       {TCommandButton{"btnNew", "新規"_sj, "actNew", false},
        TCommandButton{"btnOpen", "開く"_sj, "actOpen", false},
        TCommandButton{"btnSave", "保存"_sj, "actSave", false},
        TCommandButton{"btnSelect", "選択"_sj, "actSelectTool", true},
        TCommandButton{"btnText", "文字"_sj, "actText", true},
        TCommandButton{"btnOnePoint", "イラスト"_sj, "actOnePoint", true},
        TCommandButton{"btnLine", "直線"_sj, "actLine", true}, TCommandButton{"btnArc", "円弧"_sj, "actArc", true},
        TCommandButton{"btnRect", "四角"_sj, "actRect", true},
        TCommandButton{"btnCircle", "円"_sj, "actCircle", true},
        TCommandButton{"btnBackground", "背景柄"_sj, "actBackground", true},
        TCommandButton{"btnInsertion", "ﾌﾟﾛﾌｨｰﾙ"_sj, "actInsertion", true},
        TCommandButton{"btnAlphaMask", "シェード"_sj, "actAlphaMask", true},
        TCommandButton{"btnLogo", "ロゴ"_sj, "actLogo", true},
        TCommandButton{"btnQRCode", "QRｺｰﾄﾞ"_sj, "actProfileQR", true}}) {
    auto* button = new TToolButtonEx(this);
    button->SetName(b.Name);
    TBasicAction* a = FindAction(b.Action);
    if (!a) a = MainAction(b.Action);
    if (a) button->SetAction(a);
    // Set after the action, which brings its own caption: the button shows the short word instead
    // of the menu text with its accelerator and dots.
    button->SetCaption(b.Caption);
    // Grouped check buttons release one another, so one tool is down at a time.
    if (b.Tool) {
      button->SetGrouped(true);
      button->SetStyle(tbsCheck);
    }
    button->SetLeft(left++);
    button->SetParent(tbCommand);
    // A button whose action is found in neither window is kept but not shown.
    if (!a) button->SetVisible(false);
    if (AnsiString(b.Name) == "btnSelect") btnSelectTool = button;
  }
  if (TToolButton* insertion = dynamic_cast<TToolButton*>(FindComponent("btnInsertion")))
    insertion->SetHint("ラベルにプロフィールの文字項目を追加します"_sj);
  // Selecting is the starting tool. The pointer was set in the loop, so the btnSelect row must
  // stay in the table.
  btnSelectTool->SetDown(true);
}

// The panel starts hidden, yet its box is still the source of the stepping options, so it must
// exist before MoveModeIdle runs.
void TfrmLayout::CreateMoveModePanel() {
  pnlMoveMode = new TPanel(this);
  pnlMoveMode->SetName("pnlMoveMode");
  pnlMoveMode->SetVisible(false);
  pnlMoveMode->SetParent(this);
  cmbStepMode = new TComboBox(this);
  cmbStepMode->SetName("cmbStepMode");
  cmbStepMode->SetStyle(csDropDownList);
  cmbStepMode->SetParent(pnlMoveMode);
  // The order is fixed by MoveModeIdle, which goes by index and not by text; a new or moved item
  // needs a change there.
  for (const AnsiString& item :
       {"ステップなし"_sj, "60ステップ(6度)"_sj, "12ステップ(30度)"_sj, "8ステップ(45度)"_sj})
    cmbStepMode->Items()->Add(item);
  // -1 means no choice yet, which MoveModeIdle treats differently from index 0, no stepping.
  cmbStepMode->SetItemIndex(-1);
}
