/*
 * Turns a template placeholder into the real text, QR code or photo it stands for. Expand picks
 * the class by insertion kind, fills it from the profile that the installed provider returns, and
 * finally copies the placeholder's look onto it through whatever interfaces the new object offers.
 * Without a provider or profile the object is still made, only without the profile's values.
 */
#include "layout/insertion_creator.h"

#include "base/app_frame.h"
#include "base/interface_base.h"
#include "layout/objects/photo_objects.h"
#include "layout/profiles/profile_info.h"
#include "layout/symbols/qr_objects.h"
#include "graphics/text_measure.h"

#include "layout/text/profile_text.h"

// The names stand in the order of the enumerators and must be kept in step with them.
const TEnumInfo TInsertionKindInfo{"TInsertionKind",
                                   {"ikString", "ikPhoto", "ikMark", "ikQRDocomo", "ikQRVodafone", "ikQRUrlDocomo",
                                    "ikQRURLVodafone"}};

VN_PUBLISHED(TLOInsertionCreator) {
  p.Enum("InsertionKind", &TLOInsertionCreator::InsertionKind, &TLOInsertionCreator::SetInsertionKind,
         TInsertionKindInfo);
  p.Integer("FieldNumber", &TLOInsertionCreator::FieldNumber, &TLOInsertionCreator::SetFieldNumber);
  // GetAlign comes from the interface and is not const, hence the cast; the call itself changes
  // nothing.
  p.Integer(
      "Align", [](const TLOInsertionCreator& o) { return const_cast<TLOInsertionCreator&>(o).GetAlign(); },
      [](TLOInsertionCreator& o, int32_t v) { o.SetAlign(v); });
  p.Object("Font", &TLOInsertionCreator::Font);
}

TLOInsertionCreator::TLOInsertionCreator(TComponent* AOwner) : TLORect(AOwner), FFont(std::make_unique<TFont>()) {}
TLOInsertionCreator::~TLOInsertionCreator() = default;

bool TLOInsertionCreator::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOAlign>(this, iid, obj) || Offer<IDOFont>(this, iid, obj) || TLORect::GetInterface(iid, obj);
}

// Returns a reference so that the application can assign the provider. It starts empty, and being
// a function-local static it is ready even for callers running during static initialization.
std::function<const TProfileInfo2*()>& CurrentDocumentProfile() {
  static std::function<const TProfileInfo2*()> provider;
  return provider;
}

namespace {

const TProfileInfo2* Profile() { return CurrentDocumentProfile() ? CurrentDocumentProfile()() : nullptr; }

using TQRSetter = void (TLOProfileQR::*)(const AnsiString&);
void FillQRFields(TLOProfileQR* QR, std::initializer_list<std::pair<int32_t, TQRSetter>> Fields) {
  const TProfileInfo2* profile = Profile();
  if (!QR || !profile) return;
  // Each pair links a field number to the setter that receives its value. With 10 values, numbers
  // 0 to 9 are copied, while -1 and 10 are skipped.
  for (const auto& [no, set] : Fields)
    if (no >= 0 && no < profile->GetValueCount()) (QR->*set)(profile->GetValue(no));
}

}  // namespace

void TLOInsertionCreator::FillQRContact(TLOProfileQR* QR) {
  // Needed although FillQRFields checks for null too: the field numbers are read from QR before
  // that call.
  if (!QR) return;
  FillQRFields(QR, {{QR->QRNameID(), &TLOProfileQR::SetQRName},
                    {QR->QRFuriganaID(), &TLOProfileQR::SetQRFurigana},
                    {QR->QRTel1ID(), &TLOProfileQR::SetQRTel1},
                    {QR->QRTel2ID(), &TLOProfileQR::SetQRTel2},
                    {QR->QREmail1ID(), &TLOProfileQR::SetQREmail1},
                    {QR->QREmail2ID(), &TLOProfileQR::SetQREmail2}});
}

void TLOInsertionCreator::FillQRUrl(TLOProfileQR* QR) {
  if (!QR) return;
  FillQRFields(QR, {{QR->QRUrlTitleID(), &TLOProfileQR::SetQRUrlTitle}, {QR->QRUrlID(), &TLOProfileQR::SetQRUrl}});
}

void TLOInsertionCreator::AssignTo(TPersistent* Dest) const {
  TLORect::AssignTo(Dest);
  auto* d = dynamic_cast<TLOInsertionCreator*>(Dest);
  // A destination of another class receives just what the base class copies.
  if (!d) return;
  d->FInsertionKind = FInsertionKind;
  d->FFieldNumber = FFieldNumber;
  d->FAlign = FAlign;
  // Copies the font's contents, so both objects keep a font of their own.
  d->FFont->Assign(FFont.get());
}

TLabelObject* TLOInsertionCreator::Expand() {
  std::unique_ptr<TLabelObject> made;
  switch (FInsertionKind) {
    case ikString: {
      auto text = std::make_unique<TLOTextVardelV3>();
      // The placeholder counts fields from 0 and the text object from 1: field 0 becomes FieldNo
      // 1, while its value is still read with GetValue(0).
      text->SetFieldNo(FFieldNumber + 1);
      text->SetAutoSize(true);
      const TProfileInfo2* profile = Profile();
      // With the "Special" setting on, the text keeps its field number but gets no base text here.
      if (!ReadSettingBool("Special", false) && profile && FFieldNumber >= 0 &&
          FFieldNumber < profile->GetValueCount())
        text->SetBaseText(profile->GetValue(FFieldNumber));
      made = std::move(text);
      break;
    }
    case ikQRDocomo:
    case ikQRVodafone:
    case ikQRUrlDocomo:
    case ikQRURLVodafone: {
      auto qr = std::make_unique<TLOProfileQR>();
      // The four kinds combine two choices, type and content: ikQRUrlDocomo gives prqtDoCoMo with
      // prqkURL, ikQRVodafone gives qrptVodafone with prqkTel.
      qr->SetQRType(FInsertionKind == ikQRDocomo || FInsertionKind == ikQRUrlDocomo ? prqtDoCoMo : qrptVodafone);
      qr->SetQRKind(FInsertionKind == ikQRDocomo || FInsertionKind == ikQRVodafone ? prqkTel : prqkURL);
      // Must come before the fill calls, which read these field numbers to find their values.
      qr->SetDefaultFieldIDs();
      qr->QRText().Clear();
      // Contact and URL texts are both filled, whichever kind was chosen.
      FillQRContact(qr.get());
      FillQRUrl(qr.get());
      made = std::move(qr);
      break;
    }
    case ikPhoto:
    case ikMark: {
      auto photo = std::make_unique<TLOProfilePhoto>();
      photo->SetPhotoType(FInsertionKind == ikPhoto ? ptFace : ptMark);
      TPictureEx picture;
      // Without a profile picture the photo object is still inserted, unfitted.
      if (GetProfilePicture(picture, FInsertionKind == ikPhoto)) {
        photo->SetPicture(&picture);
        photo->FitToPicture();
      }
      photo->SaveClipState();
      made = std::move(photo);
      break;
    }
    default: break;
  }
  if (made) ApplyStyle(made.get());
  // Ownership passes to the caller; until here an exception frees the object.
  return made.release();
}

void TLOInsertionCreator::ApplyStyle(TLabelObject* New) {
  if (!New) return;
  IPtr<IDOFillColor> fill;
  if (QueryObjectInterface(New, fill)) {
    fill->SetFillColor(&FillColor());
    // The two flags are opposites: a placeholder that is not filled gives a transparent object.
    fill->SetTransparent(!FillInside());
  }
  IPtr<IDOFrameColor> frame;
  if (QueryObjectInterface(New, frame)) frame->SetFrameColor(&FrameColor());
  IPtr<IDOFont> font;
  if (QueryObjectInterface(New, font) && font->GetFont()) {
    // Starts from the object's own font so that attributes not set below survive; only name,
    // charset, size and style are replaced.
    TFont f;
    f.Assign(font->GetFont());
    f.SetName(FFont->Name());
    // Derived from the font name, not copied from the placeholder's charset.
    f.SetCharset(static_cast<TFontCharset>(GetFontCharset(FFont->Name())));
    f.SetSize(FFont->Size());
    f.SetStyle(FFont->Style());
    font->SetFont(&f);
  }
  IPtr<IDOAlign> align;
  if (QueryObjectInterface(New, align)) align->SetAlign(FAlign);
}
