/*
 * Builds the text of a contact, bookmark or free-text record and draws it, or raw bytes given
 * directly, as a QR symbol on a layout page. The text builders are plain functions that return an
 * empty string when no field is filled. TLOQRCode passes data and options to its encoder object
 * and keeps one rotated picture, which has to be dropped whenever the symbol or the angle changes.
 * TLOProfileQR derives the data from its fields: RebuildText picks a builder, hands the bytes to
 * the encoder and ends in CodeChanged. Painting checks first that the data fits, then draws
 * directly at angle 0 or through the kept picture.
 */
#include "layout/symbols/qr_objects.h"

#include <algorithm>
#include <bit>

#include "layout/profiles/profile_info.h"
#include "layout/objects/rotated_rect.h"
#include "graphics/bitmap_rotation.h"
#include "graphics/formats/safe_bitmap.h"
#include "platform/classes/filer.h"
#include "base/japanese_conversion.h"
#include "base/macro_strings.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/str_utils.h"

// Steps by whole characters, since the second byte of a Shift-JIS pair can equal the backslash and
// an escape put before it would split the character. "a;b" becomes "a\;b".
AnsiString EscapeMECardValue(const AnsiString& S) {
  AnsiString r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size();) {
    const size_t n = vn::SjisCharLen(S, i);
    if (n == 1 && (S[i] == ',' || S[i] == ':' || S[i] == ';' || S[i] == '\\')) r += '\\';
    r.append(S, i, n);
    i += n;
  }
  return r;
}

// Cuts at the first blank only: "Yamada Taro Jr" gives "Yamada" and "Taro Jr". With fewer than two
// pieces it returns false and leaves First and Rest untouched. Both results are already escaped,
// so the caller must not escape them again.
bool SplitNameAtBlank(const AnsiString& S, AnsiString& First, AnsiString& Rest) {
  auto pieces = SplitTokens(Trim(S), " ");
  if (pieces->Count() < 2) return false;
  AnsiString rest = pieces->Strings(1);
  for (int i = 2; i < pieces->Count(); ++i) rest += " " + pieces->Strings(i);
  First = EscapeMECardValue(pieces->Strings(0));
  Rest = EscapeMECardValue(rest);
  return true;
}

// The test runs on an upper-case copy, so a scheme in any case is recognised, while the address
// itself comes back with its letters as entered.
AnsiString EnsureURLScheme(const AnsiString& U) {
  const AnsiString upper = UpperCase(U);
  if (upper.starts_with("HTTP://") || upper.starts_with("HTTPS://")) return U;
  return "http://" + U;
}

namespace {

// Both text builders take the reading from here, so the conversion flag holds for either format
// and the stored reading stays as entered.
AnsiString Reading(const TProfileQRTexts& T) {
  return T.QRFuriganaHankaku ? ZenToHan(T.QRFurigana) : T.QRFurigana;
}

// "Key:" value ";" for a value that is there; a split name as first,rest.
void AddName(AnsiString& parts, const char* key, const AnsiString& value, bool split) {
  // Empty values add nothing at all, not even the key; the builders rely on this when they test
  // parts to see whether any field was filled.
  if (value.empty()) return;
  AnsiString first, rest;
  // The comma added here must be the only bare one, as it separates the two names; commas inside
  // them were escaped by the split. "Yamada Taro" under "N:" gives "N:Yamada,Taro;".
  if (split && SplitNameAtBlank(value, first, rest))
    parts += key + first + "," + rest + ";";
  else
    parts += key + EscapeMECardValue(value) + ";";
}

void AddEscaped(AnsiString& parts, const char* key, const AnsiString& value) {
  if (!value.empty()) parts += key + EscapeMECardValue(value) + ";";
}

// The value goes in unescaped, because a line end closes the field here and not a semicolon.
void AddLine(AnsiString& parts, const char* key, const AnsiString& value) {
  if (!value.empty()) parts += key + value + "\r\n";
}

}  // namespace

// Every field closes with its own semicolon and the record adds one more: name "A" and telephone
// "1" give "MECARD:N:A;TEL:1;;". With no field filled the result is empty, not a bare header.
AnsiString BuildMECardText(const TProfileQRTexts& T) {
  AnsiString parts;
  switch (T.QRKind) {
    case prqkTel:
      AddName(parts, "N:", T.QRName, T.QRNameCommaDevide);
      AddName(parts, "SOUND:", Reading(T), T.QRNameCommaDevide);
      AddEscaped(parts, "TEL:", T.QRTel1);
      AddEscaped(parts, "TEL:", T.QRTel2);
      AddEscaped(parts, "EMAIL:", T.QREmail1);
      AddEscaped(parts, "EMAIL:", T.QREmail2);
      AddEscaped(parts, "URL:", T.QRUrl);
      AddEscaped(parts, "NICKNAME:", T.QRNickName);
      return parts.empty() ? parts : "MECARD:" + parts + ";";
    case prqkURL:
      AddEscaped(parts, "TITLE:", T.QRUrlTitle);
      AddEscaped(parts, "URL:", T.QRUrl);
      return parts.empty() ? parts : "MEBKM:" + parts + ";";
    case prqkTEXT: return T.QRText;
  }
  return {};
}

// One field per line under a header line: name "A" alone gives "MEMORY:", a line end, "NAME1:A"
// and a line end. The comma option for names is not consulted in this format.
AnsiString BuildMemoryText(const TProfileQRTexts& T) {
  AnsiString parts;
  switch (T.QRKind) {
    case prqkTel:
      AddLine(parts, "NAME1:", T.QRName);
      AddLine(parts, "NAME2:", Reading(T));
      AddLine(parts, "TEL1:", T.QRTel1);
      AddLine(parts, "TEL2:", T.QRTel2);
      AddLine(parts, "MAIL1:", T.QREmail1);
      AddLine(parts, "MAIL2:", T.QREmail2);
      return parts.empty() ? parts : "MEMORY:\r\n" + parts;
    // Emptiness is tested first, since EnsureURLScheme would turn an empty address into a bare
    // scheme. The width conversion comes before the scheme test, which therefore sees the
    // converted characters.
    case prqkURL: return T.QRUrl.empty() ? AnsiString() : EnsureURLScheme(ZenToHan(T.QRUrl));
    case prqkTEXT: return T.QRText;
  }
  return {};
}

using namespace vn::layout;

// GUIDs and counts are stored in the host's memory order.
static_assert(sizeof(GUID) == 16 && std::endian::native == std::endian::little);

namespace {
// The published accessors cast between int and enum, so the position of each name has to equal its
// enum value.
const TEnumInfo ProfileQRTypeInfo{"TProfileQRType", {"prqtDoCoMo", "qrptVodafone", "qrptAU"}};
const TEnumInfo ProfileQRKindInfo{"TProfileQRKind", {"prqkTel", "prqkURL", "prqkTEXT"}};

// The rotated rendering keeps within this many pixels a side; it is
// stretched into the bounds anyway, and a damaged size must not allocate
// gigabytes.
constexpr int kMaxRenderSide = 4096;
}  // namespace

VN_PUBLISHED(TLOQRCode) {
  p.Integer("Angle", &TLOQRCode::Angle, &TLOQRCode::SetAngle);
  p.Char(
      "EncodeMode", [](const TLOQRCode& o) { return const_cast<TLOQRCode&>(o).EncodeMode(); },
      &TLOQRCode::SetEncodeMode);
  p.Bool("AutoEncodeMode", &TLOQRCode::AutoEncodeMode, &TLOQRCode::SetAutoEncodeMode);
  p.Integer(
      "Version", [](const TLOQRCode& o) { return const_cast<TLOQRCode&>(o).Version(); }, &TLOQRCode::SetVersion);
  p.Bool("AutoVersion", &TLOQRCode::AutoVersion, &TLOQRCode::SetAutoVersion);
  p.Integer("MaskNo", &TLOQRCode::MaskNo, &TLOQRCode::SetMaskNo);
  p.Bool("AutoMask", &TLOQRCode::AutoMask, &TLOQRCode::SetAutoMask);
  p.Char("ErrorCorrectLevel", &TLOQRCode::ErrorCorrectLevel, &TLOQRCode::SetErrorCorrectLevel);
  p.Integer("Mergin", &TLOQRCode::Mergin, &TLOQRCode::SetMergin);
}

TLOQRCode::TLOQRCode(TComponent* AOwner) : TLORectBase(AOwner), FRenderCache(std::make_unique<TPictureEx>()) {
  // Set through the method and not the field, so the rotation centre starts in the middle, at
  // (100, 100).
  SetObjectRect({0, 0, 200, 200});
}

TLOQRCode::~TLOQRCode() = default;

bool TLOQRCode::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDORotate>(this, iid, obj) || TLORectBase::GetInterface(iid, obj);
}

// Rewound so that a caller reads from the first byte. This is the encoder's own stream: bytes
// written into it directly bypass CodeChanged, so new data belongs in SetData.
TStream& TLOQRCode::Data() {
  FQRCode.Data().SetPosition(0);
  return FQRCode.Data();
}

// EnsureRotatedPicture keeps whatever picture it finds, so without the reset a turned symbol would
// go on showing the old modules.
void TLOQRCode::CodeChanged() {
  FRenderCache->SetGraphic(nullptr);
  Changed();
  Invalidate();
}

void TLOQRCode::SetData(TStream& Value) {
  FQRCode.SetData(Value);
  CodeChanged();
}

// The encoder gets the value before CodeChanged runs. There is no test for an equal value, so each
// assignment drops the rotated picture.
#define VN_QR_SETTER(Name, Type)          \
  void TLOQRCode::Set##Name(Type Value) { \
    FQRCode.Set##Name(Value);             \
    CodeChanged();                        \
  }
VN_QR_SETTER(EncodeMode, char)
VN_QR_SETTER(AutoEncodeMode, bool)
VN_QR_SETTER(Version, int32_t)
VN_QR_SETTER(AutoVersion, bool)
VN_QR_SETTER(MaskNo, int32_t)
VN_QR_SETTER(AutoMask, bool)
VN_QR_SETTER(ErrorCorrectLevel, char)
VN_QR_SETTER(Mergin, int32_t)
#undef VN_QR_SETTER

bool TLOQRCode::DataFits() {
  // Update comes first so that Fits answers for the current data and options.
  FQRCode.Update();
  return FQRCode.Fits();
}

// The kept picture is turned to one particular angle, so a new angle discards it, while setting
// the same angle again costs nothing. The bounds follow because they depend on the angle.
void TLOQRCode::SetAngle(int Value) {
  if (Value == FRotator.Angle()) return;
  FRotator.SetAngle(Value);
  FRenderCache->SetGraphic(nullptr);
  Changed();
  Invalidate();
  UpdateBounds();
}

// The rectangle is read back from the base class, so the centre matches what was really stored.
// The centre must be set before UpdateBounds, as the bounds are computed by turning about it.
void TLOQRCode::SetObjectRect(const TRect& Value) {
  TLORectBase::SetObjectRect(Value);
  const TRect r = ObjectRect();
  FRotator.CX = (r.Left + r.Right) / 2;
  FRotator.CY = (r.Top + r.Bottom) / 2;
  UpdateBounds();
}

void TLOQRCode::GetBoundsRect(TRect& Rect) { Rect = RotatedBounds(ObjectRect(), FRotator); }

void TLOQRCode::SetSize(int W, int H) {
  const TSize s = SizeThroughBounds(ObjectRect(), FRotator, W, H);
  SetWidth(s.cx);
  SetHeight(s.cy);
}

void TLOQRCode::DrawOutline(TCanvas* Canvas) { DrawRotatedOutline(*Canvas, ObjectRect(), FRotator); }

// Fills the cache only when it is empty. A rectangle without area leaves it empty, which Paint has
// to allow for.
void TLOQRCode::EnsureRotatedPicture() {
  if (FRenderCache->Graphic()) return;
  const TRect r = ObjectRect();
  int w = r.Width(), h = r.Height();
  if (w <= 0 || h <= 0) return;
  // Both sides shrink by the same ratio: 8192 by 2048 becomes 4096 by 1024. The floor of 1 keeps a
  // very thin shape from rounding to nothing, as 10000 by 1 would.
  if (w > kMaxRenderSide || h > kMaxRenderSide) {
    const int longer = std::max(w, h);
    w = std::max(1, MulDiv(w, kMaxRenderSide, longer));
    h = std::max(1, MulDiv(h, kMaxRenderSide, longer));
  }
  TSafetyBitmap source;
  source.SetPixelFormat(pf24bit);
  source.SetSize(w, h);
  // The ground has the same colour that is declared transparent below, so pixels the symbol leaves
  // uncovered count as transparent. The two values must stay equal.
  source.Canvas().Brush().SetColor(TColor(0xF0F0F0));
  source.Canvas().FillRect({0, 0, w, h});
  FQRCode.Draw(source.Canvas(), {0, 0, w, h});
  source.SetTransparentColor(TColor(0xF0F0F0));
  source.SetTransparent(true);
  auto turned = std::make_unique<TSafetyBitmap>();
  RotateGraphic(source, *turned, FRotator.Angle(), {w, h});
  FRenderCache->SetGraphic(turned.get());
}

void TLOQRCode::Paint() {
  TCanvas* canvas = GetCanvas();
  // This also brings the encoding up to date, so it has to run before either way of drawing.
  if (!DataFits()) {
    // More data than the largest symbol of the level holds: the failure
    // pattern over the object, until the data fits again.
    const TRect r = ObjectRect();
    canvas->Pen().SetColor(clRed);
    // In GDI a width of 0 gives a line one pixel wide at any scale.
    canvas->Pen().SetWidth(0);
    canvas->Pen().SetStyle(psSolid);
    canvas->Brush().SetColor(clRed);
    canvas->Brush().SetStyle(bsDiagCross);
    canvas->Rectangle(r);
    // A clear brush lets the hatching show behind the message.
    canvas->Brush().SetStyle(bsClear);
    canvas->TextOut(r.Left + 1, r.Top + 1, "描画に失敗しました"_sj);
    return;
  }
  // Unturned symbols skip the bitmap, and with it the limit on its size.
  if (FRotator.Angle() == 0) {
    FQRCode.Draw(*canvas, ObjectRect());
    return;
  }
  EnsureRotatedPicture();
  if (!FRenderCache->Graphic()) return;
  TRect bounds;
  GetBoundsRect(bounds);
  canvas->StretchDraw(bounds, FRenderCache->Graphic());
}

void TLOQRCode::DefineProperties(TFiler& Filer) {
  TLORectBase::DefineProperties(Filer);
  // Stored as a four-byte count followed by the bytes: "ABC" is 03 00 00 00 41 42 43.
  Filer.DefineBinaryProperty(
      "QRData",
      [this](TStream& s) {
        int32_t count = 0;
        s.ReadBuffer(&count, 4);
        // Checked before anything is copied, so a count of 10 with 6 bytes left raises and the
        // object keeps its present data.
        if (count < 0 || count > s.Size() - s.Position()) throw EReadError("QRData: damaged byte count");
        TMemoryStream data;
        // Zero is kept away from CopyFrom, for which the VCL meaning of a zero count is the whole
        // source stream.
        if (count > 0) data.CopyFrom(s, count);
        SetData(data);
      },
      [this](TStream& s) {
        TMemoryStream& data = FQRCode.Data();
        const int32_t count = static_cast<int32_t>(data.Size());
        s.WriteBuffer(&count, 4);
        if (count > 0) s.WriteBuffer(data.Memory(), count);
      },
      true);
}

void TLOQRCode::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  // A destination of another class receives only what the base class copies. The encoder is
  // assigned directly, past the setters, so CodeChanged has to be called by hand.
  if (auto* d = dynamic_cast<TLOQRCode*>(Dest)) {
    d->SetAngle(Angle());
    d->FQRCode.Assign(&FQRCode);
    d->CodeChanged();
  }
}

VN_PUBLISHED(TLOProfileQR) {
  p.Enum(
      "QRType", [](const TLOProfileQR& o) { return int(o.QRType()); },
      [](TLOProfileQR& o, int v) { o.SetQRType(TProfileQRType(v)); }, ProfileQRTypeInfo);
  p.Bool("QRNameCommaDevide", &TLOProfileQR::QRNameCommaDevide, &TLOProfileQR::SetQRNameCommaDevide)
      .Default(false);
  p.Bool("QRFuriganaHankaku", &TLOProfileQR::QRFuriganaHankaku, &TLOProfileQR::SetQRFuriganaHankaku).Default(true);
  p.String("QRName", &TLOProfileQR::QRName, &TLOProfileQR::SetQRName);
  p.String("QRFurigana", &TLOProfileQR::QRFurigana, &TLOProfileQR::SetQRFurigana);
  p.String("QRTel1", &TLOProfileQR::QRTel1, &TLOProfileQR::SetQRTel1);
  p.String("QRTel2", &TLOProfileQR::QRTel2, &TLOProfileQR::SetQRTel2);
  p.String("QREmail1", &TLOProfileQR::QREmail1, &TLOProfileQR::SetQREmail1);
  p.String("QREmail2", &TLOProfileQR::QREmail2, &TLOProfileQR::SetQREmail2);
  p.Integer("QRNameID", &TLOProfileQR::QRNameID, &TLOProfileQR::SetQRNameID).Default(-1);
  p.Integer("QRFuriganaID", &TLOProfileQR::QRFuriganaID, &TLOProfileQR::SetQRFuriganaID).Default(-1);
  p.Integer("QRTel1ID", &TLOProfileQR::QRTel1ID, &TLOProfileQR::SetQRTel1ID).Default(-1);
  p.Integer("QRTel2ID", &TLOProfileQR::QRTel2ID, &TLOProfileQR::SetQRTel2ID).Default(-1);
  p.Integer("QREmail1ID", &TLOProfileQR::QREmail1ID, &TLOProfileQR::SetQREmail1ID).Default(-1);
  p.Integer("QREmail2ID", &TLOProfileQR::QREmail2ID, &TLOProfileQR::SetQREmail2ID).Default(-1);
  p.String("QRUrlTitle", &TLOProfileQR::QRUrlTitle, &TLOProfileQR::SetQRUrlTitle);
  p.String("QRUrl", &TLOProfileQR::QRUrl, &TLOProfileQR::SetQRUrl);
  p.Enum(
       "QRKind", [](const TLOProfileQR& o) { return int(o.QRKind()); },
       [](TLOProfileQR& o, int v) { o.SetQRKind(TProfileQRKind(v)); }, ProfileQRKindInfo)
      .Default(prqkTel);
  p.Integer("QRUrlTitleID", &TLOProfileQR::QRUrlTitleID, &TLOProfileQR::SetQRUrlTitleID);
  p.Integer("QRUrlID", &TLOProfileQR::QRUrlID, &TLOProfileQR::SetQRUrlID);
  p.String("QRNickName", &TLOProfileQR::QRNickName, &TLOProfileQR::SetQRNickName);
  p.Integer("QRNickNameID", &TLOProfileQR::QRNickNameID, &TLOProfileQR::SetQRNickNameID).Default(-1);
  // There is no setter: the list is changed in place, and its change event rebuilds the symbol.
  p.Strings("QRText", [](const TLOProfileQR& o) { return &o.QRText(); });
}

TLOProfileQR::TLOProfileQR(TComponent* AOwner)
    : TLOQRCode(AOwner), FProfileGuid(CreateGUID()), FQRText(std::make_unique<TStringList>()) {
  FQRText->SetOnChange([this](TObject*) { RebuildText(); });
}

// The handler captures this, so it is detached before the members are destroyed; a late event
// would otherwise run RebuildText on a half-destroyed object.
TLOProfileQR::~TLOProfileQR() { FQRText->SetOnChange(nullptr); }

bool TLOProfileQR::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOProfileLink>(this, iid, obj) || TLOQRCode::GetInterface(iid, obj);
}

void TLOProfileQR::SetQRType(TProfileQRType Value) { Store(FTexts.QRType, Value); }
void TLOProfileQR::SetQRKind(TProfileQRKind Value) { Store(FTexts.QRKind, Value); }
void TLOProfileQR::SetQRNameCommaDevide(bool Value) { Store(FTexts.QRNameCommaDevide, Value); }
void TLOProfileQR::SetQRFuriganaHankaku(bool Value) { Store(FTexts.QRFuriganaHankaku, Value); }
void TLOProfileQR::SetQRUrlTitleID(int32_t Value) { Store(FQRUrlTitleID, Value); }
void TLOProfileQR::SetQRUrlID(int32_t Value) { Store(FQRUrlID, Value); }

// These are the numbers ApplyProfile looks up in the profile record; -1 fails its range test, so
// that text is left as it is. They go straight into the fields, and the linked texts change only
// when a profile is next applied.
void TLOProfileQR::SetDefaultFieldIDs() {
  FQRNameID = 1;
  FQRFuriganaID = 2;
  FQRTel1ID = 8;
  FQRTel2ID = 10;
  FQREmail1ID = 12;
  FQREmail2ID = 21;
  FQRUrlTitleID = -1;
  FQRUrlID = 13;
  FQRNickNameID = -1;
  FQRText->Clear();
}

void TLOProfileQR::ApplyProfile(const TProfileInfo2& Profile) {
  // Each number is paired with the setter for its text. In a record of 14 values, number 13 is
  // still read and number 21 is skipped.
  const std::pair<int32_t, void (TLOProfileQR::*)(const AnsiString&)> fields[] = {
      {FQRNameID, &TLOProfileQR::SetQRName},         {FQRFuriganaID, &TLOProfileQR::SetQRFurigana},
      {FQRTel1ID, &TLOProfileQR::SetQRTel1},         {FQRTel2ID, &TLOProfileQR::SetQRTel2},
      {FQREmail1ID, &TLOProfileQR::SetQREmail1},     {FQREmail2ID, &TLOProfileQR::SetQREmail2},
      {FQRUrlTitleID, &TLOProfileQR::SetQRUrlTitle}, {FQRUrlID, &TLOProfileQR::SetQRUrl}};
  // A number beyond the record (a damaged document) leaves its text alone.
  for (const auto& [no, set] : fields)
    if (no >= 0 && no < Profile.GetValueCount()) (this->*set)(Profile.GetValue(no));
}

void TLOProfileQR::RebuildText() {
  // The builders see only FTexts, so the list has to be copied there before either is called.
  FTexts.QRText = FQRText->Text();
  AnsiString text;
  switch (FTexts.QRType) {
    case prqtDoCoMo: text = BuildMECardText(FTexts); break;
    case qrptVodafone: text = BuildMemoryText(FTexts); break;
    case qrptAU: break;
  }
  // No text is built for qrptAU, so the bytes already in the encoder stay; passing the empty
  // string on would wipe them.
  if (FTexts.QRType != qrptAU) {
    TMemoryStream s;
    // An empty text still leads to SetData with an empty stream, which replaces the data of the
    // earlier text.
    if (!text.empty()) s.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    QRCode().SetData(s);
  }
  // Marking comes before Update so that the encoder takes up the change at once, also for qrptAU,
  // where SetData was skipped. CodeChanged follows last because these calls go straight to the
  // encoder and leave the rotated picture in place.
  QRCode().MarkChanged();
  QRCode().Update();
  CodeChanged();
}

void TLOProfileQR::DefineProperties(TFiler& Filer) {
  // The data is derived from the properties: no "QRData".
  DefineBaseProperties(Filer);
  // The 16 raw bytes have no count before them, unlike "QRData"; the assertion on GUID size and
  // byte order above covers this layout.
  Filer.DefineBinaryProperty(
      "ProfileGuid", [this](TStream& s) { s.ReadBuffer(&FProfileGuid, sizeof FProfileGuid); },
      [this](TStream& s) { s.WriteBuffer(&FProfileGuid, sizeof FProfileGuid); }, true);
}

void TLOProfileQR::AssignTo(TPersistent* Dest) const {
  TLOQRCode::AssignTo(Dest);
  auto* d = dynamic_cast<TLOProfileQR*>(Dest);
  if (!d) return;
  // The copy takes over this GUID in place of the one its constructor created. The fields are
  // written directly, so the destination is not rebuilt from a half-copied set; the list must come
  // last, because its event reads the others.
  d->FProfileGuid = FProfileGuid;
  d->FTexts = FTexts;
  d->FQRNameID = FQRNameID;
  d->FQRFuriganaID = FQRFuriganaID;
  d->FQRTel1ID = FQRTel1ID;
  d->FQRTel2ID = FQRTel2ID;
  d->FQREmail1ID = FQREmail1ID;
  d->FQREmail2ID = FQREmail2ID;
  d->FQRUrlTitleID = FQRUrlTitleID;
  d->FQRUrlID = FQRUrlID;
  d->FQRNickNameID = FQRNickNameID;
  // Its change event rebuilds the destination's text.
  d->FQRText->Assign(*FQRText);
}
