#pragma once
// The binary component stream ("TPF0"): values, properties, components.
// TWriter writes a component with its published and defined properties and
// its children; TReader reads it back, checking every length, count and
// nesting depth against the stream. A damaged stream raises EReadError.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/rtl/streams.h"

class TReader;
class TWriter;
class TCollection;

// "Invalid stream format" and kin.
VN_DECLARE_EXCEPTION(EInvalidImage, EReadError)

enum class TValueType : uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble,
};

// Prefix flags in front of a component's class name.
enum TFilerFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };
using TFilerFlags = uint8_t;

class TFiler {
 public:
  using TReaderProc = std::function<void(TReader&)>;
  using TWriterProc = std::function<void(TWriter&)>;
  using TStreamProc = std::function<void(TStream&)>;

  TFiler(TStream& stream, int bufSize);
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;
  virtual ~TFiler() = default;

  // A property kept by its own procedures (readData reads one value, writeData
  // writes one), written when hasData.
  virtual void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                              bool hasData) = 0;
  // A property kept as a block of bytes (vaBinary).
  virtual void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData,
                                    const TStreamProc& writeData, bool hasData) = 0;

  TComponent* Root() const { return FRoot; }
  void SetRoot(TComponent* Value) { FRoot = Value; }
  TComponent* LookupRoot() const { return FLookupRoot; }

 protected:
  TStream& FStream;
  // Bytes are read or written before they are used: no clearing.
  std::unique_ptr<uint8_t[]> FBuffer;
  int FBufSize = 0;
  int FBufPos = 0;
  int FBufEnd = 0;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
};

class TReader : public TFiler {
 public:
  // Hooks: make a component for a class met in the stream (leave it null for
  // the default), and resolve a class name before the registry is asked.
  using TCreateComponentEvent = std::function<void(TReader&, TComponentClass cls, TComponent*& component)>;
  using TFindComponentClassEvent =
      std::function<void(TReader&, const AnsiString& className, TComponentClass& cls)>;

  // Nesting of components, lists and collections the reader accepts.
  static constexpr int MaxDepth = 256;

  explicit TReader(TStream& stream, int bufSize = 4096);
  // Leaves the stream just after what was read.
  ~TReader() override;

  // Reads signature and root; into root when given, else a new instance of
  // the class named in the stream. Then resolves references and calls Loaded.
  TComponent* ReadRootComponent(TComponent* root);
  // One component (prefix, class, name, properties, children) into Owner().
  TComponent* ReadComponent(TComponent* component);
  void ReadSignature();
  void ReadPrefix(TFilerFlags& flags, int& childPos);

  void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList();
  void CheckValue(TValueType value);
  void ReadListBegin();
  void ReadListEnd();
  int32_t ReadInteger();
  int64_t ReadInt64();
  bool ReadBoolean();
  char ReadChar();
  double ReadFloat();     // vaExtended (or an integer)
  float ReadSingle();     // vaSingle (or an integer)
  double ReadDouble();    // vaDouble (or an integer)
  double ReadCurrency();  // vaCurrency (or an integer)
  double ReadDate();      // vaDate (or an integer)
  AnsiString ReadString();
  WideString ReadWideString();
  AnsiString ReadIdent();
  AnsiString ReadStr();  // a short string
  void ReadCollection(TCollection& collection);
  // A list of strings into strings (cleared first).
  void ReadStrings(TStrings& strings);
  void ReadProperty(TPersistent& instance);
  void SkipValue();
  void Read(void* buffer, int count);
  // The stream position of the next unread byte; setting it drops the buffer.
  int64_t Position() const { return FStreamPos - (FBufEnd - FBufPos); }
  void SetPosition(int64_t Value);

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* Value) { FParent = Value; }
  const AnsiString& PropName() const { return FPropName; }
  void SetOnCreateComponent(TCreateComponentEvent Value) { FOnCreateComponent = std::move(Value); }
  void SetOnFindComponentClass(TFindComponentClassEvent Value) { FOnFindComponentClass = std::move(Value); }
  TComponentClass FindComponentClass(const AnsiString& className);
  // A class name that older versions wrote for other data: the resolver looks
  // at the properties still to come and gives the class, or null for the
  // registry's. Registered at start-up, before any reading.
  using TClassResolver = std::function<TComponentClass(TReader&)>;
  static void RegisterClassResolver(const AnsiString& className, TClassResolver resolver);
  // Whether the properties still to come of this component include Name;
  // reads nothing (a damaged list is left for the read proper to report).
  bool NextPropertiesHave(const AnsiString& name);

  // Raises EReadError with the property error text.
  [[noreturn]] void PropertyError(const AnsiString& name);
  [[noreturn]] static void PropValueError();
  [[noreturn]] static void ReadError(const AnsiString& message);

 private:
  struct TFixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    AnsiString Name;
  };
  void ReadData(TComponent& instance);
  void ReadDataInner(TComponent& instance);
  void ReadPropValue(TPersistent& instance, const TPropInfo& prop);
  void SkipSetBody();
  void SkipProperty();
  void SkipBytes(int64_t count);
  int64_t Remaining() const { return FStreamSize - Position(); }
  double ReadNumber(const char* expected);
  // Checks that count bytes can still come (and that count is sane).
  void NeedBytes(int64_t count);
  uint8_t ReadByte();
  void ReadBuffered(void* buffer, int count);
  void FillBuffer();
  void FixupReferences();
  TComponent* FindReference(const AnsiString& name);
  void Enter();
  void Leave() { --FDepth; }

  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  AnsiString FPropName;
  std::vector<TFixup>* FFixups = nullptr;
  std::vector<TComponent*>* FLoaded = nullptr;
  TCreateComponentEvent FOnCreateComponent;
  TFindComponentClassEvent FOnFindComponentClass;
  int FDepth = 0;
  int64_t FStreamSize = 0;
  int64_t FStreamPos = 0;  // of the stream, after the buffered bytes
};

class TWriter : public TFiler {
 public:
  explicit TWriter(TStream& stream, int bufSize = 4096);
  // Flushes what is still buffered.
  ~TWriter() override;

  // Signature, then root as the root component with its children.
  void WriteRootComponent(TComponent* root);
  void WriteComponent(TComponent* component);
  void WriteSignature();
  void WritePrefix(TFilerFlags flags, int childPos);
  void WriteProperties(const TPersistent& instance);

  void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

  void WriteValue(TValueType value);
  void WriteListBegin() { WriteValue(TValueType::vaList); }
  void WriteListEnd() { WriteValue(TValueType::vaNull); }
  // The smallest of Int8, Int16, Int32 (Int64 beyond).
  void WriteInteger(int64_t value);
  void WriteBoolean(bool value);
  void WriteChar(char value);
  void WriteFloat(double value);  // vaExtended
  void WriteSingle(float value);
  void WriteDouble(double value);
  void WriteCurrency(double value);
  void WriteDate(double value);
  // vaString up to 255 bytes, vaLString beyond.
  void WriteString(const AnsiString& value);
  void WriteWideString(const WideString& value);
  void WriteUTF8Str(const std::string& utf8);
  // "False", "True", "nil" and "Null" as their own value types.
  void WriteIdent(const AnsiString& ident);
  void WriteStr(const AnsiString& value);  // a short string
  void WriteCollection(const TCollection* collection);
  void Write(const void* buffer, int count);
  void FlushBuffer();

 private:
  void WriteProperty(const TPersistent& instance, const TPropInfo& prop);
  void WritePropName(const AnsiString& name);
  AnsiString ReferenceName(const TComponent* component) const;

  AnsiString FPropPath;
};

// Whole components in a stream (signature, root, children).
void WriteComponentToStream(TStream& stream, TComponent* instance);
TComponent* ReadComponentFromStream(TStream& stream, TComponent* instance);

namespace vn {
// 80-bit extended <-> double, in software (little-endian, 10 bytes).
double ExtendedToDouble(const uint8_t bytes[10]);
void DoubleToExtended(double value, uint8_t bytes[10]);
}  // namespace vn
