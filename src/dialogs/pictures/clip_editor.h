#pragma once
// The clip page of the picture dialogs: the picture with a margin around it
// and one rectangle the user moves and resizes to choose the part of the
// picture that is used, optionally with a frame picture or a label-face
// shape laid over it. The result is the image data's clip rectangle, in
// picture pixels.
#include <functional>
#include <memory>

#include "layout/objects/rect_objects.h"
#include "layout/site/draw_site.h"
#include "platform/vcl/forms.h"

class TButton;
class TExSpinEdit;
class TFaceInfo;
class TImageData;
class TLabel;
class TListener;
class TPanelEx;
class TPictureEx;

using TOnDrawFrame = std::function<void(TCanvas* inCanvas, const TRect& inRect)>;

// The face laid onto the clip rectangle, its hole scaled with it; what lies
// outside the face is painted white, as the label will cut it.
void DrawFaceOnClip(TCanvas* Canvas, const TFaceInfo& Face, const TRect& Rect);

class TClipObject : public TLORectBase {
  VN_CLASS(TClipObject, TLORectBase)
 public:
  explicit TClipObject(TComponent* AOwner = nullptr);
  bool KeepAspect = false;
  bool AspectLocked = false;
  TOnDrawFrame OnDrawFrame;

  bool KeepsAspectRatio() override { return KeepAspect; }
  void DrawOutline(TCanvas* Canvas) override;
  void SetSize(int W, int H) override;
  void CreatePivots() override;
  void StartGhost(int PivotIndex) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
};

class TClipEditor : public TDrawSite {
  VN_CLASS(TClipEditor, TDrawSite)
 public:
  explicit TClipEditor(TComponent* AOwner = nullptr);
  ~TClipEditor() override;

  // Percent of the picture's width and height added on each side, 0..50.
  int Margin() const { return FMargin; }
  void SetMargin(int Value);
  const TOnDrawFrame& OnDrawFrame() const { return FClip->OnDrawFrame; }
  void SetOnDrawFrame(TOnDrawFrame Value) { FClip->OnDrawFrame = std::move(Value); }

  // A copy, shown opaque.
  void SetPicture(const TPicture* Picture);
  const TPicture& Picture() const { return *FPicture; }
  // In picture pixels.
  void GetClipRect(TRect& Rect) const;
  void SetClipRect(const TRect& Rect);
  void SetKeepAspect(bool Value) { FClip->KeepAspect = Value; }
  void SetAspectLocked(bool Value) { FClip->AspectLocked = Value; }
  TClipObject* ClipObject() const { return FClip; }
  int MarginX() const { return FMarginX; }
  int MarginY() const { return FMarginY; }
  // Fits the site, aspect kept and centred, into its parent's client area.
  void FitToParent();
  // The end of a drag: the rectangle stays selected and goes into ImageData's clip.
  void StoreDraggedClip(TImageData* ImageData);

 protected:
  void Paint() override;

 private:
  void UpdateLayoutForPicture();
  std::unique_ptr<TPicture> FPicture;
  TClipObject* FClip;
  int FMargin = 0;
  int FMarginX = 0, FMarginY = 0;
};

class TfrmClipEditor : public TForm {
  VN_CLASS(TfrmClipEditor, TForm)
 public:
  explicit TfrmClipEditor(TComponent* Owner = nullptr);
  ~TfrmClipEditor() override;

  TPanelEx* PanelEx20;
  TClipEditor* ClipEditor1;
  TButton* btnMoveUp;
  TButton* btnMoveDown;
  TButton* btnMoveLeft;
  TButton* btnMoveRight;
  TExSpinEdit* esMoveUnit;
  TButton* btnAdjustTop;
  TButton* btnAdjustBottom;
  TButton* btnAdjustLeft;
  TButton* btnAdjustRight;
  TButton* btnReset;
  TButton* brnSelectFrame;
  TLabel* lblPosition;

  // Bound, not owned.
  void SetImageData(TImageData* ImageData);
  TImageData* ImageData() const { return FImageData; }
  // Not owned: the face's proportions hold the clip rectangle.
  void SetFaceShape(const TFaceInfo* FaceInfo);
  void SetFramePicture(const TPicture* Picture);
  TPictureEx& GetFramePicture() const { return *FFramePicture; }
  bool CanClip() const;
  bool AlphaFrame = false;
  std::function<void()> OnFrameChanged;

  // Tag 0 up, 1 down, 2 left, 3 right.
  void MoveClick(int Tag);
  // Tag 0 top, 1 bottom, 2 left, 3 right.
  void AdjustClick(int Tag);
  void btnResetClick();
  void SelectFrameClick();
  // What the frame chooser answered: an empty name removes the frame.
  void FrameChosen(const AnsiString& FileName, bool Blurred);
  void DrawFrame(TCanvas* Canvas, const TRect& Rect);

 protected:
  void DoHide() override;

 private:
  void Changed();
  void DragEnded();
  void StoreMovedRect(TRect R);
  void ShowPosition();
  void FrameChangedCall();
  TImageData* FImageData = nullptr;
  std::unique_ptr<TPictureEx> FFramePicture;
  const TFaceInfo* FFaceShape = nullptr;
  bool FPictureStale = true;
  std::unique_ptr<TListener> FListener;
};
