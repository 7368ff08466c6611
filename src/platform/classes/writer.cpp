#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/classes/collection.h"
#include "platform/classes/filer.h"
#include "platform/classes/ident_text.h"
#include "platform/rtl/string_list.h"

namespace {

template <class T>
void PutLE(TWriter& w, T value) {
  uint8_t bytes[sizeof(T)];
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof(T));
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  w.Write(bytes, sizeof(T));
}

// Clears a component state flag however the write ends.
struct StateGuard {
  TComponent* Component;
  TComponentState Flag;
  ~StateGuard() { Component->ExcludeState(Flag); }
};

}  // namespace

TFiler::TFiler(TStream& stream, int bufSize)
    : FStream(stream),
      FBuffer(std::make_unique_for_overwrite<uint8_t[]>(static_cast<std::size_t>(std::max(bufSize, 16)))),
      FBufSize(std::max(bufSize, 16)) {}

TWriter::TWriter(TStream& stream, int bufSize) : TFiler(stream, bufSize) {}

TWriter::~TWriter() {
  // WriteRootComponent flushes (and reports) on its own; this only keeps what
  // a caller wrote value by value.
  try {
    FlushBuffer();
  } catch (...) {
  }
}

void TWriter::Write(const void* buffer, int count) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    if (FBufPos == FBufSize) FlushBuffer();
    int n = std::min(count, FBufSize - FBufPos);
    std::memcpy(FBuffer.get() + FBufPos, p, static_cast<std::size_t>(n));
    FBufPos += n;
    p += n;
    count -= n;
  }
}

void TWriter::FlushBuffer() {
  if (FBufPos == 0) return;
  int n = FBufPos;
  FBufPos = 0;
  FStream.WriteBuffer(FBuffer.get(), n);
}

void TWriter::WriteValue(TValueType value) {
  uint8_t b = static_cast<uint8_t>(value);
  Write(&b, 1);
}

void TWriter::WriteSignature() { Write("TPF0", 4); }

void TWriter::WritePrefix(TFilerFlags flags, int childPos) {
  if (flags == 0) return;
  uint8_t b = static_cast<uint8_t>(0xF0 | (flags & 0x0F));
  Write(&b, 1);
  if (flags & ffChildPos) WriteInteger(childPos);
}

void TWriter::WriteInteger(int64_t value) {
  if (value >= -128 && value <= 127) {
    WriteValue(TValueType::vaInt8);
    PutLE(*this, static_cast<int8_t>(value));
  } else if (value >= -32768 && value <= 32767) {
    WriteValue(TValueType::vaInt16);
    PutLE(*this, static_cast<int16_t>(value));
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValue(TValueType::vaInt32);
    PutLE(*this, static_cast<int32_t>(value));
  } else {
    WriteValue(TValueType::vaInt64);
    PutLE(*this, value);
  }
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse); }

void TWriter::WriteChar(char value) { WriteString(AnsiString(1, value)); }

void TWriter::WriteFloat(double value) {
  uint8_t bytes[10];
  vn::DoubleToExtended(value, bytes);
  WriteValue(TValueType::vaExtended);
  Write(bytes, 10);
}

void TWriter::WriteSingle(float value) {
  WriteValue(TValueType::vaSingle);
  PutLE(*this, value);
}

void TWriter::WriteDouble(double value) {
  WriteValue(TValueType::vaDouble);
  PutLE(*this, value);
}

void TWriter::WriteCurrency(double value) {
  WriteValue(TValueType::vaCurrency);
  PutLE(*this, static_cast<int64_t>(std::nearbyint(value * 10000.0)));
}

void TWriter::WriteDate(double value) {
  WriteValue(TValueType::vaDate);
  PutLE(*this, value);
}

void TWriter::WriteString(const AnsiString& value) {
  if (value.size() <= 255) {
    WriteValue(TValueType::vaString);
    uint8_t n = static_cast<uint8_t>(value.size());
    Write(&n, 1);
  } else {
    if (value.size() > INT32_MAX) throw EWriteError("String too long");
    WriteValue(TValueType::vaLString);
    PutLE(*this, static_cast<int32_t>(value.size()));
  }
  Write(value.data(), static_cast<int>(value.size()));
}

void TWriter::WriteWideString(const WideString& value) {
  if (value.size() > INT32_MAX / 2) throw EWriteError("String too long");
  WriteValue(TValueType::vaWString);
  PutLE(*this, static_cast<int32_t>(value.size()));
  for (char16_t c : value) PutLE(*this, static_cast<uint16_t>(c));
}

void TWriter::WriteUTF8Str(const std::string& utf8) {
  if (utf8.size() > INT32_MAX) throw EWriteError("String too long");
  WriteValue(TValueType::vaUTF8String);
  PutLE(*this, static_cast<int32_t>(utf8.size()));
  Write(utf8.data(), static_cast<int>(utf8.size()));
}

void TWriter::WriteIdent(const AnsiString& ident) {
  if (vn::SameIdent(ident, "False")) {
    WriteValue(TValueType::vaFalse);
  } else if (vn::SameIdent(ident, "True")) {
    WriteValue(TValueType::vaTrue);
  } else if (vn::SameIdent(ident, "Null")) {
    WriteValue(TValueType::vaNull);
  } else if (vn::SameIdent(ident, "nil")) {
    WriteValue(TValueType::vaNil);
  } else {
    WriteValue(TValueType::vaIdent);
    WriteStr(ident);
  }
}

void TWriter::WriteStr(const AnsiString& value) {
  uint8_t n = static_cast<uint8_t>(std::min<std::size_t>(value.size(), 255));
  Write(&n, 1);
  Write(value.data(), n);
}

void TWriter::WriteRootComponent(TComponent* root) {
  FRoot = root;
  FLookupRoot = root;
  WriteSignature();
  WriteComponent(root);
  FlushBuffer();
}

void TWriter::WriteComponent(TComponent* component) {
  component->IncludeState(csWriting);
  StateGuard guard{component, csWriting};
  TComponent* oldLookupRoot = FLookupRoot;
  TFilerFlags flags = (component->ComponentState() & csInline) ? ffInline : 0;
  WritePrefix(flags, 0);
  WriteStr(component->ClassName());
  WriteStr(component->Name());
  WriteProperties(*component);
  WriteListEnd();
  if (flags & ffInline) FLookupRoot = component;
  component->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
  FLookupRoot = oldLookupRoot;
  WriteListEnd();
}

void TWriter::WriteProperties(const TPersistent& instance) {
  for (const TPropInfo& prop : instance.ClassType().Properties())
    if (!prop.Legacy && prop.IsStored(instance)) WriteProperty(instance, prop);
  const_cast<TPersistent&>(instance).DefineProperties(*this);
}

void TWriter::WritePropName(const AnsiString& name) { WriteStr(FPropPath + name); }

AnsiString TWriter::ReferenceName(const TComponent* component) const {
  if (component->Owner() == FLookupRoot) return component->Name();
  if (component == FLookupRoot) return "Owner";
  if (component->Owner() && !component->Owner()->Name().empty() && !component->Name().empty())
    return component->Owner()->Name() + "." + component->Name();
  if (!component->Name().empty()) return component->Name() + ".Owner";
  return AnsiString();
}

void TWriter::WriteProperty(const TPersistent& instance, const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet: {
      const int32_t value = static_cast<int32_t>(prop.GetOrd(instance));
      if (prop.Default && value == static_cast<int32_t>(*prop.Default)) return;
      if (prop.Kind == TTypeKind::tkEnumeration) {
        AnsiString ident = prop.EnumType->NameOf(value);
        if (ident.empty()) throw EWriteError("Invalid property value: " + prop.Name);
        WritePropName(prop.Name);
        WriteIdent(ident);
        return;
      }
      WritePropName(prop.Name);
      if (prop.Kind == TTypeKind::tkChar) {
        WriteChar(static_cast<char>(value));
      } else if (prop.Kind == TTypeKind::tkSet) {
        WriteValue(TValueType::vaSet);
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < 32; ++i)
          if (bits & (1u << i)) {
            AnsiString name = prop.EnumType->NameOf(prop.EnumType->MinValue + i);
            if (!name.empty()) WriteStr(name);
          }
        WriteStr(AnsiString());
      } else {
        AnsiString ident;
        if (prop.IdentMap && prop.IdentMap->IntToIdent(value, ident))
          WriteIdent(ident);
        else
          WriteInteger(value);
      }
      return;
    }
    case TTypeKind::tkInt64: {
      const int64_t value = prop.GetOrd(instance);
      if (value == prop.Default.value_or(0)) return;
      WritePropName(prop.Name);
      WriteInteger(value);
      return;
    }
    case TTypeKind::tkFloat: {
      const double value = prop.GetFloat(instance);
      if (value == 0) return;
      WritePropName(prop.Name);
      if (prop.IsDate)
        WriteDate(value);
      else if (prop.FloatType == TFloatType::ftSingle)
        WriteSingle(static_cast<float>(value));
      else if (prop.FloatType == TFloatType::ftCurrency)
        WriteCurrency(value);
      else
        WriteFloat(value);
      return;
    }
    case TTypeKind::tkString: {
      AnsiString value = prop.GetStr(instance);
      if (value.empty()) return;
      WritePropName(prop.Name);
      WriteString(value);
      return;
    }
    case TTypeKind::tkWString: {
      WideString value = prop.GetWide(instance);
      if (value.empty()) return;
      WritePropName(prop.Name);
      WriteWideString(value);
      return;
    }
    case TTypeKind::tkMethod: {
      AnsiString value = prop.GetStr(instance);
      if (value.empty()) return;
      WritePropName(prop.Name);
      WriteIdent(value);
      return;
    }
    case TTypeKind::tkClass: {
      if (prop.IsStrings) {
        TStrings* strings = prop.GetStrings(instance);
        if (!strings || strings->Count() == 0) return;
        WritePropName(prop.Name + ".Strings");
        WriteListBegin();
        for (int i = 0; i < strings->Count(); ++i) WriteString(strings->Strings(i));
        WriteListEnd();
        return;
      }
      TPersistent* value = prop.GetObj(instance);
      if (!value) return;
      auto* component = dynamic_cast<TComponent*>(value);
      if (component && !(component->ComponentStyle() & csSubComponent)) {
        // An unnamed component gives an empty name, which no reader resolves.
        AnsiString name = ReferenceName(component);
        WritePropName(prop.Name);
        WriteIdent(name);
        return;
      }
      AnsiString savedPath = FPropPath;
      if (auto* collection = dynamic_cast<const TCollection*>(value)) {
        WritePropName(prop.Name);
        WriteCollection(collection);
        return;
      }
      FPropPath += prop.Name + ".";
      try {
        WriteProperties(*value);
      } catch (...) {
        FPropPath = savedPath;
        throw;
      }
      FPropPath = savedPath;
      return;
    }
    case TTypeKind::tkUnknown: return;
  }
}

void TWriter::WriteCollection(const TCollection* collection) {
  WriteValue(TValueType::vaCollection);
  if (collection) {
    AnsiString savedPath = FPropPath;
    FPropPath.clear();
    try {
      for (int i = 0; i < collection->Count(); ++i) {
        WriteListBegin();
        WriteProperties(*collection->Items(i));
        WriteListEnd();
      }
    } catch (...) {
      FPropPath = savedPath;
      throw;
    }
    FPropPath = savedPath;
  }
  WriteListEnd();
}

void TWriter::DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc& writeData,
                             bool hasData) {
  if (!hasData || !writeData) return;
  WritePropName(name);
  writeData(*this);
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  if (!hasData || !writeData) return;
  WritePropName(name);
  TMemoryStream data;
  writeData(data);
  if (data.Size() > INT32_MAX) throw EWriteError("Binary property too large: " + name);
  WriteValue(TValueType::vaBinary);
  PutLE(*this, static_cast<int32_t>(data.Size()));
  Write(data.Memory(), static_cast<int>(data.Size()));
}

void WriteComponentToStream(TStream& stream, TComponent* instance) {
  TWriter writer(stream, 4096);
  writer.WriteRootComponent(instance);
}
