/*
 * Checks the stored form of a profile record: a GUID, three flag bytes, a length and the value
 * text with one escaped line per field, then up to two pictures. The helpers either lay out such
 * bytes by hand or fill a record and save it, so a test can hold the reader and the writer against
 * bytes neither of them made, or against each other. Reads of short, older and damaged streams
 * follow, with the cases that are repaired kept apart from those that throw. The last tests take
 * the values through the older component, in which each field is a collection item, and back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/picture_utils.h"
#include "layout/profiles/profile_fields.h"
#include "graphics/formats/picture_registry.h"
#include "layout/profiles/profile_info.h"
#include "platform/classes/filer.h"

namespace {

const GUID kGuid = vn::MakeGUID("{01234567-89AB-CDEF-0123-456789ABCDEF}");

// A record stream written byte by byte: GUID, flags, then the value text.
AnsiString RawRecord(const AnsiString& text, bool withValues = true) {
  // These are the bytes of kGuid as it lies in memory: the first three groups run backwards
  // (01234567 becomes 67 45 23 01), the last eight bytes keep their written order. A change to one
  // constant needs the same change in the other.
  AnsiString r = {'\x67', '\x45', '\x23', '\x01', '\xAB', '\x89', '\xEF', '\xCD',
                  '\x01', '\x23', '\x45', '\x67', '\x89', '\xAB', '\xCD', '\xEF'};
  // Byte 16 tells whether a value text follows, bytes 17 and 18 whether a face and a mark picture
  // do. With no pictures the header ends after 19 bytes.
  r += withValues ? '\1' : '\0';
  r += '\0';
  r += '\0';
  if (!withValues) return r;
  const auto n = static_cast<int32_t>(text.size());
  // The length takes bytes 19 to 22, so the text starts at 23. DamagedRecordsAreRefused patches
  // and cuts at these offsets.
  r.append(reinterpret_cast<const char*>(&n), 4);
  return r + text;
}

AnsiString Lines(int count, const AnsiString& prefix) {
  AnsiString t;
  // The last line gets its break too: Lines(2, "v") is "v0\r\nv1\r\n", which counts as two lines,
  // not three.
  for (int i = 0; i < count; ++i) t += prefix + std::to_string(i) + "\r\n";
  return t;
}

AnsiString Saved(const TProfileInfo2& r) {
  TStringStream s("");
  r.SaveToStream(s);
  return s.DataString();
}

// The record's bytes without its pictures.
AnsiString TextPart(const TProfileInfo2& r) {
  // The pictures are dropped from a copy, so r keeps its own. The length of the result is the
  // offset at which the picture bytes start in Saved(r).
  TProfileInfo2 text;
  text.Assign(&r);
  text.FacePicture().SetGraphic(nullptr);
  text.MarkPicture().SetGraphic(nullptr);
  return Saved(text);
}

void Fill(TProfileInfo2& r) {
  // Must come first, as a fresh record has no lines to set. Fields not set below keep the field
  // names that InitFields puts in them.
  r.InitFields();
  r.SetValue(1, "山田　太郎"_sj);
  r.SetValue(2, "やまだ たろう"_sj);
  r.SetValue(6, "東京都千代田区\r\n丸の内１－１"_sj);
  r.SetValue(7, "C:\\dir\\ and \\\\server \\n not a break");
  r.SetValue(8, "03\t1234\x01\x7F");
  r.SetValue(12, "表示\\ソ"_sj);  // trail bytes equal to a backslash
  r.SetValue(13, "last\n");
  r.SetValue(55, "");
}

// A small bitmap whose pixels depend on seed.
void PutBitmap(TPictureEx& picture, int seed, int w, int h) {
  // A local static is initialised once, so the formats are registered on the first call; the comma
  // gives the void call a value to store.
  static const bool registered = (vn::graphics::InitializePictureFormats(), true);
  (void)registered;
  TSafetyBitmap& b = picture.GetSafetyBitmap();
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    // Three bytes per pixel, hence 3 * w. The cast keeps the low eight bits: in the 40 x 30 face
    // with seed 1 the last byte is 1 + 7 * 119 + 13 * 29 = 1211, stored as 187.
    for (int x = 0; x < 3 * w; ++x) row[x] = static_cast<uint8_t>(seed + 7 * x + 13 * y);
  }
  picture.Changed();
}

AnsiString PictureForm(const TPictureEx& picture) {
  TStringStream s("");
  // Pictures are compared by their streamed bytes, so equal here means that they would be saved
  // alike.
  picture.SaveToStream(s);
  return s.DataString();
}

TEST(ProfileInfo, FreshRecordHasNoLinesUntilInitFields) {
  TProfileInfo2 a, b;
  EXPECT_EQ(a.GetValueCount(), 0);
  EXPECT_FALSE(a.Modified());
  // Two new records already differ in their GUIDs.
  EXPECT_FALSE(a.SameGUID(b));
  a.InitFields();
  TStringList names;
  GetFieldNamesByNumber(names);
  EXPECT_TRUE(a.GetValues().Equals(names));
  EXPECT_FALSE(a.Modified());
  a.SetValue(3, "x");
  EXPECT_TRUE(a.Modified());
  // Valid indexes run from 0 to 55, so 56 and -1 are the nearest ones outside.
  EXPECT_THROW(a.GetValue(56), EStringListError);
  EXPECT_THROW(a.SetValue(-1, "x"), EStringListError);
}

TEST(ProfileInfo, RoundTripIsByteExactAndKeepsEveryValue) {
  TProfileInfo2 r;
  Fill(r);
  const AnsiString bytes = Saved(r);
  EXPECT_EQ(bytes[16], 1);
  TStringStream in(bytes);
  TProfileInfo2 back;
  EXPECT_TRUE(back.LoadFromStream(in));
  // The reader has to stop exactly at the record's end, neither short of it nor beyond.
  EXPECT_EQ(in.Position(), in.Size());
  EXPECT_TRUE(back.SameGUID(r));
  ASSERT_EQ(back.GetValueCount(), kProfileFieldCount);
  EXPECT_TRUE(back.GetValues().Equals(r.GetValues()));
  EXPECT_EQ(back.GetValue(6), "東京都千代田区\r\n丸の内１－１"_sj);
  EXPECT_EQ(Saved(back), bytes);
}

TEST(ProfileInfo, PicturesRoundTripPlainPackedAndMixed) {
  struct Case {
    bool compress, face, mark;
  };
  const Case cases[] = {{false, true, true}, {true, true, true}, {true, false, true}, {false, true, false}};
  for (const Case& c : cases) {
    TProfileInfo2 r;
    Fill(r);
    if (c.face) PutBitmap(r.FacePicture(), 1, 40, 30);
    if (c.mark) PutBitmap(r.MarkPicture(), 90, 7, 5);
    r.SetCompressPictures(c.compress);
    const AnsiString bytes = Saved(r);
    EXPECT_EQ(bytes[17], c.face ? 1 : 0);
    EXPECT_EQ(bytes[18], c.mark ? 1 : 0);
    // Both packed cases hold at least one picture, so the marker has to turn up in them; the plain
    // ones must not contain it.
    EXPECT_EQ(bytes.find("ZLIBCompress") != AnsiString::npos, c.compress);

    TProfileInfo2 back;
    PutBitmap(back.FacePicture(), 5, 2, 2);  // cleared by a record without one
    TStringStream in(bytes);
    EXPECT_TRUE(back.LoadFromStream(in));
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_TRUE(back.GetValues().Equals(r.GetValues()));
    EXPECT_EQ(PictureForm(back.FacePicture()), PictureForm(r.FacePicture()));
    EXPECT_EQ(PictureForm(back.MarkPicture()), PictureForm(r.MarkPicture()));
    // The packing choice is set again here, so the byte comparison does not depend on a load
    // bringing it along.
    back.SetCompressPictures(c.compress);
    EXPECT_EQ(Saved(back), bytes);

    // The text alone leaves the pictures as they were.
    TProfileInfo2 text;
    TStringStream again(bytes);
    EXPECT_TRUE(text.LoadTextFromStream(again));
    EXPECT_TRUE(IsPictureEmpty(&text.FacePicture()));
  }

  // A packed face followed by a plain mark.
  TProfileInfo2 plain, packed;
  PutBitmap(plain.MarkPicture(), 3, 6, 6);
  PutBitmap(packed.FacePicture(), 4, 9, 9);
  packed.SetCompressPictures(true);
  const AnsiString packedBytes = Saved(packed), plainBytes = Saved(plain);
  AnsiString mixed = packedBytes;
  // The packed record has no mark, so its flag is raised by hand before the mark's bytes are
  // joined on.
  mixed[18] = 1;
  // Skips the header and text of the plain record, which leaves the bytes of its mark alone. Each
  // picture must therefore be read by its own form, not by one setting for the whole record.
  mixed += plainBytes.substr(TextPart(plain).size());
  TStringStream in(mixed);
  TProfileInfo2 back;
  back.LoadFromStream(in);
  EXPECT_EQ(PictureForm(back.FacePicture()), PictureForm(packed.FacePicture()));
  EXPECT_EQ(PictureForm(back.MarkPicture()), PictureForm(plain.MarkPicture()));
}

TEST(ProfileInfo, PictureChangesSetModifiedAndDamagedPicturesAreRefused) {
  TProfileInfo2 r;
  EXPECT_FALSE(r.Modified());
  PutBitmap(r.MarkPicture(), 1, 3, 3);
  EXPECT_TRUE(r.Modified());
  r.SetCompressPictures(true);
  AnsiString bytes = Saved(r);
  const auto at = bytes.find("ZLIBCompress");
  ASSERT_NE(at, AnsiString::npos);
  AnsiString wrongSize = bytes;
  // The marker fills 12 bytes, so this is the second byte behind it. Adding one there has to be
  // enough for the load to refuse the picture.
  wrongSize[at + 13] = static_cast<char>(wrongSize[at + 13] + 1);
  AnsiString cut = bytes.substr(0, bytes.size() - 4);
  for (const AnsiString& damaged : {wrongSize, cut}) {
    TStringStream in(damaged);
    TProfileInfo2 back;
    EXPECT_THROW(back.LoadFromStream(in), Exception);
  }
}

TEST(ProfileInfo, ValueTextIsEscapedOneLinePerField) {
  TProfileInfo2 r;
  r.SetGuid(kGuid);
  r.GetValues().Add("a\tb\r\nc\\d\x1F");
  r.GetValues().Add("");
  // No InitFields here, so the record holds just the two added lines. Tab, CR and LF become letter
  // escapes, the backslash is doubled, 0x1F is written in hex, and the empty value is a bare line
  // break.
  EXPECT_EQ(Saved(r), RawRecord("a\\tb\\r\\nc\\\\d\\x1F\r\n\r\n"));
}

TEST(ProfileInfo, BackslashesOfOlderFilesSurvive) {
  // Older writers left a backslash single: one that starts no known escape
  // stays as it is, a doubled one reads as one.
  struct Case {
    AnsiString stored, value;
  };
  // In the first case \d and \f are no escapes and stay. A backslash at the end and \x with a
  // single digit stay as well, while \x41 becomes A. The last case also has a character whose
  // second byte equals a backslash, which must not be taken for one.
  const Case cases[] = {
      {"C:\\dir\\file", "C:\\dir\\file"},
      {"\\\\server", "\\server"},
      {"a\\nb", "a\nb"},
      {"end\\", "end\\"},
      {"\\x4", "\\x4"},
      {"表示\\x41"_sj, "表示A"_sj},
  };
  for (const Case& c : cases) {
    // One line before the stored one and 54 after it make 56, the full form. With 54 lines the
    // record would count as the short form and the value would move to another index.
    TStringStream in(RawRecord("x\r\n" + c.stored + "\r\n" + Lines(54, "v")));
    TProfileInfo2 r;
    EXPECT_TRUE(r.LoadTextFromStream(in));
    EXPECT_EQ(r.GetValue(1), c.value) << c.stored;
  }
}

TEST(ProfileInfo, ShortFormGainsFieldsZeroAndTwo) {
  struct Case {
    int lines;
    int count;
    bool current;
  };
  // With 54 lines, v0 goes to field 1, v1 to field 3 and v53 to field 55, as fields 0 and 2 are
  // put in empty. With 3 lines or 1, the rest is filled with empty values up to 56. Lines beyond
  // 56 are kept. The result is false when fields had to be added.
  const Case cases[] = {{54, 56, false}, {56, 56, true}, {58, 58, true}, {3, 56, false}, {1, 56, false}};
  for (const Case& c : cases) {
    TStringStream in(RawRecord(Lines(c.lines, "v")));
    TProfileInfo2 r;
    EXPECT_EQ(r.LoadTextFromStream(in), c.current) << c.lines;
    ASSERT_EQ(r.GetValueCount(), c.count) << c.lines;
    if (!c.current) {
      EXPECT_EQ(r.GetValue(0), "");
      EXPECT_EQ(r.GetValue(1), "v0");
      EXPECT_EQ(r.GetValue(2), "");
      if (c.lines > 1) {
        EXPECT_EQ(r.GetValue(3), "v1");
      }
      EXPECT_EQ(r.GetValue(55), c.lines == 54 ? "v53" : "");
    } else {
      EXPECT_EQ(r.GetValue(c.lines - 1), "v" + std::to_string(c.lines - 1));
    }
  }
}

TEST(ProfileInfo, TolerantReadingOfShortAndCutStreams) {
  TProfileInfo2 r;
  r.SetGuid(kGuid);
  r.GetValues().Add("old");
  const GUID before = r.Guid();
  {
    TStringStream ten(AnsiString(10, '\0'));
    // Ten bytes cannot hold a GUID. The load still succeeds and keeps the old GUID, but the line
    // "old" gives way to 56 empty values.
    EXPECT_TRUE(r.LoadFromStream(ten));
    EXPECT_EQ(r.Guid(), before);
    ASSERT_EQ(r.GetValueCount(), kProfileFieldCount);
    for (int i = 0; i < kProfileFieldCount; ++i) EXPECT_EQ(r.GetValue(i), "");
  }
  {
    TStringStream noValues(RawRecord("", false));
    EXPECT_TRUE(r.LoadFromStream(noValues));
    EXPECT_EQ(r.Guid(), kGuid);
  }
  {
    // The text ends at the first zero byte; bytes of a longer record behind it are ignored.
    AnsiString text = Lines(56, "w");
    // Overwrites the CR of the last line, so "w55" ends at the zero byte without a line break and
    // must still count as a line.
    text[text.size() - 2] = '\0';
    TStringStream in(RawRecord(text) + "trailing bytes of an earlier record");
    EXPECT_TRUE(r.LoadTextFromStream(in));
    EXPECT_EQ(r.GetValue(55), "w55");
    // The stored length, not the zero byte, decides how far the stream moves on.
    EXPECT_EQ(in.Position(), static_cast<int64_t>(RawRecord(text).size()));
  }
}

TEST(ProfileInfo, DamagedRecordsAreRefused) {
  AnsiString cut = RawRecord(Lines(56, "v"));
  // The stored length still counts the ten bytes removed here.
  cut.resize(cut.size() - 10);
  AnsiString negative = RawRecord("");
  // Turns the length into -1.
  negative.replace(19, 4, "\xFF\xFF\xFF\xFF", 4);
  // Leaves two of the four length bytes.
  AnsiString noLength = RawRecord("").substr(0, 21);
  for (const AnsiString& bytes : {cut, negative, noLength}) {
    TStringStream in(bytes);
    TProfileInfo2 r;
    EXPECT_THROW(r.LoadFromStream(in), EReadError);
  }
}

TEST(ProfileInfo, AssignCopiesEverythingAssignContentsKeepsTheGuid) {
  TProfileInfo2 src;
  Fill(src);
  TProfileInfo2 a, b;
  a.Assign(&src);
  EXPECT_TRUE(a.SameGUID(src));
  EXPECT_TRUE(a.GetValues().Equals(src.GetValues()));
  EXPECT_TRUE(a.Modified());
  b.AssignContents(src);
  EXPECT_FALSE(b.SameGUID(src));
  EXPECT_TRUE(b.GetValues().Equals(src.GetValues()));
  const GUID keep = b.Guid();
  // Null is accepted without an exception and leaves the GUID alone.
  b.Assign(nullptr);
  EXPECT_EQ(b.Guid(), keep);
}

}  // namespace

namespace {

TEST(ProfileLegacy, NewComponentHasOneItemPerFieldAndStreamsWithItsGuid) {
  TProfileInfo legacy;
  ASSERT_EQ(legacy.Items().Count(), kProfileFieldCount);
  EXPECT_EQ(legacy.Item(1).FieldName(), "氏名"_sj);
  legacy.Item(1).Info().Add("山田"_sj);
  legacy.SetGuid(kGuid);
  TMemoryStream s;
  WriteComponentToStream(s, &legacy);
  s.SetPosition(0);
  TProfileInfo back;
  // Emptied first, so the 56 items found later come from the stream and not from the constructor.
  back.Items().Clear();
  ReadComponentFromStream(s, &back);
  EXPECT_EQ(back.Guid(), kGuid);
  ASSERT_EQ(back.Items().Count(), kProfileFieldCount);
  EXPECT_EQ(back.Item(1).Info().Text(), "山田\r\n"_sj);
  EXPECT_EQ(back.Item(55).FieldName(), "自由項目5"_sj);
  EXPECT_EQ(back.Item(2).Info().Count(), 0);
}

TEST(ProfileLegacy, ConversionsBothWays) {
  TProfileInfo2 r;
  Fill(r);
  r.SetValue(3, "");
  TProfileInfo legacy;
  const GUID own = legacy.Guid();
  ProfileToLegacy(r, legacy);
  ASSERT_EQ(legacy.Items().Count(), kProfileFieldCount);
  EXPECT_EQ(legacy.Guid(), own);
  EXPECT_EQ(legacy.Item(3).FieldName(), "ローマ字"_sj);
  // An empty value becomes an item with no lines, not one with an empty line.
  EXPECT_EQ(legacy.Item(3).Info().Count(), 0);
  EXPECT_EQ(legacy.Item(1).Info()[0], "山田　太郎"_sj);

  TProfileInfo2 back;
  ProfileFromLegacy(legacy, back);
  // The GUID travels one way: ProfileToLegacy leaves the component its own, ProfileFromLegacy
  // hands it to the record.
  EXPECT_EQ(back.Guid(), own);
  EXPECT_TRUE(back.GetValues().Equals(r.GetValues()));

  // A document's older form may hold fewer items: the missing ones are appended.
  TProfileInfo partial;
  partial.Items().Clear();
  partial.Items().Add();
  static_cast<TProfileItem*>(partial.Items().Items(0))->Info().Add("first");
  EXPECT_THROW(ProfileFromLegacy(partial, back), EListError);
  partial.EnsureFieldItems();
  // The nameless item does not count as a field, so all 56 are appended behind it, 57 in all. The
  // conversion then goes by position: "first" lands in field 0 and the first appended item, still
  // empty, in field 1.
  EXPECT_EQ(partial.Items().Count(), kProfileFieldCount + 1);
  ProfileFromLegacy(partial, back);
  EXPECT_EQ(back.GetValue(0), "first");
  EXPECT_EQ(back.GetValue(1), "");
}

}  // namespace
