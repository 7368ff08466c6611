#pragma once
// "背景柄の設定": what the fill or the frame band of a background is (a
// picture of the collection, a file, the clipboard, a scanner, a plug-in,
// a gradation or a solid colour), and the editing loop that alternates it
// with the adjustment dialog on one private copy of the background.
#include <functional>

#include "platform/vcl/forms.h"

class TAction;
class TBitBtn;
class TButton;
class TClipboardNotify;
class TColGrid;
class TColorSpec;
class TExSpinEdit;
class TFormPanel;
class TGroupBox;
class TImagePanel;
class TLOBackImage;
class TLabel;
class TNotebook;
class TRadioButton;
class TSpeedButton;
class TTabbedPanel;
class TfrmBackImageBrowser;
class TfrmGradationSelector;
class TfrmImageFileBrowser;
class TfrmPreviewBackImage;

enum TBackgroundPage { bpIllust, bpFile, bpClipboard, bpTwain, bpPlugin, bpGradation, bpColor };

// The result codes of the background dialog.
enum TBackgroundResult { brCancelled = 0, brConfirmed = 1, brAdjust = 2 };

class TfrmBackGround2002 : public TForm {
  VN_CLASS(TfrmBackGround2002, TForm)
 public:
  explicit TfrmBackGround2002(TComponent* Owner = nullptr);
  ~TfrmBackGround2002() override;

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* pnlIllust;
  TfrmBackImageBrowser* BackImageBrowser;
  TFormPanel* pnlFile;
  TfrmImageFileBrowser* FileBrowser;
  TImagePanel* ipClipboard;
  TButton* btnTwain;
  TImagePanel* ipTwain;
  TFormPanel* pnlPlugin;
  TForm* PluginPage = nullptr;
  TFormPanel* pnlGradation;
  TfrmGradationSelector* GradationSelector;
  TFormPanel* pnlGradationPreview;
  TfrmPreviewBackImage* GradationPreview;
  TColGrid* ColGrid1;
  TFormPanel* pnlColorPreview;
  TfrmPreviewBackImage* ColorPreview;
  TGroupBox* gbTarget;
  TRadioButton* rbFill;
  TRadioButton* rbFrame;
  TLabel* lblFrameWidth;
  TLabel* lblFrameWidthUnit;
  TExSpinEdit* seFrameWidth;
  TAction* actOK;
  TAction* actEffect;
  TBitBtn* btnOK;
  TButton* btnCancel;
  TButton* btnClear;
  TButton* btnEffect;
  TSpeedButton* btnHelp;
  TClipboardNotify* ClipboardNotify1;

  // Works on Copy itself from here on (the loop's copy).
  void LoadFrom(TLOBackImage* Copy, bool IsNew);
  int ResultCode() const { return FResultCode; }
  TLOBackImage* Copy() const { return FCopy; }
  // FillColor while "塗り色" is on, FrameColor while "枠線" is.
  TColorSpec& Target() const;
  int Page() const;
  void ShowPage(int Page);
  bool ApplyEnabled() const;

  // What the controls do, callable by tests.
  void TabbedPanel1Change();
  void PageChanged();
  void TargetClick();
  void FrameWidthChange();
  void GridColorChosen(TColor Color);
  void GradationChanged();
  void actOKExecute();
  void actEffectExecute();
  void btnClearClick();
  void btnTwainClick();
  void ClipboardChanged();

 private:
  // The picture of the shown page goes into the target.
  void ApplyPage();
  void UpdatePreviews();
  TLOBackImage* FCopy = nullptr;
  int FResultCode = brCancelled;
  bool FLoading = false;
};

// The adjustment dialog as the loop runs it: the modal result (1 OK,
// 2 cancel, 6 "<< 再選択"); on 1 the adjusted background is in Copy.
using TRunAdjustment = std::function<TModalResult(TLOBackImage* Copy, bool EditFill)>;
// The background dialog as the loop runs it: its result code.
using TRunBackground = std::function<int(TLOBackImage* Copy, bool IsNew)>;
struct TBackgroundDialogs {
  TRunBackground Background;
  TRunAdjustment Adjustment;
};
// The dialogs the editor shows (the adjustment one comes with its unit).
TBackgroundDialogs StandardBackgroundDialogs();
TBackgroundResult RunBackgroundDialog(TLOBackImage* Copy, bool IsNew);
TModalResult RunBackgroundAdjustment(TLOBackImage* Copy, bool EditFill);

// The editing loop over a copy of Obj; Obj takes the copy only when the
// last dialog was confirmed. True always (the object is a background).
bool EditBackground(TLOBackImage* Obj, bool& Cancelled, const TBackgroundDialogs& Dialogs);
// Whether a picture's ImageID names a file that is there (a content path
// "\Data\..." is looked for in the content folder).
bool ImageIDFileExists(const AnsiString& ImageID);
