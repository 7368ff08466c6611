#pragma once
// Small streamable classes and a byte builder shared by the streaming tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/class_registry.h"
#include "platform/classes/collection.h"
#include "platform/classes/filer.h"
#include "platform/classes/ident_maps.h"
#include "platform/rtl/string_list.h"

namespace ct {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TShapeKind { skRect, skCircle, skStar };
extern const TEnumInfo ShapeKindInfo;

class TTestFont : public TPersistent {
  VN_CLASS(TTestFont, TPersistent)
 public:
  int32_t Charset() const { return FCharset; }
  void SetCharset(int32_t Value) { FCharset = Value; }
  int32_t Color() const { return FColor; }
  void SetColor(int32_t Value) { FColor = Value; }
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  const AnsiString& Name() const { return FName; }
  void SetName(const AnsiString& Value) { FName = Value; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value) { FStyle = Value; }

 private:
  int32_t FCharset = 1;
  int32_t FColor = 0;
  int32_t FHeight = -12;
  AnsiString FName = "Arial";
  TFontStyles FStyle;
};

// A list of strings kept as the defined property "Strings".
class TTestStrings : public TPersistent {
  VN_CLASS(TTestStrings, TPersistent)
 public:
  std::vector<AnsiString> Lines;
  void DefineProperties(TFiler& filer) override;
};

class TTestItem : public TCollectionItem {
  VN_CLASS(TTestItem, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;
  int32_t Value() const { return FValue; }
  void SetValue(int32_t Value) { FValue = Value; }
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }

 private:
  int32_t FValue = 0;
  AnsiString FCaption;
};

class TTestShape : public TComponent {
  VN_CLASS(TTestShape, TComponent)
 public:
  explicit TTestShape(TComponent* owner = nullptr) : TComponent(owner), FItems(TTestItem::StaticClass()) {}
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t Value) { FWidth = Value; }
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value) { FHeight = Value; }
  int32_t Color() const { return FColor; }
  void SetColor(int32_t Value) { FColor = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  TShapeKind Kind() const { return FKind; }
  void SetKind(TShapeKind Value) { FKind = Value; }
  TFontStyles Edges() const { return FEdges; }
  void SetEdges(TFontStyles Value) { FEdges = Value; }
  char Mark() const { return FMark; }
  void SetMark(char Value) { FMark = Value; }
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value) { FCaption = Value; }
  const WideString& Hint() const { return FHint; }
  void SetHint(const WideString& Value) { FHint = Value; }
  double Angle() const { return FAngle; }
  void SetAngle(double Value) { FAngle = Value; }
  float Ratio() const { return FRatio; }
  void SetRatio(float Value) { FRatio = Value; }
  double Price() const { return FPrice; }
  void SetPrice(double Value) { FPrice = Value; }
  double Saved() const { return FSaved; }
  void SetSaved(double Value) { FSaved = Value; }
  int64_t Serial() const { return FSerial; }
  void SetSerial(int64_t Value) { FSerial = Value; }
  TTestFont& Font() const { return const_cast<TTestFont&>(FFont); }
  TCollection* Items() const { return const_cast<TCollection*>(&FItems); }
  TTestStrings* Lines() const { return const_cast<TTestStrings*>(&FLines); }
  TTestShape* Buddy() const { return FBuddy; }
  void SetBuddy(TTestShape* Value) { FBuddy = Value; }
  const AnsiString& OnClick() const { return FOnClick; }
  void SetOnClick(const AnsiString& Value) { FOnClick = Value; }
  int32_t Secret() const { return FSecret; }
  void SetSecret(int32_t Value) { FSecret = Value; }
  bool IsSecretStored() const { return FSecret > 100; }

  // Defined properties: a list of integers and a block of bytes.
  std::vector<int32_t> ClipRect;
  std::string Data;
  int LoadedCount = 0;
  void DefineProperties(TFiler& filer) override;
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCount;
  }

 private:
  int32_t FWidth = 65;
  int32_t FHeight = 0;
  int32_t FColor = 0xFFFFFF;
  bool FVisible = true;
  TShapeKind FKind = skRect;
  TFontStyles FEdges;
  char FMark = 'A';
  AnsiString FCaption;
  WideString FHint;
  double FAngle = 0;
  float FRatio = 0;
  double FPrice = 0;
  double FSaved = 0;
  int64_t FSerial = 0;
  TTestFont FFont;
  TCollection FItems;
  TTestStrings FLines;
  TTestShape* FBuddy = nullptr;
  AnsiString FOnClick;
  int32_t FSecret = 0;
};

// Writes and reads its owned components as children; "Header" is bound to a field.
class TTestGroup : public TTestShape {
  VN_CLASS(TTestGroup, TTestShape)
 public:
  using TTestShape::TTestShape;
  TTestShape* FHeader = nullptr;
  TStringList Text;
  TStringList* TextList() const { return const_cast<TStringList*>(&Text); }
  std::vector<std::pair<TComponent*, int>> ChildOrders;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }
  void SetChildOrder(TComponent* child, int order) override { ChildOrders.emplace_back(child, order); }
};

void RegisterTestClasses();

// Builds byte fixtures in the stream format.
struct Bytes {
  std::string s;
  Bytes& raw(std::initializer_list<int> bytes) {
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return *this;
  }
  Bytes& str(const std::string& v) {  // short string
    s.push_back(static_cast<char>(v.size()));
    s += v;
    return *this;
  }
  Bytes& le(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& va(TValueType t) { return raw({static_cast<int>(t)}); }
  Bytes& prop(const std::string& name) { return str(name); }
  Bytes& int8(int v) { return va(TValueType::vaInt8).le(static_cast<uint64_t>(v), 1); }
  Bytes& int16(int v) { return va(TValueType::vaInt16).le(static_cast<uint64_t>(v), 2); }
  Bytes& int32(int64_t v) { return va(TValueType::vaInt32).le(static_cast<uint64_t>(v), 4); }
  Bytes& string(const std::string& v) { return va(TValueType::vaString).str(v); }
  Bytes& lstring(const std::string& v) {
    va(TValueType::vaLString).le(v.size(), 4);
    s += v;
    return *this;
  }
  Bytes& ident(const std::string& v) { return va(TValueType::vaIdent).str(v); }
  Bytes& end() { return raw({0}); }
};

std::unique_ptr<TMemoryStream> StreamOf(const std::string& bytes);
std::string BytesOf(TMemoryStream& stream);
std::string WriteToBytes(TComponent* c);
// Hex dump for readable failures.
std::string Hex(const std::string& s);

}  // namespace ct
