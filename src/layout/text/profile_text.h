#pragma once
// Texts fed by data: the text every text tool makes, which a profile field
// can fill (a prefix and the field's value); the text class of older
// documents, replaced by the current one once loaded; and the date field.
#include <cstdint>
#include <memory>

#include "layout/text/text_object.h"
#include "platform/rtl/date_time.h"

// A prefix and a value as the lines of a bound text: the prefix goes before
// the first line of the value only; without any line, one blank line (so
// that an empty field shows no placeholder).
void BuildBoundTextLines(const AnsiString& AddedText, const AnsiString& BaseText, TStrings& Lines);
// The field number of an older text (group sizes 5, 11, 7, 16, 12, 5) as
// today's number; 0 (unbound) for numbers that name no field.
int32_t UpgradeFieldNo(int32_t FieldType, int32_t FieldNo);

class TLOTextVardelV3 : public TLOText, public IDOProfileLink {
  VN_CLASS(TLOTextVardelV3, TLOText)
 public:
  explicit TLOTextVardelV3(TComponent* AOwner = nullptr);
  VN_DRAW_OBJECT_IUNKNOWN(TLOText)

  const AnsiString& BaseText() const { return FBaseText; }
  void SetBaseText(const AnsiString& Value);
  const AnsiString& AddedText() const { return FAddedText; }
  void SetAddedText(const AnsiString& Value);
  const GUID& ProfileGuid() const { return FProfileGuid; }

  void GetProfileGuid(GUID& Guid) override { Guid = FProfileGuid; }
  void SetProfileGuid(const GUID& Value) override { FProfileGuid = Value; }

  void DefineProperties(TFiler& Filer) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  bool GetInterface(const GUID& iid, void** obj) override;
  void Paint() override;

 private:
  void RebuildText();
  AnsiString FBaseText, FAddedText;
  GUID FProfileGuid;
  bool FPainting = false;
  friend class TLOTextVardelV2;
};

// Read from older documents only, and replaced through IDOUpgrade.
class TLOTextVardelV2 : public TLORectBase, public IDOUpgrade, public IDOFillColor, public IDOFrameColor {
  VN_CLASS(TLOTextVardelV2, TLORectBase)
 public:
  explicit TLOTextVardelV2(TComponent* AOwner = nullptr);
  ~TLOTextVardelV2() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLORectBase)

  TStringList& Text() const { return *FText; }
  // Stores the lines and gives the engine the prefixed, converted text.
  void SetText(const TStrings& Value);
  TSimpleText& Engine() const { return *FEngine; }
  TPointBasedFont& Font() const { return FEngine->Font(); }
  int32_t Align() const { return FAlign; }
  void SetAlign(int32_t Value) { FAlign = Value; }
  bool Vertical() const { return FVertical; }
  void SetVertical(bool Value) { FVertical = Value; }
  int32_t CharSpacing() const { return FCharSpacing; }
  void SetCharSpacing(int32_t Value) { FCharSpacing = Value; }
  int32_t LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(int32_t Value) { FLineSpacing = Value; }
  int32_t Angle() const { return FAngle; }
  void SetAngle(int32_t Value) { FAngle = Value; }
  TCoonsDistortion& CoonsDistortion() const { return *FCoonsDistortion; }
  int32_t DistortionRatio() const { return FDistortionRatio; }
  void SetDistortionRatio(int32_t Value) { FDistortionRatio = Value; }
  TColorSpec& TextColor() const { return *FTextColor; }
  bool Outline() const { return FOutline; }
  void SetOutline(bool Value) { FOutline = Value; }
  TColorSpec& OutlineColor() const { return *FOutlineColor; }
  int32_t OutLineWidth() const { return FOutLineWidth; }
  void SetOutLineWidth(int32_t Value) { FOutLineWidth = Value; }
  int32_t Shadow() const { return FShadow; }
  void SetShadow(int32_t Value) { FShadow = Value; }
  TColorSpec& ShadowColor() const { return *FShadowColor; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { FAutoSize = Value; }
  int32_t Bulge() const { return FBulge; }
  void SetBulge(int32_t Value) { FBulge = Value; }
  int32_t FieldNo() const { return FFieldNo; }
  void SetFieldNo(int32_t Value) { FFieldNo = Value; }
  int32_t FieldType() const { return FFieldType; }
  void SetFieldType(int32_t Value) { FFieldType = Value; }
  const AnsiString& AddedText() const { return FAddedText; }
  // These four rebuild the engine's text too, so that it is right however
  // the stream orders them.
  void SetAddedText(const AnsiString& Value) {
    FAddedText = Value;
    RebuildEngineText();
  }
  bool HanToZen() const { return FHanToZen; }
  void SetHanToZen(bool Value) {
    FHanToZen = Value;
    RebuildEngineText();
  }
  bool NumToKnj() const { return FNumToKnj; }
  void SetNumToKnj(bool Value) {
    FNumToKnj = Value;
    RebuildEngineText();
  }
  bool MinusExc() const { return FMinusExc; }
  void SetMinusExc(bool Value) {
    FMinusExc = Value;
    RebuildEngineText();
  }

  // IDOUpgrade: a new, unowned current text assigned from this one.
  TLabelObject* CreateUpgraded() override;
  // IDOFillColor is the shadow's colour, IDOFrameColor the text's.
  TColorSpec* GetFillColor() override { return FShadowColor.get(); }
  void SetFillColor(TColorSpec* Value) override {
    if (Value) FShadowColor->Assign(Value);
  }
  bool GetTransparent() override { return FShadow == 0; }
  void SetTransparent(bool) override {}
  TColorSpec* GetFrameColor() override { return FTextColor.get(); }
  void SetFrameColor(TColorSpec* Value) override {
    if (Value) FTextColor->Assign(Value);
  }

  // Never placed on a control.
  void SetParent(TWinControl*) override {}
  void SetObjectRect(const TRect& Value) override;
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  void RebuildEngineText();
  void UpgradeInto(TLOTextVardelV3& Dest) const;

  bool FVertical = false;
  int32_t FLineSpacing = 0, FCharSpacing = 0, FAlign = 0, FBulge = 0, FAngle = 0;
  std::unique_ptr<TSimpleText> FEngine;
  std::unique_ptr<TStringList> FText;
  std::unique_ptr<TColorSpec> FTextColor, FOutlineColor;
  bool FOutline = false;
  int32_t FOutLineWidth = 0, FShadow = 0;
  std::unique_ptr<TColorSpec> FShadowColor;
  bool FAutoSize = false;
  int32_t FFieldNo = 0, FFieldType = 0;
  AnsiString FAddedText;
  bool FHanToZen = false, FNumToKnj = false, FMinusExc = false;
  TRotator FRotator;
  int32_t FDistortionRatio = 100;
  std::unique_ptr<TCoonsDistortion> FCoonsDistortion;
};

enum TDateUpdateFlag : uint8_t { dufNo, dufOpen, dufPrint, dufSave };
extern const TEnumInfo TDateUpdateFlagInfo;

class TLODate : public TLOText {
  VN_CLASS(TLODate, TLOText)
 public:
  using TLOText::TLOText;

  const AnsiString& Format() const { return FFormat; }
  // The text becomes the date in the format (several lines when it has breaks).
  void SetFormat(const AnsiString& Value);
  TDateTime Date() const { return FDate; }
  void SetDate(TDateTime Value);
  TDateUpdateFlag UpdateFlag() const { return FUpdateFlag; }
  void SetUpdateFlag(TDateUpdateFlag Value);

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  void ShowDate();
  AnsiString FFormat;
  TDateTime FDate = 0;
  TDateUpdateFlag FUpdateFlag = dufNo;
};
