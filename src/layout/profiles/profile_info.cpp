/*
 * Stores address profiles as binary records and converts them to and from an older component form.
 * A record is a 19-byte head (the GUID and three flag bytes), a 32-bit length with the value text,
 * and then the pictures whose flags are set. SaveToStream writes these parts in that order;
 * ReadText takes back everything before the pictures, and LoadFromStream carries on from there. A
 * field's number is its position in the list from GetFieldNamesByNumber, and both forms and both
 * conversions depend on that one order.
 */
#include "layout/profiles/profile_info.h"

#include <algorithm>
#include <cstring>

#include "base/japanese_conversion.h"
#include "base/picture_utils.h"
#include "base/zlib_container.h"
#include "layout/profiles/profile_fields.h"
#include "platform/classes/filer.h"
#include "platform/rtl/little_endian.h"

VN_PUBLISHED(TProfileInfo2) {}

VN_PUBLISHED(TProfileItem) {
  p.String("FieldName", &TProfileItem::FieldName, &TProfileItem::SetFieldName);
  p.Strings("Info", static_cast<const TStringList& (TProfileItem::*)() const>(&TProfileItem::Info));
}

VN_PUBLISHED(TProfileInfo) {
  p.Object("Items", static_cast<const TCollection& (TProfileInfo::*)() const>(&TProfileInfo::Items));
}

namespace {

constexpr int kGuidSize = 16;

// The byte order is fixed, whatever the machine: D1 = 0x01020304 is stored as 04 03 02 01.
// GuidFromBytes must mirror this layout, which both the record head and the component's GUID
// property use.
void GuidToBytes(const GUID& g, uint8_t* b) {
  vn::StoreLE32(b, g.D1);
  vn::StoreLE16(b + 4, g.D2);
  vn::StoreLE16(b + 6, g.D3);
  std::memcpy(b + 8, g.D4, 8);
}

GUID GuidFromBytes(const uint8_t* b) {
  GUID g;
  g.D1 = vn::LoadLE32(b);
  g.D2 = vn::LoadLE16(b + 4);
  g.D3 = vn::LoadLE16(b + 6);
  std::memcpy(g.D4, b + 8, 8);
  return g;
}

int64_t Remaining(TStream& Stream) { return Stream.Size() - Stream.Position(); }

constexpr int kPictureLevel = 3;  // the container's highest level

// Plain or inside a zlib container, told apart by the container header.
void ReadPicture(TStream& Stream, TPictureEx& Picture) {
  int32_t size = 0;
  // The plain branch loads from the same stream, so it relies on a failed header check leaving the
  // position at the picture's first byte.
  if (!ReadZLIBHeader(Stream, size)) {
    Picture.LoadFromStream(Stream);
    return;
  }
  TMemoryStream unpacked;
  ZLIBDecompressStream(Stream, unpacked, size);
  // Unpacking leaves the memory stream at its end, and the picture reads from the current
  // position.
  unpacked.SetPosition(0);
  Picture.LoadFromStream(unpacked);
}

}  // namespace

TProfileInfo2::TProfileInfo2()
    : FGuid(CreateGUID()),
      FFacePicture(std::make_unique<TPictureEx>()),
      FMarkPicture(std::make_unique<TPictureEx>()) {
  // The record owns both pictures, so the captured pointer stays valid for as long as they can
  // call it. Value lines have no such handler: SetValue marks the record modified, while edits
  // through GetValues() do not.
  auto modified = [this](TObject*) { FModified = true; };
  FFacePicture->SetOnChange(modified);
  FMarkPicture->SetOnChange(modified);
}

TProfileInfo2::~TProfileInfo2() = default;

void TProfileInfo2::InitFields() { GetFieldNamesByNumber(FValues); }

void TProfileInfo2::SetValue(int FieldNo, const AnsiString& Value) {
  FValues.SetStrings(FieldNo, Value);
  FModified = true;
}

void TProfileInfo2::CopyContents(const TProfileInfo2& Source) {
  FValues.Assign(Source.FValues);
  FFacePicture->Assign(Source.FFacePicture.get());
  FMarkPicture->Assign(Source.FMarkPicture.get());
  // The flag is copied last, because assigning the pictures can fire their change handler and set
  // it to true.
  FModified = Source.FModified;
}

void TProfileInfo2::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TProfileInfo2*>(Source);
  if (!other || other == this) return;
  FGuid = other->FGuid;
  CopyContents(*other);
}

void TProfileInfo2::AssignContents(const TProfileInfo2& Source) {
  if (&Source != this) CopyContents(Source);
}

void TProfileInfo2::SaveToStream(TStream& Stream) const {
  uint8_t head[kGuidSize + 3];
  GuidToBytes(FGuid, head);
  // Byte 16 announces the value text. When it is 0, ReadText reads no length and leaves every
  // value empty.
  head[16] = 1;
  const bool face = !IsPictureEmpty(FFacePicture.get());
  const bool mark = !IsPictureEmpty(FMarkPicture.get());
  head[17] = face ? 1 : 0;
  head[18] = mark ? 1 : 0;
  Stream.WriteBuffer(head, sizeof head);
  AnsiString text;
  for (int i = 0; i < FValues.Count(); ++i) {
    const AnsiString value = FValues[i];
    // Only control bytes, 127 and backslashes can change; most values have none.
    const bool plain = std::none_of(value.begin(), value.end(), [](char c) {
      return static_cast<unsigned char>(c) < 32 || c == 127 || c == '\\';
    });
    // A raw line break inside a value would split it and shift all later field numbers, and a raw
    // backslash would be read back as an escape. An empty value still takes its own line: "Ann"
    // followed by an empty value gives 7 bytes, three letters and two CR LF pairs.
    text += plain ? value : EscapeControlChars(value);
    text += "\r\n";
  }
  const auto n = static_cast<int32_t>(text.size());
  Stream.WriteBuffer(&n, sizeof n);
  Stream.WriteBuffer(text.data(), n);
  if (face) WritePicture(Stream, *FFacePicture);
  if (mark) WritePicture(Stream, *FMarkPicture);
}

void TProfileInfo2::WritePicture(TStream& Stream, const TPictureEx& Picture) const {
  if (!FCompressPictures) {
    Picture.SaveToStream(Stream);
    return;
  }
  // The container is built from a finished stream, so the picture is saved to memory first.
  // ReadPicture recognises either form by itself, so the setting need not be stored in the record.
  TMemoryStream form;
  Picture.SaveToStream(form);
  if (form.Size() == 0) return;
  form.SetPosition(0);
  ZLIBCompressStream(form, Stream, kPictureLevel);
}

// Leaves the stream just behind the value text, where the first picture begins, and hands out the
// picture flags for the caller to act on. A stream of exactly 16 bytes yields the GUID, no
// pictures, empty values and the result true.
bool TProfileInfo2::ReadText(TStream& Stream, bool& HasFace, bool& HasMark) {
  // Every field empty first, as the plain names emptied line by line would be.
  const int before = kProfileFieldCount;
  vn::UpdateScope update(FValues);
  FValues.Clear();
  for (int i = 0; i < before; ++i) FValues.Add(AnsiString());
  if (Remaining(Stream) >= kGuidSize) {
    uint8_t b[kGuidSize];
    Stream.ReadBuffer(b, kGuidSize);
    FGuid = GuidFromBytes(b);
  }
  uint8_t flags[3] = {0, 0, 0};
  if (Remaining(Stream) >= 3) Stream.ReadBuffer(flags, 3);
  HasFace = flags[1] != 0;
  HasMark = flags[2] != 0;
  if (!flags[0]) return true;

  int32_t n = 0;
  // The length is checked before the buffer is made, because a negative one would turn into a huge
  // unsigned size.
  Stream.ReadBuffer(&n, sizeof n);
  if (n < 0 || n > Remaining(Stream))
    throw EReadError("Profile record announces " + std::to_string(n) + " bytes of values");
  AnsiString text(static_cast<std::size_t>(n), '\0');
  Stream.ReadBuffer(text.data(), n);
  // Text ends at the first zero byte, but all n bytes have already been consumed, so the pictures
  // behind it are still found.
  if (const auto zero = text.find('\0'); zero != AnsiString::npos) text.resize(zero);
  // Lines end at CR, LF or CR LF; a final break adds no line. Only a line
  // with a backslash can hold an escape.
  FValues.Clear();
  // An empty line is kept as an empty value: "a", CR LF, CR LF, "b" gives the three lines "a", ""
  // and "b".
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view line(text.data() + i, end - i);
    FValues.Add(line.find('\\') == line.npos ? AnsiString(line) : UnescapeControlChars(AnsiString(line)));
    i = end;
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  bool current = true;
  // Inserting at 1 and then at 0 moves old field 0 to number 1 and old field 1 to number 3: lines
  // A, B, C become "", A, "", B, C.
  if (FValues.Count() < before) {
    // The older form lacked fields 0 and 2.
    FValues.Insert(FValues.Count() >= 1 ? 1 : 0, AnsiString());
    FValues.Insert(0, AnsiString());
    // A record cut shorter still must answer every field number.
    while (FValues.Count() < before) FValues.Add(AnsiString());
    current = false;
  }
  return current;
}

bool TProfileInfo2::LoadTextFromStream(TStream& Stream) {
  bool face = false, mark = false;
  return ReadText(Stream, face, mark);
}

bool TProfileInfo2::LoadFromStream(TStream& Stream) {
  bool face = false, mark = false;
  const bool current = ReadText(Stream, face, mark);
  // The face comes before the mark, as SaveToStream wrote them. A picture the record lacks is
  // cleared, so that nothing from an earlier load remains.
  for (auto [present, picture] : {std::pair{face, FFacePicture.get()}, std::pair{mark, FMarkPicture.get()}}) {
    if (present)
      ReadPicture(Stream, *picture);
    else if (picture->Graphic())
      picture->SetGraphic(nullptr);
  }
  return current;
}

// ---- the older component form ----

void TProfileItem::Assign(const TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TProfileItem*>(Source)) {
    FFieldName = other->FFieldName;
    FInfo.Assign(other->FInfo);
    return;
  }
  TCollectionItem::Assign(Source);
}

TProfileInfo::TProfileInfo(TComponent* Owner)
    : TComponent(Owner), FItems(this, TProfileItem::StaticClass()), FGuid(CreateGUID()) {
  EnsureFieldItems();
}

TProfileInfo::~TProfileInfo() = default;

void TProfileInfo::EnsureFieldItems() {
  TStringList names;
  GetFieldNamesByNumber(names);
  FItems.BeginUpdate();
  // The cast holds because FItems was constructed with TProfileItem as its item class. Names are
  // added in field order, which makes an item's index its field number.
  for (int i = 0; i < names.Count(); ++i) static_cast<TProfileItem*>(FItems.Add())->SetFieldName(names[i]);
  FItems.EndUpdate();
}

void TProfileInfo::DefineProperties(TFiler& Filer) {
  TComponent::DefineProperties(Filer);
  // The GUID is not among the published properties, so it travels as binary data; the final true
  // has it written every time.
  Filer.DefineBinaryProperty(
      "GUID",
      [this](TStream& s) {
        uint8_t b[kGuidSize];
        s.ReadBuffer(b, kGuidSize);
        FGuid = GuidFromBytes(b);
      },
      [this](TStream& s) {
        uint8_t b[kGuidSize];
        GuidToBytes(FGuid, b);
        s.WriteBuffer(b, kGuidSize);
      },
      true);
}

void ProfileToLegacy(const TProfileInfo2& Record, TProfileInfo& Legacy) {
  TStringList names;
  GetFieldNamesByNumber(names);
  TCollection& items = Legacy.Items();
  items.BeginUpdate();
  items.Clear();
  for (int i = 0; i < names.Count(); ++i) {
    auto* item = static_cast<TProfileItem*>(items.Add());
    item->SetFieldName(names[i]);
    // A record with fewer lines than there are names leaves the remaining items without a value.
    // An empty value adds no line, which ProfileFromLegacy turns back into an empty string.
    if (i < Record.GetValueCount() && !Record.GetValue(i).empty()) item->Info().Add(Record.GetValue(i));
  }
  items.EndUpdate();
}

void ProfileFromLegacy(const TProfileInfo& Legacy, TProfileInfo2& Record) {
  // This call only sets the number of lines; the loop overwrites each name with a value. If Legacy
  // runs out of items the exception leaves the later lines holding names and the GUID unchanged.
  // Pictures and the Modified flag are not touched by the conversion.
  Record.InitFields();
  TStringList& values = Record.GetValues();
  for (int i = 0; i < values.Count(); ++i) {
    if (i >= Legacy.Items().Count()) throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    const TStringList& info = Legacy.Item(i).Info();
    values.SetStrings(i, info.Count() > 0 ? info[0] : AnsiString());
  }
  Record.SetGuid(Legacy.Guid());
}
