#pragma once
// Small pictures for the picture-object tests, made in memory.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/ink_box.h"
#include "support/shape_site.h"
#include "layout/site/draw_site.h"
#include "layout/objects/rect_objects.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/safe_bitmap.h"

namespace vn::test::pictures {

// The picture becomes a safe bitmap holding Pixels.
inline void SetPicturePixels(TPicture& Picture, const vn::Dib& Pixels) {
  static const bool formats = (vn::graphics::InitializePictureFormats(), true);
  (void)formats;
  auto b = std::make_unique<TSafetyBitmap>();
  b->SetHandle(std::make_shared<vn::Dib>(Pixels));
  Picture.SetGraphicOwned(std::move(b));
  Picture.Changed();
}

// A 24-bit picture of one colour.
inline void SetPictureColor(TPicture& Picture, int W, int H, TColor Color) {
  vn::Dib d(W, H, 24);
  d.Fill(d.ColorToValue(COLORREF(Color)));
  SetPicturePixels(Picture, d);
}

// The stream with its first class name From (a short string) named To.
inline AnsiString WithClassName(AnsiString Bytes, const AnsiString& From, const AnsiString& To) {
  const AnsiString from = AnsiString(1, char(From.size())) + From;
  const auto at = Bytes.find(from);
  EXPECT_NE(at, AnsiString::npos) << From;
  if (at != AnsiString::npos) Bytes.replace(at, from.size(), AnsiString(1, char(To.size())) + To);
  return Bytes;
}

// A green ground under the objects of a 200 x 150 site, so that transparency shows.
inline void AddGround(ShapeSite& s) {
  auto g = std::make_unique<TLORect>();
  g->SetObjectRect({0, 0, 200, 150});
  g->SetFrameWidth(0);
  g->SetFillInside(true);
  g->FillColor().SetColor(clLime);
  s.Add(std::move(g));
}

// The fitted sizes of 10 x 10 and 360 x 180 pictures off a site, and of the
// latter on a site with a 300 x 100 object rectangle.
inline void ExpectFitSizes(const std::function<TSize(const TPicture*)>& Fit, TLORectBase& Obj) {
  TPicture small, wide;
  SetPictureColor(small, 10, 10, clRed);
  SetPictureColor(wide, 360, 180, clRed);
  EXPECT_EQ(Fit(&small), (TSize{30, 30}));
  EXPECT_EQ(Fit(&wide), (TSize{508, 254}));
  TDrawSite site;
  Obj.SetObjectRect({0, 0, 300, 100});
  Obj.SetParent(&site);
  EXPECT_EQ(Fit(&wide), (TSize{300, 150}));
  Obj.SetParent(nullptr);
}

}  // namespace vn::test::pictures
