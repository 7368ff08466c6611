#pragma once
// The decorative string: one line of picture-font letters aligned in the
// object rectangle, whose height is the letters' height; turned strings are
// drawn once into a turned picture.
#include <memory>

#include "layout/site/lo_interfaces.h"
#include "layout/text/picture_fonts.h"
#include "layout/objects/rect_objects.h"
#include "graphics/formats/safe_bitmap.h"
#include "graphics/transformer.h"

class TLODecoString : public TLORectBase, public IDORotate, public IDOAlign {
  VN_CLASS(TLODecoString, TLORectBase)
 public:
  explicit TLODecoString(TComponent* AOwner = nullptr);
  ~TLODecoString() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLORectBase)

  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value);
  TImageFont& ImageFont() const { return *FFont; }
  int32_t FontNo() const { return FFont->FontNo(); }
  void SetFontNo(int32_t Value) { FFont->SetFontNo(Value); }
  int32_t Align() const { return FAlign; }
  int32_t Angle() const { return FRotator.Angle(); }

  int GetAlign() override { return FAlign; }
  void SetAlign(int Value) override;
  int GetAngle() override { return Angle(); }
  void SetAngle(int Value) override;

  // The font 10 mm high and the rectangle the size of the text.
  void FitToText();
  // The string aligned in R, letters from R's top.
  void DrawString(TCanvas& Canvas, const TRect& R);

  void Loaded() override;
  void Notify(TObject* Sender, const GUID& Kind) override;
  bool HitTest(TPoint P) override;
  void GetBoundsRect(TRect& Rect) override;
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  void SetObjectRect(const TRect& Value) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  bool GetInterface(const GUID& iid, void** obj) override;
  void Paint() override;

 private:
  void DropPicture();
  void DrawStringWith(TImageFont& Font, TCanvas& Canvas, const TRect& R);
  void TurnedRect(TStroke& S);

  AnsiString FText;
  std::unique_ptr<TImageFont> FFont;
  std::unique_ptr<TSafetyBitmap> FPicture;
  int32_t FAlign = 0;
  TRotator FRotator;
};
