#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

TEST(ComGuid, TextRoundTripAndOrder) {
  const AnsiString text = "{00000000-0000-0000-C000-000000000046}";
  GUID g = StringToGUID(text);
  EXPECT_EQ(g, IUnknown::IID);
  EXPECT_EQ(g.D4[0], 0xC0);
  EXPECT_EQ(g.D4[7], 0x46);
  EXPECT_EQ(GUIDToString(g), text);
  GUID lower = StringToGUID("{6b29fc40-ca47-1067-b31d-00dd010662da}");
  EXPECT_EQ(GUIDToString(lower), "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
  EXPECT_EQ(lower.D1, 0x6B29FC40u);
  EXPECT_EQ(lower.D2, 0xCA47);
  EXPECT_LT(g, lower);
  EXPECT_NE(g, lower);
  // D4 decides when D1..D3 agree.
  GUID a{}, b{};
  b.D4[7] = 1;
  EXPECT_LT(a, b);
}

TEST(ComGuid, RejectsMalformedText) {
  for (const char* bad : {"", "{00000000-0000-0000-C000-00000000004}", "00000000-0000-0000-C000-000000000046",
                          "{00000000-0000-0000-C000-00000000004G}", "{00000000+0000-0000-C000-000000000046}",
                          "{00000000-0000-0000-C000-000000000046}x"}) {
    EXPECT_FALSE(TryStringToGUID(bad)) << bad;
    EXPECT_THROW(StringToGUID(bad), EConvertError) << bad;
  }
}

TEST(ComGuid, CreateGivesDistinctVersion4Values) {
  std::set<GUID> seen;
  for (int i = 0; i < 100; ++i) {
    GUID g = CreateGUID();
    EXPECT_EQ(g.D3 >> 12, 4);
    EXPECT_EQ(g.D4[0] & 0xC0, 0x80);
    EXPECT_EQ(StringToGUID(GUIDToString(g)), g);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(ComGuid, ASeedGivesTheSameSequenceUntilCleared) {
  auto draw = [](int n) {
    std::vector<GUID> out;
    for (int i = 0; i < n; ++i) out.push_back(CreateGUID());
    return out;
  };
  vn::SetGUIDSeed(7);
  const auto first = draw(3);
  vn::SetGUIDSeed(7);
  const auto again = draw(3);
  vn::SetGUIDSeed(8);
  const auto other = draw(3);
  vn::ClearGUIDSeed();
  const auto random = draw(3);
  vn::SetGUIDSeed(7);
  const auto replay = draw(1);
  vn::ClearGUIDSeed();
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_NE(first, random);
  EXPECT_EQ(replay[0], first[0]);
  EXPECT_NE(first[0], first[1]);
  EXPECT_EQ(first[0].D3 >> 12, 4) << "still a version 4 GUID";
  EXPECT_EQ(first[0].D4[0] & 0xC0, 0x80);
}

TEST(ComHresult, SuccessAndFailure) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  for (HRESULT hr : {E_FAIL, E_NOINTERFACE, E_POINTER, E_NOTIMPL, E_OUTOFMEMORY, E_INVALIDARG, E_UNEXPECTED})
    EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(static_cast<uint32_t>(E_NOINTERFACE), 0x80004002u);
  EXPECT_EQ(OleCheck(S_FALSE), S_FALSE);
  try {
    OleCheck(E_FAIL);
    FAIL();
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), E_FAIL);
  }
}
