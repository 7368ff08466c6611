// Damaged component streams fail with the read error, never further.
#include <gtest/gtest.h>

#include "platform/classes_test_types.h"

using namespace ct;

namespace {

// Fills a group with many kinds of value, so that cutting the stream hits strings, a float, lists,
// binary data and a collection. The child shape is owned by the group and freed with it. The two
// name each other as buddy, which puts references in both directions into the stream.
std::string GoodStream() {
  TTestGroup g;
  g.SetName("G");
  g.SetCaption("caption");
  g.SetHint(u"hint");
  g.SetAngle(2.5);
  g.Lines()->Lines = {"x", "y"};
  g.ClipRect = {1, 2};
  g.Data = "data";
  g.Text.Add("line");
  static_cast<TTestItem*>(g.Items()->Add())->SetValue(3);
  auto* a = new TTestShape(&g);
  a->SetName("A");
  a->SetBuddy(&g);
  g.SetBuddy(a);
  return WriteToBytes(&g);
}

// Only EReadError passes. A std::bad_alloc from trusting a huge length, or any other standard
// exception, is reported as a failure with its text. The unique_ptr frees a component that was
// read against expectation.
void ExpectReadError(const std::string& bytes, const char* what) {
  // This runs again for every case, so registering the same classes repeatedly has to be harmless.
  RegisterTestClasses();
  auto stream = StreamOf(bytes);
  try {
    std::unique_ptr<TComponent> c(ReadComponentFromStream(*stream, nullptr));
    ADD_FAILURE() << what << ": no error";
  } catch (const EReadError&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << e.what();
  }
}

// Writes the signature, the class and an empty component name, and leaves the property list open.
// A case adds its properties; after them the first end() closes the properties and the second the
// children.
std::string Header(const std::string& cls = "TTestShape") { return "TPF0" + Bytes().str(cls).str("").s; }

}  // namespace

TEST(DamagedStreams, TruncationAtEveryByteIsAReadError) {
  RegisterTestClasses();
  const std::string good = GoodStream();
  {
    // The whole stream must read first, with its one child; otherwise the errors below could come
    // from a bad sample and not from the cut.
    auto stream = StreamOf(good);
    std::unique_ptr<TComponent> c(ReadComponentFromStream(*stream, nullptr));
    ASSERT_EQ(c->ComponentCount(), 1);
  }
  // The lengths run from 0 to one byte short of the whole, so even a lost final end mark must be
  // noticed.
  for (std::size_t n = 0; n < good.size(); ++n) ExpectReadError(good.substr(0, n), "truncated");
}

TEST(DamagedStreams, BadLengthsTypesAndNesting) {
  std::string deepLists = Header() + Bytes().prop("OldStyle").s;
  // Each byte opens one more list inside the last and none is closed. A reader that recurses
  // without a limit could run out of stack here instead of raising an error.
  for (int i = 0; i < 100000; ++i) deepLists += '\x01';
  std::string deepChildren = "TPF0";
  // The single end() closes only the properties, so the next component is read as a child of this
  // one, 1000 levels deep.
  for (int i = 0; i < 1000; ++i) deepChildren += Bytes().str("TTestGroup").str("").end().s;
  std::string deepCollections = Header() + Bytes().prop("Items").s;
  for (int i = 0; i < 1000; ++i)
    deepCollections += Bytes().va(TValueType::vaCollection).va(TValueType::vaList).prop("OldStyle").s;

  // Lengths are four bytes, lowest first. 0xFFFFFFFF is -1 as a signed number and 0x80000000 is
  // the smallest one. 0x7FFFFFFF wide characters need almost 4 GiB, more than a signed 32-bit byte
  // count can hold. No data follows these lengths, so they must be refused without counting on the
  // bytes being there. The other cases have a value of the wrong type, an unknown name or a
  // missing end.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"signature", "TPF1" + Bytes().str("TTestShape").str("").end().end().s},
      {"unknown value type", Header() + Bytes().prop("Width").raw({0x30}).end().end().s},
      {"unknown type skipped", Header() + Bytes().prop("OldStyle").raw({0x16}).end().end().s},
      {"negative long string", Header() + Bytes().prop("Caption").va(TValueType::vaLString).le(0xFFFFFFFF, 4).s},
      {"huge long string", Header() + Bytes().prop("Caption").va(TValueType::vaLString).le(0x7FFFFFFF, 4).s},
      {"huge utf-8 string", Header() + Bytes().prop("Caption").va(TValueType::vaUTF8String).le(0x7FFFFFF0, 4).s},
      {"negative wide string", Header() + Bytes().prop("Hint").va(TValueType::vaWString).le(0x80000000, 4).s},
      {"huge wide string", Header() + Bytes().prop("Hint").va(TValueType::vaWString).le(0x7FFFFFFF, 4).s},
      {"negative binary", Header() + Bytes().prop("Data").va(TValueType::vaBinary).le(0xFFFFFFFF, 4).s},
      {"huge binary", Header() + Bytes().prop("Data").va(TValueType::vaBinary).le(0x40000000, 4).s},
      {"huge skipped binary", Header() + Bytes().prop("OldStyle").va(TValueType::vaBinary).le(0x40000000, 4).s},
      {"deep lists", deepLists},
      {"deep children", deepChildren},
      {"deep collections", deepCollections},
      {"unknown property", Header() + Bytes().prop("Nope").int8(1).end().end().s},
      {"path through a number", Header() + Bytes().prop("Width.X").int8(1).end().end().s},
      {"unknown nested property", Header() + Bytes().prop("Font.Nope").int8(1).end().end().s},
      {"bad enumeration", Header() + Bytes().prop("Kind").ident("skHexagon").end().end().s},
      {"enumeration as number", Header() + Bytes().prop("Kind").int8(1).end().end().s},
      {"bad set element",
       Header() + Bytes().prop("Edges").va(TValueType::vaSet).str("fsBlink").str("").end().end().s},
      {"set as list", Header() + Bytes().prop("Edges").va(TValueType::vaList).end().end().end().s},
      {"bad colour", Header() + Bytes().prop("Color").ident("clPlaid").end().end().s},
      {"integer as string", Header() + Bytes().prop("Width").string("7").end().end().s},
      {"char of two", Header() + Bytes().prop("Mark").string("ab").end().end().s},
      {"collection into an object",
       Header() + Bytes().prop("Font").va(TValueType::vaCollection).end().end().end().s},
      {"nil into an object", Header() + Bytes().prop("Font").va(TValueType::vaNil).end().end().s},
      {"collection item not a list",
       Header() + Bytes().prop("Items").va(TValueType::vaCollection).int8(1).int8(2).s},
      {"binary property not binary", Header() + Bytes().prop("Data").int8(1).end().end().s},
      {"list property not a list", Header() + Bytes().prop("ClipRect").int8(1).end().end().s},
      {"string list under another name",
       Header("TTestGroup") + Bytes().prop("Text.Lines").va(TValueType::vaList).end().end().end().s},
      {"string list of numbers",
       Header("TTestGroup") + Bytes().prop("Text.Strings").va(TValueType::vaList).int8(1).end().end().end().s},
      {"missing list end", Header() + Bytes().prop("Width").int8(1).s},
      {"inherited child missing",
       Header() + Bytes().end().raw({0xF1}).str("TTestShape").str("X").end().end().end().s},
  };
  for (const auto& [what, bytes] : cases) ExpectReadError(bytes, what);
}

TEST(DamagedStreams, UnknownClassesAndNamesGiveTheirOwnErrors) {
  RegisterTestClasses();
  // An unknown class is told apart from damage: the bytes are well formed, and only the class name
  // can't be resolved.
  auto unknownRoot = StreamOf("TPF0" + Bytes().str("TNoSuchClass").str("").end().end().s);
  EXPECT_THROW(ReadComponentFromStream(*unknownRoot, nullptr), EClassNotFound);
  // The first end() closes the group's properties, so the unknown class stands where a child is
  // expected. Of the last three, two close that child and one the group.
  auto unknownChild =
      StreamOf(Header("TTestGroup") + Bytes().end().str("TNoSuchClass").str("").end().end().end().s);
  EXPECT_THROW(ReadComponentFromStream(*unknownChild, nullptr), EClassNotFound);
  // TPersistent is not a component class, so as a root it gives the same error as a class that
  // doesn't exist.
  auto notComponent = StreamOf("TPF0" + Bytes().str("TPersistent").str("").end().end().s);
  EXPECT_THROW(ReadComponentFromStream(*notComponent, nullptr), EClassNotFound);
  // Both copies become children of the same group, where the second "Same" clashes with the first.
  const std::string twice = Bytes().str("TTestShape").str("Same").end().end().s;
  auto duplicate = StreamOf(Header("TTestGroup") + Bytes().end().s + twice + twice + Bytes().end().s);
  EXPECT_THROW(ReadComponentFromStream(*duplicate, nullptr), EComponentError);
  // A component name must be an identifier, so the space makes this one invalid.
  auto badName = StreamOf("TPF0" + Bytes().str("TTestShape").str("no way").end().end().s);
  EXPECT_THROW(ReadComponentFromStream(*badName, nullptr), EComponentError);
}
