#include <gtest/gtest.h>

#include "graphics/formats/bmp_format.h"
#include "graphics/resource_images.h"
#include "picture_test_data.h"
#include "platform/rtl/file_utils.h"

namespace {

vn::test::InitPictureFormats init;

void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// One entry of a compiled resource file; type and name as numbers or texts.
std::string Entry(const TResId& type, const TResId& name, const std::string& data) {
  std::string head;
  for (const TResId* id : {&type, &name}) {
    if (id->IsNumber()) {
      Put16(head, 0xFFFF);
      Put16(head, uint16_t(id->Number));
    } else {
      for (char c : id->Name) Put16(head, uint16_t(c));
      Put16(head, 0);
    }
  }
  while (head.size() % 4) head += '\0';
  head += std::string(16, '\0');  // version, flags, language ...
  std::string e;
  Put32(e, uint32_t(data.size()));
  Put32(e, uint32_t(head.size() + 8));
  e += head + data;
  while (e.size() % 4) e += '\0';
  return e;
}

std::string Dib() {
  TStringStream s;
  vn::graphics::WriteBmp(vn::test::Gradient(3, 2), s);
  return s.DataString().substr(14);  // a bitmap resource has no file header
}

std::string WriteTemp(const std::string& bytes, const char* file) {
  const AnsiString name = AnsiString(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/" + file;
  TFileStream f(name, fmCreate);
  f.WriteBuffer(bytes.data(), int(bytes.size()));
  return name;
}

TEST(ResourceImages, FindsEntriesByTypeAndNameInAResourceFile) {
  const std::string file = WriteTemp(Entry(0, 0, "") + Entry(2, "LOGO", Dib()) + Entry("CBM", "Logo2", "xyz") +
                                         Entry("JPEG", 7, "abcde"),
                                     "pictures.res");
  const struct {
    TResId type, name;
    std::string want;
  } found[] = {{2, "logo", Dib()}, {"cbm", "LOGO2", "xyz"}, {"JPEG", 7, "abcde"}};
  for (const auto& f : found) {
    TStringStream out;
    LoadResFileEntry(out, file, f.type, f.name);
    EXPECT_EQ(out.DataString(), f.want);  // exactly the data, no padding
  }
  TStringStream out;
  try {
    LoadResFileEntry(out, file, 2, "MISSING");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "MISSING"_sj + " リソースが見つかりません"_sj);
  }
  // A header that cannot hold itself ends the search instead of looping.
  const std::string broken = WriteTemp(std::string(16, '\0') + Entry(2, "LOGO", Dib()), "broken.res");
  EXPECT_THROW(LoadResFileEntry(out, broken, 2, "LOGO"), EResNotFound);

  TPictureEx p;
  TResStream s(file, "LOGO", 2);
  LoadBitmapResource(p, s);
  EXPECT_EQ(p.Width(), 3);
  EXPECT_EQ(p.Height(), 2);
}

TEST(ResourceImages, LoaderWaitsUntilReadyAndMarksThePicture) {
  const std::string dib = Dib();
  vn::graphics::RegisterModuleResource(2, "TESTLOGO", std::vector<uint8_t>(dib.begin(), dib.end()));
  TPictureEx p;
  TResourceImageLoader l(&p);
  l.SetResType("RT_BITMAP");
  l.SetResName("TestLogo");
  EXPECT_EQ(p.Graphic(), nullptr);  // the owner has not finished loading
  l.Ready = true;
  l.CheckAutoLoad();
  EXPECT_EQ(p.Width(), 3);
  EXPECT_TRUE(p.ResourceLoaded());
  EXPECT_THROW(l.SetResName("Other"), EResNotFound);  // a change clears the mark; this one is missing
  EXPECT_FALSE(p.ResourceLoaded());

  TPictureEx q;
  TResourceImageLoader m(&q);
  bool asked = false;
  m.OnLoadData = [&](TStream&, bool& handled) { asked = handled = true; };
  m.Ready = true;
  vn::graphics::RegisterModuleResource("FreeImagePack", "PACK", {1, 2, 3});
  m.SetResType("FreeImagePack");
  m.SetResName("Pack");
  EXPECT_TRUE(asked);  // the owner reads its own type
  EXPECT_TRUE(q.ResourceLoaded());
}

}  // namespace
