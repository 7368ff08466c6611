// Single values of the component stream: encodings read and written.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "platform/classes_test_types.h"

using namespace ct;

namespace {
template <class F>
auto ReadOne(const std::string& bytes, F read) {
  auto stream = StreamOf(bytes);
  TReader r(*stream);
  auto v = read(r);
  EXPECT_EQ(r.Position(), static_cast<int64_t>(bytes.size())) << Hex(bytes);
  return v;
}
template <class F>
std::string WriteOne(F write) {
  TMemoryStream m;
  {
    TWriter w(m);
    write(w);
  }
  return BytesOf(m);
}
}  // namespace

TEST(StreamValues, IntegersTakeTheSmallestTypeThatHoldsThem) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, Bytes().int8(0).s},
      {127, Bytes().int8(127).s},
      {-128, Bytes().int8(-128).s},
      {128, Bytes().int16(128).s},
      {-129, Bytes().int16(-129).s},
      {32767, Bytes().int16(32767).s},
      {32768, Bytes().int32(32768).s},
      {-32769, Bytes().int32(-32769).s},
      {INT32_MAX, Bytes().int32(INT32_MAX).s},
      {INT32_MIN, Bytes().int32(INT32_MIN).s},
      {int64_t(INT32_MAX) + 1, Bytes().va(TValueType::vaInt64).le(0x80000000ull, 8).s},
      {INT64_MIN, Bytes().va(TValueType::vaInt64).le(0x8000000000000000ull, 8).s},
  };
  for (const auto& [value, bytes] : cases) {
    EXPECT_EQ(Hex(WriteOne([&](TWriter& w) { w.WriteInteger(value); })), Hex(bytes)) << value;
    EXPECT_EQ(ReadOne(bytes, [](TReader& r) { return r.ReadInt64(); }), value);
  }
}

TEST(StreamValues, FloatsOfEveryEncodingRead) {
  const std::vector<std::pair<std::string, double>> cases = {
      {Bytes().va(TValueType::vaExtended).raw({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}).s, 1.0},
      {Bytes().va(TValueType::vaExtended).raw({0, 0, 0, 0, 0, 0, 0, 0x90, 0x00, 0xC0}).s, -2.25},
      {Bytes().va(TValueType::vaSingle).le(std::bit_cast<uint32_t>(-0.75f), 4).s, -0.75},
      {Bytes().va(TValueType::vaDouble).le(std::bit_cast<uint64_t>(0.1), 8).s, 0.1},
      {Bytes().va(TValueType::vaDate).le(std::bit_cast<uint64_t>(36526.25), 8).s, 36526.25},
      {Bytes().va(TValueType::vaCurrency).le(static_cast<uint64_t>(-15000), 8).s, -1.5},
      {Bytes().int16(-300).s, -300.0},
  };
  for (const auto& [bytes, value] : cases)
    EXPECT_EQ(ReadOne(bytes, [](TReader& r) { return r.ReadFloat(); }), value);
  EXPECT_EQ(Hex(WriteOne([](TWriter& w) { w.WriteFloat(-2.25); })), Hex(cases[1].first));
  EXPECT_EQ(Hex(WriteOne([](TWriter& w) { w.WriteCurrency(-1.5); })), Hex(cases[5].first));
}

TEST(StreamValues, ExtendedConvertsInSoftware) {
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           1.5,
                           -2.25,
                           0.1,
                           1e300,
                           -1e-300,
                           4.9e-324,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::infinity()};
  for (double v : values) {
    uint8_t bytes[10];
    vn::DoubleToExtended(v, bytes);
    double back = vn::ExtendedToDouble(bytes);
    EXPECT_EQ(back, v);
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  uint8_t nan[10];
  vn::DoubleToExtended(std::nan(""), nan);
  EXPECT_TRUE(std::isnan(vn::ExtendedToDouble(nan)));
  // Beyond what a double holds: to infinity and to zero.
  const uint8_t huge[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};
  const uint8_t tiny[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00};
  EXPECT_TRUE(std::isinf(vn::ExtendedToDouble(huge)));
  EXPECT_EQ(vn::ExtendedToDouble(tiny), 0.0);
}

TEST(StreamValues, StringsAndIdentifiers) {
  const std::string wide = Bytes().va(TValueType::vaWString).le(2, 4).le(0x8868, 2).le(0x9762, 2).s;  // 表面
  const std::string utf8 = Bytes().va(TValueType::vaUTF8String).le(6, 4).s + "\xE8\xA1\xA8\xE9\x9D\xA2";
  const std::vector<std::pair<std::string, AnsiString>> strings = {
      {Bytes().string("").s, ""},
      {Bytes().string("abc").s, "abc"},
      {Bytes().lstring("xyz").s, "xyz"},
      {wide, "表面"_sj},
      {utf8, "表面"_sj},
  };
  for (const auto& [bytes, value] : strings)
    EXPECT_EQ(ReadOne(bytes, [](TReader& r) { return r.ReadString(); }), value) << Hex(bytes);
  EXPECT_EQ(ReadOne(utf8, [](TReader& r) { return r.ReadWideString(); }), u"表面");
  EXPECT_EQ(Hex(WriteOne([](TWriter& w) { w.WriteWideString(u"表面"); })), Hex(wide));
  EXPECT_EQ(Hex(WriteOne([](TWriter& w) { w.WriteString(std::string(255, 'a')); })),
            Hex(Bytes().string(std::string(255, 'a')).s));
  EXPECT_EQ(Hex(WriteOne([](TWriter& w) { w.WriteString(std::string(256, 'a')); })),
            Hex(Bytes().lstring(std::string(256, 'a')).s));

  const std::vector<std::pair<std::string, AnsiString>> idents = {
      {Bytes().ident("clRed").s, "clRed"},        {Bytes().va(TValueType::vaFalse).s, "False"},
      {Bytes().va(TValueType::vaTrue).s, "True"}, {Bytes().va(TValueType::vaNil).s, "nil"},
      {Bytes().va(TValueType::vaNull).s, "Null"},
  };
  for (const auto& [bytes, value] : idents) {
    EXPECT_EQ(ReadOne(bytes, [](TReader& r) { return r.ReadIdent(); }), value);
    EXPECT_EQ(Hex(WriteOne([&](TWriter& w) { w.WriteIdent(value); })), Hex(bytes));
  }
}

TEST(StreamValues, SkipsEveryValueType) {
  Bytes all;
  all.va(TValueType::vaList).int8(1).int16(2).int32(3).va(TValueType::vaInt64).le(4, 8);
  all.va(TValueType::vaExtended).raw({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F});
  all.string("s").lstring("l").ident("i").va(TValueType::vaFalse).va(TValueType::vaTrue).va(TValueType::vaNil);
  all.va(TValueType::vaBinary).le(2, 4).raw({1, 2});
  all.va(TValueType::vaSet).str("a").str("b").str("");
  all.va(TValueType::vaCollection).int8(0).va(TValueType::vaList).prop("X").int8(1).end().end();
  all.va(TValueType::vaSingle).le(0, 4).va(TValueType::vaCurrency).le(0, 8).va(TValueType::vaDate).le(0, 8);
  all.va(TValueType::vaWString).le(1, 4).le('w', 2).va(TValueType::vaUTF8String).le(1, 4).raw({'u'});
  all.va(TValueType::vaDouble).le(0, 8);
  all.end();
  EXPECT_EQ(ReadOne(all.s,
                    [](TReader& r) {
                      r.SkipValue();
                      return 0;
                    }),
            0);
}
