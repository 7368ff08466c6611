#pragma once
// The sheet window: the current sheet of the document as the whole printer
// sheet, one face per label position with the label's objects drawn in it.
// Whole labels are picked, copied, cut, pasted and cleared here (through a
// clipboard format of the window's own), dragged onto another position (to
// copy, with Shift to move), and sheets are added, deleted, copied, moved
// and renamed. Nothing inside a label is edited, so no undo steps are kept.
#include <functional>

#include "base/controls/panels.h"
#include "base/controls/ruler.h"
#include "base/controls/small_controls.h"
#include "editor/hosted_view.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/bars.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/std_controls.h"

class TDrawSite;
class TDOList;
class TLabelData;

// The clipboard format of whole labels: the program's own name (as the
// program file gives it) followed by ".SheetLabel".
uint16_t SheetLabelFormat();
// "Size%.8x%.8x" of a label's bleed size, and back; false when Name is no such name.
AnsiString LabelSizeName(int Width, int Height);
bool ParseLabelSizeName(const AnsiString& Name, int& Width, int& Height);
// Sizes differ when the width or the height differs by more than 2 mm.
bool LabelSizesDiffer(const TRect& A, const TRect& B);

class TfrmSheet : public THostedView {
  VN_CLASS(TfrmSheet, THostedView)
 public:
  // Owner: the main window, whose commands, menus and status bar it uses.
  explicit TfrmSheet(TComponent* Owner);
  ~TfrmSheet() override;

  bool IsLayoutView() const override { return false; }
  void LoadDocument(TLabelData* Document) override;
  void ResetZoom() override { RememberedScale = 0; }
  TLabelData* LabelData() const { return FLabelData; }

  void RefreshTabs();
  // The face whose shape holds the site pixel, -1 when none.
  int FaceAtPoint(int X, int Y);
  void SetFaceDropMark(int Index, int Mark);
  int FaceDropMark(int Index);
  bool ConfirmLabelOverwrite(const TRect& SourceRect, int Target);
  bool ConfirmLabelDelete();
  int EffectiveLabelIndex() const;
  int HoverFace() const { return FHoverFace; }
  int DragSourceFace() const { return FDragSourceFace; }

  void CopyLabel();
  void CutLabel();
  void PasteLabel();
  void ClearLabel();
  void ShowSide(bool Back);
  void AddSheet();
  void DeleteSheet();
  void CopySheet();
  void MoveSheet();
  void RenameSheet();
  int ZoomScale() const;
  bool AutoZoom() const;
  // A fixed step, or 0 for automatic.
  void SetZoom(int Percent);
  static int RememberedScale;

  TAction* FindAction(const AnsiString& Name) const;
  bool RunAction(const AnsiString& Name);
  bool RunMainAction(const AnsiString& Name);

  TToolBarEx* tbMenu = nullptr;
  TToolBar* tbCommand = nullptr;
  TTabControl* TabControl1 = nullptr;
  TPanel* pnlSite = nullptr;
  TExScrollBox* ExScrollBox1 = nullptr;
  TShadow* Shadow1 = nullptr;
  TDrawSite* DrawSite1 = nullptr;
  TPanel* pnlSheetArrange = nullptr;
  TSpeedButton* btnPaperSeparatelyOff = nullptr;
  TSpeedButton* btnPaperSeparatelyOn = nullptr;
  TSpeedButton* btnPaperVertical = nullptr;
  TSpeedButton* btnPaperHorizontal = nullptr;
  TSpeedButton* btnFront = nullptr;
  TSpeedButton* btnReverse = nullptr;
  // The command list (its VCL class name is taken by the undo list here).
  TCustomActionList* ActionList1 = nullptr;
  TPopupMenu* popupEdit = nullptr;
  TPopupMenu* popupSheet = nullptr;
  TPopupMenu* popupView = nullptr;
  TPopupMenu* PopupFace = nullptr;

  // The sheet dialogs, asked through these so that tests answer them: the
  // new name (false: cancelled; the check for a name in use is the window's),
  // the new position of a sheet among the names.
  std::function<bool(TfrmSheet& Form, AnsiString& Name)> AskSheetName;
  std::function<bool(TfrmSheet& Form, bool ForCopy, int& Position)> AskSheetPosition;

 protected:
  void DoClose(TCloseAction& Action) override;
  void Resize() override;

 private:
  void CreateCommands();
  void CreateMenus();
  void CreateBars();
  void CreateCanvas();
  void FormResize();
  void SyncButtons();
  void SiteMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void SiteMouseMove(TShiftState Shift, int X, int Y);
  void SiteMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  void SiteKey(uint16_t& Key, TShiftState Shift);
  void MarkHover(TShiftState Shift);
  bool LabelHasObjects(int LabelNo);
  TComponent* MainComponent(const AnsiString& Name) const;

  TLabelData* FLabelData = nullptr;
  int FHoverFace = -1;
  int FDragSourceFace = -1;
};

// The name dialog: OK only with a name; the window checks that it is new.
bool ShowSheetNameDialog(TComponent* Owner, AnsiString& Name,
                         const std::function<bool(const AnsiString& Name)>& Accept);
// The position dialog over Names (with a last entry for the copy); the
// chosen index, or false when cancelled.
bool ShowSheetPositionDialog(TComponent* Owner, TStrings& Names, bool ForCopy, int& Position);
