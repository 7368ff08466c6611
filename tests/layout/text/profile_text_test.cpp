/*
 * Tests the texts that show profile data: a value with a prefix, the older class that upgrades to
 * it, and the date field. Most tests set properties and compare the lines the engine shows, then
 * send the object through its stream and back. Expected streams are built by hand with
 * StreamBytes, so property order and value types are checked as well. One test renders instead and
 * compares pixels to see which face was used.
 */
#include "layout/text/profile_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/japanese_conversion.h"
#include "base/misc_utils.h"
#include "layout/profiles/profile_fields.h"
#include "layout/profiles/profile_info.h"
#include "layout/text_object_fixture.h"

using vn::test::ReadObject;
using vn::test::Shown;
using vn::test::StreamBytes;
using vn::test::TextSite;
using vn::test::Written;

namespace {
// Copies the lines into a vector, which can be compared with a braced list in one step.
std::vector<AnsiString> Lines(const TStrings& s) {
  std::vector<AnsiString> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s[i]);
  return out;
}
}  // namespace

TEST(ProfileText, PrefixGoesBeforeTheFirstLineOfTheValue) {
  struct Case {
    AnsiString Added, Base;
    std::vector<AnsiString> Shown;
  };
  const Case cases[] = {
      {"TEL ", "03-1234", {"TEL 03-1234"}},
      {"TEL ", "03-1234\r\n03-5678", {"TEL 03-1234", "03-5678"}},
      {"", "山田"_sj, {"山田"_sj}},
      // Nothing to show: one blank line, never the placeholder.
      {"", "", {" "}},
      {"TEL ", "", {" "}},
  };
  InitializeLayoutModule();
  for (const Case& c : cases) {
    TLOTextVardelV3 t;
    t.SetAddedText(c.Added);
    t.SetBaseText(c.Base);
    EXPECT_EQ(Lines(t.Engine().GetShownText()), c.Shown) << c.Added << "|" << c.Base;
  }
}

TEST(ProfileText, ABoundFieldShowsTheRecordsValue) {
  // What the main window does for every bound text: field FieldNo - 1.
  InitializeLayoutModule();
  TProfileInfo2 profile;
  profile.InitFields();
  TLOTextVardelV3 t;
  // FieldNo counts from 1 because 0 stands for an unbound text, so 5 here reads profile value 4.
  t.SetFieldNo(5);
  t.SetAddedText("* ");
  auto bind = [&] { t.SetBaseText(profile.GetValue(t.FieldNo() - 1)); };
  bind();
  // A fresh record holds the field names: they stand in for the values.
  EXPECT_EQ(t.Engine().GetShownText()[0], "* " + ProfileFieldInfo(4).PlainName);
  profile.SetValue(4, "山田 太郎"_sj);
  bind();
  EXPECT_EQ(t.Engine().GetShownText()[0], "* " + "山田 太郎"_sj);
  profile.SetValue(4, "");
  bind();
  // The empty value drops the "* " prefix too, so the line is a single space and not the mark
  // alone.
  EXPECT_EQ(Lines(t.Engine().GetShownText()), std::vector<AnsiString>{" "});
}

TEST(ProfileText, StreamsBaseAddedTextAndTheProfileGuid) {
  InitializeLayoutModule();
  TLOTextVardelV3 a, b;
  EXPECT_NE(a.ProfileGuid(), b.ProfileGuid());
  a.SetAddedText("No.");
  a.SetBaseText("12");
  const std::string bytes = Written(&a);
  std::string guid(16, '\0');
  std::memcpy(guid.data(), &a.ProfileGuid(), 16);
  // Only the end of the stream is compared, since the inherited properties come before it. The
  // first 7 bytes of tail are the header written for the class name "x", so they are left out of
  // both the length and the text compared.
  const std::string tail =
      StreamBytes("x").Str("AddedText", "No.").Str("BaseText", "12").Binary("ProfileGuid", guid).End();
  ASSERT_GE(bytes.size(), tail.size() - 7);
  EXPECT_EQ(Shown(bytes.substr(bytes.size() - (tail.size() - 7))), Shown(tail.substr(7))) << Shown(bytes);
  auto back = ReadObject<TLOTextVardelV3>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ProfileGuid(), a.ProfileGuid());
  EXPECT_EQ(back->Engine().GetShownText()[0], "No.12");

  // A GUID of the wrong length is ignored.
  std::string damaged = bytes;
  const size_t at = damaged.find("ProfileGuid");
  ASSERT_NE(at, std::string::npos);
  // Keeps everything up to the property name, which is 11 letters long, then adds a binary value
  // of length 3 and the two zero bytes that close the object. The object read back must not end up
  // with the GUID of a.
  damaged = damaged.substr(0, at + 11) + "\x0A" + StreamBytes::Le32(3) + "abc" + std::string(2, '\0');
  auto odd = ReadObject<TLOTextVardelV3>(damaged);
  ASSERT_TRUE(odd);
  EXPECT_NE(odd->ProfileGuid(), a.ProfileGuid());

  TLOTextVardelV3 copy;
  copy.Assign(&a);
  EXPECT_EQ(copy.ProfileGuid(), a.ProfileGuid());
  EXPECT_EQ(copy.BaseText(), "12");
  IPtr<IDOProfileLink> link;
  // Goes through one named interface first, because the object reaches IUnknown by several bases
  // and a direct cast would be ambiguous.
  ASSERT_TRUE(Supports(static_cast<IUnknown*>(static_cast<IDORotate*>(&copy)), link));
  GUID g;
  link->GetProfileGuid(g);
  EXPECT_EQ(g, a.ProfileGuid());
}

TEST(ProfileText, WesternFontsPaintJapaneseInAJapaneseFace) {
  auto paint = [](const AnsiString& face, const AnsiString& text, std::vector<uint32_t>& pixels) {
    TextSite site(400, 200);
    auto& t = site.Add(std::make_unique<TLOTextVardelV3>());
    t.SetObjectRect({10, 10, 390, 190});
    t.Font().SetName(face);
    t.Font().SetSize(30);
    t.SetBaseText(text);
    int heard = 0;
    // The handler already in place is captured before it is replaced and is still called, so the
    // text keeps reacting to its font while the test counts. A count of 0 after rendering shows
    // that the switch of face did not touch the object's own font.
    t.Font().SetOnChange([&, old = t.Font().OnChange()](TObject* s) {
      ++heard;
      if (old) old(s);
    });
    const vn::Dib& d = site.Render();
    EXPECT_EQ(t.Font().Name(), face);
    EXPECT_EQ(heard, 0);
    pixels.clear();
    for (int y = 0; y < d.Height(); ++y)
      for (int x = 0; x < d.Width(); ++x) pixels.push_back(d.PixelColor(x, y));
  };
  std::vector<uint32_t> western, japanese;
  // Both orders are tried so that the choice cannot rest on the first character. One Japanese
  // character moves the whole text, the Latin letter included, to the Japanese face.
  for (const AnsiString& text : {"名a"_sj, "a名"_sj}) {
    paint("DejaVu Serif", text, western);
    paint("ＭＳ Ｐゴシック"_sj, text, japanese);
    EXPECT_TRUE(western == japanese) << text.size();
  }
  // Latin text keeps its own face.
  paint("DejaVu Serif", "Aa", western);
  paint("ＭＳ Ｐゴシック"_sj, "Aa", japanese);
  // This also proves that the two faces draw Latin letters differently, without which the equality
  // above would say little about the "a".
  EXPECT_FALSE(western == japanese);
}

TEST(ProfileText, OlderTextsUpgradeToTheCurrentClass) {
  InitializeLayoutModule();
  struct FieldCase {
    int Type, No, Expected;
  };
  // The type picks a group and the number a place in it, and the result is one running number: 1/1
  // gives 2 and 2/1 gives 6. The cases 0 and -4 come back unchanged. The largest int must end as
  // unbound and not overflow when the group's start is added.
  const FieldCase fields[] = {
      {1, 1, 2},
      {2, 1, 6},
      {0, 3, 5},
      {3, 2, 2 + 16 - 2 + 2},
      {6, 1, 1 + 51 - 2 + 2},
      {0, 0, 0},
      {1, -4, -4},
      // Outside the old groups, or past the catalogue: unbound.
      {7, 1, 0},
      {8, 1, 0},
      {-1, 1, 0},
      {6, 40, 0},
      {2, 2147483647, 0},
  };
  for (const FieldCase& f : fields) EXPECT_EQ(UpgradeFieldNo(f.Type, f.No), f.Expected) << f.Type << "/" << f.No;

  // A one-line text with a prefix, in the legacy stream form.
  StreamBytes b("TLOTextVardelV2");
  b.Int("Left", 10).Int("Top", 20).Int("Height", 40).Int("Width", 300);
  b.Strings("Text.Strings", {"03-1234"}).Int("Font.Size", 12).Int("Align", 2).Int("Angle", 15);
  b.Int("OutLineWidth", 3).Bool("Outline", true).Int("Shadow", 8).Ident("ShadowColor.Color", "clRed");
  b.Int("FieldNo", 1).Int("FieldType", 2).Str("AddedText", "TEL ").Bool("HanToZen", true);
  auto old = ReadObject<TLOTextVardelV2>(b.End());
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Engine().GetShownText()[0], HanToZen("TEL 03-1234"));
  IPtr<IDOUpgrade> up;
  ASSERT_TRUE(Supports(static_cast<IUnknown*>(static_cast<IDOUpgrade*>(old.get())), up));
  // CreateUpgraded hands over a new object without an owner, so the caller has to free it.
  std::unique_ptr<TLabelObject> made(up->CreateUpgraded());
  auto* v3 = dynamic_cast<TLOTextVardelV3*>(made.get());
  ASSERT_TRUE(v3);
  EXPECT_EQ(v3->BaseText(), "03-1234");
  EXPECT_EQ(v3->AddedText(), "TEL ");
  EXPECT_EQ(v3->Engine().GetShownText()[0], old->Engine().GetShownText()[0]);
  // Width and height turn into edges: 10 + 300 = 310 and 20 + 40 = 60.
  EXPECT_EQ(v3->ObjectRect(), (TRect{10, 20, 310, 60}));
  EXPECT_EQ(v3->Font().Size(), 12);
  EXPECT_EQ(v3->Align(), 2);
  EXPECT_EQ(v3->Angle(), 15);
  EXPECT_EQ(v3->Shadow(), 8);
  EXPECT_EQ(v3->ShadowColor().Color(), clRed);
  EXPECT_EQ(v3->OutLineWidth(), 3);
  EXPECT_EQ(v3->FieldNo(), 6);
  EXPECT_EQ(v3->FieldType(), ftProduct);
  EXPECT_FALSE(v3->Owner());

  // Two lines are taken as they are, without the prefix.
  TStringList two;
  two.Add("a");
  two.Add("b");
  old->SetText(two);
  made.reset(up->CreateUpgraded());
  // The reset above freed the first upgraded text, so v3 has to be fetched again.
  v3 = dynamic_cast<TLOTextVardelV3*>(made.get());
  EXPECT_EQ(Lines(v3->Text()), (std::vector<AnsiString>{"a", "b"}));
  EXPECT_EQ(v3->AddedText(), "");

  // The legacy fill interface is the shadow's colour.
  IPtr<IDOFillColor> fill;
  ASSERT_TRUE(Supports(up.get(), fill));
  EXPECT_EQ(fill->GetFillColor(), &old->ShadowColor());
  EXPECT_FALSE(fill->GetTransparent());
  TLOTextVardelV2 fresh;
  EXPECT_EQ(fresh.ShadowColor().Color(), TColor(0x808080));
  EXPECT_TRUE(static_cast<IDOFillColor&>(fresh).GetTransparent());
}

TEST(ProfileText, DateFieldShowsTheDateInItsFormat) {
  InitializeLayoutModule();
  TLODate d;
  EXPECT_EQ(d.Engine().GetShownText()[0], TextPlaceholder());
  int changes = 0;
  d.SetOnModify([&](TObject*) { ++changes; });
  d.SetFormat("yyyy/mm/dd");
  const int once = changes;
  EXPECT_GT(once, 0);
  d.SetFormat("yyyy/mm/dd");
  EXPECT_EQ(changes, once);
  const TDateTime day = EncodeDate(2026, 12, 19);
  d.SetDate(day);
  EXPECT_EQ(d.Engine().GetShownText()[0], FormatDateWithMonthNames("yyyy/mm/dd", day));
  EXPECT_EQ(d.Engine().GetShownText()[0], "2026/12/19");
  d.SetFormat("yyyy\r\nmm/dd");
  EXPECT_EQ(Lines(d.Text()), (std::vector<AnsiString>{"2026", "12/19"}));
  d.SetUpdateFlag(dufPrint);

  // The date streams as a date after the format; a stored extended value reads too.
  const std::string bytes = Written(&d);
  std::string date(8, '\0');
  std::memcpy(date.data(), &day, 8);
  std::string tail = StreamBytes("x").Str("Format", "yyyy\r\nmm/dd").End();
  // Takes off the 7 header bytes and the 2 closing zeros so that more properties can follow. The
  // name's length byte stands in a literal of its own, because the "D" and "a" of the name would
  // be read as further hex digits of the escape.
  tail = tail.substr(7, tail.size() - 9) +
         "\x04"
         "Date" +
         char(17) + date;
  tail += StreamBytes("x").Ident("UpdateFlag", "dufPrint").End().substr(7);
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(Shown(bytes.substr(bytes.size() - tail.size())), Shown(tail));
  auto back = ReadObject<TLODate>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Date(), day);
  EXPECT_EQ(back->UpdateFlag(), dufPrint);
  EXPECT_EQ(Lines(back->Text()), Lines(d.Text()));
  std::string ext = StreamBytes("TLODate").Str("Format", "dd").End();
  // Inserted before the two closing zeros, with type byte 5 for an extended value where the writer
  // uses 17 for a date.
  ext.insert(ext.size() - 2, std::string("\x04"
                                         "Date") +
                                 char(5) + StreamBytes::Extended(day));
  EXPECT_EQ(ReadObject<TLODate>(ext)->Engine().GetShownText()[0], "19");

  TLODate copy;
  copy.Assign(&d);
  EXPECT_EQ(copy.Format(), d.Format());
  EXPECT_EQ(copy.Date(), day);
  EXPECT_EQ(copy.UpdateFlag(), dufPrint);
  // A format the date formatting refuses shows as it stands.
  copy.SetFormat("$(NoSuchMacro)");
  EXPECT_EQ(copy.Engine().GetShownText()[0], "$(NoSuchMacro)");
}
