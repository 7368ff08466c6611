#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/rtl/ansi_string.h"

TEST(Cp932, LiteralsAreShiftJis) {
  EXPECT_EQ("表面"_sj, AnsiString("\x95\x5C\x96\xCA"));
  EXPECT_EQ(&"表面"_sj, &"表面"_sj);  // converted once
}

TEST(Cp932, RoundTripsAndReplacesWhatItCannotHold) {
  const AnsiString text = "ヴァルデルネスト\\~"_sj;
  EXPECT_EQ(vn::Utf8ToSjis(vn::SjisToUtf8(text)), text);
  EXPECT_EQ(vn::WideToSjis(vn::SjisToWide(text)), text);
  EXPECT_EQ(vn::Utf8ToSjis(std::string("a\xF0\x9F\x98\x80"
                                       "b")),
            "a?b");
  EXPECT_EQ(vn::SjisToUtf8(AnsiString("a\x81")), "a?");  // lone lead byte at the end
}

TEST(Cp932, ConvertersAreReusedSafelyAcrossCallsAndThreads) {
  // A failed sequence must not leave state behind for the next call.
  EXPECT_EQ(vn::SjisToUtf8(AnsiString("a\x81")), "a?");
  EXPECT_EQ(vn::SjisToUtf8("表"_sj), "\xE8\xA1\xA8");
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        if (vn::Utf8ToSjis(vn::SjisToUtf8("表面"_sj)) != "表面"_sj) ++bad;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad, 0);
}
