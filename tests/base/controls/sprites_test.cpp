/*
 * Checks a sprite engine by drawing onto a small in-memory bitmap and reading pixels back. Sprites
 * sit in numbered slots of a list; changing one adds to the list's dirty region, and Repaint
 * redraws that region from the background and the sprites and leaves it empty. InvalidateAll
 * redraws the whole scene, so tests call it first to get a known picture.
 */
#include <gtest/gtest.h>

#include "base/controls/notifiers.h"
#include "base/controls/sprites.h"
#include "platform/gdi/graphic.h"

namespace {

// Makes a bitmap of one colour for use as background, target or sprite. The caller owns it.
std::unique_ptr<TBitmap> Filled(int w, int h, TColor c) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  b->Canvas().Brush().SetColor(c);
  b->Canvas().FillRect({0, 0, w, h});
  return b;
}

// A 60 x 20 scene: a grey background, sprites drawn onto a bitmap canvas.
struct Scene {
  // The bitmaps stand above the list, so they are destroyed after it; the list is handed plain
  // pointers to the background and the target canvas.
  std::unique_ptr<TBitmap> Back = Filled(60, 20, clGray), Target = Filled(60, 20, clWhite);
  TSPRspritesBase List;
  Scene() {
    List.SetBackground(Back.get());
    List.Canvas = &Target->Canvas();
  }
  // The list takes ownership of the sprite, and the pointer returned is for changing it later.
  TSPRsprite* Add(TBitmap* b, int x, int y) {
    auto s = std::make_unique<TSPRsprite>();
    s->SetGraphic(b);
    s->SetX(x);
    s->SetY(y);
    return List.Add(std::move(s));
  }
  TColor At(int x, int y) { return Target->Canvas().Pixels(x, y); }
};

TEST(Sprites, RegionFromBitmapKeepsOnlyOpaqueRuns) {
  auto b = Filled(4, 2, clWhite);
  b->Canvas().SetPixels(1, 0, clRed);
  b->Canvas().SetPixels(2, 0, clRed);
  b->Canvas().SetPixels(0, 1, clRed);
  const vn::Region r = RegionFromBitmap(*b, clWhite);
  EXPECT_TRUE(r.Contains(1, 0) && r.Contains(2, 0) && r.Contains(0, 1));
  EXPECT_FALSE(r.Contains(0, 0) || r.Contains(3, 0) || r.Contains(1, 1));
  EXPECT_TRUE(RegionFromBitmap(*Filled(3, 3, clWhite), clWhite).IsEmpty());
}

TEST(Sprites, EarlierSlotCoversLaterAndBackgroundFillsTheRest) {
  Scene s;
  auto red = Filled(10, 10, clRed), blue = Filled(10, 10, clBlue);
  s.Add(red.get(), 0, 0);
  s.Add(blue.get(), 5, 5);
  s.List.InvalidateAll();
  EXPECT_EQ(s.At(7, 7), clRed);  // overlap: the first slot
  EXPECT_EQ(s.At(12, 12), clBlue);
  EXPECT_EQ(s.At(40, 5), clGray);  // background
}

TEST(Sprites, MovingRestoresOnlyTheOldOutline) {
  Scene s;
  auto red = Filled(10, 10, clRed);
  TSPRsprite* sp = s.Add(red.get(), 0, 0);
  s.List.InvalidateAll();
  // Paint a mark the engine knows nothing of; it must survive the move.
  s.Target->Canvas().SetPixels(50, 10, clLime);
  sp->SetX(20);
  s.List.Repaint();
  EXPECT_EQ(s.At(5, 5), clGray);
  EXPECT_EQ(s.At(25, 5), clRed);
  EXPECT_EQ(s.At(50, 10), clLime);
  EXPECT_TRUE(s.List.Dirty().IsEmpty());
}

TEST(Sprites, TransparentSpriteNeverDrawsOrDirties) {
  Scene s;
  auto clear = Filled(10, 10, clWhite);
  TSPRsprite* sp = s.Add(clear.get(), 0, 0);
  sp->SetTransparentColor(clWhite);
  s.List.InvalidateAll();
  EXPECT_EQ(s.At(3, 3), clGray);
  // Every pixel has the transparent colour, so the sprite's outline is empty and moving it leaves
  // nothing to repaint.
  sp->SetX(30);
  EXPECT_TRUE(s.List.Dirty().IsEmpty());
}

TEST(Sprites, FreedSlotIsReusedAndHidingMarksDirty) {
  Scene s;
  auto red = Filled(10, 10, clRed);
  TSPRsprite* a = s.Add(red.get(), 0, 0);
  TSPRsprite* b = s.Add(red.get(), 20, 0);
  s.List.InvalidateAll();
  b->SetVisible(false);
  EXPECT_TRUE(s.List.Dirty().Contains(25, 5));
  // Deleting empties slot 0 without shifting b down, and the next Add fills that gap instead of
  // appending.
  s.List.Delete(a);
  EXPECT_EQ(s.List.Items(0), nullptr);
  TSPRsprite* c = s.Add(red.get(), 40, 0);
  EXPECT_EQ(c->Slot(), 0);
  // A sprite freed outside its list leaves its slot empty.
  delete c;
  EXPECT_EQ(s.List.Items(0), nullptr);
}

TEST(Sprites, StretchDrawBitmapPartShowsOnlyThePart) {
  auto src = Filled(40, 10, clRed);
  src->Canvas().Brush().SetColor(clBlue);
  // A blue band from x = 10 to 19 lies between red areas. The 10 x 10 part is stretched to 20 x
  // 20, and its corners must stay pure blue, with no red mixed in from the neighbouring columns.
  src->Canvas().FillRect({10, 0, 20, 10});
  auto dest = Filled(20, 20, clWhite);
  StretchDrawBitmapPart(dest->Canvas(), {0, 0, 20, 20}, *src, {10, 0, 20, 10});
  for (TPoint p : {TPoint{0, 0}, TPoint{19, 19}, TPoint{10, 10}})
    EXPECT_EQ(dest->Canvas().Pixels(p.X, p.Y), clBlue);
}

}  // namespace
