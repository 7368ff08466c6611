#pragma once
// A small layout object for the framework tests: a filled rectangle in
// logical units that moves, sizes and blends.
#include <vector>

#include "layout/objects/label_object.h"

class TDrawSite;

class TTestBox : public TLabelObject, public IDOEncloseBounds, public IDOBlend {
  VN_CLASS(TTestBox, TLabelObject)
 public:
  explicit TTestBox(TComponent* AOwner = nullptr) : TLabelObject(AOwner) {}
  TTestBox(TComponent* AOwner, const TRect& R, TColor Color) : TLabelObject(AOwner), FRect(R), FColor(Color) {}
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  VN_DO_BLEND_FORWARD

  bool HitTest(TPoint P) override { return PtInRect(FRect, P); }
  void GetBoundsRect(TRect& R) override { R = FRect; }
  void MoveBy(int DX, int DY) override;
  void SetSize(int W, int H) override;

  int RectLeft() const { return FRect.Left; }
  void SetRectLeft(int Value) { FRect = Bounds(Value, FRect.Top, FRect.Width(), FRect.Height()); }
  int RectTop() const { return FRect.Top; }
  void SetRectTop(int Value) { FRect = Bounds(FRect.Left, Value, FRect.Width(), FRect.Height()); }
  int RectWidth() const { return FRect.Width(); }
  void SetRectWidth(int Value) { FRect.Right = FRect.Left + Value; }
  int RectHeight() const { return FRect.Height(); }
  void SetRectHeight(int Value) { FRect.Bottom = FRect.Top + Value; }
  TColor BoxColor() const { return FColor; }
  void SetBoxColor(TColor Value) { FColor = Value; }
  // Makes the next paint raise.
  bool FailPaint = false;
  // Paints nothing (shows what the clip left of the objects below).
  bool PaintsNothing = false;
  int PaintCount = 0;

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IDOEncloseBounds>(this, iid, obj) || Offer<IDOBlend>(this, iid, obj) ||
           TLabelObject::GetInterface(iid, obj);
  }
  void Paint() override;
  void AssignTo(TPersistent* Dest) const override;

 private:
  TRect FRect{};
  TColor FColor = clRed;
};

// Registers TTestBox and the layout module once.
void RegisterTestBox();
// A new box on Site, in layer group Layer.
TTestBox* AddTestBox(TDrawSite& Site, const TRect& R, TColor Color = clRed, int Layer = 0);
// The site's children bottom to top, as the site stacks them.
std::vector<TControl*> StackOrder(TDrawSite& Site);
