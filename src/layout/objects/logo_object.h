#pragma once
// A logo: a figure (an alpha mask) and a text placed together in one box,
// their places and the figure's size kept in thousandths of the box, so that
// the logo moves, sizes and turns as one object.
#include <memory>

#include "layout/objects/alpha_mask.h"
#include "layout/text/text_object.h"

// The figure child of a logo.
class TLOChildShade : public TLOAlphaMask {
  VN_CLASS(TLOChildShade, TLOAlphaMask)
 public:
  explicit TLOChildShade(TComponent* AOwner = nullptr) : TLOAlphaMask(AOwner) {}
};

class TLOVardelLogo : public TLORectBase, public IDOFrameColor, public IDOFont, public IDOBlend, public IDORotate {
  VN_CLASS(TLOVardelLogo, TLORectBase)
 public:
  explicit TLOVardelLogo(TComponent* AOwner = nullptr);
  ~TLOVardelLogo() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  VN_DO_BLEND_FORWARD

  TLOText* aText() const { return FaText; }
  void SetaText(const TLOText* Value);
  TLOAlphaMask* aShade() const { return FaShade; }
  void SetaShade(const TLOAlphaMask* Value);
  // Thousandths of the box: the centres' offsets from the box centre (-500
  // is the left or top edge) and the figure's size.
  int32_t TextHorzPos() const { return FTextHorzPos; }
  void SetTextHorzPos(int32_t Value) { StorePos(FTextHorzPos, Value); }
  int32_t TextVertPos() const { return FTextVertPos; }
  void SetTextVertPos(int32_t Value) { StorePos(FTextVertPos, Value); }
  int32_t ShadeHorzPos() const { return FShadeHorzPos; }
  void SetShadeHorzPos(int32_t Value) { StorePos(FShadeHorzPos, Value); }
  int32_t ShadeVertPos() const { return FShadeVertPos; }
  void SetShadeVertPos(int32_t Value) { StorePos(FShadeVertPos, Value); }
  int32_t ShadeWidth() const { return FShadeWidth; }
  void SetShadeWidth(int32_t Value) { StorePos(FShadeWidth, Value); }
  int32_t ShadeHeight() const { return FShadeHeight; }
  void SetShadeHeight(int32_t Value) { StorePos(FShadeHeight, Value); }
  int Angle() const { return FRotator.Angle(); }
  // Turns the logo and each child about its own centre.
  void SetAngle(int Value) override;
  int GetAngle() override { return Angle(); }

  // The text's colour and font.
  TColorSpec* GetFrameColor() override { return &FaText->TextColor(); }
  void SetFrameColor(TColorSpec* Value) override { FaText->SetTextColor(*Value); }
  TFont* GetFont() override { return FaText->GetFont(); }
  void SetFont(TFont* Value) override { FaText->SetFont(Value); }

  // Auto-size, children turned with the logo, placed again at the next paint.
  void Relayout();
  // Places the children in the box now.
  void PlaceChildren();

  void Loaded() override;
  void SetParent(TWinControl* Value) override;
  void Notify(TObject* Sender, const GUID& Kind) override;
  void GetBoundsRect(TRect& Rect) override;
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  bool KeepsAspectRatio() override { return true; }
  void SetObjectRect(const TRect& Value) override;
  // The children's coverage: the figure's, then the text's.
  void PaintMask(TBitmap* Mask) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }
  TComponent* GetChildParent() override { return nullptr; }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void AssignTo(TPersistent* Dest) const override;
  void Paint() override;
  void ObjectRectChanged() override;

 private:
  void StorePos(int32_t& Field, int32_t Value);
  void AutoSizeText();
  void Attach();
  void Detach();
  TLOText* FaText = nullptr;
  TLOAlphaMask* FaShade = nullptr;
  int32_t FTextHorzPos = 0, FTextVertPos = 0;
  int32_t FShadeHorzPos = 0, FShadeVertPos = 0;
  int32_t FShadeWidth = 0, FShadeHeight = 0;
  bool FLayoutDirty = true;
  TRotator FRotator;
  // Children's notifications while the logo itself moves them are its own.
  bool FArranging = false;
};

// A new logo's size: 12 mm square.
void SetNewLogoSize(TLOVardelLogo* Logo);
