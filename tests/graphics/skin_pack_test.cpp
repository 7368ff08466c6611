// The built skin packs hold every entry of the skin table at its size and
// at twice its size, and the pictures are drawn (not blank).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "graphics/resource_images.h"
#include "graphics/skin_resources.h"
#include "picture_test_data.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/dib_qt.h"
#include "platform/rtl/str_utils.h"

namespace {

vn::test::InitPictureFormats init;
using vn::graphics::skin::SkinEntry;

AnsiString PackPath(const SkinEntry& e) { return AnsiString(VN_SKIN_DIR) + e.File; }

TResId TypeOf(const SkinEntry& e) {
  return vn::graphics::skin::IsBitmapType(e) ? TResId(2) : TResId(AnsiString(e.Type));
}

// The entry's picture at one size, as the program loads it.
QImage Load(const SkinEntry& e, bool twice) {
  const AnsiString name = twice ? vn::graphics::skin::DoubleSizeName(e.Name) : AnsiString(e.Name);
  if (vn::graphics::skin::IsOpaqueType(e)) {
    TPictureEx picture;
    TResStream stream(PackPath(e), name, TypeOf(e));
    LoadBitmapResource(picture, stream);
    HBITMAP pixels = picture.GetSafetyBitmap().Handle();
    return vn::DibToImage(*pixels);
  }
  TMemoryStream data;
  LoadResFileEntry(data, PackPath(e), TypeOf(e), TResId(name));
  return QImage::fromData(static_cast<const uchar*>(data.Memory()), int(data.Size()), "PNG");
}

// Pixels that differ from the background or are not transparent.
int Inked(const QImage& img, const SkinEntry& e) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      if (vn::graphics::skin::IsOpaqueType(e) ? (c & 0xFFFFFF) != e.Background : qAlpha(c) != 0) ++n;
    }
  return n;
}

TEST(SkinPack, EveryEntryAtBothSizes) {
  QImage sheet(1300, 6000, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter p(&sheet);
  int x = 4, y = 4, rowHeight = 0;
  for (const SkinEntry& e : vn::graphics::skin::SkinTable()) {
    SCOPED_TRACE(e.Name);
    for (bool twice : {false, true}) {
      const QImage img = Load(e, twice);
      const int scale = twice ? 2 : 1;
      ASSERT_EQ(img.width(), e.Width * scale);
      ASSERT_EQ(img.height(), e.Height * scale);
      // Every cell of the grid shows something.
      for (int cell = 0; cell < e.Cols * e.Rows; ++cell) {
        const int cw = img.width() / e.Cols, ch = img.height() / e.Rows;
        EXPECT_GT(Inked(img.copy(cell % e.Cols * cw, cell / e.Cols * ch, cw, ch), e), 0) << "cell " << cell;
      }
      if (x + img.width() > sheet.width()) x = 4, y += rowHeight + 6, rowHeight = 0;
      p.drawImage(x, y, img);
      x += img.width() + 6;
      rowHeight = std::max(rowHeight, img.height());
    }
  }
  p.end();
  QDir().mkpath(VN_TEST_OUTPUT);
  sheet.copy(0, 0, sheet.width(), y + rowHeight + 4).save(QString(VN_TEST_OUTPUT) + "skin.png");
}

TEST(SkinPack, NamesAreUniqueAndFound) {
  for (const SkinEntry& e : vn::graphics::skin::SkinTable()) {
    EXPECT_EQ(vn::graphics::skin::FindSkinEntry(LowerCase(e.Name)), &e);
    if (AnsiString(e.Type) == "CURSOR") {
      EXPECT_LT(e.HotX, e.Width);
      EXPECT_LT(e.HotY, e.Height);
    }
  }
  EXPECT_EQ(vn::graphics::skin::FindSkinEntry("NOSUCHPICTURE"), nullptr);
}

TEST(SkinPack, ProgramResourcesRegisterBothSizes) {
  ASSERT_TRUE(
      vn::graphics::skin::LoadProgramResources(AnsiString(VN_SKIN_DIR) + vn::graphics::skin::ProgramResFile));
  TPictureEx picture;
  TResourceImageLoader loader(&picture);
  loader.SetResType("RT_BITMAP");
  loader.SetResName(vn::graphics::skin::DoubleSizeName(vn::graphics::skin::names::Shadow));
  loader.LoadImage();
  EXPECT_EQ(picture.Width(), 384);
  EXPECT_EQ(picture.Height(), 192);
  EXPECT_FALSE(vn::graphics::skin::LoadProgramResources("/nonexistent/Program.res"));
}

}  // namespace
