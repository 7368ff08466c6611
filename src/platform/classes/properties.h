#pragma once
// Published properties: the table the component streaming reads and writes.
//
// A streamable class names itself with VN_CLASS in its body and lists its own
// published properties, in declaration order, in one VN_PUBLISHED block in its
// source file (inherited ones come first by themselves). One line a property:
//
//   class TShape : public TComponent {
//     VN_CLASS(TShape, TComponent)
//    public:
//     explicit TShape(TComponent* owner = nullptr);
//     ...
//   };
//
//   VN_PUBLISHED(TShape) {
//     p.Integer("Width", &TShape::Width, &TShape::SetWidth).Default(65);   // written when not 65
//     p.Integer("Height", &TShape::Height, &TShape::SetHeight);            // no default: always written
//     p.Integer("Color", &TShape::Color, &TShape::SetColor).Idents(vn::ColorIdents()).Default(clWhite);
//     p.Bool("Visible", &TShape::Visible, &TShape::SetVisible).Default(true);
//     p.Enum("Kind", &TShape::Kind, &TShape::SetKind, ShapeKindInfo).Default(skRect);
//     p.Set("Edges", &TShape::Edges, &TShape::SetEdges, EdgeInfo).Default(0);  // a TSet<E> or a bit mask
//     p.Char("Mark", &TShape::Mark, &TShape::SetMark);
//     p.String("Caption", &TShape::Caption, &TShape::SetCaption);           // written when not empty
//     p.WideString("Hint", &TShape::Hint, &TShape::SetHint);
//     p.Float("Angle", &TShape::Angle, &TShape::SetAngle);                   // written when not 0 (Extended)
//     p.Float("Ratio", &TShape::Ratio, &TShape::SetRatio).Single();          // .Double() .Currency() .Comp()
//     p.Date("Saved", &TShape::Saved, &TShape::SetSaved);                   // TDateTime, a double
//     p.Int64("Serial", &TShape::Serial, &TShape::SetSerial);               // written when not 0
//     p.Object("Font", &TShape::Font);                                       // nested: "Font.Size", or a TCollection
//     p.Strings("Lines", &TShape::Lines);                                    // a TStrings: "Lines.Strings", a list
//     p.Component("Buddy", &TShape::Buddy, &TShape::SetBuddy);               // a reference, written by name
//     p.Method("OnClick", &TShape::OnClickName, &TShape::SetOnClickName);   // a method name
//     p.Integer("Tag2", &TShape::Tag2, &TShape::SetTag2).Stored(&TShape::IsTag2Stored);  // or .Stored(false)
//     p.Legacy("OldStyle");                                                   // read and dropped, never written
//     p.Field("Header", &TShape::FHeader);   // owned child of that name lands in the field
//   }
//
// Getters are const member functions (or data members, or callables taking
// const T&); objects come by pointer or reference. Setters are member
// functions taking the value (or data members, or callables taking T& and the
// value). A derived class that lists a name its base already has replaces that
// property in place. VN_PUBLISHED goes in the namespace of the class. Defined
// (non-published) properties are written by TPersistent::DefineProperties.
// Legacy entries have no accessors.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/ansi_string.h"

class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TClassInfo;
class TStrings;
using TPersistentClass = const TClassInfo*;

enum class TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWString,
  tkInt64
};
enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurrency };

// The identifiers of an enumeration, in ordinal order from MinValue.
struct TEnumInfo {
  const char* TypeName;
  std::vector<const char*> Names;
  int32_t MinValue = 0;

  // Ordinal of a name (case-insensitive), -1 when it has none.
  int32_t ValueOf(const AnsiString& name) const;
  // Name of an ordinal, empty when out of range.
  AnsiString NameOf(int32_t value) const;
};

// Identifiers for some integer values (colours, charsets, cursors).
struct TIdentMapEntry {
  int32_t Value;
  const char* Name;
};
struct TIntIdentMap {
  std::vector<TIdentMapEntry> Entries;
  bool IdentToInt(const AnsiString& ident, int32_t& value) const;
  bool IntToIdent(int32_t value, AnsiString& ident) const;
};

namespace vn {
extern const TEnumInfo BooleanInfo;  // False, True
}

// A small Delphi-style set of an enumeration (ordinals 0..31).
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }
  static constexpr TSet FromBits(uint32_t bits) {
    TSet s;
    s.FBits = bits;
    return s;
  }
  constexpr uint32_t Bits() const { return FBits; }
  constexpr bool Contains(E e) const { return (FBits >> static_cast<int>(e)) & 1u; }
  constexpr TSet& Include(E e) {
    FBits |= 1u << static_cast<int>(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    FBits &= ~(1u << static_cast<int>(e));
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet operator|(TSet o) const { return FromBits(FBits | o.FBits); }
  constexpr TSet operator&(TSet o) const { return FromBits(FBits & o.FBits); }
  constexpr TSet operator-(TSet o) const { return FromBits(FBits & ~o.FBits); }
  constexpr bool operator==(const TSet&) const = default;

 private:
  uint32_t FBits = 0;
};

// One published property. Unused accessors stay empty.
struct TPropInfo {
  AnsiString Name;
  TTypeKind Kind = TTypeKind::tkUnknown;
  TFloatType FloatType = TFloatType::ftExtended;
  bool IsDate = false;
  bool IsReference = false;                // tkClass: a component written by name
  bool IsStrings = false;                  // tkClass: a TStrings, written as "Name.Strings"
  bool Legacy = false;                     // read and dropped
  const TEnumInfo* EnumType = nullptr;     // enumeration, Boolean, set elements
  const TIntIdentMap* IdentMap = nullptr;  // integer identifiers
  std::optional<int64_t> Default;          // ordinals: none means always written
  bool StoredConst = true;
  std::function<bool(const TPersistent&)> StoredFunc;

  std::function<int64_t(const TPersistent&)> GetOrd;
  std::function<void(TPersistent&, int64_t)> SetOrd;
  std::function<double(const TPersistent&)> GetFloat;
  std::function<void(TPersistent&, double)> SetFloat;
  std::function<AnsiString(const TPersistent&)> GetStr;  // strings, method names
  std::function<void(TPersistent&, const AnsiString&)> SetStr;
  std::function<WideString(const TPersistent&)> GetWide;
  std::function<void(TPersistent&, const WideString&)> SetWide;
  std::function<TPersistent*(const TPersistent&)> GetObj;
  std::function<void(TPersistent&, TPersistent*)> SetObj;
  std::function<TStrings*(const TPersistent&)> GetStrings;

  bool IsStored(const TPersistent& instance) const { return StoredFunc ? StoredFunc(instance) : StoredConst; }
};

// An owner's field that an owned component of the same name is bound to.
struct TFieldInfo {
  AnsiString Name;
  std::function<void(TPersistent& owner, TComponent* value)> Set;  // value null clears
};

// The metaclass of a streamable class: name, parent, maker, properties.
class TClassInfo {
 public:
  using TBuild = void (*)(TClassInfo&);
  TClassInfo(const char* name, const TClassInfo* parent, TPersistent* (*create)(TComponent* owner), TBuild build);
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  const AnsiString& ClassName() const { return FName; }
  const TClassInfo* ClassParent() const { return FParent; }
  bool InheritsFrom(const TClassInfo* other) const;
  // Null for abstract classes and classes without a default constructor.
  bool CanCreate() const { return FCreate != nullptr; }
  // A new instance (components get owner; items are made by their collection).
  TPersistent* Create(TComponent* owner = nullptr) const;

  // All published properties, inherited first (case-insensitive lookup).
  const std::vector<TPropInfo>& Properties() const { return FProps; }
  const TPropInfo* FindProperty(const AnsiString& name) const;
  const TFieldInfo* FindField(const AnsiString& name) const;

  // Used by the property builder.
  TPropInfo& AddProperty(TPropInfo info);
  void AddField(TFieldInfo info);

 private:
  AnsiString FName;
  const TClassInfo* FParent;
  TPersistent* (*FCreate)(TComponent*);
  std::vector<TPropInfo> FProps;
  std::vector<TFieldInfo> FFields;
};

namespace vn {

template <class T>
TPersistent* CreateInstance(TComponent* owner) {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<T, TComponent*>) {
    return new T(owner);
  } else if constexpr (std::is_default_constructible_v<T>) {
    (void)owner;
    return new T();
  } else {
    return nullptr;
  }
}

template <class T, class F>
decltype(auto) GetVia(const F& f, const T& obj) {
  return std::invoke(f, obj);
}
template <class T, class F, class V>
void SetVia(const F& f, T& obj, V&& value) {
  if constexpr (std::is_member_object_pointer_v<F>) {
    obj.*f = std::forward<V>(value);
  } else {
    std::invoke(f, obj, std::forward<V>(value));
  }
}

// A getter may hand out an object by pointer or by reference.
template <class V>
auto* AsPointer(V&& v) {
  if constexpr (std::is_pointer_v<std::remove_cvref_t<V>>) {
    return v;
  } else {
    return std::addressof(v);
  }
}

template <class V>
int64_t OrdOf(const V& v) {
  if constexpr (requires { v.Bits(); }) {
    return static_cast<int64_t>(v.Bits());
  } else {
    return static_cast<int64_t>(v);
  }
}
template <class V>
V OrdTo(int64_t v) {
  if constexpr (requires { V::FromBits(0u); }) {
    return V::FromBits(static_cast<uint32_t>(v));
  } else {
    return static_cast<V>(v);
  }
}

// The value type a getter hands out, without reference and const.
template <class T, class G>
using GetterValue = std::remove_cvref_t<std::invoke_result_t<const G&, const T&>>;

// Chained options of the property just added.
template <class T>
class TPropOptions {
 public:
  TPropOptions(TClassInfo& info, std::size_t index) : FInfo(info), FIndex(index) {}
  TPropOptions& Default(int64_t value) {
    Prop().Default = value;
    return *this;
  }
  TPropOptions& NoDefault() {
    Prop().Default.reset();
    return *this;
  }
  TPropOptions& Stored(bool value) {
    Prop().StoredConst = value;
    Prop().StoredFunc = nullptr;
    return *this;
  }
  template <class P>
  requires(!std::is_same_v<P, bool>) TPropOptions& Stored(P predicate) {
    Prop().StoredFunc = [predicate](const TPersistent& o) {
      return static_cast<bool>(std::invoke(predicate, static_cast<const T&>(o)));
    };
    return *this;
  }
  TPropOptions& Idents(const TIntIdentMap& map) {
    Prop().IdentMap = &map;
    return *this;
  }
  TPropOptions& Single() {
    Prop().FloatType = TFloatType::ftSingle;
    return *this;
  }
  TPropOptions& Double() {
    Prop().FloatType = TFloatType::ftDouble;
    return *this;
  }
  TPropOptions& Currency() {
    Prop().FloatType = TFloatType::ftCurrency;
    return *this;
  }
  TPropOptions& Comp() {
    Prop().FloatType = TFloatType::ftComp;
    return *this;
  }

 private:
  TPropInfo& Prop() { return const_cast<TPropInfo&>(FInfo.Properties()[FIndex]); }
  TClassInfo& FInfo;
  std::size_t FIndex;
};

template <class T>
class TPropertyBuilder {
 public:
  explicit TPropertyBuilder(TClassInfo& info) : FInfo(info) {}

  template <class G, class S>
  TPropOptions<T> Integer(const char* name, G get, S set) {
    return Ordinal(name, TTypeKind::tkInteger, get, set);
  }
  template <class G, class S>
  TPropOptions<T> Char(const char* name, G get, S set) {
    return Ordinal(name, TTypeKind::tkChar, get, set);
  }
  template <class G, class S>
  TPropOptions<T> Bool(const char* name, G get, S set) {
    return Ordinal(name, TTypeKind::tkEnumeration, get, set, &vn::BooleanInfo);
  }
  template <class G, class S>
  TPropOptions<T> Enum(const char* name, G get, S set, const TEnumInfo& info) {
    return Ordinal(name, TTypeKind::tkEnumeration, get, set, &info);
  }
  template <class G, class S>
  TPropOptions<T> Set(const char* name, G get, S set, const TEnumInfo& elements) {
    return Ordinal(name, TTypeKind::tkSet, get, set, &elements);
  }
  template <class G, class S>
  TPropOptions<T> Int64(const char* name, G get, S set) {
    return Ordinal(name, TTypeKind::tkInt64, get, set);
  }

  template <class G, class S>
  TPropOptions<T> Float(const char* name, G get, S set) {
    TPropInfo p = Named(name, TTypeKind::tkFloat);
    p.GetFloat = [get](const TPersistent& o) {
      return static_cast<double>(GetVia(get, static_cast<const T&>(o)));
    };
    p.SetFloat = [set](TPersistent& o, double v) {
      SetVia(set, static_cast<T&>(o), static_cast<GetterValue<T, G>>(v));
    };
    return Add(std::move(p));
  }
  template <class G, class S>
  TPropOptions<T> Date(const char* name, G get, S set) {
    auto opts = Float(name, get, set);
    const_cast<TPropInfo&>(FInfo.Properties()[FLast]).IsDate = true;
    return opts;
  }
  template <class G, class S>
  TPropOptions<T> String(const char* name, G get, S set) {
    TPropInfo p = Named(name, TTypeKind::tkString);
    p.GetStr = [get](const TPersistent& o) { return AnsiString(GetVia(get, static_cast<const T&>(o))); };
    p.SetStr = [set](TPersistent& o, const AnsiString& v) { SetVia(set, static_cast<T&>(o), v); };
    return Add(std::move(p));
  }
  template <class G, class S>
  TPropOptions<T> WideString(const char* name, G get, S set) {
    TPropInfo p = Named(name, TTypeKind::tkWString);
    p.GetWide = [get](const TPersistent& o) { return ::WideString(GetVia(get, static_cast<const T&>(o))); };
    p.SetWide = [set](TPersistent& o, const ::WideString& v) { SetVia(set, static_cast<T&>(o), v); };
    return Add(std::move(p));
  }
  template <class G, class S>
  TPropOptions<T> Method(const char* name, G get, S set) {
    auto opts = String(name, get, set);
    const_cast<TPropInfo&>(FInfo.Properties()[FLast]).Kind = TTypeKind::tkMethod;
    return opts;
  }
  // An owned persistent object: its properties are written with dotted names.
  template <class G>
  TPropOptions<T> Object(const char* name, G get) {
    TPropInfo p = Named(name, TTypeKind::tkClass);
    p.GetObj = [get](const TPersistent& o) -> TPersistent* {
      return const_cast<TPersistent*>(
          static_cast<const TPersistent*>(AsPointer(GetVia(get, static_cast<const T&>(o)))));
    };
    return Add(std::move(p));
  }
  // An owned TStrings: its lines as the list "Name.Strings" when there are any.
  template <class G>
  TPropOptions<T> Strings(const char* name, G get) {
    TPropInfo p = Named(name, TTypeKind::tkClass);
    p.IsStrings = true;
    p.GetStrings = [get](const TPersistent& o) -> TStrings* {
      return const_cast<TStrings*>(static_cast<const TStrings*>(AsPointer(GetVia(get, static_cast<const T&>(o)))));
    };
    return Add(std::move(p));
  }
  // A reference to a component, written by its name and resolved after reading.
  template <class G, class S>
  TPropOptions<T> Component(const char* name, G get, S set) {
    using V = GetterValue<T, G>;  // pointer to a TComponent descendant
    TPropInfo p = Named(name, TTypeKind::tkClass);
    p.IsReference = true;
    p.GetObj = [get](const TPersistent& o) -> TPersistent* {
      return const_cast<TPersistent*>(static_cast<const TPersistent*>(GetVia(get, static_cast<const T&>(o))));
    };
    p.SetObj = [set](TPersistent& o, TPersistent* v) {
      V typed = v ? dynamic_cast<V>(v) : nullptr;
      if (v && !typed) ThrowInvalidPropertyValue();
      SetVia(set, static_cast<T&>(o), typed);
    };
    return Add(std::move(p));
  }
  TPropOptions<T> Legacy(const char* name) {
    TPropInfo p = Named(name, TTypeKind::tkUnknown);
    p.Legacy = true;
    p.StoredConst = false;
    return Add(std::move(p));
  }
  template <class F>
  void Field(const char* name, F field) {
    using V = std::remove_cvref_t<decltype(std::declval<T&>().*field)>;
    FInfo.AddField(TFieldInfo{name, [field](TPersistent& owner, TComponent* value) {
                                V typed = value ? dynamic_cast<V>(value) : nullptr;
                                if (!value || typed) static_cast<T&>(owner).*field = typed;
                              }});
  }

 private:
  [[noreturn]] static void ThrowInvalidPropertyValue();
  TPropInfo Named(const char* name, TTypeKind kind) {
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    return p;
  }
  TPropOptions<T> Add(TPropInfo p) {
    const TPropInfo& added = FInfo.AddProperty(std::move(p));
    FLast = static_cast<std::size_t>(&added - FInfo.Properties().data());
    return TPropOptions<T>(FInfo, FLast);
  }
  template <class G, class S>
  TPropOptions<T> Ordinal(const char* name, TTypeKind kind, G get, S set, const TEnumInfo* info = nullptr) {
    using V = GetterValue<T, G>;
    TPropInfo p = Named(name, kind);
    p.EnumType = info;
    p.GetOrd = [get](const TPersistent& o) { return OrdOf(GetVia(get, static_cast<const T&>(o))); };
    p.SetOrd = [set](TPersistent& o, int64_t v) { SetVia(set, static_cast<T&>(o), OrdTo<V>(v)); };
    return Add(std::move(p));
  }
  TClassInfo& FInfo;
  std::size_t FLast = 0;
};

[[noreturn]] void ThrowInvalidPropertyValueError();
template <class T>
void TPropertyBuilder<T>::ThrowInvalidPropertyValue() {
  ThrowInvalidPropertyValueError();
}

}  // namespace vn

// In the class body (first line): the class's metaclass hooks. Leaves the
// access at private.
#define VN_CLASS(Class, Parent)                                                   \
 public:                                                                          \
  using inherited = Parent;                                                       \
  static const ::TClassInfo& StaticClass();                                       \
  const ::TClassInfo& ClassType() const override { return Class::StaticClass(); } \
                                                                                  \
 private:

// In the source file: the class's own published properties, as a block that
// uses `p` (a vn::TPropertyBuilder<Class>). An empty block for none.
#define VN_PUBLISHED(Class) VN_PUBLISHED_AS(Class, #Class)

// The same for a class that streams under another name than its own (an
// older class read from older files).
#define VN_PUBLISHED_AS(Class, StreamName)                                                                     \
  static void VnPublished_##Class(::vn::TPropertyBuilder<Class>& p);                                           \
  const ::TClassInfo& Class::StaticClass() {                                                                   \
    static const ::TClassInfo info(StreamName, &Class::inherited::StaticClass(), &::vn::CreateInstance<Class>, \
                                   [](::TClassInfo& ci) {                                                      \
                                     ::vn::TPropertyBuilder<Class> b(ci);                                      \
                                     VnPublished_##Class(b);                                                   \
                                   });                                                                         \
    return info;                                                                                               \
  }                                                                                                            \
  static void VnPublished_##Class([[maybe_unused]] ::vn::TPropertyBuilder<Class>& p)
