/*
 * Declares panels that own their drawing objects through unique_ptr and hand them out by
 * reference, so callers can edit a picture, pen or brush in place. Such edits bypass the setters
 * and reach the panel through change handlers attached in the constructors. Derived geometry is
 * cached in private fields and has to be refreshed before a repaint.
 */
#pragma once
// The panels most dialogs are laid out on: a picture fitted into a panel,
// a framed group box with a drop shadow and caption, and a bevelled panel
// with a centred caption.
#include "base/controls/control_base.h"
#include "platform/gdi/graphic.h"
#include "platform/gdi/region.h"

#include <optional>

class TImagePanel : public TPaintPanel {
  VN_CLASS(TImagePanel, TPaintPanel)
 public:
  explicit TImagePanel(TComponent* Owner = nullptr);
  ~TImagePanel() override;
  TPicture& Picture() const { return *FPicture; }
  // Assigns into the owned picture instead of replacing the object, so the change handler stays
  // attached.
  void SetPicture(const TPicture& Value) { FPicture->Assign(&Value); }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  bool Border() const { return FBorder; }
  void SetBorder(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ImageBorder() const { return FImageBorder; }
  void SetImageBorder(bool Value);
  // Where the picture is drawn, in client pixels.
  const TRect& ImageRect() const { return FImageRect; }
  // Needs to run whenever the panel's size, its border or the picture changes, since Paint relies
  // on the stored rectangle.
  void UpdateImageRect();
  // Handler for changes to the picture; it also picks the decoding scale of a JPEG.
  void PictureChanged();

 protected:
  void Paint() override;
  void Resize() override;

 private:
  void DrawBackground(TCanvas& Canvas);
  std::unique_ptr<TPicture> FPicture;
  TColor FBorderColor = clBlack;
  bool FBorder = true, FTransparent = false, FImageBorder = false;
  // Meaningful only while the picture is not empty; clearing the picture leaves the last value
  // here.
  TRect FImageRect{};
};

// taeLeftRight splits the caption at its line break: the first line goes to the left edge and the
// second to the right.
enum TAlignmentEx { taeLeftJustify, taeRightJustify, taeCenter, taeLeftRight };

class TShadowPanel : public TPaintPanel {
  VN_CLASS(TShadowPanel, TPaintPanel)
 public:
  explicit TShadowPanel(TComponent* Owner = nullptr);
  ~TShadowPanel() override;
  TPen& Pen() const { return *FPen; }
  void SetPen(const TPen& Value) { FPen->Assign(&Value); }
  bool Shadow() const { return FShadow; }
  void SetShadow(bool Value);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor Value);
  int ShadowWidth() const { return FShadowWidth; }
  void SetShadowWidth(int Value);
  TAlignmentEx Alignment() const { return FAlignment; }
  void SetAlignment(TAlignmentEx Value);
  // The pointer refers to the panel's own region and is invalidated by the next UpdateShape, so it
  // must not be kept. Null means there is no special outline.
  const vn::Region* WindowRegion() const override { return FShape ? &*FShape : nullptr; }

 protected:
  void Paint() override;
  void Resize() override;

 private:
  // Has to follow each change of size, shadow or shadow width, as the region is built from all
  // three.
  void UpdateShape();
  void DrawOne(TCanvas& Canvas, const TRect& Inset, const AnsiString& Text, TAlignmentEx Align);
  std::unique_ptr<TPen> FPen;
  bool FShadow = true;
  TColor FShadowColor = clBlack;
  int FShadowWidth = 2;
  TAlignmentEx FAlignment = taeLeftJustify;
  // Empty when the shadow is off or its width is zero.
  std::optional<vn::Region> FShape;
};

// TBevelCut and TAlignment are the control layer's (platform/vcl/controls.h).

class TPanelEx : public TPaintPanel {
  VN_CLASS(TPanelEx, TPaintPanel)
 public:
  explicit TPanelEx(TComponent* Owner = nullptr);
  ~TPanelEx() override;
  // The three brushes are edited in place; their change handlers lead to BrushChanged.
  TNoDefaultBrush& HighlightBrush() const { return *FHighlight; }
  TNoDefaultBrush& ShadowBrush() const { return *FShadowBrush; }
  TNoDefaultBrush& BorderBrush() const { return *FBorderBrush; }
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value) { Store(FBevelInner, Value); }
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value) { Store(FBevelOuter, Value); }
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value) { Store(FBevelWidth, Value); }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value) { Store(FBorderWidth, Value); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { Store(FAlignment, Value); }

 protected:
  void Paint() override;

 private:
  // Common body of the setters: an unchanged value causes no repaint. It suits these fields
  // because Paint works everything out afresh from them.
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  // R is both input and output: on return it is the area inside the ring.
  void Frame(TCanvas& Canvas, TRect& R, int Width, TBrush& TopLeft, TBrush& BottomRight);
  std::unique_ptr<TNoDefaultBrush> FHighlight, FShadowBrush, FBorderBrush;
  TBevelCut FBevelInner = bvNone, FBevelOuter = bvRaised;
  int FBevelWidth = 1, FBorderWidth = 0;
  TAlignment FAlignment = taCenter;
};

namespace vn::base::controls {
// Text drawn on one line with tabs expanded to 8 average characters.
AnsiString ExpandTabs(const AnsiString& Text);
}  // namespace vn::base::controls
