/*
 * Puts text and then an image on the clipboard and assigns the clipboard to a picture: text leaves
 * it empty, an image becomes a TSafetyBitmap. The Qt application must exist before the clipboard
 * is used.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "graphics/picture_ex.h"
#include "graphics/formats/safe_bitmap.h"
#include "platform/vcl/application.h"
#include "platform/vcl/clipboard.h"

namespace {

TEST(PicturePaste, TakesThePictureOnTheClipboardAndNothingElse) {
  vn::graphics::InitializeBitmapFormats();
  vn::vcl::EnsureQtApplication();
  TPictureEx picture;
  Clipboard()->SetAsText("no picture here");
  picture.Assign(Clipboard());
  EXPECT_EQ(picture.Graphic(), nullptr);

  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(qRgb(1, 2, 3));
  // One marked corner reveals a flipped or mirrored copy, and its unequal channels reveal swapped
  // red and blue.
  image.setPixel(3, 0, qRgb(250, 0, 0));
  QGuiApplication::clipboard()->setImage(image);
  picture.Assign(Clipboard());
  auto* bitmap = dynamic_cast<TSafetyBitmap*>(picture.Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width(), 4);
  EXPECT_EQ(bitmap->Height(), 3);
  EXPECT_EQ(bitmap->Image().PixelColor(3, 0), RGB(250, 0, 0));
  EXPECT_EQ(bitmap->Image().PixelColor(0, 2), RGB(1, 2, 3));
}

}  // namespace
