/*
 * Tests a picture that runs through a chain of filters: crop, blur or sharpen, brightness and
 * contrast, and one-colour tinting. A test sets the source and the filter values, then
 * GetFilteredPicture works out the result and keeps it until something changes. Further tests
 * cover the change notices, the streaming and the copying of the whole object. Source pictures
 * come from a gradient, so expected pixels can be taken from a second copy of it.
 */
#include <gtest/gtest.h>

#include "graphics/image_data.h"
#include "graphics/formats/stored_pictures.h"
#include "picture_test_data.h"
#include "platform/classes/component.h"
#include "platform/classes/filer.h"

namespace {

vn::test::InitPictureFormats init;

// Streaming works on components, so the image data is wrapped in one. The getter is const but
// hands out a changeable object, because reading a stream fills it in place through the published
// property.
class TImageHolder : public TComponent {
  VN_CLASS(TImageHolder, TComponent)
 public:
  explicit TImageHolder(TComponent* Owner = nullptr) : TComponent(Owner) {}
  TImageData& ImageData() const { return const_cast<TImageData&>(FData); }

 private:
  TImageData FData;
};

// With safe = false the source is a plain TBitmap, which lets a test see that the result is turned
// into a TSafetyBitmap even when no filter is set.
void SetBitmap(TImageData& d, int w, int h, bool safe = true) {
  std::unique_ptr<TBitmap> b = safe ? std::make_unique<TSafetyBitmap>() : std::make_unique<TBitmap>();
  b->SetHandle(std::make_shared<vn::Dib>(vn::test::Gradient(w, h)));
  d.Picture().SetGraphicOwned(std::move(b));
}

// The raw bytes make two components comparable without looking at each property.
std::string Written(TComponent& c) {
  TMemoryStream s;
  WriteComponentToStream(s, &c);
  return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

}  // namespace

// Without this entry the component would be written without its image data and the round trip
// would show nothing.
VN_PUBLISHED(TImageHolder) { p.Object("ImageData", &TImageHolder::ImageData); }

namespace {

TEST(ImageData, PassesThroughWithoutFiltersAndCachesTheResult) {
  TImageData d;
  EXPECT_TRUE(d.GetFilteredPicture().Graphic() == nullptr);  // empty source: no filter runs
  TStringStream jpeg(vn::test::JpegOf(vn::test::Gradient(8, 6)));
  d.Picture().GetJPEGImage().LoadFromStream(jpeg);
  TPictureEx& f = d.GetFilteredPicture();
  ASSERT_NE(dynamic_cast<TJPEGImage*>(f.Graphic()), nullptr);
  // Nobody set the crop; loading the source set it to the whole picture.
  EXPECT_EQ(d.ClipFilter().ClipRect(), (TRect{0, 0, 8, 6}));
  // The same object on the second call shows that the result was kept, not made again.
  TGraphic* cached = f.Graphic();
  EXPECT_EQ(d.GetFilteredPicture().Graphic(), cached);

  SetBitmap(d, 5, 4, false);
  EXPECT_NE(dynamic_cast<TSafetyBitmap*>(d.GetFilteredPicture().Graphic()), nullptr);
}

TEST(ImageData, CropsAndRunsTheEffectsInOrder) {
  TImageData d;
  SetBitmap(d, 6, 5);
  // Right and bottom are exclusive, so the crop is 3 x 3 and its last pixel (2, 2) is source pixel
  // (3, 4).
  d.ClipFilter().SetClipRect(TRect{1, 2, 4, 5});
  TPictureEx& f = d.GetFilteredPicture();
  ASSERT_EQ(f.Width(), 3);
  ASSERT_EQ(f.Height(), 3);
  const vn::Dib src = vn::test::Gradient(6, 5);
  auto& crop = static_cast<TBitmap&>(*f.Graphic());
  EXPECT_EQ(crop.Image().PixelColor(0, 0), src.PixelColor(1, 2));
  EXPECT_EQ(crop.Image().PixelColor(2, 2), src.PixelColor(3, 4));

  // Sharpening by 3 is the unsharp mask of strength 3 on the crop.
  TBitmap cropped, want;
  // Copied now, as the next call of GetFilteredPicture may replace the graphic that crop refers
  // to.
  cropped.Assign(&crop);
  // The sign picks the effect: positive counts blur, negative ones sharpen.
  d.BlurFilter().SetBlurCount(-3);
  TGREffectUnsharpMask u;
  u.Source = &cropped;
  u.Dest = &want;
  u.Rect = TRect{0, 0, 3, 3};
  u.Strength = 3;
  u.Execute();
  TPictureEx& sharp = d.GetFilteredPicture();
  auto& got = static_cast<TBitmap&>(*sharp.Graphic());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(got.Image().PixelColor(x, y), want.Image().PixelColor(x, y));

  // Back to 0 to take sharpening out of the chain, so only brightness acts on the crop.
  d.BlurFilter().SetBlurCount(0);
  d.LightFilter().SetBrightness(-100);
  const auto& dark = static_cast<TBitmap&>(*d.GetFilteredPicture().Graphic());
  EXPECT_EQ(dark.Image().PixelColor(1, 1), RGB(0, 0, 0));
}

TEST(ImageData, TransparentResultsKeepTheMaskFoundBeforeTheEffects) {
  TImageData d;
  SetBitmap(d, 4, 4);
  const vn::Dib src = vn::test::Gradient(4, 4);
  // The key is the source colour at (0, 0), and tinting then changes the colours. The mask has to
  // be taken before that, because afterwards the key might match no pixel or the wrong ones.
  d.SetTransparentColor(TColor(src.PixelColor(0, 0)));
  d.MonotoneFilter().SetRefColor(clRed);
  TPictureEx& f = d.GetFilteredPicture();
  auto* s = dynamic_cast<TSafetyBitmap*>(f.Graphic());
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Transparent());
  vn::Dib mask;
  s->GetMask(mask);
  ASSERT_FALSE(mask.Empty());
  EXPECT_NE(mask.PixelColor(0, 0), mask.PixelColor(3, 3));
}

TEST(ImageData, SizeChangesAndEmptyCropsResetTheCrop) {
  TImageData d;
  int sized = 0, changed = 0;
  TListener l([&](TObject*, const GUID& k) {
    sized += k == NK_ImageSizeChanged;
    changed += k == NK_Changed;
  });
  l.Attach(d.Broadcaster());
  SetBitmap(d, 6, 5);
  EXPECT_EQ(sized, 1);
  d.ClipFilter().SetClipRect(TRect{1, 1, 3, 3});
  SetBitmap(d, 7, 5);  // only the width differs
  // Width and height must both differ to count as a new size. Going from 6 x 5 to 7 x 5 sends no
  // notice and keeps the crop, while 9 x 8 resets it.
  EXPECT_EQ(sized, 1);
  EXPECT_EQ(d.ClipFilter().ClipRect(), (TRect{1, 1, 3, 3}));
  SetBitmap(d, 9, 8);
  EXPECT_EQ(sized, 2);
  EXPECT_EQ(d.ClipFilter().ClipRect(), (TRect{0, 0, 9, 8}));
  // An empty rectangle selects the whole picture.
  d.ClipFilter().SetClipRect(TRect{});
  EXPECT_EQ(d.ClipFilter().ClipRect(), (TRect{0, 0, 9, 8}));
  // The arguments are a ratio: the largest 1:1 area of a 9 x 8 picture is 8 x 8, placed at the top
  // left.
  d.ResetClipRect(1, 1);
  EXPECT_EQ(d.ClipFilter().ClipRect(), (TRect{0, 0, 8, 8}));

  changed = 0;
  // Changes between BeginUpdate and EndUpdate are gathered, so two filters raise one notice.
  d.Notifier().BeginUpdate();
  d.LightFilter().SetContrast(10);
  d.BlurFilter().SetBlurCount(2);
  d.Notifier().EndUpdate();
  EXPECT_EQ(changed, 1);

  // A filter of another class assigns nothing and raises nothing.
  d.LightFilter().Assign(&d.BlurFilter());
  EXPECT_EQ(d.LightFilter().Contrast(), 10);
}

TEST(ImageData, StreamsEveryFilterAndCopiesTheCache) {
  TImageHolder a;
  TImageData& d = a.ImageData();
  SetBitmap(d, 6, 4);
  d.ClipFilter().SetClipRect(TRect{1, 0, 5, 4});
  d.BlurFilter().SetBlurCount(-2);
  d.LightFilter().SetBrightness(20);
  d.LightFilter().SetContrast(-30);
  d.MonotoneFilter().SetRefColor(RGB(10, 20, 30));
  d.SetTransparentColor(clWhite);
  const std::string first = Written(a);
  TImageHolder b;
  TStringStream in(first);
  ReadComponentFromStream(in, &b);
  EXPECT_EQ(b.ImageData().ClipFilter().ClipRect(), (TRect{1, 0, 5, 4}));
  EXPECT_EQ(b.ImageData().BlurFilter().BlurCount(), -2);
  EXPECT_EQ(b.ImageData().MonotoneFilter().RefColor(), RGB(10, 20, 30));
  // Writing the copy again compares everything at once, including the values not checked one by
  // one above.
  EXPECT_EQ(Written(b), first);

  TImageData copy;
  // Called before Assign so that there is a finished result to copy. The copy must hold a graphic
  // of its own, or both objects would own the same one.
  TGraphic* made = d.GetFilteredPicture().Graphic();
  copy.Assign(&d);
  EXPECT_EQ(copy.LightFilter().Contrast(), -30);
  ASSERT_NE(copy.GetFilteredPicture().Graphic(), nullptr);
  EXPECT_NE(copy.GetFilteredPicture().Graphic(), made);
  EXPECT_EQ(copy.GetFilteredPicture().Width(), 4);
}

TEST(ImageData, MetafilesSkipThePixelFiltersAndAreNeverTransparent) {
  std::string emf(100, '\0');
  emf[0] = 1;
  emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
  // Right and bottom of the bounds, which are inclusive: 0 to 19 makes the width of 20 expected
  // below.
  emf[16] = 19, emf[20] = 9;
  emf[48] = 100;
  emf[4] = 88;                 // the header record's size
  // The comment record follows the header: 88 + 12 gives the 100 bytes of the file.
  emf[88] = 70, emf[92] = 12;  // an empty comment record
  TImageData d;
  TStringStream in(emf);
  auto m = std::make_unique<TMetafile>();
  m->LoadFromStream(in);
  d.Picture().SetGraphicOwned(std::move(m));
  d.SetTransparentColor(clWhite);
  // Both filters would change a bitmap. For a metafile they are passed over, so the result is
  // still a metafile and not a drawn copy.
  d.BlurFilter().SetBlurCount(2);
  d.LightFilter().SetBrightness(50);
  EXPECT_FALSE(d.IsRaster());
  EXPECT_FALSE(d.IsTransparent());
  TPictureEx& f = d.GetFilteredPicture();
  ASSERT_NE(dynamic_cast<TMetafile*>(f.Graphic()), nullptr);
  EXPECT_EQ(f.Width(), 20);
}

}  // namespace
