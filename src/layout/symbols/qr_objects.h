#pragma once
// QR-code layout objects: a code of arbitrary bytes, and the code a profile
// fills with the address-book or bookmark text that mobile phones read.
#include <memory>

#include "layout/symbols/qr_code.h"
#include "layout/objects/rect_objects.h"
#include "graphics/picture_ex.h"
#include "graphics/transformer.h"
#include "platform/com/guid.h"
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/string_list.h"

enum TProfileQRType { prqtDoCoMo, qrptVodafone, qrptAU };
enum TProfileQRKind { prqkTel, prqkURL, prqkTEXT };

// The sources of a profile code's text.
struct TProfileQRTexts {
  TProfileQRType QRType = prqtDoCoMo;
  TProfileQRKind QRKind = prqkTel;
  bool QRNameCommaDevide = false;
  bool QRFuriganaHankaku = true;
  AnsiString QRName, QRFurigana, QRTel1, QRTel2, QREmail1, QREmail2, QRUrlTitle, QRUrl, QRNickName;
  // The free text, every line followed by CR LF.
  AnsiString QRText;
};

// A backslash before every single-byte ",", ":", ";" and "\"; double-byte
// characters are copied whole.
AnsiString EscapeMECardValue(const AnsiString& S);
// A name of at least two half-width-blank separated words: the first, and the
// rest joined by single blanks, both escaped.
bool SplitNameAtBlank(const AnsiString& S, AnsiString& First, AnsiString& Rest);
// "http://" in front unless the URL begins with "http://" or "https://" in
// any letter case.
AnsiString EnsureURLScheme(const AnsiString& U);
// The "MECARD:" / "MEBKM:" layouts, and the "MEMORY:" / plain URL layouts.
AnsiString BuildMECardText(const TProfileQRTexts& T);
AnsiString BuildMemoryText(const TProfileQRTexts& T);

class TProfileInfo2;

// A QR code of arbitrary bytes; every code setting lives in the encoder.
class TLOQRCode : public TLORectBase, public IDORotate {
  VN_CLASS(TLOQRCode, TLORectBase)
 public:
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  explicit TLOQRCode(TComponent* AOwner = nullptr);
  ~TLOQRCode() override;

  int Angle() const { return FRotator.Angle(); }
  // Also the rotation interface's setter.
  void SetAngle(int Value) override;
  int GetAngle() override { return Angle(); }

  // The encoder's data, at position 0.
  TStream& Data();
  void SetData(TStream& Value);
  char EncodeMode() { return FQRCode.EncodeMode(); }
  void SetEncodeMode(char Value);
  bool AutoEncodeMode() const { return FQRCode.AutoEncodeMode(); }
  void SetAutoEncodeMode(bool Value);
  int32_t Version() { return FQRCode.Version(); }
  void SetVersion(int32_t Value);
  bool AutoVersion() const { return FQRCode.AutoVersion(); }
  void SetAutoVersion(bool Value);
  int32_t MaskNo() const { return FQRCode.MaskNo(); }
  void SetMaskNo(int32_t Value);
  bool AutoMask() const { return FQRCode.AutoMask(); }
  void SetAutoMask(bool Value);
  char ErrorCorrectLevel() const { return FQRCode.ErrorCorrectLevel(); }
  void SetErrorCorrectLevel(char Value);
  int32_t Mergin() const { return FQRCode.Mergin(); }
  void SetMergin(int32_t Value);

  TQRCode& QRCode() { return FQRCode; }
  // False when the data does not fit the largest (or the fixed) version of
  // the level; such a code paints the failure pattern instead of a symbol.
  bool DataFits();

  void GetBoundsRect(TRect& Rect) override;
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  bool KeepsAspectRatio() override { return true; }
  void SetObjectRect(const TRect& Value) override;
  void DefineProperties(TFiler& Filer) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  bool GetInterface(const GUID& iid, void** obj) override;
  void Paint() override;
  // Drops the rendering, Changed, Invalidate: after any change of the code.
  void CodeChanged();
  void EnsureRotatedPicture();
  // The defined properties of the rectangle base, without "QRData".
  void DefineBaseProperties(TFiler& Filer) { TLORectBase::DefineProperties(Filer); }

 private:
  std::unique_ptr<TPictureEx> FRenderCache;
  TRotator FRotator;
  TQRCode FQRCode;
};

// The code a profile fills: its data is always built from the properties.
class TLOProfileQR : public TLOQRCode, public IDOProfileLink {
  VN_CLASS(TLOProfileQR, TLOQRCode)
 public:
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  explicit TLOProfileQR(TComponent* AOwner = nullptr);
  ~TLOProfileQR() override;

  void GetProfileGuid(GUID& Guid) override { Guid = FProfileGuid; }
  void SetProfileGuid(const GUID& Value) override { FProfileGuid = Value; }

  TProfileQRType QRType() const { return FTexts.QRType; }
  void SetQRType(TProfileQRType Value);
  TProfileQRKind QRKind() const { return FTexts.QRKind; }
  void SetQRKind(TProfileQRKind Value);
  bool QRNameCommaDevide() const { return FTexts.QRNameCommaDevide; }
  void SetQRNameCommaDevide(bool Value);
  bool QRFuriganaHankaku() const { return FTexts.QRFuriganaHankaku; }
  void SetQRFuriganaHankaku(bool Value);
#define VN_QR_TEXT(Name)                                 \
  const AnsiString& Name() const { return FTexts.Name; } \
  void Set##Name(const AnsiString& Value) { StoreText(FTexts.Name, Value); }
  VN_QR_TEXT(QRName)
  VN_QR_TEXT(QRFurigana)
  VN_QR_TEXT(QRTel1)
  VN_QR_TEXT(QRTel2)
  VN_QR_TEXT(QREmail1)
  VN_QR_TEXT(QREmail2)
  VN_QR_TEXT(QRUrlTitle)
  VN_QR_TEXT(QRUrl)
  VN_QR_TEXT(QRNickName)
#undef VN_QR_TEXT
  // Field numbers of the profile (-1: typed, not taken from the profile).
  int32_t QRNameID() const { return FQRNameID; }
  void SetQRNameID(int32_t Value) { FQRNameID = Value; }
  int32_t QRFuriganaID() const { return FQRFuriganaID; }
  void SetQRFuriganaID(int32_t Value) { FQRFuriganaID = Value; }
  int32_t QRTel1ID() const { return FQRTel1ID; }
  void SetQRTel1ID(int32_t Value) { FQRTel1ID = Value; }
  int32_t QRTel2ID() const { return FQRTel2ID; }
  void SetQRTel2ID(int32_t Value) { FQRTel2ID = Value; }
  int32_t QREmail1ID() const { return FQREmail1ID; }
  void SetQREmail1ID(int32_t Value) { FQREmail1ID = Value; }
  int32_t QREmail2ID() const { return FQREmail2ID; }
  void SetQREmail2ID(int32_t Value) { FQREmail2ID = Value; }
  int32_t QRUrlTitleID() const { return FQRUrlTitleID; }
  void SetQRUrlTitleID(int32_t Value);
  int32_t QRUrlID() const { return FQRUrlID; }
  void SetQRUrlID(int32_t Value);
  int32_t QRNickNameID() const { return FQRNickNameID; }
  void SetQRNickNameID(int32_t Value) { FQRNickNameID = Value; }
  TStringList& QRText() const { return *FQRText; }
  void SetQRText(const TStrings& Value) { FQRText->Assign(Value); }

  void SetDefaultFieldIDs();
  // The profile's values into the texts whose field number is 0 or more (and
  // within the record); the nickname is never taken.
  void ApplyProfile(const TProfileInfo2& Profile);
  void RebuildText();
  void DefineProperties(TFiler& Filer) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  template <class T>
  void Store(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    RebuildText();
  }
  void StoreText(AnsiString& Field, const AnsiString& Value) { Store(Field, Value); }

  GUID FProfileGuid;
  TProfileQRTexts FTexts;
  int32_t FQRNameID = -1, FQRFuriganaID = -1, FQRTel1ID = -1, FQRTel2ID = -1, FQREmail1ID = -1, FQREmail2ID = -1,
          FQRUrlTitleID = -1, FQRUrlID = -1, FQRNickNameID = -1;
  std::unique_ptr<TStringList> FQRText;
};
