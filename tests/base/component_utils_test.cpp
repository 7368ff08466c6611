/*
 * Checks copying, cloning and colour replacement that work through published properties, using
 * small component classes made for the purpose. The VN_PUBLISHED blocks tie property names to
 * getters and setters, and the utilities see an object through those lists, not through its
 * fields. The swatch has one property of each kind the tests need, including a nested object, a
 * string list, a reference to another component and one property that is not stored.
 */
#include "base/component_utils.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/ident_maps.h"
#include "platform/rtl/string_list.h"

namespace cu {

class TSwatchFont : public TPersistent {
  VN_CLASS(TSwatchFont, TPersistent)
 public:
  int32_t Color() const { return FColor; }
  void SetColor(int32_t Value) { FColor = Value; }
  int32_t Size() const { return FSize; }
  void SetSize(int32_t Value) { FSize = Value; }
  // What gets copied is decided by the published list, so a new field is left out here until it is
  // published.
  void Assign(const TPersistent* source) override { CopyPublishedProperties(*source, *this); }

 private:
  int32_t FColor = 0, FSize = 9;
};

class TSwatch : public TComponent {
  VN_CLASS(TSwatch, TComponent)
 public:
  explicit TSwatch(TComponent* owner = nullptr) : TComponent(owner) {}
  int32_t Color() const { return FColor; }
  void SetColor(int32_t Value) { FColor = Value; }
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  int32_t Secret() const { return FSecret; }
  void SetSecret(int32_t Value) { FSecret = Value; }
  double Ratio() const { return FRatio; }
  void SetRatio(double Value) { FRatio = Value; }
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }
  const TSwatchFont& Font() const { return FFont; }
  TSwatchFont& Font() { return FFont; }
  const TStringList& Lines() const { return FLines; }
  TStringList& Lines() { return FLines; }
  TSwatch* Buddy() const { return FBuddy; }
  // A component of another class turns into null instead of being kept under the wrong type.
  void SetBuddy(TComponent* Value) { FBuddy = dynamic_cast<TSwatch*>(Value); }
  void Assign(const TPersistent* source) override { CopyPublishedProperties(*source, *this); }

 private:
  int32_t FColor = 0, FWidth = 10, FSecret = 0;
  double FRatio = 1;
  AnsiString FCaption;
  TSwatchFont FFont;
  TStringList FLines;
  TSwatch* FBuddy = nullptr;
};

class TOther : public TComponent {
  VN_CLASS(TOther, TComponent)
 public:
  using TComponent::TComponent;
};

VN_PUBLISHED(TSwatchFont) {
  p.Integer("Color", &TSwatchFont::Color, &TSwatchFont::SetColor).Idents(vn::ColorIdents());
  p.Integer("Size", &TSwatchFont::Size, &TSwatchFont::SetSize);
}
VN_PUBLISHED(TSwatch) {
  // The colour identifiers are what mark an integer as a colour. Width below is a plain integer
  // without them, so replacing colours leaves it alone even when its value matches.
  p.Integer("Color", &TSwatch::Color, &TSwatch::SetColor).Idents(vn::ColorIdents());
  p.Integer("Width", &TSwatch::Width, &TSwatch::SetWidth);
  // Looks like a colour but is not stored, which keeps it out of both copying and colour
  // replacement.
  p.Integer("Secret", &TSwatch::Secret, &TSwatch::SetSecret).Idents(vn::ColorIdents()).Stored(false);
  p.Float("Ratio", &TSwatch::Ratio, &TSwatch::SetRatio);
  p.String("Caption", &TSwatch::Caption, &TSwatch::SetCaption);
  // Font is overloaded on const, so a lambda picks the const version where a bare member pointer
  // would be ambiguous.
  p.Object("Font", [](const TSwatch& s) -> const TSwatchFont& { return s.Font(); });
  p.Strings("Lines", [](const TSwatch& s) -> const TStringList& { return s.Lines(); });
  p.Component("Buddy", &TSwatch::Buddy, &TSwatch::SetBuddy);
}
VN_PUBLISHED(TOther) {}

}  // namespace cu

using cu::TSwatch;

TEST(ComponentUtils, CopyAndClone) {
  TComponent owner(nullptr);
  // The owner is declared before the components it owns, so it is destroyed after them.
  TSwatch a(&owner), buddy(&owner);
  a.SetColor(0xFF);
  a.SetWidth(33);
  a.SetSecret(7);
  a.SetRatio(2.5);
  a.SetCaption("表"_sj);
  a.Font().SetSize(20);
  a.Lines().Add("line");
  a.SetBuddy(&buddy);

  TSwatch b;
  CopyPublishedProperties(a, b);
  EXPECT_EQ(b.Color(), 0xFF);
  EXPECT_EQ(b.Width(), 33);
  EXPECT_EQ(b.Secret(), 0);  // not stored: not copied
  EXPECT_EQ(b.Ratio(), 2.5);
  EXPECT_EQ(b.Caption(), "表"_sj);
  EXPECT_EQ(b.Font().Size(), 20);
  EXPECT_EQ(b.Lines().Text(), "line\r\n");
  EXPECT_EQ(b.Buddy(), &buddy);  // a reference is shared

  cu::TOther other;
  // The two objects must fit in class; an unrelated target is refused with an exception.
  EXPECT_THROW(CopyPublishedProperties(a, other), EInvalidCast);

  // A clone made without an owner belongs to the caller, hence the unique_ptr. The one made below
  // for the owner is freed by that owner and must not be deleted here.
  std::unique_ptr<TComponent> clone(CloneComponent(a, nullptr));
  auto* c = dynamic_cast<TSwatch*>(clone.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Width(), 33);
  EXPECT_EQ(c->Owner(), nullptr);
  TComponent* owned = CloneComponent(a, &owner);
  EXPECT_EQ(owned->Owner(), &owner);
}

TEST(ComponentUtils, ReplaceColors) {
  TComponent root(nullptr);
  auto* parent = new TSwatch(&root);
  auto* child = new TSwatch(parent);
  parent->SetColor(1);
  parent->Font().SetColor(2);
  parent->SetWidth(1);  // not a colour
  parent->SetSecret(1);
  child->SetColor(1);
  parent->SetBuddy(child);
  // The walk follows references, so it has to remember where it has been or it would run round
  // this circle for ever.
  child->SetBuddy(parent);  // a circle through references

  // The pairs are applied in order, old value to new. The font's colour 2 misses the first pair
  // and becomes 3 by the second.
  ReplaceColorProperties(*parent, {1, 2}, {2, 3});
  EXPECT_EQ(parent->Color(), 3);  // read again for each pair: 1 -> 2 -> 3
  EXPECT_EQ(parent->Font().Color(), 3);
  EXPECT_EQ(parent->Width(), 1);
  EXPECT_EQ(parent->Secret(), 1);
  EXPECT_EQ(child->Color(), 3);  // reached through the reference

  // With the references cut, the child is still owned by the parent but is not reached, so its 5
  // stays: the plain version does not follow ownership.
  child->SetBuddy(nullptr);
  parent->SetBuddy(nullptr);
  child->SetColor(5);
  ReplaceColorProperties(*parent, {5}, {6});
  EXPECT_EQ(child->Color(), 5);
  // The deep version goes down through owned components, from the root to the parent and on to the
  // child, turning 3 into 4 and 5 into 6.
  ReplaceColorPropertiesDeep(root, {5, 3}, {6, 4});
  EXPECT_EQ(child->Color(), 6);
  EXPECT_EQ(parent->Color(), 4);
}
