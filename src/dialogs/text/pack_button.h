#pragma once
// A speed button drawn from a cell of a picture pack: either the whole
// button from one of four rows by state (up, pressed, disabled, down), or
// the plain button with the cell as its centred glyph.
#include "base/controls/image_pack_controls.h"
#include "platform/vcl/buttons.h"

class TPackSpeedButton : public TSpeedButton {
 public:
  // StateStride > 0: the pack holds the whole button, each state row
  // StateStride cells after the one before.
  TPackSpeedButton(TComponent* Owner, TMatrixImagePack* Pack, int Cell, int StateStride = 0)
      : TSpeedButton(Owner), FPack(Pack), FCell(Cell), FStride(StateStride) {}
  int Cell() const { return FCell; }
  void SetCell(int Value) {
    FCell = Value;
    Invalidate();
  }

 protected:
  void Paint() override {
    const bool drawn = FPack && FCell >= 0 && !FPack->IsInvalidIndex(FCell);
    if (FStride > 0 && drawn) {
      const int row = !Enabled() ? 2 : Down() ? 3 : 0;
      FPack->StretchDraw(*Canvas(), ClientRect(), FCell + row * FStride);
      return;
    }
    TSpeedButton::Paint();
    if (!drawn) return;
    TRect cell;
    FPack->GetImageRect(FCell, cell);
    const int w = cell.Right - cell.Left, h = cell.Bottom - cell.Top;
    const int x = (Width() - w) / 2 + (Down() ? 1 : 0), y = (Height() - h) / 2 + (Down() ? 1 : 0);
    FPack->StretchDraw(*Canvas(), TRect{x, y, x + w, y + h}, FCell);
    if (!Enabled()) {
      // Greyed as disabled glyphs are: every other pixel the face colour.
      for (int py = y; py < y + h; ++py)
        for (int px = x + (py & 1); px < x + w; px += 2) Canvas()->SetPixels(px, py, clBtnFace);
    }
  }

 private:
  TMatrixImagePack* FPack;
  int FCell, FStride;
};
