/*
 * Parses INI text written to a temporary file and looks values up by section and key without
 * regard to case. The input mixes line endings, stray lines, repeated sections and double-byte
 * names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/rtl/ini_file.h"
#include "platform/rtl/string_list.h"

namespace {

std::string WriteIni(const std::string& bytes) {
  const std::string path = (std::filesystem::path(std::getenv("TMPDIR")) / "rtl_ini_file_test.ini").string();
  // The unnamed stream is closed at the end of this statement, so the data is on file before the
  // path is returned. Binary mode keeps the line endings as given.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace

TEST(RtlIniFile, SectionsAndKeysKeepFileOrderAndCompareWithoutCase) {
  // "\x81\x5D" is a double-byte character whose second byte is "]".
  TIniFile ini(
      WriteIni("; comment\r\nstray=1\r\n[Second]\r\n  Key B = spaced value  \r\nkey a=\"quoted, kept\"\r\n"
               "No separator\n[A\x81\x5D"
               "B]\nX=1\n[second]\nLater=2\nkey b=shadowed\n[Num]\nHex=$10\nBad=12x\n"));
  ASSERT_TRUE(ini.Loaded());
  TStringList list;
  ini.ReadSections(list);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0], "Second");
  // The literal is split because a hex escape takes every hex digit that follows, so "B" would
  // otherwise join \x5D.
  EXPECT_EQ(list[1],
            "A\x81\x5D"
            "B");
  EXPECT_EQ(list[2], "Num");
  ini.ReadSection("SECOND", list);
  // The list is refilled, not added to. The repeated "key b" is still listed as the fourth name,
  // but a lookup returns the first value, "spaced value".
  ASSERT_EQ(list.Count(), 4);  // a repeated section adds to the first one
  EXPECT_EQ(list[0], "Key B");
  EXPECT_EQ(list[2], "Later");
  EXPECT_EQ(ini.ReadString("second", "KEY B", "-"), "spaced value");
  EXPECT_EQ(ini.ReadString("Second", "key a", "-"), "quoted, kept");
  EXPECT_EQ(ini.ReadString("Second", "stray", "-"), "-");  // keys before any section belong to none
  EXPECT_EQ(ini.ReadInteger("Num", "Hex", 0), 16);
  // "12x" is not a whole number, so the default comes back, not 12.
  EXPECT_EQ(ini.ReadInteger("Num", "Bad", 7), 7);
  EXPECT_TRUE(
      ini.ReadBool("A\x81\x5D"
                   "B",
                   "X", false));
  EXPECT_FALSE(ini.ValueExists("Num", "None"));
}

TEST(RtlIniFile, AMissingFileReadsAsEmpty) {
  TIniFile ini("/nonexistent/folder/none.ini");
  EXPECT_FALSE(ini.Loaded());
  TStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(ini.ReadString("A", "B", "d"), "d");
}
