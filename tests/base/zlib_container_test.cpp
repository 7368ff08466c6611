#include "base/zlib_container.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>

namespace {

AnsiString Pack(const AnsiString& data, int level = 3) {
  TStringStream src(data), dst;
  ZLIBCompressStream(src, dst, level);
  return dst.DataString();
}

AnsiString Unpack(TStream& s) {
  int32_t size = -1;
  EXPECT_TRUE(ReadZLIBHeader(s, size));
  TStringStream out;
  ZLIBDecompressStream(s, out, size);
  return out.DataString();
}

AnsiString Corpus(size_t n) {
  AnsiString s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>((i * 7919u) % 251u ^ (i / 100));
  return s;
}

AnsiString SizeField(int32_t v) {
  AnsiString s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  return s;
}

}  // namespace

TEST(ZlibContainer, PacksAtEveryLevelAndRoundTrips) {
  const AnsiString data = Corpus(200000);
  for (int level : {0, 1, 2, 3}) {
    AnsiString packed = Pack(data, level);
    ASSERT_EQ(packed.substr(0, 13), AnsiString("ZLIBCompress\x1A"));
    EXPECT_EQ(packed.substr(13, 4), SizeField(200000));
    // The body is a plain zlib stream at the mapped level.
    uLongf n = data.size();
    AnsiString plain(n, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &n,
                         reinterpret_cast<const Bytef*>(packed.data() + 17), packed.size() - 17),
              Z_OK);
    EXPECT_EQ(plain, data);
    TStringStream s(packed);
    EXPECT_EQ(Unpack(s), data) << level;
    EXPECT_EQ(s.Position(), static_cast<int64_t>(packed.size()));
  }
  EXPECT_THROW(Pack(data, 4), EZLibError);
}

TEST(ZlibContainer, UnpacksIntoAPresizedMemoryStream) {
  const AnsiString data = Corpus(300000);
  TStringStream packed(Pack(data) + "after");
  int32_t size = 0;
  ASSERT_TRUE(ReadZLIBHeader(packed, size));
  TMemoryStream m;
  m.WriteBuffer("ab", 2);
  m.SetSize(2 + size + 3);
  m.SetPosition(2);
  ZLIBDecompressStream(packed, m, size);
  EXPECT_EQ(m.Position(), 2 + size);
  EXPECT_EQ(m.Size(), 2 + size + 3);
  EXPECT_EQ(AnsiString(static_cast<const char*>(m.Memory()), m.Size()), "ab" + data + AnsiString(3, '\0'));
  char rest[6] = {};
  packed.ReadBuffer(rest, 5);
  EXPECT_STREQ(rest, "after");

  // A size field smaller than the data fails without writing past it.
  const AnsiString body = Pack(data).substr(17);
  TStringStream s(body);
  TMemoryStream small;
  small.SetSize(1000);
  small.SetPosition(0);
  EXPECT_THROW(ZLIBDecompressStream(s, small, 999), EZLibError);
  EXPECT_EQ(small.Size(), 1000);
}

TEST(ZlibContainer, PacksOnlyTheRestOfTheSource) {
  TStringStream src("skipHELLO"), dst;
  src.SetPosition(4);
  ZLIBCompressStream(src, dst, 3);
  TStringStream packed(dst.DataString());
  EXPECT_EQ(Unpack(packed), "HELLO");
}

TEST(ZlibContainer, EmptySourceGivesHeaderAndEmptyStream) {
  const AnsiString packed = Pack("");
  EXPECT_EQ(packed.substr(13, 4), SizeField(0));
  EXPECT_GT(packed.size(), 17u);  // an empty zlib stream still has header and trailer
  TStringStream s(packed + "tail");
  EXPECT_EQ(Unpack(s), "");
  EXPECT_EQ(s.Position(), static_cast<int64_t>(packed.size()));
}

TEST(ZlibContainer, HeaderTestLeavesNonContainersAlone) {
  const AnsiString cases[] = {
      "",
      "ZLIBCompress",                                 // shorter than 13 bytes
      AnsiString("ZLIBCompress\x1B") + SizeField(1),  // wrong 13th byte
      AnsiString("ZLIB\0ompress\x1A", 13) + SizeField(1),
      AnsiString("ZLIBCompress\x1A") + "\x01\x00",  // size cut short
  };
  for (const AnsiString& c : cases) {
    TStringStream s("xx" + c);
    s.SetPosition(2);
    int32_t size = 77;
    EXPECT_FALSE(ReadZLIBHeader(s, size));
    EXPECT_EQ(s.Position(), 2);
    EXPECT_EQ(size, 77);
  }
}

TEST(ZlibContainer, ContainersBackToBackUnpackInSequence) {
  const AnsiString a = Corpus(100000), b = "second";
  TStringStream s(Pack(a) + Pack(b) + "rest");
  EXPECT_EQ(Unpack(s), a);
  EXPECT_EQ(Unpack(s), b);
  char rest[5] = {};
  EXPECT_EQ(s.Read(rest, 4), 4);
  EXPECT_STREQ(rest, "rest");
}

TEST(ZlibContainer, DamagedContainersAreCompressionErrors) {
  const AnsiString good = Pack(Corpus(5000));
  const AnsiString body = good.substr(17);
  // The message stays "error"; the reason and the offset in the source say
  // what went wrong where. The data sit behind 3 bytes of something else.
  const int64_t at = 3;
  struct Case {
    const char* what;
    AnsiString bytes;
    int32_t count;
    const char* reason;
    int64_t offset;  // -1: anywhere inside the data
  } cases[] = {
      {"truncated", body.substr(0, body.size() / 2), 5000, "the data end before the zlib stream does",
       at + int64_t(body.size() / 2)},
      {"no trailer", body.substr(0, body.size() - 2), 5000, "the data end before the zlib stream does",
       at + int64_t(body.size()) - 2},
      {"negative size", body, -1, "negative size -1", at},
      {"size larger than the data", body, 5001, "5000 bytes of the 5001 announced", at + int64_t(body.size())},
      {"size smaller than the data", body, 4999, "more data than the 4999 bytes announced", -1},
      {"huge size", body, INT32_MAX, "5000 bytes of the 2147483647 announced", at + int64_t(body.size())},
      {"garbage", "not zlib at all", 10, "incorrect header check", at + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStringStream s("abc" + c.bytes), out;
    s.SetPosition(at);
    try {
      ZLIBDecompressStream(s, out, c.count);
      ADD_FAILURE() << "unpacked";
    } catch (const EZLibError& e) {
      EXPECT_EQ(e.Message(), "error");
      EXPECT_EQ(e.Reason(), c.reason);
      if (c.offset >= 0)
        EXPECT_EQ(e.Offset(), c.offset);
      else
        EXPECT_GT(e.Offset(), at);
      EXPECT_LE(e.Offset(), at + int64_t(c.bytes.size()));
    }
    EXPECT_LE(out.Size(), 5000);
  }
}

TEST(ZlibContainer, Files) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(std::getenv("TMPDIR")) / "zlibfiles";
  fs::create_directories(dir);
  const AnsiString plainName = (dir / "plain.bin").string(), packedName = (dir / "packed.bin").string(),
                   outName = (dir / "out.bin").string();
  TStringStream plain("just bytes");
  plain.SetPosition(0);
  {
    TFileStream f(plainName, fmCreate);
    f.CopyFrom(plain, 0);
  }
  {
    TFileStream f(packedName, fmCreate);
    TStringStream src("packed content");
    ZLIBCompressStream(src, f, 3);
  }
  EXPECT_FALSE(IsZLIBCompressedFile(plainName));
  EXPECT_TRUE(IsZLIBCompressedFile(packedName));
  EXPECT_THROW(IsZLIBCompressedFile((dir / "missing").string()), EFOpenError);

  ZLIBDecompressFile(plainName, outName);
  EXPECT_FALSE(fs::exists(outName));
  ZLIBDecompressFile(packedName, outName);
  TMemoryStream m;
  m.LoadFromFile(outName);
  EXPECT_EQ(AnsiString(static_cast<const char*>(m.Memory()), m.Size()), "packed content");

  // A damaged source leaves an existing destination as it was.
  const AnsiString bad = (dir / "bad.bin").string();
  {
    TFileStream f(bad, fmCreate);
    AnsiString head = AnsiString("ZLIBCompress\x1A") + SizeField(100) + "broken";
    f.WriteBuffer(head.data(), static_cast<int32_t>(head.size()));
  }
  EXPECT_THROW(ZLIBDecompressFile(bad, outName), EZLibError);
  m.LoadFromFile(outName);
  EXPECT_EQ(m.Size(), 14);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4);
}
