#pragma once
// The pattern chooser: 24 of the 64 pattern pictures at a time, 4 a row,
// with a scroll bar over the 16 rows and a frame on the chosen one.
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/std_controls.h"

class TMatrixImagePack;

// The chooser's pictures ("TransformPattern", 4 x 16 cells) for Owner.
TMatrixImagePack* CreateTransformPatternPack(TComponent* Owner);

class TfrmTransform : public TForm {
  VN_CLASS(TfrmTransform, TForm)
 public:
  static constexpr int kCols = 4, kVisibleRows = 6, kCells = 64;
  explicit TfrmTransform(TComponent* AOwner = nullptr);

  // Before ShowModal: negative for none.
  int StartIndex = -1;
  // After OK.
  int ResultIndex() const { return FResultIndex; }
  int Selection() const { return FSelection; }
  TMatrixImagePack* Pictures() const { return FPictures; }

  // What showing, a click on panel Tag and scrolling do.
  void PrepareShow();
  void ClickPanel(int Tag);
  void Scrolled();
  bool FrameVisible() const { return shpFocus->Visible(); }
  TPaintBox* Panel(int Tag) const { return FPanels[Tag]; }
  TScrollBar* sbRows;
  TShape* shpFocus;
  TButton* btnOK;

 protected:
  void DoShow() override;

 private:
  void PlaceFrame();
  TMatrixImagePack* FPictures;
  TPaintBox* FPanels[24] = {};
  int FSelection = 0, FResultIndex = 0;
};
