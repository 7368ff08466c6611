#pragma once
// A small sprite engine: bitmaps with an outline of any shape over a
// background bitmap, redrawn with the background restored only where a
// sprite was and is no longer.
#include <memory>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/graphic.h"
#include "platform/gdi/region.h"

class TSPRspritesBase;

// Every pixel of Bitmap whose colour differs from TransparentColor, as a
// region of row runs, in bitmap coordinates.
vn::Region RegionFromBitmap(TBitmap& Bitmap, TColor TransparentColor);

class TSPRsprite {
 public:
  TSPRsprite() = default;
  // Leaves an empty slot in its list.
  ~TSPRsprite();
  TSPRsprite(const TSPRsprite&) = delete;
  TSPRsprite& operator=(const TSPRsprite&) = delete;

  TSPRspritesBase* Owner() const { return FOwner; }
  int Slot() const { return FSlot; }
  TBitmap* Graphic() const { return FGraphic; }
  // Not owned; the shape and the shown part become the whole bitmap.
  void SetGraphic(TBitmap* Value);
  const TRect& SrcRect() const { return FSrcRect; }
  void SetSrcRect(const TRect& Value) { FSrcRect = Value; }
  const vn::Region& Shape() const { return FShape; }
  void SetShape(vn::Region Value);
  void SetTransparentColor(TColor Value);
  int X() const { return FX; }
  int Y() const { return FY; }
  void SetX(int Value);
  void SetY(int Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Adds the sprite's outline on the canvas to its list's dirty area.
  void MarkDirty();
  // The outline on the canvas.
  vn::Region CanvasShape() const;
  TRect CanvasRect() const;

 private:
  friend class TSPRspritesBase;
  TSPRspritesBase* FOwner = nullptr;
  int FSlot = -1;
  TBitmap* FGraphic = nullptr;
  TRect FSrcRect{};
  vn::Region FShape;
  int FX = 0, FY = 0;
  bool FVisible = true;
};

class TSPRspritesBase {
 public:
  TSPRspritesBase() = default;
  // Frees every sprite.
  ~TSPRspritesBase();
  TSPRspritesBase(const TSPRspritesBase&) = delete;
  TSPRspritesBase& operator=(const TSPRspritesBase&) = delete;

  // Takes the sprite over, into the first empty slot. Earlier slots draw on top.
  TSPRsprite* Add(std::unique_ptr<TSPRsprite> Sprite);
  int Count() const { return int(FItems.size()); }
  TSPRsprite* Items(int Index) const { return FItems[Index].get(); }
  // Frees the sprite and empties its slot.
  void Delete(TSPRsprite* Sprite);

  TCanvas* Canvas = nullptr;  // not owned; set before each redraw
  TBitmap* Background() const { return FBackground; }
  // Not owned; drawn with its top-left at (0, 0); the base rectangle becomes its size.
  void SetBackground(TBitmap* Value);
  const TRect& BaseRect() const { return FBaseRect; }
  void SetBaseRect(const TRect& Value);
  vn::Region& Dirty() { return FDirty; }

  void Clear();
  void InvalidateAll();
  // Background under what is dirty, then the sprites.
  void Repaint();

 private:
  friend class TSPRsprite;
  void Forget(TSPRsprite* Sprite);
  void DrawSprites();
  std::vector<std::unique_ptr<TSPRsprite>> FItems;
  TBitmap* FBackground = nullptr;
  TRect FBaseRect{};
  vn::Region FDirty;
};
