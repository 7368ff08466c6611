#pragma once
// Controls that draw images of an image pack, and the pack cut from one
// picture as a grid of cells (the skin packs of "Images.res").
#include <memory>

#include "base/change_notification.h"
#include "base/controls/control_base.h"
#include "graphics/image_packs.h"

// Draws images of a pack; repaints when the pack changes, and forgets it
// when it goes away.
class TBitmapControl : public TOriginalControl {
  VN_CLASS(TBitmapControl, TOriginalControl)
 public:
  explicit TBitmapControl(TComponent* Owner = nullptr);
  ~TBitmapControl() override;
  TImagePack* ImagePack() const { return FImagePack; }
  void SetImagePack(TImagePack* Value);
  // Repaints.
  virtual void ImageChanged();
  virtual void ImagePackNotify(TObject* Sender, const GUID& Kind);

 protected:
  // The pack is set and Index names an image of it.
  bool ValidImage(int Index) const { return FImagePack && !FImagePack->IsInvalidIndex(Index); }

 private:
  TImagePack* FImagePack = nullptr;
  std::unique_ptr<TListener> FListener;
};

// Tiles one image of a pack over its area.
class TFillImage : public TBitmapControl {
  VN_CLASS(TFillImage, TBitmapControl)
 public:
  explicit TFillImage(TComponent* Owner = nullptr);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool FitHorizontal() const { return FFitHorizontal; }
  void SetFitHorizontal(bool Value);
  void DrawFill(TCanvas& Canvas);
  // With a transparent tool bar on it, the fill is drawn at the erase, which
  // the bar asks for behind itself, and Paint draws nothing.
  bool EraseBackground(HDC DC) override;

 protected:
  void Paint() override;

 private:
  bool HasTransparentToolBar() const;
  int FImageIndex = 0;
  bool FFitHorizontal = false;
};

// Shows one image of a pack, keeping its proportions when asked, and can
// take the image's size.
class TImageEx : public TBitmapControl {
  VN_CLASS(TImageEx, TBitmapControl)
 public:
  explicit TImageEx(TComponent* Owner = nullptr);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool KeepRatio() const { return FKeepRatio; }
  void SetKeepRatio(bool Value);
  void ImageChanged() override;
  void Loaded() override;
  void UpdateAutoSize();

 protected:
  void Paint() override;

 private:
  int FImageIndex = 0;
  bool FAutoSize = false, FKeepRatio = true;
};

// A pack cut from one picture as CountCol x CountRow cells, numbered row by
// row. Loaded from a resource, it also takes the double-size picture of the
// same name when the pack file has one, and draws that one where the
// device draws a cell at 1.5 times its size or more.
class TMatrixImagePack : public TImagePack {
  VN_CLASS(TMatrixImagePack, TImagePack)
 public:
  explicit TMatrixImagePack(TComponent* Owner = nullptr);
  ~TMatrixImagePack() override;
  int CountCol() const { return FCountCol; }
  void SetCountCol(int Value);
  int CountRow() const { return FCountRow; }
  void SetCountRow(int Value);
  TPictureEx& Image() const { return *FImage; }
  void SetImage(const TPictureEx& Value) { FImage->Assign(&Value); }
  TResourceImageLoader& ImageLoader() const { return *FImageLoader; }
  void SetImageLoader(const TResourceImageLoader& Value) { FImageLoader->Assign(&Value); }
  // The double-size picture; empty when there is none.
  TPictureEx& DoubleImage() const { return *FDoubleImage; }

  void Loaded() override;
  int GetCount() override { return FCountCol * FCountRow; }
  void GetImageRect(int Index, TRect& Rect) override;
  void GetImage(TPicture* Picture, int Index) override;
  void StretchDraw(TCanvas& Canvas, const TRect& Rect, int Index) override;
  bool IsInvalidIndex(int Index) override;

 private:
  void ImageChangedInternal();
  void LoadDoubleImage();
  int FCountCol = 1, FCountRow = 1;
  std::unique_ptr<TPictureEx> FImage, FDoubleImage;
  std::unique_ptr<TResourceImageLoader> FImageLoader;
};
