#include "base/resource_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstring>
#include <functional>

#include "base/packed_archive.h"
#include "base/path_utils.h"
#include "base/self_extractor_builder.h"
#include "base/zlib_container.h"
#include "platform/rtl/file_utils.h"
#include "support/file_bytes.h"
#include "platform/rtl/format.h"

namespace {

using vn::test::ReadFileBytes;
using vn::test::WriteFileBytes;

using vn::base::resources::Key;

AnsiString Data(TMemoryStream& s) {
  return AnsiString(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

void Put(TMemoryStream& s, const AnsiString& bytes) {
  s.Clear();
  s.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

AnsiString Le(uint64_t v, int n) {
  AnsiString s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

// Table bytes behind an image, with a trailer that fits them.
AnsiString WithTrailer(const AnsiString& image, const AnsiString& table) {
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(table.data()), static_cast<uInt>(table.size()));
  return image + table + Le(image.size(), 8) + Le(table.size(), 8) + Le(crc, 4) + Le(1, 4) +
         AnsiString("VNRSRC\x1A\x01", 8);
}

class ResourceList : public ::testing::Test {
 protected:
  void SetUp() override { FDir = CreateTempDir("rlt") + "/"; }
  void TearDown() override { DeleteTree(FDir, true); }
  AnsiString Write(const AnsiString& name, const AnsiString& content) {
    const AnsiString path = FDir + name;
    vn::test::WriteFileBytes(path, content);
    return path;
  }
  // An executable's bytes with a table of the given resources.
  AnsiString Stub(const AnsiString& name, const std::vector<std::pair<AnsiString, AnsiString>>& keys) {
    const AnsiString path = Write(name, kImage);
    TResourceList list;
    list.LoadFromFile(path);
    for (const auto& [type, res] : keys) Put(list.Add(type, res), "data of " + res);
    list.SaveToFile(path);
    return path;
  }
  const AnsiString kImage = AnsiString(
      "\x7F"
      "ELF image bytes\0\1\2",
      19);
  AnsiString FDir;
};

TEST(ResourceTexts, NumbersNamesAndStandardTypes) {
  struct Case {
    Key key;
    const char* type;
    const char* name;
  };
  const Case cases[] = {
      {Key::Of(10), "RT_RCDATA", "#10"},
      {Key::Of(1), "RT_CURSOR", "#1"},
      {Key::Of(14), "RT_GROUP_ICON", "#14"},
      {Key::Of(16), "RT_VERSION", "#16"},
      {Key::Of(13), "#13", "#13"},
      {Key::Of(240), "#240", "#240"},
      {Key::Of("MAININFO"), "MAININFO", "MAININFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ResourceTypeText(c.key), c.type);
    EXPECT_EQ(ResourceNameText(c.key), c.name);
    for (const Key& back : {ResourceTypeKey(c.type), ResourceNameKey(c.name)}) {
      EXPECT_EQ(back.IsNumber, c.key.IsNumber);
      EXPECT_EQ(back.Number, c.key.Number);
      EXPECT_EQ(back.Text, c.key.Text);
    }
  }
  // A standard name is a number only as a type; what is no decimal number
  // stays text.
  EXPECT_FALSE(ResourceNameKey("RT_ICON").IsNumber);
  for (const char* text : {"#", "#12a", "#-1", "#4294967296", "12"})
    EXPECT_FALSE(ResourceTypeKey(text).IsNumber) << text;
  EXPECT_EQ(ResourceTypeKey("#4294967295").Number, 4294967295u);
}

TEST_F(ResourceList, TableIsWrittenBehindTheImageAndReadBack) {
  const AnsiString first = Stub("stub", {{"RT_RCDATA", "MAINLZDATA"}, {"#240", "#7"}, {"PNG", "LOGO"}});
  const AnsiString bytes = ReadFileBytes(first);
  EXPECT_EQ(bytes.substr(0, kImage.size()), kImage);

  vn::base::resources::Table table;
  ASSERT_TRUE(vn::base::resources::ReadTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), table));
  EXPECT_EQ(table.ImageSize, kImage.size());
  ASSERT_EQ(table.Entries.size(), 3u);
  EXPECT_TRUE(table.Entries[0].Type.IsNumber);
  EXPECT_EQ(table.Entries[0].Type.Number, 10u);
  EXPECT_EQ(table.Entries[0].Name.Text, "MAINLZDATA");
  EXPECT_EQ(table.Entries[1].Type.Number, 240u);
  EXPECT_TRUE(table.Entries[1].Name.IsNumber);
  EXPECT_EQ(table.Entries[1].Name.Number, 7u);
  EXPECT_EQ(table.Entries[2].Type.Text, "PNG");

  TResourceList list;
  list.LoadFromFile(first);
  ASSERT_EQ(list.Types().Count(), 3);
  EXPECT_EQ(list.Types()[0], "RT_RCDATA");
  EXPECT_EQ(list.Types()[1], "#240");
  EXPECT_EQ(list.GetNames(1)[0], "#7");
  EXPECT_EQ(Data(list.GetData(2, 0)), "data of LOGO");
  // Saved again the table is replaced, not appended to.
  const AnsiString second = FDir + "again";
  list.SaveToFile(second);
  EXPECT_EQ(ReadFileBytes(second), bytes);
  Put(list.GetData(0, 0), "x");
  list.SaveToFile(second);
  EXPECT_EQ(FileSizeByName(second), FileSizeByName(first) - int64_t(AnsiString("data of MAINLZDATA").size()) + 1);
  EXPECT_EQ(ReadFileBytes(second).substr(0, kImage.size()), kImage);
}

TEST_F(ResourceList, DamagedTablesCannotBeLoaded) {
  const AnsiString good = ReadFileBytes(Stub("stub", {{"RT_RCDATA", "MAININFO"}}));
  const std::size_t trailer = good.size() - 32;
  const AnsiString entry = AnsiString(
      "\x00\x0A\x00\x00\x00\x01\x02\x00"
      "AB\x03\x00\x00\x00xyz",
      17);
  struct Case {
    const char* what;
    AnsiString file;
  };
  auto altered = [&](std::size_t at) {
    AnsiString s = good;
    s[at] = static_cast<char>(s[at] ^ 0x40);
    return s;
  };
  const Case cases[] = {
      {"a byte of the table", altered(kImage.size() + 10)},
      {"the table's offset", altered(trailer)},
      {"the table's size", altered(trailer + 8)},
      {"the version", altered(trailer + 20)},
      {"more entries than bytes", WithTrailer(kImage, Le(1000, 4) + entry)},
      {"an entry twice", WithTrailer(kImage, Le(2, 4) + entry + entry)},
      {"a key of no kind", WithTrailer(kImage, Le(1, 4) + "\x07" + entry.substr(1))},
      {"an empty text key", WithTrailer(kImage, Le(1, 4) + AnsiString("\x01\x00\x00", 3) + entry.substr(5))},
      {"data past the table", WithTrailer(kImage, Le(1, 4) + entry.substr(0, 16))},
      {"bytes behind the last entry", WithTrailer(kImage, Le(1, 4) + entry + "z")},
  };
  {
    // The builder of the bad cases makes good tables.
    TResourceList list;
    list.LoadFromFile(Write("fine", WithTrailer(kImage, Le(1, 4) + entry)));
    EXPECT_EQ(Data(list.GetData(0, 0)), "xyz");
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AnsiString path = Write("bad", c.file);
    TResourceList list;
    try {
      list.LoadFromFile(path);
      ADD_FAILURE() << "loaded";
    } catch (const EResourceList& e) {
      EXPECT_EQ(e.Message(), "cannot loadLibrary(" + path + ")");
    }
  }
  // A file cut anywhere loses its trailer: it has no resources at all.
  TResourceList list;
  list.LoadFromFile(Write("cut", good.substr(0, good.size() - 1)));
  EXPECT_EQ(list.Types().Count(), 0);
  EXPECT_THROW(list.LoadFromFile(FDir + "missing"), EResourceList);
  try {
    list.SaveToFile(FDir + "no/such/folder/file");
    ADD_FAILURE() << "saved";
  } catch (const EResourceList& e) {
    EXPECT_EQ(e.Message(), "cannot start resource update session(" + FDir + "no/such/folder/file)");
  }
}

TEST(SelfExtructor, MainInfoIsAShortStringInAFieldOf256Bytes) {
  TSelfExtructor builder;
  EXPECT_EQ(builder.MainInfoBytes(), AnsiString(256, '\0'));
  builder.SetMainInfo(AnsiString(300, 'a'));
  EXPECT_EQ(builder.MainInfo(), AnsiString(255, 'a'));
  EXPECT_EQ(builder.MainInfoBytes(), "\xFF" + AnsiString(255, 'a'));
  // 200 double-byte characters: 127 whole ones fit.
  AnsiString wide;
  for (int i = 0; i < 200; ++i) wide += "表"_sj;
  builder.SetMainInfo(wide);
  EXPECT_EQ(builder.MainInfo(), wide.substr(0, 254));
  EXPECT_EQ(builder.MainInfoBytes().size(), 256u);
  EXPECT_EQ(builder.MainInfoBytes()[255], '\0');
  builder.SetMainInfo("VN6Pr");
  EXPECT_EQ(builder.MainInfoBytes(), "\x05VN6Pr" + AnsiString(250, '\0'));
}

TEST_F(ResourceList, BuildFillsTheStubsTwoResources) {
  const AnsiString stub = Stub("stub", {{"#240", "#1"}, {"RT_RCDATA", "MAINLZDATA"}, {"RT_RCDATA", "MAININFO"}});
  const AnsiString doc = Write("doc.kd6", "document bytes"), viewer = Write("viewer", AnsiString(3000, 'v'));
  TSelfExtructor builder;
  builder.SetStubFile(stub);
  builder.SetMainInfo("viewer");
  builder.Files().Add(doc);
  builder.Files().Add(viewer);
  const AnsiString target = FDir + "out/sub/package.run";
  builder.Build(target);

  struct stat st {};
  ASSERT_EQ(::stat(vn::SysPath(target).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(ReadFileBytes(target).substr(0, kImage.size()), kImage);
  TResourceList package;
  package.LoadFromFile(target);
  ASSERT_EQ(package.Types().Count(), 2);
  EXPECT_EQ(Data(package.GetData(0, 0)), "data of #1");
  const int rc = package.Types().IndexOf("RT_RCDATA");
  EXPECT_EQ(Data(package.GetData(rc, package.GetNames(rc).IndexOf("MAININFO"))), builder.MainInfoBytes());
  const AnsiString archive = Data(package.GetData(rc, package.GetNames(rc).IndexOf("MAINLZDATA")));
  const auto entries =
      vn::base::archive::ReadEntries(archive.size(), [&](uint64_t at, void* buffer, std::size_t n) {
        std::memcpy(buffer, archive.data() + at, n);
      });
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Record.Name, "doc.kd6");
  EXPECT_EQ(entries[1].Record.Name, "viewer");
  for (const auto& e : entries) {
    EXPECT_EQ(e.Record.Packed, 1);
    TStringStream s(archive.substr(e.DataPosition, e.Record.StoredSize));
    int32_t size = 0;
    ASSERT_TRUE(ReadZLIBHeader(s, size));
    EXPECT_EQ(static_cast<uint32_t>(size), e.Record.Size);
  }

  // Built again with one file it holds that file alone.
  const auto full = FileSizeByName(target);
  builder.Files().Delete(1);
  builder.Build(target);
  TSelfExtructor single;
  single.SetStubFile(stub);
  single.SetMainInfo("viewer");
  single.Files().Add(doc);
  single.Build(FDir + "fresh.run");
  EXPECT_LT(FileSizeByName(target), full);
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(FDir + "fresh.run"));
}

TEST_F(ResourceList, FailedBuildLeavesNoTarget) {
  const AnsiString complete = Stub("complete", {{"RT_RCDATA", "MAINLZDATA"}, {"RT_RCDATA", "MAININFO"}});
  struct Case {
    const char* what;
    AnsiString stub;
    AnsiString file;
  };
  const Case cases[] = {
      {"a stub without a table", Write("bare", kImage), ""},
      {"a stub without MAININFO", Stub("half", {{"RT_RCDATA", "MAINLZDATA"}}), ""},
      {"a stub whose names are of another type", Stub("other", {{"#240", "MAINLZDATA"}, {"#240", "MAININFO"}}),
       ""},
      {"a file that is not there", complete, FDir + "missing.ppr"},
      {"a stub that is not there", FDir + "no-stub", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AnsiString target = Write("old.run", "an older package");
    TSelfExtructor builder;
    builder.SetStubFile(c.stub);
    builder.SetMainInfo("viewer");
    if (!c.file.empty()) builder.Files().Add(c.file);
    EXPECT_THROW(builder.Build(target), Exception);
    EXPECT_FALSE(FileExists(target));
  }
  TSelfExtructor builder;
  builder.SetStubFile(Write("bare", kImage));
  try {
    builder.Build(FDir + "x.run");
    ADD_FAILURE() << "built";
  } catch (const EResourceList& e) {
    EXPECT_EQ(e.Message(), "cannot find resource MAINLZDATA(" + FDir + "bare)");
  }
}

}  // namespace
