#pragma once
// The layout window: the user designs one label of the open document on a
// draw site in document units (0.1 mm) at 25 % to 400 %, with the label's
// face, grid, guide lines and rulers around it. It loads the current label
// of the current sheet onto its site and writes it back (CommitLabel) before
// anything else reads the document; it snaps dragged objects to the grid and
// the guides and styles new objects while it is active.
//
// Its parts, each in a file of its own:
//   layout_window.cpp     document binding, canvas, zoom, keys, snapping, idle, profiles
//   layout_commands.cpp   the command table, menus and tool bars and what the commands do
//   layout_style_bar.cpp  the style tool bar over the model in text_style_tools.*
//   layout_rulers.cpp     rulers, guide lines and the status bar
//   layout_operations.*   what the commands record on the undo list
//
// The window finds what it uses of the main window by name on its owner:
// the commands ("actSave", ...), the menus "popupFile" and "popupHelp" and
// the component "StatusBar".
#include <functional>
#include <map>
#include <memory>

#include "base/controls/color_grid.h"
#include "base/controls/panels.h"
#include "base/controls/ruler.h"
#include "base/controls/small_controls.h"
#include "editor/hosted_view.h"
#include "editor/layout_operations.h"
#include "editor/text_style_tools.h"
#include "layout/faces/face_info.h"
#include "platform/com/guid.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/hints.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"

class TDrawSite;
class TDrawObject;
class TDOList;
class TLabelData;
class TGlobalNotify;
class TStatusBar;
class TPaperSite;
class TDSOperation;

// The zoom steps of the layout and sheet windows, in percent.
inline constexpr int ZoomSteps[] = {25, 50, 75, 100, 150, 200, 400};

// "%s%d.%dmm" of a length in document units: -15 gives "-1.5mm".
AnsiString FormatMM(int V);
// A guide position from a document point: whole millimetres unless Fine.
int RoundGuideValue(int V, bool Fine);

// The layer group of the paper's own pictures, which are shown but never stored.
inline constexpr int kPaperImageLayer = -50;

class TfrmLayout : public THostedView {
  VN_CLASS(TfrmLayout, THostedView)
 public:
  // Owner: the main window, whose commands, menus and status bar it uses.
  explicit TfrmLayout(TComponent* Owner);
  ~TfrmLayout() override;

  // --- what the main window asks of it ------------------------------------------
  bool IsLayoutView() const override { return true; }
  void CommitLayout() override { CommitLabel(); }
  // Binds to the main window's document again.
  void ReloadLayout() override;
  TDrawSite* DrawSite() const override { return DrawSite1; }
  void ResetZoom() override { RememberedScale = 0; }
  bool DropFile(const AnsiString& FileName) override { return DropImageFile(FileName); }
  void PressProfileButton() override { RunAction("actProduct"); }

  // --- the document ----------------------------------------------------------
  // Shows the current label of the document (after creation and after the
  // paper's orientation or the one-design setting changed).
  void BindDocument(TLabelData* Document);
  TLabelData* Document() const { return FDocument; }
  // Writes the site back into the document when it was modified.
  void CommitLabel();
  bool IsModified() const;
  void SetModified(bool Value);
  // Inserts a picture file dropped on the window; false when it is none.
  bool DropImageFile(const AnsiString& FileName);
  void RefreshProfileList();
  // Front (false) or back, keeping to the label behind with one design per label.
  void ShowSide(bool Back);
  void ShowLabel(int LabelNo);
  void LoadLabel();

  // --- zoom --------------------------------------------------------------------
  int ZoomScale() const;
  bool AutoZoom() const;
  // A fixed step, or 0 for automatic.
  void SetZoom(int Percent);
  void Magnify();
  void Reduce();
  // The zoom kept between two openings of the window (0: automatic).
  static int RememberedScale;

  // --- the canvas ------------------------------------------------------------
  // Arrow keys: every selected movable object by DX, DY, then all selected kept inside.
  void MoveSelection(int DX, int DY);
  // The snapping of dragged points: grid and guides, nothing while Alt is held.
  void SnapPoint(TPoint P, TPoint& Delta, TShiftState Shift);
  // What runs at idle time while the main window is active.
  void IdleUpdate();
  // Ends a run of arrow-key moves: it becomes one undo step.
  void EndKeyMoveRun();

  // --- rulers, guide lines and the status bar ----------------------------------
  void SetupStatusBar();
  void UpdateStatusBar(bool NoMouse);
  void MoveRulerMarkers(int X, int Y);
  // A new guide from the horizontal (true) or vertical ruler.
  void AddGuide(bool Horizontal);
  void StartGuideDrag(int Index);
  TPoint GuidePositionFromMouse(TShiftState Shift, int X, int Y);
  void EndGuideDrag();
  int DraggedGuide() const { return FDraggedGuide; }
  const AnsiString& GuideHintText() const { return FGuideHintText; }
  // The guide within 2 screen pixels of a site pixel, -1 when none.
  int GuideAt(int X, int Y);
  // The status texts of the mouse (site pixels) and of the selection.
  AnsiString StatusText(int Panel);

  // --- the text style tools ---------------------------------------------------
  void ReadToolStyle(TStyleToolSpec& Spec);
  void ShowToolStyle(const TStyleToolSpec& Spec);
  // Registered for the object creator: a new object takes the tool style.
  void ApplyNewObjectStyle(TDrawObject* Obj);
  TStyleToolSpec DefaultStyle;
  TColor PenColor = clBlack;
  TColor BrushColor = clSilver;
  bool BrushClear = false;
  // The colour popup in pen or brush mode under its button.
  void DropColorGrid(bool Brush);
  // A colour chosen in the popup (Transparent only in brush mode).
  void ColorPicked(TColor Color, bool Transparent);

  // --- commands ----------------------------------------------------------------
  TCustomAction* FindAction(const AnsiString& Name) const;
  // A command of the main window (the owner), null when it has none.
  TBasicAction* MainAction(const AnsiString& Name) const;
  TComponent* MainComponent(const AnsiString& Name) const;
  // Updates and runs the window's (or the main window's) action of that name
  // when it is there and enabled; true when it ran.
  bool RunAction(const AnsiString& Name);
  bool RunMainAction(const AnsiString& Name);
  bool CanPaste();
  // Ctrl+V: label objects, else a text or a picture from the clipboard.
  void Paste();
  void InsertTool(const AnsiString& Tool, bool ApplyProfile);
  void SelectedObjects(TDOList& List);

  // The face of the label shown (bleed rectangle at the paper position).
  TFaceInfo FaceInfo;

  // --- components --------------------------------------------------------------
  TToolBarEx* tbMenu = nullptr;
  TToolBar* tbCommand = nullptr;
  TToolButton* btnSelectTool = nullptr;
  TPanel* pnlStyle = nullptr;
  TComboBox* cmbFontName = nullptr;
  TComboBox* cmbFontSize = nullptr;
  TSpeedButton* btnBold = nullptr;
  TSpeedButton* btnItalic = nullptr;
  TSpeedButton* btnUnderline = nullptr;
  TSpeedButton* btnStrikeOut = nullptr;
  TSpeedButton* btnLeftAlign = nullptr;
  TSpeedButton* btnCentering = nullptr;
  TSpeedButton* btnRightAlign = nullptr;
  TSpeedButton* btnEquality = nullptr;
  TSpeedButton* btnPenColor = nullptr;
  TSpeedButton* btnBrushColor = nullptr;
  TSpeedButton* btnMagnify = nullptr;
  TSpeedButton* btnReduce = nullptr;
  TSpeedButton* btnAutoScale = nullptr;
  TTabControl* TabControl1 = nullptr;
  TPanel* pnlSite = nullptr;
  TPanel* pnlRulerCorner = nullptr;
  TRuler* rlrHorizontal = nullptr;
  TRuler* rlrVertical = nullptr;
  TShape* shpTop = nullptr;
  TShape* shpLeft = nullptr;
  TExScrollBox* ExScrollBox1 = nullptr;
  TShadow* Shadow1 = nullptr;
  TDrawSite* DrawSite1 = nullptr;
  TPanelEx* PanelEx2 = nullptr;
  TComboBox* cmbProfile = nullptr;
  TButton* btnProfileEdit = nullptr;
  TButton* btnTemplate = nullptr;
  TButton* btnPrint = nullptr;
  TButton* btnSheet = nullptr;
  TButton* btnSelectPaper = nullptr;
  TPaperSite* PaperSite1 = nullptr;
  TPanel* pnlSheetArrange = nullptr;
  TSpeedButton* btnFront = nullptr;
  TSpeedButton* btnReverse = nullptr;
  TSpeedButton* btnPaperSeparatelyOff = nullptr;
  TSpeedButton* btnPaperSeparatelyOn = nullptr;
  TSpeedButton* btnPaperVertical = nullptr;
  TSpeedButton* btnPaperHorizontal = nullptr;
  // The command list (its VCL class name is taken by the undo list here).
  TCustomActionList* ActionList1 = nullptr;
  TPopupMenu* popupEdit = nullptr;
  TPopupMenu* popupText = nullptr;
  TPopupMenu* popupFigure = nullptr;
  TPopupMenu* popupImage = nullptr;
  TPopupMenu* popupLocation = nullptr;
  TPopupMenu* popupSetting = nullptr;
  TPopupMenu* popupView = nullptr;
  TPopupMenu* popupObject = nullptr;
  // Never shown: the move-mode panel and the menu of the move options.
  TPanel* pnlMoveMode = nullptr;
  TComboBox* cmbStepMode = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TDSOperation* DSOAlign = nullptr;
  TDSOperation* DSOGrouping = nullptr;
  TDSOperation* DSOUnGrouping = nullptr;
  TfrmColorGrid* ColorGrid = nullptr;
  TGlobalNotify* GlobalNotify1 = nullptr;

  // Tests give the window's idle work a main window that is always active.
  std::function<bool()> IsMainWindowActive;
  // The dialogs the commands open, asked through these so that later
  // issues (and tests) put theirs in: the position choice 0..7 (false:
  // cancelled), the grid dialog. The alignment asks the operations' hook.
  std::function<bool(int& Choice)> AskPosition;
  std::function<bool(TfrmLayout& Form)> EditGrid;
  // Refills the label's profile texts and photos from the document's
  // profile (the main window's profile filling); none: they stay.
  std::function<void(TfrmLayout& Form)> ChangeFieldsHook;

  // The press hit no object: the ghost list holds just the rubber band.
  bool IsSelecting() const;

 protected:
  void DoClose(TCloseAction& Action) override;
  void Activate() override;
  void Deactivate() override;
  void Resize() override;

 private:
  // layout_window.cpp
  void CreateCanvas();
  void CreateSidePanels();
  void SetupSiteSize();
  void PaintAfter();
  void FormResize();
  void ZoomChanged();
  void SiteKeyDown(uint16_t& Key, TShiftState Shift);
  void SiteMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void SiteMouseMove(TShiftState Shift, int X, int Y);
  void SiteMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  bool FindProfileLink(GUID& Guid);
  void ApplyProfileToObjects();
  void SyncProfileFromObjects();
  void AdoptPastedProfile(const TDOList& List);
  void ProfileChange();
  // The field-change operation: the bound texts and photos refilled from
  // the document's profile.
  void ChangeFields();
  void ProductCommand();
  void SyncSideButtons();
  void RegisterHooks(bool On);
  void ScrollIntoView(TDrawObject* Obj);
  void SyncToolToSelection();

  // layout_commands.cpp
  void CreateCommands();
  void CreateMenus();
  void CreateCommandBar();
  void CreateMoveModePanel();
  bool EditBoxTakes(TBasicAction* Action) const;
  bool ToolEnabled(const AnsiString& Tool);
  void SeparateText(TDrawObject* Obj);
  void BackgroundCommand();
  void PropertyCommand();
  void GuideBarClick();
  void MoveModeIdle();

  // layout_style_bar.cpp
  void CreateStyleBar();
  void StyleCommand(int Kind);
  void UpdateDefaultStyle();
  void ColorPopupClosed();

  // layout_rulers.cpp
  void CreateRulers();
  void RulersFollowSite();
  void GuideDragMove(TShiftState Shift, int X, int Y);
  void GuideDragEnd(TShiftState Shift, int X, int Y);
  TStatusBar* StatusBarOf() const;

  TLabelData* FDocument = nullptr;
  int FDraggedGuide = -1;
  AnsiString FGuideHintText;
  THintWindow* FGuideHint = nullptr;
  TShape* FGuideLine = nullptr;
  bool FColorBrushMode = false;
  int FProfileGuard = 0;
  bool FHooksRegistered = false;
  TPoint FMouse{};
  TKeyMoveRun FKeyMoveRun;
  // One object per edit-first tool, made once, for asking the designers.
  std::map<AnsiString, std::unique_ptr<TDrawObject>> FToolSamples;
};

// The dialogs of the position and grid commands that every layout window
// starts with; the dialogs module installs them at start-up.
struct TLayoutDialogHooks {
  std::function<bool(int& Choice)> AskPosition;
  std::function<bool(TfrmLayout& Form)> EditGrid;
};
TLayoutDialogHooks& LayoutDialogHooks();
