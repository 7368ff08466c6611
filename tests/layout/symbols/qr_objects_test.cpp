/*
 * Tests the layout objects that carry QR codes, from the text they encode to the picture on a
 * page. The first tests fill a TProfileQRTexts and compare the MECARD or MEBKM text of one carrier
 * with the plain layout of the other. The rest use TLOQRCode, which holds its data directly, and
 * TLOProfileQR, which rebuilds its data from names, numbers and addresses. They cover streaming,
 * copying, profile fields, turning, interfaces and drawing on a site. Expected streams are put
 * together byte by byte with the filer_bytes helpers, and the checks that read a picture back are
 * skipped without zbarimg.
 */
#include "layout/symbols/qr_objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/japanese_conversion.h"
#include "layout/code_page.h"
#include "layout/site/designers.h"
#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "layout/symbols/jan_code.h"
#include "layout/profiles/profile_info.h"
#include "layout/filer_bytes.h"

namespace {

struct TextCase {
  const char* name;
  // Changes a record that starts with its default values, so a case names just the fields that
  // matter to it.
  std::function<void(TProfileQRTexts&)> set;
  std::string mecard, memory;
};

}  // namespace

TEST(ProfileQRText, LayoutsOfTheTwoCarriers) {
  const TextCase cases[] = {
      {"nothing", [](TProfileQRTexts&) {}, "", ""},
      {"name only", [](TProfileQRTexts& t) { t.QRName = "ABC"; }, "MECARD:N:ABC;;", "MEMORY:\r\nNAME1:ABC\r\n"},
      {"two words split",
       [](TProfileQRTexts& t) {
         // Outer blanks are dropped and the run of blanks between the words becomes one comma.
         // That is done for MECARD alone; the other text keeps the name exactly as typed.
         t.QRNameCommaDevide = true;
         t.QRName = " Yamada  Taro ";
       },
       "MECARD:N:Yamada,Taro;;", "MEMORY:\r\nNAME1: Yamada  Taro \r\n"},
      {"three words split",
       [](TProfileQRTexts& t) {
         // Only the first gap becomes a comma, so everything after the first word stays together
         // as one part.
         t.QRNameCommaDevide = true;
         t.QRName = "a b c";
       },
       "MECARD:N:a,b c;;", "MEMORY:\r\nNAME1:a b c\r\n"},
      {"one word with split",
       [](TProfileQRTexts& t) {
         t.QRNameCommaDevide = true;
         t.QRName = "word";
       },
       "MECARD:N:word;;", "MEMORY:\r\nNAME1:word\r\n"},
      {"full-width blank is no split",
       [](TProfileQRTexts& t) {
         // The blank between these words is a double-byte character, and just the ASCII blank
         // separates parts.
         t.QRNameCommaDevide = true;
         t.QRName = "山田　太郎"_sj;
       },
       "MECARD:N:"_sj + "山田　太郎"_sj + ";;", "MEMORY:\r\nNAME1:"_sj + "山田　太郎"_sj + "\r\n"},
      {"split parts escaped",
       [](TProfileQRTexts& t) {
         // The parts are escaped but the comma that joins them is not. Escaping the joined name
         // would turn the separator into an ordinary character.
         t.QRNameCommaDevide = true;
         t.QRName = "a;b c:d";
       },
       "MECARD:N:a\\;b,c\\:d;;", "MEMORY:\r\nNAME1:a;b c:d\r\n"},
      {"telephone 1 escaped only in MECARD", [](TProfileQRTexts& t) { t.QRTel1 = "03;1234:5"; },
       "MECARD:TEL:03\\;1234\\:5;;", "MEMORY:\r\nTEL1:03;1234:5\r\n"},
      {"every address part",
       [](TProfileQRTexts& t) {
         // The second layout has no line for the address or the nickname, so both are left out
         // there.
         t.QRName = "N";
         t.QRFurigana = "F";
         t.QRTel1 = "1";
         t.QRTel2 = "2";
         t.QREmail1 = "a@b";
         t.QREmail2 = "c@d";
         t.QRUrl = "u";
         t.QRNickName = "k";
       },
       "MECARD:N:N;SOUND:F;TEL:1;TEL:2;EMAIL:a@b;EMAIL:c@d;URL:u;NICKNAME:k;;",
       "MEMORY:\r\nNAME1:N\r\nNAME2:F\r\nTEL1:1\r\nTEL2:2\r\nMAIL1:a@b\r\nMAIL2:c@d\r\n"},
      {"reading split and escaped",
       [](TProfileQRTexts& t) {
         // The comma in the data gets a backslash, while the one made from the blank stays bare,
         // so a reader can tell them apart. Half-width conversion is switched off to keep the
         // reading as it is.
         t.QRNameCommaDevide = true;
         t.QRFuriganaHankaku = false;
         t.QRFurigana = "ya,ma da";
       },
       "MECARD:SOUND:ya\\,ma,da;;", "MEMORY:\r\nNAME2:ya,ma da\r\n"},
      {"backslash and double-byte trail bytes",
       // 0x955C has the trail byte of a backslash, which stays unescaped.
       [](TProfileQRTexts& t) { t.QRNickName = "\\\x95\x5c"; }, "MECARD:NICKNAME:\\\\\x95\x5c;;", ""},
      {"bookmark",
       [](TProfileQRTexts& t) {
         t.QRKind = prqkURL;
         t.QRUrlTitle = "t;";
         t.QRUrl = "u:1";
       },
       "MEBKM:TITLE:t\\;;URL:u\\:1;;", "http://u:1"},
      {"bookmark without anything", [](TProfileQRTexts& t) { t.QRKind = prqkURL; }, "", ""},
      {"bookmark with scheme in capitals",
       [](TProfileQRTexts& t) {
         t.QRKind = prqkURL;
         t.QRUrl = "HTTPS://x.jp/";
       },
       "MEBKM:URL:HTTPS\\://x.jp/;;", "HTTPS://x.jp/"},
      {"bookmark with plain scheme",
       [](TProfileQRTexts& t) {
         t.QRKind = prqkURL;
         t.QRUrl = "Http://x.jp/";
       },
       "MEBKM:URL:Http\\://x.jp/;;", "Http://x.jp/"},
      {"free text",
       [](TProfileQRTexts& t) {
         // Free text passes through unescaped, line ends included, and the name fields play no
         // part.
         t.QRKind = prqkTEXT;
         t.QRText = "a;b\r\nc\r\n";
         t.QRName = "ignored";
       },
       "a;b\r\nc\r\n", "a;b\r\nc\r\n"},
  };
  for (const TextCase& c : cases) {
    // A new record for each case keeps one case's fields out of the next.
    TProfileQRTexts t;
    c.set(t);
    EXPECT_EQ(BuildMECardText(t), c.mecard) << c.name;
    EXPECT_EQ(BuildMemoryText(t), c.memory) << c.name;
  }
}

TEST(ProfileQRText, HalfWidthReadingAndURL) {
  TProfileQRTexts t;
  t.QRFurigana = "ヤマダ"_sj;
  EXPECT_EQ(BuildMemoryText(t), "MEMORY:\r\nNAME2:" + ZenToHan("ヤマダ"_sj) + "\r\n");
  // Guards the check above, which would also pass if ZenToHan returned its input unchanged.
  EXPECT_NE(ZenToHan("ヤマダ"_sj), "ヤマダ"_sj);
  t.QRFuriganaHankaku = false;
  EXPECT_EQ(BuildMECardText(t), "MECARD:SOUND:"_sj + "ヤマダ"_sj + ";;");
  // A full-width URL is made half-width before the scheme is looked for.
  TProfileQRTexts u;
  u.QRKind = prqkURL;
  u.QRUrl = "ｈｔｔｐ：／／ｘ．ｊｐ"_sj;
  EXPECT_EQ(BuildMemoryText(u), "http://x.jp");
}

namespace {

using namespace filer_bytes;

// Reads from the stream's current position, so it must be at the start on entry. Data() gives the
// object's own stream, and it is rewound so that the next reader finds the bytes again.
std::string DataOf(TLOQRCode& qr) {
  TStream& s = qr.Data();
  std::string bytes(size_t(s.Size()), '\0');
  if (!bytes.empty()) s.ReadBuffer(bytes.data(), int32_t(bytes.size()));
  s.SetPosition(0);
  return bytes;
}

// Puts bytes in directly. On a TLOProfileQR this bypasses the texts, and the bytes last only until
// something rebuilds them.
void SetDataOf(TLOQRCode& qr, const std::string& bytes) {
  TMemoryStream s;
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), int32_t(bytes.size()));
  qr.SetData(s);
}

class QRObjectTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so both calls are repeated within one process and have
  // to bear that.
  void SetUp() override {
    InitializeLayoutModule();
    vn::InstallCanvasText();
  }
};

}  // namespace

TEST_F(QRObjectTest, CodeStreamsItsSettingsAndData) {
  TLOQRCode qr;
  EXPECT_EQ(qr.ObjectRect(), (TRect{0, 0, 200, 200}));
  SetDataOf(qr, "HELLO 123");
  qr.SetAngle(30);
  qr.SetErrorCorrectLevel('H');
  ASSERT_TRUE(qr.DataFits());
  const std::string bytes = StreamOf(qr);
  // Properties are streamed in a fixed order, and the last zero byte ends their list. The data is
  // a 4-byte little-endian count, here 9, followed by the bytes; the explicit length 4 keeps the
  // zeros in the literal. The mask comes from the object because it was chosen automatically.
  const std::string expected =
      Prop("Angle", Int(30)) + Prop("EncodeMode", Str("A")) + Prop("AutoEncodeMode", Bool(true)) +
      Prop("Version", Int(1)) + Prop("AutoVersion", Bool(true)) + Prop("MaskNo", Int(qr.MaskNo())) +
      Prop("AutoMask", Bool(true)) + Prop("ErrorCorrectLevel", Str("H")) + Prop("Mergin", Int(4)) +
      Prop("QRData", Binary(std::string("\x09\0\0\0", 4) + "HELLO 123")) + '\0';
  EXPECT_NE(bytes.find(expected), std::string::npos);

  TLOQRCode back;
  ReadInto(bytes, back);
  EXPECT_EQ(DataOf(back), "HELLO 123");
  EXPECT_EQ(back.Angle(), 30);
  EXPECT_EQ(back.ErrorCorrectLevel(), 'H');
  EXPECT_EQ(back.ObjectRect(), qr.ObjectRect());
  // Streaming the copy again catches a property that was written but not read back.
  EXPECT_EQ(StreamOf(back), bytes);
}

TEST_F(QRObjectTest, DamagedDataCountIsAReadError) {
  TLOQRCode qr;
  SetDataOf(qr, "AB");
  std::string bytes = StreamOf(qr);
  const std::string good = Prop("QRData", Binary(std::string("\x02\0\0\0", 4) + "AB"));
  const size_t at = bytes.find(good);
  ASSERT_NE(at, std::string::npos);
  for (const std::string& count : {std::string("\x03\0\0\0", 4), std::string("\xFF\xFF\xFF\xFF", 4)}) {
    std::string damaged = bytes;
    // Skips the property name, the value's type byte and the 4-byte length of the binary block to
    // reach the count inside it. The block length stays right, so only the inner count is wrong: 3
    // for two bytes, or -1 as a signed number.
    damaged.replace(at + Name("QRData").size() + 5, 4, count);
    TLOQRCode back;
    EXPECT_THROW(ReadInto(damaged, back), EReadError);
  }
}

TEST_F(QRObjectTest, ProfileCodeStreamsItsSourcesNotItsData) {
  TLOProfileQR qr;
  qr.SetDefaultFieldIDs();
  qr.SetQRType(qrptVodafone);
  qr.SetQRName("ABC");
  qr.SetQRTel1("03;1");
  qr.QRText().Add("line");
  GUID guid;
  qr.GetProfileGuid(guid);
  // A new object already has an identifier of its own, so the comparison after reading cannot pass
  // on two empty ones.
  EXPECT_NE(guid, GUID_NULL);
  const std::string bytes = StreamOf(qr);
  const std::string guidBytes(reinterpret_cast<const char*>(&guid), 16);
  // The numbers are the default profile fields, with -1 for the title, which has none. Texts that
  // are empty, such as the reading, are not written at all.
  const std::string expected =
      Prop("Mergin", Int(4)) + Prop("QRType", Ident("qrptVodafone")) + Prop("QRName", Str("ABC")) +
      Prop("QRTel1", Str("03;1")) + Prop("QRNameID", Int(1)) + Prop("QRFuriganaID", Int(2)) +
      Prop("QRTel1ID", Int(8)) + Prop("QRTel2ID", Int(10)) + Prop("QREmail1ID", Int(12)) +
      Prop("QREmail2ID", Int(21)) + Prop("QRUrlTitleID", Int(-1)) + Prop("QRUrlID", Int(13)) +
      Prop("QRText.Strings", "\x01" + Str("line") + '\0') + Prop("ProfileGuid", Binary(guidBytes)) + '\0';
  EXPECT_NE(bytes.find(expected), std::string::npos);
  // The encoded text is left out of the stream, because reading the sources back is enough to
  // build it again.
  EXPECT_EQ(bytes.find("QRData"), std::string::npos);

  TLOProfileQR back;
  ReadInto(bytes, back);
  EXPECT_EQ(DataOf(back), "MEMORY:\r\nNAME1:ABC\r\nTEL1:03;1\r\n");
  GUID backGuid;
  back.GetProfileGuid(backGuid);
  EXPECT_EQ(backGuid, guid);
  EXPECT_EQ(StreamOf(back), bytes);

  // A carrier without a layout keeps its data, which a stream leaves empty.
  qr.SetQRType(qrptAU);
  EXPECT_EQ(DataOf(qr), "MEMORY:\r\nNAME1:ABC\r\nTEL1:03;1\r\n");
  TLOProfileQR au;
  ReadInto(StreamOf(qr), au);
  // The new object has neither streamed data nor a layout to build some from.
  EXPECT_EQ(DataOf(au), "");
}

TEST_F(QRObjectTest, WhichChangesRebuildTheText) {
  TLOProfileQR qr;
  // Without any source the text is empty, and the code is still a valid version 1 symbol in byte
  // mode.
  EXPECT_EQ(DataOf(qr), "");
  EXPECT_EQ(qr.Version(), 1);
  EXPECT_EQ(qr.EncodeMode(), '8');
  qr.SetQRName("ABC");
  EXPECT_EQ(DataOf(qr), "MECARD:N:ABC;;");
  struct Case {
    const char* name;
    std::function<void(TLOProfileQR&)> change;
    bool rebuilds;
  };
  // Changing the name or nickname field number leaves the data alone, while the address and title
  // numbers rebuild it. Setting an equal name does nothing. Free text rebuilds even though this
  // code is not of the text kind.
  const Case cases[] = {
      {"same name", [](TLOProfileQR& q) { q.SetQRName("ABC"); }, false},
      {"name field", [](TLOProfileQR& q) { q.SetQRNameID(4); }, false},
      {"nickname field", [](TLOProfileQR& q) { q.SetQRNickNameID(4); }, false},
      {"URL field", [](TLOProfileQR& q) { q.SetQRUrlID(13); }, true},
      {"URL title field", [](TLOProfileQR& q) { q.SetQRUrlTitleID(3); }, true},
      {"splitting", [](TLOProfileQR& q) { q.SetQRNameCommaDevide(true); }, true},
      {"free text", [](TLOProfileQR& q) { q.QRText().Add("x"); }, true},
  };
  for (const Case& c : cases) {
    // The planted X shows whether a change rebuilt the data. The object is shared by the cases,
    // but none of them alters the name in effect, so a rebuild gives the same card every time.
    SetDataOf(qr, "X");
    c.change(qr);
    EXPECT_EQ(DataOf(qr), c.rebuilds ? "MECARD:N:ABC;;" : "X") << c.name;
  }
}

TEST_F(QRObjectTest, AssignCopiesEverySourceAndRebuilds) {
  TLOProfileQR a, b;
  a.SetQRType(qrptVodafone);
  a.SetQRKind(prqkURL);
  a.SetQRUrl("x.jp");
  a.SetQRUrlID(13);
  a.SetAngle(90);
  a.SetObjectRect({10, 20, 110, 120});
  b.Assign(&a);
  // This text needs the carrier, the kind and the address together, so it comes out right only if
  // all three were copied before the rebuild.
  EXPECT_EQ(DataOf(b), "http://x.jp");
  EXPECT_EQ(b.QRUrlID(), 13);
  EXPECT_EQ(b.Angle(), 90);
  EXPECT_EQ(b.ObjectRect(), (TRect{10, 20, 110, 120}));
  GUID ga, gb;
  a.GetProfileGuid(ga);
  b.GetProfileGuid(gb);
  EXPECT_EQ(ga, gb);
  // Equal streams also cover the streamed properties that have no check of their own here.
  EXPECT_EQ(StreamOf(b), StreamOf(a));
}

TEST_F(QRObjectTest, ProfileFillsTheTextsByFieldNumber) {
  TProfileInfo2 profile;
  profile.InitFields();
  profile.SetValue(1, "山田 太郎"_sj);
  profile.SetValue(2, "ヤマダ タロウ"_sj);
  profile.SetValue(8, "03-1234-5678");
  profile.SetValue(10, "090-1111-2222");
  profile.SetValue(12, "taro@example.jp");
  profile.SetValue(21, "taro@docomo.ne.jp");
  // zbarimg reads Shift-JIS as JIS X 0201, where a backslash is a yen sign:
  // no value here needs escaping.
  profile.SetValue(13, "example.jp/taro");
  TLOProfileQR qr;
  qr.SetDefaultFieldIDs();
  qr.SetQRNameCommaDevide(true);
  qr.SetQRNickName("たろう"_sj);
  qr.ApplyProfile(profile);
  // Name and reading are each split at their blank, and the reading is made half-width. The
  // nickname, set by hand above, survives ApplyProfile.
  const std::string card = "MECARD:N:"_sj + "山田,太郎;SOUND:"_sj + ZenToHan("ヤマダ"_sj) + "," +
                           ZenToHan("タロウ"_sj) +
                           ";TEL:03-1234-5678;TEL:090-1111-2222;EMAIL:taro@example.jp;EMAIL:taro@docomo.ne.jp;"
                           "URL:example.jp/taro;NICKNAME:" +
                           "たろう"_sj + ";;";
  EXPECT_EQ(DataOf(qr), card);
  EXPECT_EQ(qr.QRUrlTitle(), "");

  // Field numbers beyond the record leave their texts alone.
  qr.SetQRTel1ID(999);
  // Field 999 does not exist in the record, so the text set by hand must not be emptied when the
  // profile is applied.
  qr.SetQRTel1("kept");
  qr.ApplyProfile(profile);
  EXPECT_EQ(qr.QRTel1(), "kept");

  // The checks above have run by now; a skip here gives up only the drawing.
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is not installed; decoder part skipped";
  // Puts back the number replaced by "kept", so that the drawn code holds the card compared below.
  qr.SetQRTel1("03-1234-5678");
  qr.SetObjectRect({20, 20, 520, 520});
  CodePage page(540, 540);
  qr.DrawTo(&page.canvas);
  EXPECT_EQ(page.Decode("profile-mecard"), vn::SjisToUtf8(card));
}

TEST_F(QRObjectTest, TurnedCodesReadBackAndKeepTheirCorners) {
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is not installed; decoder test skipped";
  const std::string text = "https://example.jp/card?id=12345";
  for (int angle : {0, 90, 180, 30, 45}) {
    TLOQRCode qr;
    SetDataOf(qr, text);
    qr.SetObjectRect({100, 100, 500, 500});
    qr.SetAngle(angle);
    TRect bounds;
    qr.GetBoundsRect(bounds);
    if (angle == 45) {
      // A 400 square turned by 45 degrees needs a box of 400 * 1.414 = 566.
      EXPECT_NEAR(bounds.Width(), 566, 2);
    }
    // The grey page differs from both colours of the code, so it shows whether the box around a
    // turned code was painted.
    CodePage page(600, 600, 0x808080);
    qr.DrawTo(&page.canvas);
    EXPECT_EQ(page.Decode("turned" + std::to_string(angle)), text) << angle;
    // Outside the turned square the page shows through.
    if (angle % 90) {
      EXPECT_EQ(page.Color(bounds.Left + 3, bounds.Top + 3), COLORREF(0x808080)) << angle;
    }
  }
}

TEST_F(QRObjectTest, TooMuchDataPaintsTheFailurePatternUntilItFits) {
  TLOQRCode qr;
  qr.SetObjectRect({10, 10, 310, 310});
  SetDataOf(qr, std::string(2332, 'x'));  // level M holds 2331 bytes
  EXPECT_FALSE(qr.DataFits());
  // Draws on a new page every time and counts pure red pixels; a COLORREF keeps red in its low
  // byte. The code itself is black and white, so red can come only from the failure pattern.
  auto redPixels = [&] {
    CodePage page(320, 320);
    qr.DrawTo(&page.canvas);
    int red = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 320; ++x) red += page.Color(x, y) == COLORREF(0x0000FF);
    return red;
  };
  EXPECT_GT(redPixels(), 1000);
  // Level L leaves more room for data, so the same 2332 bytes now fit and the pattern has to go
  // without the data being set again.
  qr.SetErrorCorrectLevel('L');  // 2953 bytes
  EXPECT_TRUE(qr.DataFits());
  EXPECT_EQ(redPixels(), 0);
}

TEST_F(QRObjectTest, InterfacesReachTheCode) {
  TLOQRCode qr;
  TLOProfileQR profile;
  IPtr<IDORotate> rotate;
  ASSERT_TRUE(QueryObjectInterface(&qr, rotate));
  // The turn made here also matters at the end of the test, where the box is sized for a code at
  // 45 degrees.
  rotate->SetAngle(45);
  EXPECT_EQ(qr.Angle(), 45);
  IPtr<IDOProfileLink> link;
  // A query for something the class does not offer must fail: the plain code has no profile link,
  // and the profile code has no frame colour.
  EXPECT_FALSE(QueryObjectInterface(&qr, link));
  IPtr<IDOFrameColor> frame;
  EXPECT_FALSE(QueryObjectInterface(&profile, frame));
  ASSERT_TRUE(QueryObjectInterface(&profile, link));
  const GUID guid = vn::MakeGUID("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  link->SetProfileGuid(guid);
  GUID back;
  profile.GetProfileGuid(back);
  EXPECT_EQ(back, guid);
  IPtr<IDOPosition> position;
  ASSERT_TRUE(QueryObjectInterface(&profile, position));
  EXPECT_TRUE(position->KeepsAspectRatio());
  // Sizing a turned code sizes its box.
  IPtr<IDOEncloseBounds> bounds;
  ASSERT_TRUE(QueryObjectInterface(&qr, bounds));
  bounds->SetSize(400, 400);
  TRect box;
  bounds->GetBoundsRect(box);
  EXPECT_NEAR(box.Width(), 400, 2);
  // The box of 400 holds a square of 400 / 1.414 = 283 at 45 degrees, so the object itself becomes
  // smaller than the size asked for.
  EXPECT_NEAR(qr.ObjectRect().Width(), 283, 2);
}

TEST_F(QRObjectTest, StreamsMakeTheirClassesByName) {
  TLOQRCode qr;
  SetDataOf(qr, "plain");
  TLOProfileQR profile;
  profile.SetQRName("ABC");
  TLOJANCode jan;
  jan.SetJANCode("49123456");
  for (TComponent* object : std::initializer_list<TComponent*>{&qr, &profile, &jan}) {
    const std::string bytes = StreamOf(*object);
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), int32_t(bytes.size()));
    // Writing left the position at the end, and the reader starts from where the stream stands.
    s.SetPosition(0);
    // The class is known only from the stream, so the test compares class names and then the bytes
    // of the object made. The pointer frees it, as no owner is given.
    std::unique_ptr<TComponent> made(ReadDrawObjectStream(s, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), object->ClassName());
    EXPECT_EQ(StreamOf(*made), bytes) << object->ClassName();
  }
}

TEST_F(QRObjectTest, CodesOnASiteReadBackAtEveryZoom) {
  if (!HaveZbarimg()) GTEST_SKIP() << "zbarimg is not installed; decoder test skipped";
  for (int scale : {100, 200}) {
    // Document units (0.1 mm) on a 96-dpi bitmap: the screen's view of a card.
    TDrawSite site;
    site.SetBorder(false);
    site.Scaler()->SetUnitDPI(254);
    site.SetLogSize(900, 400);
    // The objects are made with the site as their owner, so the test does not delete them.
    auto* qr = new TLOProfileQR(&site);
    qr->SetQRKind(prqkURL);
    qr->SetQRUrl("https://example.jp/");
    qr->SetObjectRect({20, 20, 320, 320});
    site.AddObject(qr);
    auto* jan = new TLOJANCode(&site);
    jan->SetJANCode("4901234567894");
    jan->Font().SetSize(8);
    jan->SetObjectRect({350, 100, 880, 300});
    site.AddObject(jan);
    // Units are turned into pixels by 96 * scale / (254 * 100), rounded down, with one pixel added
    // for the remainder: 900 units give 341 at scale 100 and 681 at 200.
    const int w = 900 * 96 * scale / 25400 + 1, h = 400 * 96 * scale / 25400 + 1;
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    site.DrawTo(&bmp.Canvas(), Point(0, 0), scale);
    auto decode = [&](const TRect& r, const std::string& name) {
      std::string grey;
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) grey += char(bmp.Canvas().Pixels(x, y) & 0xFF);
      // The low byte of a pixel is its red part, which is enough for a black and white code.
      return ZbarDecode(grey, r.Width(), r.Height(), name);
    };
    // The cut at 335 units falls between the right edge of the QR code at 320 and the left edge of
    // the bar code at 350, so each half holds one code. At scale 100 that is pixel 126.
    const int mid = 335 * 96 * scale / 25400;
    EXPECT_EQ(decode({0, 0, mid, h}, "site-qr"), "MEBKM:URL:https\\://example.jp/;;") << scale;
    EXPECT_EQ(decode({mid, 0, w, h}, "site-jan"), "4901234567894") << scale;
  }
}
