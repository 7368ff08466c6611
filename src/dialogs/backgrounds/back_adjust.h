#pragma once
// "背景イメージの調整": tiling, the crop, the image quality and the overlay
// frame of one fill of a background (the fill or the frame band), on a
// private copy that only OK hands back.
#include <memory>

#include "base/interface_base.h"
#include "dialogs/fill/color_popup.h"
#include "platform/vcl/forms.h"

class TAction;
class TBitBtn;
class TButton;
class TCheckBox;
class TClipEditor;
class TColorSpec;
class TComboBox;
class TExSpinEdit;
class TFaceInfo;
class TFileImagePack;
class TFormPanel;
class TImageData;
class TImagePanel;
class TLOBackImage;
class TLabel;
class TListener;
class TNotebook;
class TPanelEx;
class TPanel;
class TShadeList;
class TSpeedButton;
class TTabbedPanel;
class TTrackBar;
class TfrmBackEffectEditor;
class TfrmImageBrowser;
class TfrmPreviewBackImage;

enum TAdjustmentPage { apImage, apClip, apEffect, apFrame };

class TfrmBackTilingEditor : public TForm {
  VN_CLASS(TfrmBackTilingEditor, TForm)
 public:
  explicit TfrmBackTilingEditor(TComponent* Owner = nullptr);
  ~TfrmBackTilingEditor() override;
  TImagePanel* ipImage;
  TCheckBox* cbTile;
  TCheckBox* cbEveryLine;
  TNotifyEvent OnChange;
  void SetTile(bool Value);
  bool GetTile() const;
  void SetTileShift(bool Value);
  bool GetTileShift() const;
  void SetImageData(TImageData* ImageData);

 private:
  void Clicked();
  TImageData* FImageData = nullptr;
  std::unique_ptr<TListener> FListener;
  bool FLoading = false;
};

class TfrmBackClipEditor : public TForm {
  VN_CLASS(TfrmBackClipEditor, TForm)
 public:
  explicit TfrmBackClipEditor(TComponent* Owner = nullptr);
  ~TfrmBackClipEditor() override;
  TPanelEx* pnlClip;
  TClipEditor* ClipEditor1;
  TLabel* lblPosition;
  TExSpinEdit* esMoveUnit;
  TSpeedButton* btnMove[4];  // up, down, left, right
  TSpeedButton* btnEdge[4];  // top, bottom, left, right
  TButton* btnReset;

  void SetImageData(TImageData* ImageData);
  void SetFace(const TFaceInfo* Face);
  bool IsClipApplicable() const;
  // The rectangle the editor shows, in picture pixels.
  TRect ClipRect() const;

  // What the controls do, callable by tests.
  void MoveClick(int Tag);
  void EdgeClick(int Tag);
  void Reset();

 protected:
  void DoHide() override;

 private:
  void Changed(const GUID& Kind);
  void SetClip(TRect R);
  void CancelDrag();
  TImageData* FImageData = nullptr;
  std::unique_ptr<TListener> FListener;
  std::unique_ptr<TFaceInfo> FFace;
  TRect FShown{};
  bool FShowing = false;
  bool FPictureStale = true;
};

class TfrmBackFrameEditor : public TForm {
  VN_CLASS(TfrmBackFrameEditor, TForm)
 public:
  explicit TfrmBackFrameEditor(TComponent* Owner = nullptr);
  ~TfrmBackFrameEditor() override;
  TLabel* lblGenre;
  TComboBox* cmbGenre;
  TFormPanel* FormPanel1;
  TfrmImageBrowser* ImageBrowser;
  TFileImagePack* ImagePack;
  TSpeedButton* btnChangeColor;
  TButton* btnBlendCancel;
  TCheckBox* cbShade;
  TLabel* lblBlendRatio;
  TTrackBar* tbBlendRatio;
  TExSpinEdit* seBlendRatio;
  TPanel* pnlWarning;
  TAction* actClick;
  TNotifyEvent OnChange;

  TShadeList* Frames() const { return FFrames.get(); }
  void LoadFrom(TLOBackImage* Background);
  bool EditsFill() const { return FEditFill; }
  void SetEditsFill(bool Value) { FEditFill = Value; }

  // What the controls do, callable by tests.
  void FillGenres();
  void ListGenre();
  void cmbGenreChange();
  void ClickAction();
  void btnBlendCancelClick();
  void RatioTrackChange();
  void RatioEditChange();
  void btnChangeColorClick();
  void ColorChosen(TColor Color);
  void FirstShow();

 protected:
  void DoShow() override;

 private:
  void SetRatio(int Value);
  void ShowSwatch();
  void Fire();
  void UpdateButtons();
  std::unique_ptr<TShadeList> FFrames;
  TLOBackImage* FTarget = nullptr;
  bool FEditFill = true;
  int FPending = -1;
  bool FLoading = false;
  bool FShown = false;
  vn::dialogs::TColorPopupClaim FPopup;
};

class TfrmBackImageEditor : public TForm {
  VN_CLASS(TfrmBackImageEditor, TForm)
 public:
  explicit TfrmBackImageEditor(TComponent* Owner = nullptr);
  ~TfrmBackImageEditor() override;

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TfrmBackTilingEditor* TilingEditor;
  TfrmBackClipEditor* ClipEditor;
  TfrmBackEffectEditor* EffectEditor;
  TfrmBackFrameEditor* FrameEditor;
  TLabel* lblPreview;
  TFormPanel* pnlPreview;
  TfrmPreviewBackImage* Preview;
  TLabel* lblNothing;
  TBitBtn* btnOK;
  TButton* btnCancel;
  TButton* btnSelect;
  TSpeedButton* btnHelp;

  // The fill (true) or the frame band (false) is adjusted; set before LoadFrom.
  bool EditFill = true;
  void LoadFrom(TLOBackImage* Background);
  // The working data written into the target; the dialog's own background.
  TLOBackImage* GetResult();
  TModalResult ShowModal() override;
  TColorSpec& Target() const;
  TImageData* WorkingData() const { return FWork.get(); }
  // Whether the dialog offers nothing (the frame band of a solid or gradation background).
  bool NothingToAdjust() const { return FNothing; }

  void TabbedPanel1Change();
  void WorkChanged();
  void btnOKClick();

 private:
  void ShowTab(int Tab);
  std::unique_ptr<TImageData> FWork;
  std::unique_ptr<TFaceInfo> FFace;
  std::unique_ptr<TLOBackImage> FBack;
  std::unique_ptr<TListener> FListener;
  bool FFirstChange = true;
  bool FNothing = false;
};
