/*
 * Loads a tree of components from a binary form stream that starts with TPF0. Bytes pass through a
 * refillable buffer, and a tag byte in front of each value tells its type. ReadRootComponent
 * checks the header and hands over to ReadData, which reads an object's properties up to a zero
 * byte and then its child components up to another, recursively. FRoot, FOwner, FParent and
 * FPropName carry the context between those calls. References to other components are noted by
 * name and set once the outermost object is complete; only then does the root load call Loaded.
 * Malformed input ends in an exception.
 */
#include <cstring>
#include <map>
#include <memory>

#include "platform/classes/class_registry.h"
#include "platform/classes/collection.h"
#include "platform/classes/filer.h"
#include "platform/classes/ident_text.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/string_list.h"

namespace {

const char* const SInvalidImage = "Invalid stream format";
const char* const SReadError = "Stream read error";

// Builds the value from the lowest byte up, so 0x34 0x12 read as int16_t gives 0x1234. The final
// copy moves the bit pattern, which lets float and double use the same path. It takes the first
// bytes of the 64-bit word, which hold the low bits on a little-endian host.
template <class T>
T GetLE(TReader& r) {
  uint8_t bytes[sizeof(T)];
  r.Read(bytes, sizeof(T));
  uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  T value;
  std::memcpy(&value, &bits, sizeof(T));
  return value;
}

// vaInt64 does not count, matching ReadInteger, which rejects that tag as well.
bool IsIntegerValue(TValueType v) {
  return v == TValueType::vaInt8 || v == TValueType::vaInt16 || v == TValueType::vaInt32;
}

// UTF-8 -> UTF-16; a broken sequence becomes "?".
WideString Utf8ToWide(const std::string& s) {
  WideString out;
  // UTF-16 never needs more units than UTF-8 has bytes: the longest form, four bytes, gives two
  // units.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07, extra = 3;
    } else {
      // A continuation byte without a lead byte, or a byte from 0xF8 up, costs one "?" and one
      // byte.
      out.push_back(u'?');
      ++i;
      continue;
    }
    // The index of the last byte in the sequence must lie within the string; otherwise the loop
    // below reads nothing.
    bool ok = i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Surrogate values and anything above 0x10FFFF are refused too. Only the lead byte is passed
    // over, so the bytes after it get a fresh look: E3 41 becomes "?" and then "A".
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'?');
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    if (cp >= 0x10000) {
      // Splits the code point into a surrogate pair. U+1F600 leaves 0xF600, whose upper part 0x3D
      // gives D83D and whose lower ten bits 0x200 give DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace

TReader::TReader(TStream& stream, int bufSize) : TFiler(stream, bufSize) {
  // FStreamPos follows the underlying stream, which runs ahead of the reader by the bytes still
  // waiting in the buffer.
  FStreamPos = stream.Position();
  FStreamSize = stream.Size();
}

TReader::~TReader() {
  // Give back what was buffered but not read.
  if (FBufPos < FBufEnd) {
    // An exception leaving a destructor would end the program, so a failed seek is dropped.
    try {
      // The offset is negative: with 4096 bytes buffered and 100 used, the stream moves back by
      // 3996.
      FStream.Seek(FBufPos - FBufEnd, soCurrent);
    } catch (...) {
    }
  }
}

void TReader::ReadError(const AnsiString& message) { throw EReadError(message); }

void TReader::PropValueError() { throw EReadError("Invalid property value"); }

void TReader::PropertyError(const AnsiString& name) { throw EReadError("Property " + name + " does not exist"); }

// Empties the buffer even if the target lies inside it, so the next read fetches from the new
// position.
void TReader::SetPosition(int64_t Value) {
  FStream.SetPosition(Value);
  FStreamPos = FStream.Position();
  FBufPos = FBufEnd = 0;
}

// Overwrites the buffer from its start, so it may only be called when FBufPos has reached FBufEnd.
// The end of the stream is an error here, which is why callers need no check for a short read.
void TReader::FillBuffer() {
  int n = FStream.Read(FBuffer.get(), FBufSize);
  if (n <= 0) ReadError(SReadError);
  FStreamPos += n;
  FBufPos = 0;
  FBufEnd = n;
}

// Either delivers all the bytes or throws. The count may exceed the buffer size, as the loop
// refills as often as needed; a count of zero does not touch the stream.
void TReader::Read(void* buffer, int count) {
  if (count < 0) ReadError(SInvalidImage);
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (FBufPos == FBufEnd) FillBuffer();
    int n = std::min(count, FBufEnd - FBufPos);
    std::memcpy(p, FBuffer.get() + FBufPos, static_cast<std::size_t>(n));
    FBufPos += n;
    p += n;
    count -= n;
  }
}

uint8_t TReader::ReadByte() {
  if (FBufPos == FBufEnd) FillBuffer();
  return FBuffer[static_cast<std::size_t>(FBufPos++)];
}

// Checks a length taken from the stream before memory is reserved for it, so a negative or
// oversized length fails here and not in an allocation.
void TReader::NeedBytes(int64_t count) {
  if (count < 0 || count > Remaining()) ReadError(SInvalidImage);
}

void TReader::SkipBytes(int64_t count) {
  NeedBytes(count);
  while (count > 0) {
    if (FBufPos == FBufEnd) FillBuffer();
    int n = static_cast<int>(std::min<int64_t>(count, FBufEnd - FBufPos));
    FBufPos += n;
    count -= n;
  }
}

// The level is taken back before throwing because the caller sets up its DepthGuard only after
// Enter has returned.
void TReader::Enter() {
  if (++FDepth > MaxDepth) {
    --FDepth;
    ReadError(SInvalidImage);
  }
}

namespace {
// Leaves a nesting level however the block ends.
struct DepthGuard {
  int& Depth;
  ~DepthGuard() { --Depth; }
};
}  // namespace

// The range check treats vaDouble as the highest tag; a tag added after it would be rejected until
// this line changes.
TValueType TReader::ReadValue() {
  uint8_t b = ReadByte();
  if (b > static_cast<uint8_t>(TValueType::vaDouble)) ReadError(SInvalidImage);
  return static_cast<TValueType>(b);
}

TValueType TReader::NextValue() {
  TValueType v = ReadValue();
  --FBufPos;  // the byte just read is still in the buffer
  return v;
}

// The zero byte is left in the stream, so a loop on this test must be followed by ReadListEnd. An
// empty string also starts with a zero byte, so a property with an empty name would read as the
// end of its list.
bool TReader::EndOfList() {
  // A raw peek: what follows may be a component's prefix or name, no value.
  uint8_t b = ReadByte();
  --FBufPos;
  return b == 0;
}

void TReader::CheckValue(TValueType value) {
  if (ReadValue() != value) PropValueError();
}

void TReader::ReadListBegin() { CheckValue(TValueType::vaList); }

void TReader::ReadListEnd() { CheckValue(TValueType::vaNull); }

void TReader::ReadSignature() {
  char sig[4];
  // Checked first so that a stream that is too short reports a bad format, not a read error.
  if (Remaining() < 4) ReadError(SInvalidImage);
  Read(sig, 4);
  if (std::memcmp(sig, "TPF0", 4) != 0) ReadError(SInvalidImage);
}

// A byte of 0xF0 or more carries flags in its low four bits: 0xF2 gives flags of 2. Any lower byte
// is already the length of the class name and is put back. childPos keeps the caller's value
// unless ffChildPos is set.
void TReader::ReadPrefix(TFilerFlags& flags, int& childPos) {
  flags = 0;
  uint8_t b = ReadByte();
  if ((b & 0xF0) == 0xF0) {
    flags = b & 0x0F;
    if (flags & ffChildPos) childPos = ReadInteger();
  } else {
    --FBufPos;
  }
}

// The signed types extend the sign, so vaInt8 followed by 0xFF gives -1.
int32_t TReader::ReadInteger() {
  switch (ReadValue()) {
    case TValueType::vaInt8: return GetLE<int8_t>(*this);
    case TValueType::vaInt16: return GetLE<int16_t>(*this);
    case TValueType::vaInt32: return GetLE<int32_t>(*this);
    default: PropValueError();
  }
}

int64_t TReader::ReadInt64() {
  if (NextValue() == TValueType::vaInt64) {
    ReadValue();
    return GetLE<int64_t>(*this);
  }
  return ReadInteger();
}

bool TReader::ReadBoolean() {
  TValueType v = ReadValue();
  if (v == TValueType::vaTrue) return true;
  if (v == TValueType::vaFalse) return false;
  PropValueError();
}

// An empty string, or a character that takes two bytes once converted by ReadString, raises an
// error.
char TReader::ReadChar() {
  AnsiString s = ReadString();
  if (s.size() != 1) PropValueError();
  return s[0];
}

// The tag in the stream decides the format, whatever kind of number the caller asked for; the
// argument is not used.
double TReader::ReadNumber(const char*) {
  switch (ReadValue()) {
    case TValueType::vaExtended: {
      uint8_t bytes[10];
      Read(bytes, 10);
      return vn::ExtendedToDouble(bytes);
    }
    case TValueType::vaDouble:
    case TValueType::vaDate: return GetLE<double>(*this);
    case TValueType::vaSingle: return GetLE<float>(*this);
    // Currency is stored as an integer count of ten-thousandths: 12345 becomes 1.2345.
    case TValueType::vaCurrency: return static_cast<double>(GetLE<int64_t>(*this)) / 10000.0;
    case TValueType::vaInt64: return static_cast<double>(GetLE<int64_t>(*this));
    // The tag is put back because ReadInteger reads it again; it also rejects tags that are no
    // numbers.
    default: --FBufPos; return ReadInteger();
  }
}

double TReader::ReadFloat() { return ReadNumber("Extended"); }
float TReader::ReadSingle() { return static_cast<float>(ReadNumber("Single")); }
double TReader::ReadDouble() { return ReadNumber("Double"); }
double TReader::ReadCurrency() { return ReadNumber("Currency"); }
double TReader::ReadDate() { return ReadNumber("Date"); }

// Reads a string without a tag: one length byte, so at most 255 characters. Class, component and
// property names use this form.
AnsiString TReader::ReadStr() {
  uint8_t n = ReadByte();
  NeedBytes(n);
  AnsiString s(n, '\0');
  Read(s.data(), n);
  return s;
}

// vaString and vaLString bytes are returned as stored, while UTF-8 and wide text is converted to
// Shift-JIS.
AnsiString TReader::ReadString() {
  const TValueType type = ReadValue();
  switch (type) {
    case TValueType::vaString: return ReadStr();
    case TValueType::vaLString:
    case TValueType::vaUTF8String: {
      const bool utf8 = type == TValueType::vaUTF8String;
      int32_t n = GetLE<int32_t>(*this);
      // Also stops a negative length before it is cast to an unsigned size.
      NeedBytes(n);
      AnsiString s(static_cast<std::size_t>(n), '\0');
      Read(s.data(), n);
      return utf8 ? vn::Utf8ToSjis(s) : s;
    }
    case TValueType::vaWString: --FBufPos; return vn::WideToSjis(ReadWideString());
    default: PropValueError();
  }
}

WideString TReader::ReadWideString() {
  TValueType v = NextValue();
  if (v == TValueType::vaWString) {
    ReadValue();
    int32_t n = GetLE<int32_t>(*this);
    if (n < 0) ReadError(SInvalidImage);
    // The length counts 16-bit units, not bytes. Doubling it in 64 bits avoids an overflow for
    // lengths from 0x40000000 up.
    NeedBytes(static_cast<int64_t>(n) * 2);
    WideString s(static_cast<std::size_t>(n), u'\0');
    for (int32_t i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = static_cast<char16_t>(GetLE<uint16_t>(*this));
    return s;
  }
  if (v == TValueType::vaUTF8String) {
    ReadValue();
    int32_t n = GetLE<int32_t>(*this);
    NeedBytes(n);
    std::string s(static_cast<std::size_t>(n), '\0');
    Read(s.data(), n);
    return Utf8ToWide(s);
  }
  // ReadString sends vaWString back to this method, but that tag was handled above, so the two
  // cannot call each other endlessly.
  return vn::SjisToWide(ReadString());
}

// Constants that have a tag of their own come back as names, which lets a Boolean pass through the
// enumeration case of ReadPropValue as "True" or "False".
AnsiString TReader::ReadIdent() {
  switch (ReadValue()) {
    case TValueType::vaIdent: return ReadStr();
    case TValueType::vaFalse: return "False";
    case TValueType::vaTrue: return "True";
    case TValueType::vaNil: return "nil";
    case TValueType::vaNull: return "Null";
    default: PropValueError();
  }
}

// Expects the vaSet tag to be consumed already; the member names end with an empty one.
void TReader::SkipSetBody() {
  while (!ReadStr().empty()) {
  }
}

void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

// Moves past one value of any kind without storing it. Sizes must match those of the reading
// methods, or what follows would be read from the wrong place. Lists and collections nest, so they
// count against MaxDepth.
void TReader::SkipValue() {
  switch (ReadValue()) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil: return;
    case TValueType::vaList: {
      Enter();
      DepthGuard guard{FDepth};
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    }
    case TValueType::vaInt8: return SkipBytes(1);
    case TValueType::vaInt16: return SkipBytes(2);
    case TValueType::vaInt32:
    case TValueType::vaSingle: return SkipBytes(4);
    case TValueType::vaExtended: return SkipBytes(10);
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaInt64:
    case TValueType::vaDouble: return SkipBytes(8);
    case TValueType::vaString:
    case TValueType::vaIdent: return SkipBytes(ReadByte());
    case TValueType::vaBinary:
    case TValueType::vaLString:
    // A negative length is rejected by the NeedBytes call in SkipBytes.
    case TValueType::vaUTF8String: return SkipBytes(GetLE<int32_t>(*this));
    case TValueType::vaWString: {
      int32_t n = GetLE<int32_t>(*this);
      if (n < 0) ReadError(SInvalidImage);
      return SkipBytes(static_cast<int64_t>(n) * 2);
    }
    case TValueType::vaSet: return SkipSetBody();
    case TValueType::vaCollection: {
      Enter();
      DepthGuard guard{FDepth};
      while (!EndOfList()) {
        // An item may have an integer in front of its property list, as in ReadCollection.
        if (IsIntegerValue(NextValue())) SkipValue();
        ReadListBegin();
        while (!EndOfList()) SkipProperty();
        ReadListEnd();
      }
      ReadListEnd();
      return;
    }
  }
}

namespace {
// The map is built on first use, so registering from a static initialiser works in whatever order
// the initialisers run.
std::map<AnsiString, TReader::TClassResolver>& ClassResolvers() {
  static std::map<AnsiString, TReader::TClassResolver> resolvers;
  return resolvers;
}
}  // namespace

void TReader::RegisterClassResolver(const AnsiString& className, TClassResolver resolver) {
  ClassResolvers()[className] = std::move(resolver);
}

// Looks ahead through the rest of the current property list and then returns to where it began, so
// it must be called where a property name or the end of the list is due. A std::exception on the
// way counts as not found.
bool TReader::NextPropertiesHave(const AnsiString& name) {
  const int64_t start = Position();
  bool found = false;
  try {
    while (!found && !EndOfList()) {
      found = SameText(ReadStr(), name);
      if (!found) SkipValue();
    }
  } catch (const std::exception&) {
    found = false;
  }
  SetPosition(start);
  return found;
}

// The event is asked first, then a registered resolver, then the class registry; each is tried
// only if the previous one gave nothing. The result must descend from TComponent.
TComponentClass TReader::FindComponentClass(const AnsiString& className) {
  TComponentClass cls = nullptr;
  if (FOnFindComponentClass) FOnFindComponentClass(*this, className, cls);
  if (!cls)
    if (auto it = ClassResolvers().find(className); it != ClassResolvers().end()) cls = it->second(*this);
  if (!cls) cls = GetClass(className);
  if (!cls || !cls->InheritsFrom(&TComponent::StaticClass()))
    throw EClassNotFound("Class " + className + " not found");
  return cls;
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
  ReadSignature();
  TFilerFlags flags;
  int childPos = 0;
  ReadPrefix(flags, childPos);
  AnsiString className = ReadStr();
  AnsiString name = ReadStr();
  // Owns a newly created root until loading has succeeded, so an exception deletes it. A root
  // passed in by the caller is not deleted, and the class name in the stream is not compared with
  // it.
  std::unique_ptr<TComponent> made;
  TComponent* result = root;
  if (!result) {
    TPersistentClass cls = FindClass(className);
    if (!cls->InheritsFrom(&TComponent::StaticClass()) || !cls->CanCreate())
      throw EClassNotFound("Class " + className + " not found");
    TPersistent* instance = cls->Create(nullptr);
    made.reset(dynamic_cast<TComponent*>(instance));
    if (!made) {
      delete instance;
      throw EClassNotFound("Class " + className + " not found");
    }
    result = made.get();
  }
  // FLoaded points at this local list, so it must be cleared on both ways out.
  std::vector<TComponent*> loaded;
  FLoaded = &loaded;
  try {
    result->IncludeState(csLoading | csReading);
    // A root that is being designed keeps its present name.
    if (!(result->ComponentState() & csDesigning)) result->SetName(name);
    FRoot = result;
    FLookupRoot = result;
    FOwner = result;
    loaded.push_back(result);
    ReadData(*result);
    result->ExcludeState(csReading);
  } catch (...) {
    FLoaded = nullptr;
    // A root made here is about to be deleted, so only the caller's root gets its state flags
    // cleared.
    if (!made) result->ExcludeState(csLoading | csReading);
    throw;
  }
  FLoaded = nullptr;
  // Runs after references are set. The root comes first; other components follow in the order they
  // were finished, children before their parent.
  for (TComponent* c : loaded) c->Loaded();
  // Ownership passes to the caller only now, since Loaded may still throw.
  made.release();
  return result;
}

TComponent* TReader::ReadComponent(TComponent* component) {
  Enter();
  DepthGuard guard{FDepth};
  TFilerFlags flags;
  int childPos = 0;
  ReadPrefix(flags, childPos);
  AnsiString className = ReadStr();
  AnsiString name = ReadStr();
  TComponent* result = component;
  bool created = false;
  if (!result) {
    if (flags & ffInherited) {
      // An inherited entry changes a component that already exists under this owner; it is neither
      // created nor renamed.
      result = FOwner ? FOwner->FindComponent(name) : nullptr;
      if (!result) ReadError("Ancestor for '" + name + "' not found");
    } else {
      TComponentClass cls = FindComponentClass(className);
      if (FOnCreateComponent) FOnCreateComponent(*this, cls, result);
      if (!result) {
        if (!cls->CanCreate()) throw EClassNotFound("Class " + className + " not found");
        TPersistent* made = cls->Create(FOwner);
        result = dynamic_cast<TComponent*>(made);
        if (!result) {
          delete made;
          throw EClassNotFound("Class " + className + " not found");
        }
      }
      // An instance supplied by the event counts as created too, so a later failure deletes it.
      created = true;
      if (!result->Owner() && FOwner) {
        try {
          FOwner->InsertComponent(result);  // nothing read stays unowned
        } catch (...) {
          delete result;
          throw;
        }
      }
    }
  }
  try {
    result->IncludeState(csLoading);
    if (flags & ffInline) result->SetInline(true);
    if (!(flags & ffInherited)) result->SetName(name);
    ReadData(*result);
    // By now ReadData has put FParent back to the parent of this level, and the child's own
    // properties have been read.
    if ((flags & ffChildPos) && FParent) FParent->SetChildOrder(result, childPos);
  } catch (...) {
    if (created) delete result;
    throw;
  }
  // Added after its own data, hence after its children. Outside ReadRootComponent there is no
  // list, and Loaded is not called from here.
  if (FLoaded) FLoaded->push_back(result);
  return result;
}

// The outermost call owns the list of references and nested calls add to it. Resolving once at the
// end lets a component refer to one that comes later in the stream.
void TReader::ReadData(TComponent& instance) {
  if (FFixups) return ReadDataInner(instance);
  std::vector<TFixup> fixups;
  FFixups = &fixups;
  try {
    ReadDataInner(instance);
    FixupReferences();
  } catch (...) {
    FFixups = nullptr;
    throw;
  }
  FFixups = nullptr;
}

void TReader::ReadDataInner(TComponent& instance) {
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  // Only the children see the new parent and owner, so the old ones are put back even after an
  // exception.
  TComponent* oldParent = FParent;
  TComponent* oldOwner = FOwner;
  FParent = instance.GetChildParent();
  FOwner = instance.GetChildOwner();
  // Without a child owner of its own, an object leaves its children to be owned by the root.
  if (!FOwner) FOwner = FRoot;
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    FOwner = oldOwner;
    FParent = oldParent;
    throw;
  }
  FOwner = oldOwner;
  FParent = oldParent;
}

// Follows a dotted path one object at a time: for "Font.Size" it fetches the Font object and then
// sets Size on it. Each object on the way must already exist, as none is created here.
void TReader::ReadProperty(TPersistent& instance) {
  AnsiString path = ReadStr();
  TPersistent* target = &instance;
  std::size_t start = 0;
  for (std::size_t dot = path.find('.'); dot != AnsiString::npos; dot = path.find('.', start)) {
    AnsiString segment = path.substr(start, dot - start);
    const TPropInfo* prop = target->ClassType().FindProperty(segment);
    if (prop && prop->IsStrings) {
      // A string list ends the path: what follows the dot has to be "Strings", as in
      // "Items.Strings".
      FPropName = path.substr(dot + 1);
      if (!vn::SameIdent(FPropName, "Strings")) PropertyError(FPropName);
      TStrings* strings = prop->GetStrings(*target);
      if (!strings) PropertyError(segment);
      ReadStrings(*strings);
      return;
    }
    if (!prop || prop->Kind != TTypeKind::tkClass || !prop->GetObj) PropertyError(segment);
    TPersistent* next = prop->GetObj(*target);
    if (!next) PropertyError(segment);
    target = next;
    start = dot + 1;
  }
  FPropName = path.substr(start);
  const TPropInfo* prop = target->ClassType().FindProperty(FPropName);
  if (prop) {
    ReadPropValue(*target, *prop);
    return;
  }
  // FPropName serves as the signal: DefineProperty and DefineBinaryProperty clear it after reading
  // the value. If the name is still there, nobody took the value and the property is unknown.
  target->DefineProperties(*this);
  if (!FPropName.empty()) PropertyError(FPropName);
}

void TReader::ReadPropValue(TPersistent& instance, const TPropInfo& prop) {
  switch (prop.Kind) {
    // Skipping the value keeps the stream in step for the next property.
    case TTypeKind::tkUnknown: SkipValue(); return;
    case TTypeKind::tkInteger:
      if (NextValue() == TValueType::vaIdent) {
        AnsiString ident = ReadIdent();
        int32_t value = 0;
        if (!prop.IdentMap || !prop.IdentMap->IdentToInt(ident, value)) PropValueError();
        prop.SetOrd(instance, value);
      } else {
        prop.SetOrd(instance, ReadInteger());
      }
      return;
    // The cast keeps characters from 0x80 up positive: 0x82 is stored as 130.
    case TTypeKind::tkChar: prop.SetOrd(instance, static_cast<unsigned char>(ReadChar())); return;
    case TTypeKind::tkEnumeration: {
      int32_t value = prop.EnumType->ValueOf(ReadIdent());
      // A result below MinValue is treated as an unknown name.
      if (value < prop.EnumType->MinValue) PropValueError();
      prop.SetOrd(instance, value);
      return;
    }
    case TTypeKind::tkSet: {
      CheckValue(TValueType::vaSet);
      uint32_t bits = 0;
      for (AnsiString name = ReadStr(); !name.empty(); name = ReadStr()) {
        // Bits count from MinValue: with a minimum of 1, the value 3 sets bit 2, which adds 4. The
        // mask has 32 bits, so higher positions are refused.
        int32_t bit = prop.EnumType->ValueOf(name) - prop.EnumType->MinValue;
        if (prop.EnumType->ValueOf(name) < prop.EnumType->MinValue || bit > 31) {
          // Reads the remaining names first, so that the stream stands after the set when the
          // exception is raised.
          SkipSetBody();
          PropValueError();
        }
        bits |= 1u << bit;
      }
      prop.SetOrd(instance, static_cast<int64_t>(bits));
      return;
    }
    case TTypeKind::tkInt64: prop.SetOrd(instance, ReadInt64()); return;
    case TTypeKind::tkFloat: prop.SetFloat(instance, ReadFloat()); return;
    case TTypeKind::tkString: prop.SetStr(instance, ReadString()); return;
    case TTypeKind::tkWString: prop.SetWide(instance, ReadWideString()); return;
    case TTypeKind::tkMethod:
      // Methods are kept by name; nil becomes an empty one.
      if (NextValue() == TValueType::vaNil) {
        ReadValue();
        prop.SetStr(instance, AnsiString());
      } else {
        prop.SetStr(instance, ReadIdent());
      }
      return;
    case TTypeKind::tkClass:
      switch (NextValue()) {
        case TValueType::vaNil:
          ReadValue();
          if (!prop.SetObj) PropValueError();
          prop.SetObj(instance, nullptr);
          return;
        case TValueType::vaCollection: {
          ReadValue();
          // The collection the object already holds is filled in place, not replaced.
          auto* collection = dynamic_cast<TCollection*>(prop.GetObj(instance));
          if (!collection) PropValueError();
          ReadCollection(*collection);
          return;
        }
        default: {
          AnsiString name = ReadIdent();
          if (!prop.SetObj) PropValueError();
          // During ReadData the name is only noted, since its component may not have been read
          // yet. Without a list it is looked up at once, and a name not found leaves the property
          // alone.
          if (FFixups)
            FFixups->push_back(TFixup{&instance, &prop, name});
          else if (TComponent* found = FindReference(name))
            prop.SetObj(instance, found);
          return;
        }
      }
  }
}

void TReader::ReadStrings(TStrings& strings) {
  ReadListBegin();
  // Each BeginUpdate needs its EndUpdate, on failure too, or the list would stay in its updating
  // state.
  strings.BeginUpdate();
  try {
    strings.Clear();
    while (!EndOfList()) strings.Add(ReadString());
    ReadListEnd();
  } catch (...) {
    strings.EndUpdate();
    throw;
  }
  strings.EndUpdate();
}

void TReader::ReadCollection(TCollection& collection) {
  // Comes before BeginUpdate, so exceeding the depth limit leaves no update open.
  Enter();
  DepthGuard guard{FDepth};
  collection.BeginUpdate();
  try {
    // An empty list in the stream keeps the existing items; otherwise they are replaced.
    if (!EndOfList()) collection.Clear();
    while (!EndOfList()) {
      // The integer in front of an item is read and dropped; items take the order of the stream.
      if (IsIntegerValue(NextValue())) ReadInteger();
      TCollectionItem* item = collection.Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(*item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    collection.EndUpdate();
    throw;
  }
  collection.EndUpdate();
}

// Names are looked up from the root: "Owner" or the root's own name means the root, a plain name
// one of its components. "Frame1.Button1" finds Frame1 first and then Button1 inside it, and
// "Frame1.Owner" gives Frame1 itself.
TComponent* TReader::FindReference(const AnsiString& name) {
  TComponent* root = FLookupRoot;
  if (!root) return nullptr;
  auto inRoot = [root](const AnsiString& n) -> TComponent* {
    // Without the test for an empty name, an empty reference would match an unnamed root.
    if (vn::SameIdent(n, "Owner") || (!root->Name().empty() && vn::SameIdent(n, root->Name()))) return root;
    return root->FindComponent(n);
  };
  std::size_t dot = name.find('.');
  if (dot == AnsiString::npos) return inRoot(name);
  TComponent* first = inRoot(name.substr(0, dot));
  AnsiString rest = name.substr(dot + 1);
  if (!first) return nullptr;
  if (vn::SameIdent(rest, "Owner")) return first;
  return first->FindComponent(rest);
}

void TReader::FixupReferences() {
  // Names outside the root stay unresolved, leaving the property unset.
  for (const TFixup& f : *FFixups)
    if (TComponent* found = FindReference(f.Name)) f.Prop->SetObj(*f.Instance, found);
}

// Called back from DefineProperties for each property an object offers; only the one named in
// FPropName reads. Clearing the name afterwards tells ReadProperty that the value was taken.
void TReader::DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc&, bool) {
  if (!readData || !vn::SameIdent(name, FPropName)) return;
  readData(*this);
  FPropName.clear();
}

void TReader::DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc&, bool) {
  if (!readData || !vn::SameIdent(name, FPropName)) return;
  CheckValue(TValueType::vaBinary);
  int32_t count = GetLE<int32_t>(*this);
  NeedBytes(count);
  // The handler gets its own copy, so it cannot read past the property, and the reader moves on by
  // exactly count bytes however much the handler uses.
  TMemoryStream data;
  data.SetSize(count);
  Read(data.Memory(), count);
  data.SetPosition(0);
  readData(data);
  FPropName.clear();
}

// With a null instance the caller receives a new component and owns it. The reader's destructor
// moves the stream back over unread buffered bytes, so it ends up right behind the component.
TComponent* ReadComponentFromStream(TStream& stream, TComponent* instance) {
  TReader reader(stream, 4096);
  return reader.ReadRootComponent(instance);
}
