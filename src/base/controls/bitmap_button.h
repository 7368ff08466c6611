/*
 * Gives names to the slots of two integer lists, image indices and caption offsets, and holds both
 * in a button whose look is computed rather than set. Setters that touch only the drawing go
 * through Store, which invalidates on a change, while Down, Flat and Enabled go through
 * UpdateState because they can change the look. ModalResult, Default and Cancel are merely kept
 * until a click or a dialog key reads them. State and ShowFrame report the last result of
 * UpdateState.
 */
#pragma once
// The skinned push button: six looks drawn from images of a pack, flat hot
// tracking, toggle groups, default and cancel keys, a menu item run after
// each click, and a caption with shadow, emboss and vertical variants.
#include "base/controls/image_pack_controls.h"
#include "platform/vcl/menus.h"

// The image of each look.
class TButtonIndex : public TIntegerList {
  VN_CLASS(TButtonIndex, TIntegerList)
 public:
  TButtonIndex();
// Makes a getter and a setter for one list slot. The numbers must stay below the size of 6 given
// in the constructor, which also fills the slots by these numbers.
#define VN_INDEX(Name, I)                  \
  int Name() const { return GetValue(I); } \
  void Set##Name(int V) { SetValue(I, V); }
  VN_INDEX(Up, 0)
  VN_INDEX(Down, 1)
  VN_INDEX(Disable, 2)
  VN_INDEX(Push, 3)
  VN_INDEX(Hot, 4)
  VN_INDEX(DownHot, 5)
#undef VN_INDEX
};

// Caption offsets for the down and up looks.
class TOffsetCaption : public TIntegerList {
  VN_CLASS(TOffsetCaption, TIntegerList)
 public:
  TOffsetCaption();
  // Slots 0 and 1 serve the down and push looks, 2 and 3 the remaining ones; each pair is
  // horizontal, then vertical.
  int DownHorz() const { return GetValue(0); }
  void SetDownHorz(int Value) { SetValue(0, Value); }
  int DownVert() const { return GetValue(1); }
  void SetDownVert(int Value) { SetValue(1, Value); }
  int UpHorz() const { return GetValue(2); }
  void SetUpHorz(int Value) { SetValue(2, Value); }
  int UpVert() const { return GetValue(3); }
  void SetUpVert(int Value) { SetValue(3, Value); }
};

// The order matters: Paint uses the value as a subscript into its table of images, so a new look
// needs an entry there at the same place.
enum TBitmapButtonState { bbsUp, bbsDown, bbsPush, bbsHot, bbsDownHot, bbsDisabled };

class TBitmapButton : public TBitmapControl {
  VN_CLASS(TBitmapButton, TBitmapControl)
 public:
  explicit TBitmapButton(TComponent* Owner = nullptr);
  ~TBitmapButton() override;

  TButtonIndex& ImageIndex() const { return *FImageIndex; }
  // Assigns into the existing list instead of replacing it, so references handed out by ImageIndex
  // stay valid.
  void SetImageIndex(const TButtonIndex& Value) { FImageIndex->Assign(&Value); }
  TOffsetCaption& TextPosition() const { return *FTextPosition; }
  void SetTextPosition(const TOffsetCaption& Value) { FTextPosition->Assign(&Value); }
  TMenuItem* ExecMenu() const { return FExecMenu; }
  void SetExecMenu(TMenuItem* Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int Value) { FModalResult = Value; }
  bool Flat() const { return FFlat; }
  // Needs no test for an equal value, as UpdateState redraws only if the look or the frame
  // changes. With the pointer outside, switching Flat changes neither.
  void SetFlat(bool Value) {
    FFlat = Value;
    UpdateState(false);
  }
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Shadow() const { return FShadow; }
  void SetShadow(bool Value) { Store(FShadow, Value); }
  int ShadowSize() const { return FShadowSize; }
  void SetShadowSize(int Value) { Store(FShadowSize, Value); }
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor Value) { Store(FShadowColor, Value); }
  bool ExtraBold() const { return FExtraBold; }
  void SetExtraBold(bool Value) { Store(FExtraBold, Value); }
  bool Vertical() const { return FVertical; }
  void SetVertical(bool Value) { Store(FVertical, Value); }
  bool TextOffset() const { return FTextOffset; }
  void SetTextOffset(bool Value) { Store(FTextOffset, Value); }
  const AnsiString& TextSeparater() const { return FTextSeparater; }
  void SetTextSeparater(const AnsiString& Value) { Store(FTextSeparater, Value); }

  TBitmapButtonState State() const { return FState; }
  bool ShowFrame() const { return FShowFrame; }
  bool MouseInside() const { return FMouseInside; }
  virtual bool IsMouseInside();
  // Pass true to repaint at once, false to leave the redraw to the next paint.
  void UpdateState(bool Repaint);
  void SetEnabled(bool Value) override;
  // Enter on a default button or Escape on a cancel one clicks it; true
  // when the key was taken.
  bool CMDialogKey(uint16_t Key, TShiftState Shift);

  void Click() override;
  void DblClick() override;
  void CMMouseEnter() override;
  void CMMouseLeave() override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  // Writes and redraws only on a real change. The field and the value must have the same type, as
  // both deduce T.
  template <class T>
  void Store(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  // Negative indices stand for a look without an image and are ruled out before the pack is asked.
  bool HasImage(int Index) const { return Index >= 0 && ValidImage(Index); }
  void UpdateGroup();
  void DrawCaption(TCanvas& Canvas);
  void DrawText(TCanvas& Canvas, int X, int Y, TColor Color);
  void TextOut3(TCanvas& Canvas, int X, int Y, const AnsiString& Text);

  std::unique_ptr<TButtonIndex> FImageIndex;
  std::unique_ptr<TOffsetCaption> FTextPosition;
  AnsiString FTextSeparater;
  // Not owned. Notification sets it to null when the item is removed, so test it before each use.
  TMenuItem* FExecMenu = nullptr;
  bool FAutoSize = true, FDown = false, FFlat = false, FAllowAllUp = false, FDefault = false, FCancel = false;
  bool FShadow = false, FExtraBold = false, FVertical = false, FTextOffset = false;
  int FModalResult = 0, FGroupIndex = 0, FShadowSize = 0;
  TColor FShadowColor = clBlack;
  // FMouseInside is the tracked input; FShowFrame is a result, true for a flat hovered button that
  // has no hot image to show.
  bool FMouseInside = false, FShowFrame = false;
  TBitmapButtonState FState = bbsUp;
};

// Offers a dialog key (Enter, Escape) to the bitmap buttons under Root;
// true when one of them took it.
bool BroadcastDialogKey(TWinControl* Root, uint16_t Key, TShiftState Shift);
