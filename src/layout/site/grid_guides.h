#pragma once
// The grid and the guide lines of a sheet, in document units: what the
// layout window draws over a label and snaps dragged objects to.
#include <array>
#include <cstdint>
#include <limits>

#include "platform/classes/persistent.h"
#include "platform/gdi/types.h"

class TCanvas;

// The offset that means "no snap" on an axis (MaxInt).
constexpr int32_t NoSnapDelta = std::numeric_limits<int32_t>::max();

class TGrid : public TPersistent {
  VN_CLASS(TGrid, TPersistent)
 public:
  TGrid() = default;

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool LineShape() const { return FLineShape; }
  void SetLineShape(bool Value) { FLineShape = Value; }
  int32_t Size() const { return FSize; }
  void SetSize(int32_t Value) { FSize = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }

  // The offset to the nearest lattice point; (NoSnapDelta, NoSnapDelta) when snapping
  // is off or the pitch is not positive (a damaged file).
  void GetSnapDelta(const TPoint& P, TPoint& D) const;
  // Lines or dots with the canvas's pen, from Rect's top-left; nothing for a
  // pitch that is not positive.
  void Draw(TCanvas& Canvas, const TRect& Rect) const;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  bool FVisible = false;
  bool FLineShape = false;
  int32_t FSize = 0;
  bool FEnabled = false;
};

class TGuide : public TPersistent {
  VN_CLASS(TGuide, TPersistent)
 public:
  static constexpr int SlotCount = 10;

  TGuide() = default;

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  int32_t Count() const { return SlotCount; }

  // A slot with X <> 0 is a vertical guide, one with X = 0 and Y <> 0 a
  // horizontal guide, (0, 0) is unused. Index 0..9, else EListError.
  void GetPosition(int Index, TPoint& P) const;
  void SetPosition(int Index, const TPoint& P);

  void GetSnapDelta(const TPoint& P, int32_t Tolerance, TPoint& D) const;
  int HitTest(int32_t X, int32_t Y, int32_t Tolerance) const;
  void Draw(TCanvas& Canvas, const TRect& Rect) const;
  int FindFreeSlot() const;
  bool IsEmpty() const;
  static bool GuideInRect(const TPoint& P, const TRect& Rect);
  void RemoveOutside(const TRect& Rect);

  void DefineProperties(TFiler& Filer) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  void CheckIndex(int Index) const;

  bool FVisible = false;
  bool FEnabled = false;
  std::array<TPoint, SlotCount> FSlots{};
};
