// Component resources: the header in front of a stored component.
#include <gtest/gtest.h>

#include "platform/classes/component_res.h"
#include "platform/classes_test_types.h"

using namespace ct;

TEST(ComponentResource, WritesTheHeaderAndReadsItBack) {
  RegisterTestClasses();
  TTestShape shape;
  shape.SetName("Info");
  shape.SetWidth(1);
  const std::string body = WriteToBytes(&shape);
  TMemoryStream m;
  m.WriteBuffer("xy", 2);  // the header is written where the stream stands
  WriteComponentRes(m, "DataInfo", &shape);
  Bytes header;
  header.raw({0xFF, 0x0A, 0x00}).s += "DATAINFO";
  header.raw({0x00, 0x30, 0x10}).le(body.size(), 4);
  EXPECT_EQ(Hex(BytesOf(m)), Hex("xy" + header.s + body));

  m.SetPosition(2);
  TTestShape back;
  ReadComponentRes(m, &back);
  EXPECT_EQ(back.Name(), "Info");
  EXPECT_EQ(back.Width(), 1);
  EXPECT_EQ(m.Position(), m.Size());
}

TEST(ComponentResource, NamesAreUpperCasedAndCutAndAnyNameIsSkipped) {
  const std::vector<std::pair<AnsiString, std::string>> names = {
      {"paperInfo2", "PAPERINFO2"},
      {std::string(70, 'a'), std::string(63, 'A')},
      {"ab" + "表"_sj, "AB" + "表"_sj},  // a double-byte character is kept whole
      {std::string(62, 'a') + "表"_sj, std::string(62, 'A')},
  };
  for (const auto& [name, stored] : names) {
    TMemoryStream m;
    int64_t fixup = 0;
    WriteResourceHeader(m, name, fixup);
    const std::string bytes = BytesOf(m);
    EXPECT_EQ(bytes.substr(3, bytes.size() - 3 - 7), stored);
    m.SetPosition(0);
    ReadResHeader(m);
    EXPECT_EQ(m.Position(), m.Size());
  }
}

TEST(ComponentResource, RefusesWhatIsNoHeader) {
  const std::vector<std::string> bad = {
      "",
      std::string("\xFF\x0A", 2),
      std::string("\xFE\x0A\x00NAME\x00\x30\x10\x00\x00\x00\x00", 14),
      std::string("\xFF\x0B\x00NAME\x00\x30\x10\x00\x00\x00\x00", 14),
      std::string("\xFF\x0A\x00NAME", 7),                   // no end of the name
      std::string("\xFF\x0A\x00NAME\x00\x30\x10\x00", 10),  // short tail
      std::string("\xFF\x0A\x00", 3) + std::string(300, 'A') + std::string(7, '\0'),
  };
  for (const std::string& b : bad) {
    auto stream = StreamOf(b);
    try {
      ReadResHeader(*stream);
      ADD_FAILURE() << Hex(b);
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Invalid stream format");
    }
  }
}
