/*
 * Supplies text objects whose lines are derived from other properties: an added text before a base
 * text, or a date put through a format. Setters store the source value and then rebuild the
 * displayed lines, so the sources stay unaltered by prefixing and conversion. TLOTextVardelV2
 * keeps its own text engine and can write itself into a TLOTextVardelV3, either when assigned to
 * one or through CreateUpgraded. During that upgrade the target's engine is held in an update and
 * FAssigning is set, and both must be undone on every way out.
 */
#include "layout/text/profile_text.h"

#include <algorithm>
#include <cstring>

#include "base/geometry_utils.h"
#include "base/japanese_conversion.h"
#include "base/misc_utils.h"
#include "layout/profiles/profile_fields.h"
#include "platform/classes/filer.h"
#include "platform/com/guid.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/mbcs.h"

const TEnumInfo TDateUpdateFlagInfo{"TDateUpdateFlag", {"dufNo", "dufOpen", "dufPrint", "dufSave"}};

namespace {
// Stepping by whole characters keeps the second byte of a double-byte character from being
// examined as the start of another.
bool HasDoubleByteChar(const AnsiString& S) {
  for (std::size_t i = 0; i < S.size(); i += vn::SjisCharLen(S, i))
    if (vn::SjisCharLen(S, i) == 2) return true;
  return false;
}
}  // namespace

// The added text goes before the first line only: "Tel: " with the lines "123" and "456" gives
// "Tel: 123" and "456". An empty base text has no line to carry it, so the result is the single
// blank. Lines are gathered in a local list and handed over at the end, so the target never holds
// a half-built state.
void BuildBoundTextLines(const AnsiString& AddedText, const AnsiString& BaseText, TStrings& Lines) {
  TStringList lines;
  if (!(AddedText + BaseText).empty()) {
    lines.SetText(BaseText);
    if (!AddedText.empty() && lines.Count() > 0) lines.SetStrings(0, AddedText + lines[0]);
  }
  // The result has at least one line, whatever the input.
  if (lines.Count() == 0) lines.Add(" ");
  Lines.Assign(lines);
}

// Converts a field number counted within an old group into a number of the profile catalogue. Zero
// and negative numbers pass unchanged; a negative type, or a number beyond the catalogue before or
// after the conversion, becomes 0.
int32_t UpgradeFieldNo(int32_t FieldType, int32_t FieldNo) {
  if (FieldNo <= 0) return FieldNo;
  // No old group offset is negative, so a number past the catalogue stays past it.
  if (FieldType < 0 || FieldNo > kProfileFieldCount) return 0;
  // Type 0 counted from the first group.
  const int c = ConvertOldFieldNumber(FieldNo, std::max(FieldType, 1));
  return c <= kProfileFieldCount ? c : 0;
}

// --- TLOTextVardelV3 ---

VN_PUBLISHED(TLOTextVardelV3) {
  p.String("AddedText", &TLOTextVardelV3::AddedText, &TLOTextVardelV3::SetAddedText);
  p.String("BaseText", &TLOTextVardelV3::BaseText, &TLOTextVardelV3::SetBaseText);
}

// A new object gets a GUID of its own, which loading or assigning may replace.
TLOTextVardelV3::TLOTextVardelV3(TComponent* AOwner) : TLOText(AOwner) { FProfileGuid = CreateGUID(); }

// There is no test for an equal value, so setting the same text again still rebuilds the lines and
// replaces any that were set directly.
void TLOTextVardelV3::SetBaseText(const AnsiString& Value) {
  FBaseText = Value;
  RebuildText();
}

void TLOTextVardelV3::SetAddedText(const AnsiString& Value) {
  FAddedText = Value;
  RebuildText();
}

void TLOTextVardelV3::RebuildText() {
  TStringList lines;
  BuildBoundTextLines(FAddedText, FBaseText, lines);
  SetText(lines);
}

void TLOTextVardelV3::DefineProperties(TFiler& Filer) {
  TLOText::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "ProfileGuid",
      [this](TStream& s) {
        // Anything but the 16 bytes of a GUID leaves the one we have.
        if (s.Size() - s.Position() != 16) return;
        // Reading into a local first means that a failed read leaves FProfileGuid untouched.
        GUID g;
        s.ReadBuffer(&g, 16);
        FProfileGuid = g;
      },
      [this](TStream& s) { s.WriteBuffer(&FProfileGuid, 16); }, true);
}

bool TLOTextVardelV3::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOProfileLink>(this, iid, obj) || TLOText::GetInterface(iid, obj);
}

void TLOTextVardelV3::AssignTo(TPersistent* Dest) const {
  TLOText::AssignTo(Dest);
  // The fields are written directly because the setters would rebuild the lines, the first of them
  // with the target's old added text.
  if (auto* d = dynamic_cast<TLOTextVardelV3*>(Dest)) {
    d->FBaseText = FBaseText;
    d->FAddedText = FAddedText;
    d->FProfileGuid = FProfileGuid;
  }
}

// FPainting makes a paint that is entered again from within itself return at once. It is cleared
// on the exception path too, or the object would never paint again.
void TLOTextVardelV3::Paint() {
  if (FPainting) return;
  FPainting = true;
  try {
    TPointBasedFont& font = Font();
    // The face is exchanged only when both hold: the font's character set is Western and the text
    // has a double-byte character. Other text keeps its face.
    if (GetFontCharset(font.Name()) == ANSI_CHARSET && HasDoubleByteChar(Text().Text())) {
      // A Western face cannot show Japanese: paint in a Japanese one without
      // the font or anybody listening to it noticing.
      const TNotifyEvent handler = font.OnChange();
      const AnsiString face = font.Name();
      // The handler is off before the first change of name and comes back only after the old name
      // is restored, so neither change is reported. Both the normal and the exception path must
      // keep this order.
      font.SetOnChange(nullptr);
      font.SetName("ＭＳ Ｐゴシック"_sj);
      try {
        TLOText::Paint();
      } catch (...) {
        font.SetName(face);
        font.SetOnChange(handler);
        throw;
      }
      font.SetName(face);
      font.SetOnChange(handler);
    } else {
      TLOText::Paint();
    }
  } catch (...) {
    FPainting = false;
    throw;
  }
  FPainting = false;
}

// --- TLOTextVardelV2 ---

VN_PUBLISHED(TLOTextVardelV2) {
  p.Strings("Text", [](const TLOTextVardelV2& t) -> const TStringList& { return t.Text(); });
  p.Object("Font", [](const TLOTextVardelV2& t) -> const TPointBasedFont& { return t.Font(); });
  p.Integer("Align", &TLOTextVardelV2::Align, &TLOTextVardelV2::SetAlign).Default(0);
  p.Bool("Vertical", &TLOTextVardelV2::Vertical, &TLOTextVardelV2::SetVertical).Default(false);
  p.Integer("CharSpacing", &TLOTextVardelV2::CharSpacing, &TLOTextVardelV2::SetCharSpacing).Default(0);
  p.Integer("LineSpacing", &TLOTextVardelV2::LineSpacing, &TLOTextVardelV2::SetLineSpacing).Default(0);
  p.Integer("Angle", &TLOTextVardelV2::Angle, &TLOTextVardelV2::SetAngle);
  p.Object("CoonsDistortion",
           [](const TLOTextVardelV2& t) -> const TCoonsDistortion& { return t.CoonsDistortion(); });
  p.Integer("DistortionRatio", &TLOTextVardelV2::DistortionRatio, &TLOTextVardelV2::SetDistortionRatio);
  p.Object("TextColor", [](const TLOTextVardelV2& t) -> const TColorSpec& { return t.TextColor(); });
  p.Bool("Outline", &TLOTextVardelV2::Outline, &TLOTextVardelV2::SetOutline);
  p.Object("OutlineColor", [](const TLOTextVardelV2& t) -> const TColorSpec& { return t.OutlineColor(); });
  p.Integer("OutLineWidth", &TLOTextVardelV2::OutLineWidth, &TLOTextVardelV2::SetOutLineWidth);
  p.Integer("Shadow", &TLOTextVardelV2::Shadow, &TLOTextVardelV2::SetShadow);
  p.Object("ShadowColor", [](const TLOTextVardelV2& t) -> const TColorSpec& { return t.ShadowColor(); });
  p.Bool("AutoSize", &TLOTextVardelV2::AutoSize, &TLOTextVardelV2::SetAutoSize);
  p.Integer("Bulge", &TLOTextVardelV2::Bulge, &TLOTextVardelV2::SetBulge);
  p.Integer("FieldNo", &TLOTextVardelV2::FieldNo, &TLOTextVardelV2::SetFieldNo);
  p.Integer("FieldType", &TLOTextVardelV2::FieldType, &TLOTextVardelV2::SetFieldType);
  p.String("AddedText", &TLOTextVardelV2::AddedText, &TLOTextVardelV2::SetAddedText);
  p.Bool("HanToZen", &TLOTextVardelV2::HanToZen, &TLOTextVardelV2::SetHanToZen);
  p.Bool("NumToKnj", &TLOTextVardelV2::NumToKnj, &TLOTextVardelV2::SetNumToKnj);
  p.Bool("MinusExc", &TLOTextVardelV2::MinusExc, &TLOTextVardelV2::SetMinusExc);
}

// The change handler is attached last, when the engine it writes to exists. From then on an edit
// of FText reaches the engine through it, without a call to SetText.
TLOTextVardelV2::TLOTextVardelV2(TComponent* AOwner)
    : TLORectBase(AOwner),
      FEngine(std::make_unique<TSimpleText>()),
      FText(std::make_unique<TStringList>()),
      FTextColor(std::make_unique<TColorSpec>()),
      FOutlineColor(std::make_unique<TColorSpec>()),
      FShadowColor(std::make_unique<TColorSpec>()),
      FCoonsDistortion(std::make_unique<TCoonsDistortion>()) {
  FShadowColor->SetColor(TColor(0x808080));
  FEngine->Font().SetSize(24);
  FText->SetOnChange([this](TObject*) { RebuildEngineText(); });
}

// The handler captures this, so it is removed before the members are destroyed, lest a late change
// call into a half-destroyed object.
TLOTextVardelV2::~TLOTextVardelV2() { FText->SetOnChange(nullptr); }

// The engine is not updated here; the list's change handler calls RebuildEngineText.
void TLOTextVardelV2::SetText(const TStrings& Value) { FText->Assign(Value); }

// Works on copies, so FText keeps the unconverted lines and switching a conversion off can bring
// them back. The added text is joined on first and is therefore converted as well.
void TLOTextVardelV2::RebuildEngineText() {
  TStringList lines;
  lines.Assign(*FText);
  if (lines.Count() > 0 && !FAddedText.empty()) lines.SetStrings(0, FAddedText + lines[0]);
  FEngine->SetText(lines);
  TStringList converted;
  converted.Assign(lines);
  if (FHanToZen) {
    // With FMinusExc the "-" is handed over as the exception to the widening.
    if (FMinusExc)
      ListHanToZenExcept(converted, "-");
    else
      ListHanToZen(converted);
  }
  // Runs on the lines as the widening left them, so with both flags set the order of the two steps
  // matters.
  if (FNumToKnj) ListNumToKanji(converted);
  // The engine already holds the unconverted lines, so a second SetText is needed only if a
  // conversion altered something.
  if (!converted.Equals(FEngine->Text())) FEngine->SetText(converted);
}

void TLOTextVardelV2::SetObjectRect(const TRect& Value) {
  TLORectBase::SetObjectRect(Value);
  TRect r;
  GetRect(r);
  FRotator.CX = (r.Left + r.Right) / 2;
  FRotator.CY = (r.Top + r.Bottom) / 2;
  UpdateBounds();
}

// W and H are the size of the rectangle itself, with the top left corner fixed; the angle plays no
// part.
void TLOTextVardelV2::SetSize(int W, int H) {
  TRect r;
  GetRect(r);
  SetObjectRect({r.Left, r.Top, r.Left + W, r.Top + H});
}

void TLOTextVardelV2::DrawOutline(TCanvas* Canvas) {
  if (!Canvas) return;
  TRect r;
  GetRect(r);
  TStroke s;
  s.AssignRect(r);
  s.DrawTo(*Canvas);
}

bool TLOTextVardelV2::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOUpgrade>(this, iid, obj) || Offer<IDOFillColor>(this, iid, obj) ||
         Offer<IDOFrameColor>(this, iid, obj) || TLORectBase::GetInterface(iid, obj);
}

// A TLOTextVardelV3 target gets the full upgrade and nothing else. Other targets receive the
// base's properties, and only a TLOTextVardelV2 gets the rest.
void TLOTextVardelV2::AssignTo(TPersistent* Dest) const {
  if (auto* v3 = dynamic_cast<TLOTextVardelV3*>(Dest)) {
    UpgradeInto(*v3);
    return;
  }
  TLORectBase::AssignTo(Dest);
  auto* d = dynamic_cast<TLOTextVardelV2*>(Dest);
  if (!d) return;
  d->FVertical = FVertical;
  d->FLineSpacing = FLineSpacing;
  d->FCharSpacing = FCharSpacing;
  d->FAlign = FAlign;
  d->FBulge = FBulge;
  d->FAngle = FAngle;
  d->FOutline = FOutline;
  d->FOutLineWidth = FOutLineWidth;
  d->FShadow = FShadow;
  d->FAutoSize = FAutoSize;
  d->FFieldNo = FFieldNo;
  d->FFieldType = FFieldType;
  d->FAddedText = FAddedText;
  d->FHanToZen = FHanToZen;
  d->FNumToKnj = FNumToKnj;
  d->FMinusExc = FMinusExc;
  d->FDistortionRatio = FDistortionRatio;
  d->FCoonsDistortion->Assign(FCoonsDistortion.get());
  // The text follows the added text and the conversion flags because the target rebuilds its
  // engine's lines from them at this moment.
  d->SetText(*FText);
  d->FEngine->SetFont(FEngine->Font());
  d->FTextColor->Assign(FTextColor.get());
  d->FOutlineColor->Assign(FOutlineColor.get());
  d->FShadowColor->Assign(FShadowColor.get());
}

// The base's AssignTo is named explicitly, because the virtual one would see a TLOTextVardelV3 and
// come straight back here.
void TLOTextVardelV2::UpgradeInto(TLOTextVardelV3& Dest) const {
  TLORectBase::AssignTo(&Dest);
  Dest.FAssigning = true;
  TSimpleText& engine = Dest.Engine();
  engine.BeginUpdate();
  try {
    Dest.SetVertical(FVertical);
    Dest.SetAutoSize(FAutoSize);
    Dest.SetDistortionRatio(FDistortionRatio);
    Dest.TextColor().Assign(FTextColor.get());
    // A text of at most one line is split into added and base text, so it stays a prefix with a
    // replaceable value: "Tel: " and "123" show as "Tel: 123". FAddedText is set directly, so that
    // SetBaseText rebuilds once with both parts. Two or more lines are taken over as they stand,
    // with an empty added text.
    if (FText->Count() < 2) {
      Dest.Text().Clear();
      Dest.FAddedText = FAddedText;
      Dest.SetBaseText(FText->Count() ? (*FText)[0] : AnsiString());
    } else {
      Dest.FAddedText.clear();
      Dest.SetText(*FText);
    }
    Dest.SetFont(FEngine->Font());
    engine.SetAlign(FAlign);
    Dest.SetCharSpacing(FCharSpacing);
    Dest.SetLineSpacing(FLineSpacing);
    Dest.SetAngle(FAngle);
    Dest.SetCoonsDistortion(*FCoonsDistortion);
    Dest.SetOutline(FOutline);
    Dest.OutlineColor().Assign(FOutlineColor.get());
    Dest.SetOutLineWidth(FOutLineWidth);
    Dest.SetShadow(FShadow);
    Dest.ShadowColor().Assign(FShadowColor.get());
    Dest.SetBulge(FBulge);
    // The old type is needed to convert the number, and afterwards the number alone names the
    // field, so the type is the same for every upgraded object.
    Dest.SetFieldNo(UpgradeFieldNo(FFieldType, FFieldNo));
    Dest.SetFieldType(ftProduct);
    // The lines handed over above are unconverted, so the conversion flags have to go along with
    // them.
    Dest.SetHanToZen(FHanToZen);
    Dest.SetNumToKnj(FNumToKnj);
    Dest.SetMinusExc(FMinusExc);
  } catch (...) {
    // The same two steps as at the normal end, so an exception leaves neither the engine in its
    // update nor FAssigning set.
    engine.EndUpdate();
    Dest.FAssigning = false;
    throw;
  }
  engine.EndUpdate();
  Dest.FAssigning = false;
}

// The caller owns the returned object. Until the upgrade succeeds the unique_ptr holds it, so an
// exception frees it.
TLabelObject* TLOTextVardelV2::CreateUpgraded() {
  auto v3 = std::make_unique<TLOTextVardelV3>();
  UpgradeInto(*v3);
  return v3.release();
}

// --- TLODate ---

VN_PUBLISHED(TLODate) {
  p.String("Format", &TLODate::Format, &TLODate::SetFormat);
  p.Date("Date", &TLODate::Date, &TLODate::SetDate);
  p.Enum("UpdateFlag", &TLODate::UpdateFlag, &TLODate::SetUpdateFlag, TDateUpdateFlagInfo);
}

// Formatting goes through SetText of a list, so a format with line breaks gives several lines.
// Lines set by other means last only until the format or the date changes.
void TLODate::ShowDate() {
  TStringList lines;
  try {
    lines.SetText(FormatDateWithMonthNames(FFormat, FDate));
  } catch (const Exception&) {
    // A format the date formatting refuses (a document's) shows as it is.
    lines.SetText(FFormat);
  }
  SetText(lines);
  Changed();
  Invalidate();
}

void TLODate::SetFormat(const AnsiString& Value) {
  if (Value == FFormat) return;
  FFormat = Value;
  ShowDate();
}

void TLODate::SetDate(TDateTime Value) {
  if (Value == FDate) return;
  FDate = Value;
  ShowDate();
}

// The flag does not affect what is shown, so the change is reported without a rebuild or a
// repaint.
void TLODate::SetUpdateFlag(TDateUpdateFlag Value) {
  if (Value == FUpdateFlag) return;
  FUpdateFlag = Value;
  Changed();
}

// The setters run after the base has copied its part, and each rebuilds the lines only if its
// value differs. If both differ, the new format is first shown with the target's old date, and
// SetDate then puts the final text in place.
void TLODate::AssignTo(TPersistent* Dest) const {
  TLOText::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLODate*>(Dest)) {
    d->SetFormat(FFormat);
    d->SetDate(FDate);
    d->SetUpdateFlag(FUpdateFlag);
  }
}
