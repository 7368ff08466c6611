#include <gtest/gtest.h>

#include "graphics/picture_ex.h"
#include "graphics/formats/stored_pictures.h"
#include "picture_test_data.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/component.h"
#include "platform/classes/filer.h"
#include "platform/gdi/picture_formats_extra.h"

namespace {

vn::test::InitPictureFormats init;

class TPictureHolder : public TComponent {
  VN_CLASS(TPictureHolder, TComponent)
 public:
  explicit TPictureHolder(TComponent* Owner = nullptr) : TComponent(Owner) {}
  TPictureEx& Picture() const { return const_cast<TPictureEx&>(FPicture); }

 private:
  TPictureEx FPicture;
};

std::string Saved(const TPictureEx& p) {
  TStringStream s;
  p.SaveToStream(s);
  return s.DataString();
}

std::string ClassPrefix(const std::string& name) { return char(name.size()) + name; }

std::string Sized(const std::string& data) {
  const uint32_t n = uint32_t(data.size());
  return std::string(reinterpret_cast<const char*>(&n), 4) + data;
}

}  // namespace

VN_PUBLISHED(TPictureHolder) { p.Object("Picture", &TPictureHolder::Picture); }

namespace {

TEST(PictureEx, StreamFormRoundTripsEveryRasterKindByteForByte) {
  const vn::Dib image = vn::test::Gradient(9, 7);
  TStringStream bmp;
  vn::graphics::WriteBmp(image, bmp);
  const std::string jpeg = vn::test::JpegOf(image);
  const std::string png = vn::test::PngOf(vn::test::Gradient(9, 7, 32), true);
  const struct {
    std::string name, data, stored;
  } cases[] = {
      {"TSafetyBitmap", bmp.DataString(), Sized(bmp.DataString())},
      {"TBitmap", bmp.DataString(), Sized(bmp.DataString())},
      {"TJPEGImage", jpeg, Sized(jpeg)},
      {"TSafetyJPEGImage", jpeg, Sized(jpeg)},
      {"TPNGImage", png, png},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string form = ClassPrefix(c.name) + c.stored;
    TPictureEx p;
    TStringStream in(form + "next");
    p.LoadFromStream(in);
    EXPECT_EQ(in.Position(), int64_t(form.size()));
    ASSERT_NE(p.Graphic(), nullptr);
    EXPECT_EQ(p.Graphic()->ClassName(), c.name);
    EXPECT_EQ(p.Width(), 9);
    EXPECT_EQ(p.Height(), 7);
    EXPECT_EQ(Saved(p), form);
  }
}

TEST(PictureEx, EmptyAndBadDataGiveAnEmptyPictureBehindTheData) {
  TPictureEx empty;
  EXPECT_EQ(Saved(empty), std::string(1, '\0'));
  const std::string badJpeg = ClassPrefix("TJPEGImage") + Sized("\xFF\xD8garbage");
  const std::string forms[] = {
      std::string(1, '\0'), badJpeg, ClassPrefix("TSafetyBitmap") + Sized("BMnot a bitmap"),
      ClassPrefix("TPNGImage") + "\x89PNG",  // raw form: runs to the end
  };
  for (const std::string& form : forms) {
    TPictureEx p;
    p.GetSafetyBitmap().SetSize(2, 2);
    TStringStream in(form);
    p.LoadFromStream(in);
    EXPECT_EQ(p.Graphic(), nullptr);
    EXPECT_EQ(in.Position(), int64_t(form.size()));
  }
  // A size beyond the data is refused as cut short.
  TPictureEx p;
  TStringStream cut(ClassPrefix("TBitmap") + std::string("\xFF\x00\x00\x00BM", 6));
  EXPECT_THROW(p.LoadFromStream(cut), EReadError);
  // So is a class nobody registered.
  TStringStream unknown(ClassPrefix("TGIFImage") + "xx");
  EXPECT_THROW(ReadPictureData(p, unknown), EInvalidGraphic);
}

TEST(PictureEx, MetafilesAndIconsAreKeptAndSkippedExactly) {
  std::string emf(100, '\0');
  emf[0] = 1;
  emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
  emf[16] = 19, emf[20] = 9;  // bounds 0,0 - 19,9
  emf[48] = 100;
  emf[4] = 88;                 // the header record's size
  emf[88] = 70, emf[92] = 12;  // an empty comment record
  std::string ico = std::string("\0\0\1\0\1\0", 6) + std::string(16, '\0') + "PIXELS";
  ico[6] = 32, ico[7] = 16, ico[6 + 8] = 6, ico[6 + 12] = 22;
  for (const auto& [name, data, w, h] :
       {std::tuple{std::string("TMetafile"), emf, 20, 10}, std::tuple{std::string("TIcon"), ico, 32, 16}}) {
    const std::string form = ClassPrefix(name) + data;
    TPictureEx p;
    TStringStream in(form + "tail");
    p.LoadFromStream(in);
    ASSERT_NE(p.Graphic(), nullptr);
    EXPECT_EQ(p.Graphic()->ClassName(), name);
    EXPECT_EQ(p.Width(), w);
    EXPECT_EQ(p.Height(), h);
    EXPECT_EQ(in.Position(), int64_t(form.size()));
    EXPECT_EQ(Saved(p), form);
  }
}

TEST(PictureEx, ComponentStreamsCarryDataUnlessResourceLoaded) {
  TPictureHolder a;
  a.Picture().GetSafetyBitmap().SetSize(3, 2);
  a.Picture().SetImageID("a.bmp");
  TMemoryStream s;
  WriteComponentToStream(s, &a);
  s.SetPosition(0);
  TPictureHolder b;
  ReadComponentFromStream(s, &b);
  EXPECT_EQ(b.Picture().ImageID(), "a.bmp");
  ASSERT_NE(dynamic_cast<TSafetyBitmap*>(b.Picture().Graphic()), nullptr);
  EXPECT_EQ(b.Picture().Width(), 3);

  a.Picture().SetResourceLoaded(true);
  TMemoryStream r;
  WriteComponentToStream(r, &a);
  TPictureHolder c;
  r.SetPosition(0);
  ReadComponentFromStream(r, &c);
  EXPECT_EQ(c.Picture().Graphic(), nullptr);
  EXPECT_EQ(Saved(a.Picture()).size(), Saved(b.Picture()).size());  // its own form is still complete

  // A bad picture inside a component stream leaves the rest readable.
  TPictureHolder d;
  d.Picture().GetJPEGImage();
  TMemoryStream bad;
  {
    TPictureHolder e;
    TStringStream jpeg(vn::test::JpegOf(vn::test::Gradient(4, 4)));
    e.Picture().GetJPEGImage().LoadFromStream(jpeg);
    e.Picture().SetStorageID("kept");
    WriteComponentToStream(bad, &e);
  }
  std::string bytes(static_cast<const char*>(bad.Memory()), size_t(bad.Size()));
  const size_t soi = bytes.find("\xFF\xD8\xFF");
  ASSERT_NE(soi, std::string::npos);
  bytes[soi + 1] = 'X';
  TStringStream damaged(bytes);
  ReadComponentFromStream(damaged, &d);
  EXPECT_EQ(d.Picture().Graphic(), nullptr);
  EXPECT_EQ(d.Picture().StorageID(), "kept");
}

TEST(PictureEx, AssignKeepsABitmapInPlaceButCopiesAJPEG) {
  TPictureEx a, b;
  a.SetImageID("x");
  a.SetStorageID("y");
  a.GetSafetyBitmap().SetSize(4, 3);
  TBitmap& kept = b.GetSafetyBitmap();
  b.Assign(&a);
  EXPECT_EQ(b.Graphic(), &kept);
  EXPECT_EQ(b.Width(), 4);
  EXPECT_EQ(b.ImageID(), "x");
  EXPECT_EQ(b.StorageID(), "y");

  TStringStream jpeg(vn::test::JpegOf(vn::test::Gradient(4, 4)));
  a.GetJPEGImage().LoadFromStream(jpeg);
  TJPEGImage& old = b.GetJPEGImage();
  b.Assign(&a);
  EXPECT_NE(b.Graphic(), &old);
  EXPECT_EQ(b.Width(), 4);

  // Each change is announced once to listeners.
  int heard = 0;
  TListener l([&](TObject* s, const GUID& k) { heard += s == &b && k == NK_Changed; });
  l.Attach(b.Broadcaster());
  b.GetSafetyBitmap();  // a silent replacement
  EXPECT_EQ(heard, 0);
  b.Assign(&a);
  EXPECT_EQ(heard, 1);
}

TEST(PictureEx, FileExtensionsMakeTheCheckedClasses) {
  const struct {
    const char* ext;
    const char* cls;
  } cases[] = {{"jpg", "TSafetyJPEGImage"},
               {".JPEG", "TSafetyJPEGImage"},
               {"png", "TPNGImage"},
               {"emf", "TMetafile"},
               {"ICO", "TIcon"},
               {"bmp", "TSafetyBitmap"}};
  for (const auto& c : cases) {
    auto g = CreateGraphicForExtension(c.ext);
    ASSERT_NE(g, nullptr) << c.ext;
    EXPECT_EQ(g->ClassName(), c.cls);
  }
}

}  // namespace
