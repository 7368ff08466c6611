/*
 * Makes the name text and the picture the print tests put on labels; both come back as new objects
 * the caller has to free, as CardDocument does with FreeObjects.
 */
#include "layout/text/profile_text.h"
#include "printing/print_fixture.h"

namespace vn::test {

TDrawObject* NewNameText() {
  auto* t = new TLOTextVardelV3;
  t->SetFieldNo(2);
  t->SetBaseText("Nobody");
  t->Font().SetName("ＭＳ ゴシック"_sj);
  t->Font().SetSize(14);
  t->TextColor().SetColor(clBlack);
  t->SetObjectRect(kNameBox);
  return t;
}

}  // namespace vn::test

#include "graphics/formats/safe_bitmap.h"
#include "layout/objects/image_objects.h"

namespace vn::test {

TDrawObject* NewPicture(const TRect& r) {
  vn::Dib d(240, 180, 24);
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) {
      // Distance from the picture's centre (120, 90): within 60 pixels dark, outside a ramp whose
      // red follows x and green follows y.
      const int dx = x - 120, dy = y - 90;
      d.SetPixel(x, y, d.ColorToValue(dx * dx + dy * dy < 60 * 60 ? RGB(20, 40, 90) : RGB(x, y, 160)));
    }
  auto* image = new TLOImageV3;
  image->SetObjectRect(r);
  auto b = std::make_unique<TSafetyBitmap>();
  b->SetHandle(std::make_shared<vn::Dib>(d));
  image->ImageData().Picture().SetGraphicOwned(std::move(b));
  image->ImageData().Picture().Changed();
  return image;
}

}  // namespace vn::test
