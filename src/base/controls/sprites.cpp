/*
 * Keeps a background and its sprites on a canvas, restoring only what changed. A sprite adds its
 * old outline to the list's dirty region before it moves, hides or changes shape; Repaint then
 * restores the background there and draws the visible sprites again. Both steps work in canvas
 * coordinates and narrow the device clip, which Repaint puts back. Canvas must be set first, as
 * Repaint does nothing without it.
 */
#include "base/controls/sprites.h"

#include "base/picture_utils.h"

vn::Region RegionFromBitmap(TBitmap& Bitmap, TColor TransparentColor) {
  std::vector<TRect> rects;
  const COLORREF key = ColorToRGB(TransparentColor);
  TCanvas& c = Bitmap.Canvas();
  for (int y = 0; y < Bitmap.Height(); ++y)
    for (int x = 0; x < Bitmap.Width(); ++x) {
      if (ColorToRGB(c.Pixels(x, y)) == key) continue;
      // Top is compared too, because a run ending at x = 3 in one row must not be extended by a
      // pixel at x = 3 in the next.
      if (!rects.empty() && rects.back().Top == y && rects.back().Right == x)
        ++rects.back().Right;
      else
        rects.push_back({x, y, x + 1, y + 1});
    }
  return vn::Region::FromRects(rects);
}

TSPRsprite::~TSPRsprite() {
  if (FOwner) FOwner->Forget(this);
}

void TSPRsprite::SetGraphic(TBitmap* Value) {
  FGraphic = Value;
  const TRect whole = Value ? TRect{0, 0, Value->Width(), Value->Height()} : TRect{};
  // SetShape comes before FSrcRect changes: its dirty mark places the old outline by the old
  // source part.
  SetShape(vn::Region(whole));
  FSrcRect = whole;
}

void TSPRsprite::SetShape(vn::Region Value) {
  // Only the old outline is marked, since Repaint draws the new one in any case.
  if (!FShape.IsEmpty()) MarkDirty();
  FShape = std::move(Value);
}

void TSPRsprite::SetTransparentColor(TColor Value) {
  if (FGraphic) SetShape(RegionFromBitmap(*FGraphic, Value));
}

void TSPRsprite::SetX(int Value) {
  if (Value == FX) return;
  MarkDirty();
  FX = Value;
}

void TSPRsprite::SetY(int Value) {
  if (Value == FY) return;
  MarkDirty();
  FY = Value;
}

void TSPRsprite::SetVisible(bool Value) {
  if (Value == FVisible) return;
  if (!Value) MarkDirty();
  FVisible = Value;
}

vn::Region TSPRsprite::CanvasShape() const {
  vn::Region r = FShape;
  // The shape is in bitmap coordinates: with FX = 100 and FSrcRect.Left = 16, bitmap column 20
  // lands on canvas column 104.
  r.Offset(FX - FSrcRect.Left, FY - FSrcRect.Top);
  return r;
}

TRect TSPRsprite::CanvasRect() const { return Bounds(FX, FY, FSrcRect.Width(), FSrcRect.Height()); }

void TSPRsprite::MarkDirty() {
  if (!FOwner || FShape.IsEmpty()) return;
  CombineRgn(FOwner->FDirty, FOwner->FDirty, CanvasShape(), RGN_OR);
}

TSPRspritesBase::~TSPRspritesBase() { Clear(); }

TSPRsprite* TSPRspritesBase::Add(std::unique_ptr<TSPRsprite> Sprite) {
  TSPRsprite* s = Sprite.get();
  s->FOwner = this;
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (!FItems[i]) {
      s->FSlot = int(i);
      FItems[i] = std::move(Sprite);
      return s;
    }
  s->FSlot = int(FItems.size());
  FItems.push_back(std::move(Sprite));
  return s;
}

void TSPRspritesBase::Forget(TSPRsprite* Sprite) {
  if (Sprite->FSlot >= 0 && Sprite->FSlot < Count() && FItems[Sprite->FSlot].get() == Sprite)
    FItems[Sprite->FSlot].release();
  Sprite->FOwner = nullptr;
}

void TSPRspritesBase::Delete(TSPRsprite* Sprite) {
  if (!Sprite || Sprite->FOwner != this) return;
  std::unique_ptr<TSPRsprite> gone = std::move(FItems[Sprite->FSlot]);
  // With no owner, the destructor skips Forget; the move has already emptied the slot.
  gone->FOwner = nullptr;
}

void TSPRspritesBase::SetBackground(TBitmap* Value) {
  FBackground = Value;
  SetBaseRect(Value ? TRect{0, 0, Value->Width(), Value->Height()} : TRect{});
}

void TSPRspritesBase::SetBaseRect(const TRect& Value) {
  FBaseRect = Value;
  FDirty = vn::Region(Value);
}

void TSPRspritesBase::Clear() {
  FDirty = vn::Region(FBaseRect);
  // Owners are cleared first so that the destructors don't reach back into the vector while it is
  // being emptied.
  for (auto& s : FItems)
    if (s) s->FOwner = nullptr;
  FItems.clear();
}

void TSPRspritesBase::InvalidateAll() {
  FDirty = vn::Region(FBaseRect);
  Repaint();
}

void TSPRspritesBase::Repaint() {
  if (!Canvas) return;
  HDC dc = Canvas->Handle();
  vn::Region saved;
  const bool hadClip = GetClipRgn(dc, saved) == 1;
  auto restoreClip = [&] { SelectClipRgn(dc, hadClip ? &saved : nullptr); };
  try {
    if (FBackground) {
      // Pixels a visible sprite is about to cover are left out, so they don't flash the background
      // first.
      for (auto& s : FItems) {
        if (FDirty.IsEmpty()) break;
        if (s && s->FVisible && !s->FShape.IsEmpty()) CombineRgn(FDirty, FDirty, s->CanvasShape(), RGN_DIFF);
      }
      if (!FDirty.IsEmpty()) {
        // SelectClipRgn takes device coordinates, while the dirty region is in logical ones.
        const vn::Region clip = LPtoDPRegion(dc, FDirty);
        SelectClipRgn(dc, &clip);
        StretchDrawPart(*Canvas, {0, 0, FBackground->Width(), FBackground->Height()}, *FBackground,
                        {0, 0, FBackground->Width(), FBackground->Height()});
        restoreClip();
      }
    }
    FDirty = vn::Region();
    DrawSprites();
  } catch (...) {
    restoreClip();
    throw;
  }
  restoreClip();
}

void TSPRspritesBase::DrawSprites() {
  HDC dc = Canvas->Handle();
  Canvas->SetCopyMode(cmSrcCopy);
  const vn::Region base(FBaseRect);
  vn::Region done;
  // Goes from the front slot to the back, each sprite clipped to what earlier ones left free. If
  // slot 0 covers columns 0 to 9 and slot 1 covers 5 to 14, slot 1 paints only 10 to 14.
  for (auto& s : FItems) {
    if (!s || !s->FVisible || !s->FGraphic) continue;
    vn::Region part;
    if (CombineRgn(part, s->CanvasShape(), base, RGN_AND) == NULLREGION) continue;
    if (CombineRgn(part, part, done, RGN_DIFF) == NULLREGION) continue;
    CombineRgn(done, done, part, RGN_OR);
    const vn::Region device = LPtoDPRegion(dc, part);
    SelectClipRgn(dc, &device);
    StretchDrawPart(*Canvas, s->CanvasRect(), *s->FGraphic, s->FSrcRect);
  }
}
