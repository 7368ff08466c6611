// Hand-made component streams: what the reader makes of them and what the
// writer gives back.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "platform/classes_test_types.h"

using namespace ct;

namespace {

// The properties a fresh TTestShape always writes (no defaults declared).
Bytes& ShapeDefaults(Bytes& b, const std::string& buddy = "", const std::string& path = "") {
  b.prop(path + "Height").int8(0);
  b.prop(path + "Font.Charset").ident("DEFAULT_CHARSET");
  b.prop(path + "Font.Color").ident("clBlack");
  b.prop(path + "Font.Height").int8(-12);
  b.prop(path + "Font.Name").string("Arial");
  b.prop(path + "Font.Style").va(TValueType::vaSet).str("");
  b.prop(path + "Items").va(TValueType::vaCollection).end();
  if (!buddy.empty()) b.prop(path + "Buddy").ident(buddy);
  return b;
}

std::string Shape(const std::string& cls, const std::string& name, const std::string& buddy = "",
                  const std::string& children = "") {
  Bytes b;
  b.str(cls).str(name);
  ShapeDefaults(b, buddy).end();
  b.s += children;
  return b.end().s;
}

std::string Sig() { return "TPF0"; }

template <class T>
std::unique_ptr<T> Read(const std::string& bytes, TComponent* into = nullptr) {
  auto stream = StreamOf(bytes);
  TComponent* c = ReadComponentFromStream(*stream, into);
  if (into) return nullptr;
  auto* typed = dynamic_cast<T*>(c);
  EXPECT_NE(typed, nullptr);
  if (!typed) delete c;
  return std::unique_ptr<T>(typed);
}

// Names of the root's properties in the order written.
std::vector<AnsiString> WrittenNames(TComponent* c) {
  auto stream = StreamOf(WriteToBytes(c));
  TReader r(*stream);
  r.ReadSignature();
  TFilerFlags flags;
  int pos;
  r.ReadPrefix(flags, pos);
  r.ReadStr();
  r.ReadStr();
  std::vector<AnsiString> names;
  while (!r.EndOfList()) {
    names.push_back(r.ReadStr());
    r.SkipValue();
  }
  return names;
}

class ComponentStream : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestClasses(); }
};

}  // namespace

TEST_F(ComponentStream, ReadsAndWritesEveryPropertyKindByteForByte) {
  Bytes b;
  b.s = Sig();
  b.str("TTestShape").str("Shape1");
  b.prop("Width").int8(100);
  b.prop("Height").int16(-300);
  b.prop("Color").ident("clRed");
  b.prop("Visible").va(TValueType::vaFalse);
  b.prop("Kind").ident("skStar");
  b.prop("Edges").va(TValueType::vaSet).str("fsBold").str("fsUnderline").str("");
  b.prop("Mark").string("Z");
  b.prop("Caption").string("表面"_sj);
  b.prop("Hint").va(TValueType::vaWString).le(2, 4).le(u'a', 2).le(0x3042, 2);
  b.prop("Angle").va(TValueType::vaExtended).raw({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F});  // 1.5
  b.prop("Ratio").va(TValueType::vaSingle).le(std::bit_cast<uint32_t>(0.25f), 4);
  b.prop("Price").va(TValueType::vaCurrency).le(125000, 8);  // 12.5
  b.prop("Saved").va(TValueType::vaDate).le(std::bit_cast<uint64_t>(45000.5), 8);
  b.prop("Serial").va(TValueType::vaInt64).le(5000000000ull, 8);
  b.prop("Font.Charset").ident("SHIFTJIS_CHARSET");
  b.prop("Font.Color").int32(0x123456);
  b.prop("Font.Height").int8(-12);
  b.prop("Font.Name").string("ＭＳ ゴシック"_sj);
  b.prop("Font.Style").va(TValueType::vaSet).str("fsItalic").str("");
  b.prop("Items").va(TValueType::vaCollection);
  b.va(TValueType::vaList).prop("Value").int8(7).prop("Caption").string("x").end();
  b.va(TValueType::vaList).end();
  b.end();
  b.prop("Lines.Strings").va(TValueType::vaList).string("a").lstring(std::string(300, 'b')).end();
  b.prop("OnClick").ident("ShapeClick");
  b.prop("Secret").int8(101);
  b.prop("ClipRect").va(TValueType::vaList).int8(1).int8(2).int16(300).end();
  b.prop("Data").va(TValueType::vaBinary).le(3, 4).raw({1, 0, 0xFF});
  b.end().end();
  const std::string bytes = b.s;

  auto shape = Read<TTestShape>(bytes);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->Name(), "Shape1");
  EXPECT_EQ(shape->Width(), 100);
  EXPECT_EQ(shape->Height(), -300);
  EXPECT_EQ(shape->Color(), 0xFF);
  EXPECT_FALSE(shape->Visible());
  EXPECT_EQ(shape->Kind(), skStar);
  EXPECT_EQ(shape->Edges(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(shape->Mark(), 'Z');
  EXPECT_EQ(shape->Caption(), "表面"_sj);
  EXPECT_EQ(shape->Hint(), u"a\u3042");
  EXPECT_EQ(shape->Angle(), 1.5);
  EXPECT_EQ(shape->Ratio(), 0.25f);
  EXPECT_EQ(shape->Price(), 12.5);
  EXPECT_EQ(shape->Saved(), 45000.5);
  EXPECT_EQ(shape->Serial(), 5000000000);
  EXPECT_EQ(shape->Font().Charset(), 128);
  EXPECT_EQ(shape->Font().Color(), 0x123456);
  EXPECT_EQ(shape->Font().Name(), "ＭＳ ゴシック"_sj);
  EXPECT_EQ(shape->Font().Style(), TFontStyles{fsItalic});
  ASSERT_EQ(shape->Items()->Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(shape->Items()->Items(0))->Value(), 7);
  EXPECT_EQ(static_cast<TTestItem*>(shape->Items()->Items(0))->Caption(), "x");
  EXPECT_EQ(static_cast<TTestItem*>(shape->Items()->Items(1))->Value(), 0);
  EXPECT_EQ(shape->Lines()->Lines, (std::vector<AnsiString>{"a", std::string(300, 'b')}));
  EXPECT_EQ(shape->OnClick(), "ShapeClick");
  EXPECT_EQ(shape->Secret(), 101);
  EXPECT_EQ(shape->ClipRect, (std::vector<int32_t>{1, 2, 300}));
  EXPECT_EQ(shape->Data, std::string("\x01\x00\xFF", 3));
  EXPECT_EQ(shape->LoadedCount, 1);
  EXPECT_FALSE(shape->ComponentState() & csLoading);

  const std::string written = WriteToBytes(shape.get());
  EXPECT_EQ(Hex(written), Hex(bytes));
}

TEST_F(ComponentStream, WritesOnlyWhatDiffersFromDefaultsInDeclarationOrder) {
  TTestGroup g;
  // A fresh object: only the properties without a default, and the collection.
  const std::vector<AnsiString> always{"Height",    "Font.Charset", "Font.Color", "Font.Height",
                                       "Font.Name", "Font.Style",   "Items"};
  EXPECT_EQ(WrittenNames(&g), always);
  EXPECT_EQ(WriteToBytes(&g), Sig() + Shape("TTestGroup", ""));

  struct Case {
    std::function<void(TTestGroup&)> change;
    std::vector<AnsiString> extra;  // in written order, merged below
  };
  const std::vector<Case> cases = {
      {[](TTestGroup& x) { x.SetTag(-1); }, {"Tag"}},
      {[](TTestGroup& x) { x.SetWidth(64); }, {"Width"}},
      {[](TTestGroup& x) { x.SetColor(0xFFFFFF); }, {}},  // the default
      {[](TTestGroup& x) { x.SetVisible(false); }, {"Visible"}},
      {[](TTestGroup& x) { x.SetEdges({fsStrikeOut}); }, {"Edges"}},
      {[](TTestGroup& x) { x.SetMark('B'); }, {"Mark"}},
      {[](TTestGroup& x) { x.SetAngle(-0.5); }, {"Angle"}},
      {[](TTestGroup& x) { x.SetSerial(1); }, {"Serial"}},
      {[](TTestGroup& x) { x.SetSecret(100); }, {}},  // stored only above 100
      {[](TTestGroup& x) { x.SetSecret(101); }, {"Secret"}},
      {[](TTestGroup& x) { x.Lines()->Lines = {""}; }, {"Lines.Strings"}},
      {[](TTestGroup& x) { x.SetDesignInfo(0x00020001); }, {"Left", "Top"}},
      {[](TTestGroup& x) {
         x.SetOnClick("Go");
         x.SetCaption("c");
       },
       {"Caption", "OnClick"}},
  };
  for (const Case& c : cases) {
    TTestGroup x;
    c.change(x);
    std::vector<AnsiString> names = WrittenNames(&x);
    std::vector<AnsiString> expected;
    for (const TPropInfo& p : TTestGroup::StaticClass().Properties()) {
      AnsiString n = p.Name;
      for (const AnsiString& e : c.extra)
        if (e == n || e.rfind(n + ".", 0) == 0) expected.push_back(e);
      for (const AnsiString& a : always)
        if (a == n || (n == "Font" && a.rfind("Font.", 0) == 0)) expected.push_back(a);
    }
    for (const char* defined : {"Left", "Top"})
      for (const AnsiString& e : c.extra)
        if (e == defined) expected.push_back(e);
    EXPECT_EQ(names, expected) << names.size();
    // And what is written reads back to the same bytes.
    auto back = Read<TTestGroup>(WriteToBytes(&x));
    ASSERT_TRUE(back);
    EXPECT_EQ(WriteToBytes(back.get()), WriteToBytes(&x));
  }
}

TEST_F(ComponentStream, ChildrenReferencesFieldsAndLoaded) {
  // A group refers forward to its first child; the children refer to each other.
  const std::string children = Shape("TTestShape", "A", "Header") + Shape("TTestShape", "Header", "A");
  Bytes b;
  b.s = Sig();
  b.str("TTestGroup").str("G");
  ShapeDefaults(b, "A").end();
  b.s += children;
  b.end();

  auto g = Read<TTestGroup>(b.s);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->ComponentCount(), 2);
  auto* a = dynamic_cast<TTestShape*>(g->Components(0));
  auto* header = dynamic_cast<TTestShape*>(g->Components(1));
  ASSERT_TRUE(a && header);
  EXPECT_EQ(a->Name(), "A");
  EXPECT_EQ(g->Buddy(), a);
  EXPECT_EQ(a->Buddy(), header);
  EXPECT_EQ(header->Buddy(), a);
  EXPECT_EQ(g->FHeader, header);
  EXPECT_EQ(g->LoadedCount + a->LoadedCount + header->LoadedCount, 3);
  EXPECT_EQ(Hex(WriteToBytes(g.get())), Hex(b.s));

  // A reference to a component outside the root stays unset.
  Bytes lone;
  lone.s = Sig();
  lone.str("TTestShape").str("");
  ShapeDefaults(lone, "Elsewhere").end().end();
  auto shape = Read<TTestShape>(lone.s);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->Buddy(), nullptr);
}

TEST_F(ComponentStream, PrefixFlagsAndReadingIntoAnExistingRoot) {
  // Child position and inline flags on new children.
  Bytes b;
  b.s = Sig();
  b.str("TTestGroup").str("G");
  ShapeDefaults(b).end();
  b.raw({0xF2}).int8(3).s += Shape("TTestShape", "A");
  b.raw({0xF4}).s += Shape("TTestShape", "B");
  b.end();
  auto g = Read<TTestGroup>(b.s);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->ComponentCount(), 2);
  ASSERT_EQ(g->ChildOrders.size(), 1u);
  EXPECT_EQ(g->ChildOrders[0], std::make_pair(g->Components(0), 3));
  EXPECT_TRUE(g->Components(1)->ComponentState() & csInline);
  // An inline child is written with its flag again; the child position is not kept.
  std::string expected = b.s;
  expected.erase(expected.find("\xF2\x02\x03"), 3);
  EXPECT_EQ(Hex(WriteToBytes(g.get())), Hex(expected));

  // An inherited child is looked up in the existing root and read into it.
  TTestGroup existing;
  auto* child = new TTestShape(&existing);
  child->SetName("A");
  Bytes inherited;
  inherited.s = Sig();
  inherited.str("TTestGroup").str("Renamed").prop("Width").int8(9).end();
  inherited.raw({0xF1}).str("TTestShape").str("A").prop("Width").int8(5).end().end();
  inherited.end();
  Read<TTestGroup>(inherited.s, &existing);
  EXPECT_EQ(existing.Name(), "Renamed");
  EXPECT_EQ(existing.Width(), 9);
  EXPECT_EQ(existing.ComponentCount(), 1);
  EXPECT_EQ(child->Width(), 5);
  EXPECT_EQ(existing.LoadedCount, 1);
  EXPECT_EQ(child->LoadedCount, 1);

  // An inherited child that is not there fails the read.
  TTestGroup empty;
  EXPECT_THROW(Read<TTestGroup>(inherited.s, &empty), EReadError);

  TMemoryStream m;
  {
    TWriter w(m);
    w.WritePrefix(ffChildPos | ffInline, 300);
    w.WritePrefix(0, 7);
  }
  EXPECT_EQ(BytesOf(m), std::string("\xF6\x03\x2C\x01", 4));
}

TEST_F(ComponentStream, CreationAndClassHooksAndConsecutiveStreams) {
  TTestShape first, second;
  first.SetName("One");
  second.SetWidth(7);
  TMemoryStream m;
  WriteComponentToStream(m, &first);
  const int64_t firstEnd = m.Position();
  WriteComponentToStream(m, &second);
  m.SetPosition(0);
  // Each reader leaves the stream right after its component.
  std::unique_ptr<TComponent> a(ReadComponentFromStream(m, nullptr));
  EXPECT_EQ(m.Position(), firstEnd);
  std::unique_ptr<TComponent> b(ReadComponentFromStream(m, nullptr));
  EXPECT_EQ(m.Position(), m.Size());
  EXPECT_EQ(a->Name(), "One");
  EXPECT_EQ(static_cast<TTestShape*>(b.get())->Width(), 7);

  // Hooks: a class name only the hook knows, and a maker that counts.
  Bytes s;
  s.s = Sig();
  s.str("TTestGroup").str("");
  ShapeDefaults(s).end();
  s.s += Shape("TVeryOldShape", "Kid");
  s.end();
  auto stream = StreamOf(s.s);
  TTestGroup root;
  TReader reader(*stream);
  std::vector<AnsiString> asked;
  int made = 0;
  reader.SetOnFindComponentClass([&](TReader&, const AnsiString& name, TComponentClass& cls) {
    asked.push_back(name);
    if (name == "TVeryOldShape") cls = &TTestShape::StaticClass();
  });
  reader.SetOnCreateComponent([&](TReader& r, TComponentClass cls, TComponent*& c) {
    ++made;
    c = static_cast<TComponent*>(cls->Create(r.Owner()));
  });
  reader.ReadRootComponent(&root);
  EXPECT_EQ(asked, std::vector<AnsiString>{"TVeryOldShape"});
  EXPECT_EQ(made, 1);
  ASSERT_EQ(root.ComponentCount(), 1);
  EXPECT_EQ(root.Components(0)->ClassName(), "TTestShape");
  EXPECT_EQ(root.Components(0)->Owner(), &root);
}

TEST_F(ComponentStream, LegacyPropertiesAreReadAndDropped) {
  Bytes b;
  b.s = Sig();
  b.str("TTestShape").str("");
  b.prop("OldStyle").va(TValueType::vaList).ident("bsClear").int32(70000).end();
  b.prop("oldstyle").va(TValueType::vaCollection).va(TValueType::vaList).prop("X").int8(1).end().end();
  b.prop("width").int8(3);  // names compare without case
  b.end().end();
  auto shape = Read<TTestShape>(b.s);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->Width(), 3);
  EXPECT_EQ(WrittenNames(shape.get()).front(), "Width");
}

TEST_F(ComponentStream, StringListsStreamAsAListOfStrings) {
  TTestGroup g;
  g.Text.Add("一行目"_sj);
  g.Text.Add("");
  g.Text.Add(std::string(256, 'z'));
  Bytes b;
  b.s = Sig();
  b.str("TTestGroup").str("");
  ShapeDefaults(b);
  b.prop("Text.Strings")
      .va(TValueType::vaList)
      .string("一行目"_sj)
      .string("")
      .lstring(std::string(256, 'z'))
      .end();
  b.end().end();
  EXPECT_EQ(Hex(WriteToBytes(&g)), Hex(b.s));

  TTestGroup back;
  back.Text.Add("old");
  Read<TTestGroup>(b.s, &back);
  ASSERT_EQ(back.Text.Count(), 3);
  EXPECT_EQ(back.Text.Strings(0), "一行目"_sj);
  EXPECT_EQ(back.Text.Strings(2), std::string(256, 'z'));
}

TEST_F(ComponentStream, NilClearsReferencesAndMethods) {
  TTestShape other;
  TTestShape shape;
  shape.SetBuddy(&other);
  shape.SetOnClick("Handler");
  Bytes b;
  b.s = Sig();
  b.str("TTestShape").str("");
  b.prop("Buddy").va(TValueType::vaNil).prop("OnClick").va(TValueType::vaNil).end().end();
  Read<TTestShape>(b.s, &shape);
  EXPECT_EQ(shape.Buddy(), nullptr);
  EXPECT_EQ(shape.OnClick(), "");
}

TEST_F(ComponentStream, AReferenceToAnUnnamedComponentIsAnEmptyName) {
  TTestShape shape;
  auto* child = new TTestShape(&shape);
  shape.SetBuddy(child);
  Bytes b;
  b.s = Sig();
  b.str("TTestShape").str("");
  ShapeDefaults(b, "").prop("Buddy").ident("").end().end();
  EXPECT_EQ(Hex(WriteToBytes(&shape)), Hex(b.s));
  // Read back, it resolves to nothing and leaves the property as it was.
  Read<TTestShape>(b.s, &shape);
  EXPECT_EQ(shape.Buddy(), child);
}

namespace {
// Carries a sub-component made by its constructor, streamed inside its property.
class TTestFramed : public TComponent {
  VN_CLASS(TTestFramed, TComponent)
 public:
  explicit TTestFramed(TComponent* owner = nullptr) : TComponent(owner), FInner(new TTestShape(this)) {
    FInner->SetName("Inner");
    FInner->SetSubComponent(true);
  }
  TTestShape* Inner() const { return FInner; }
  void SetInner(TTestShape*) {}

 private:
  TTestShape* FInner;
};
VN_PUBLISHED(TTestFramed) { p.Component("Inner", &TTestFramed::Inner, &TTestFramed::SetInner); }
}  // namespace

TEST_F(ComponentStream, SubComponentsStreamInsideTheirProperty) {
  TTestFramed framed;
  framed.Inner()->SetWidth(5);
  Bytes b;
  b.s = Sig();
  b.str("TTestFramed").str("");
  b.prop("Inner.Width").int8(5);
  ShapeDefaults(b, "", "Inner.");
  b.end().end();
  EXPECT_EQ(Hex(WriteToBytes(&framed)), Hex(b.s));
  TTestFramed back;
  Read<TTestFramed>(b.s, &back);
  EXPECT_EQ(back.Inner()->Width(), 5);
  EXPECT_EQ(back.ComponentCount(), 1);
}
