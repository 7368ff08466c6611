#pragma once
// The text layout object: the engine's text in the object rectangle, turned,
// on an arc, slanted or distorted through a Coons patch, filled with any
// colour, gradation or picture fill, with an outline and a shadow; arc editing
// through IDOCurve.
#include <cstdint>
#include <memory>

#include "layout/site/lo_interfaces.h"
#include "layout/objects/rect_objects.h"
#include "layout/text/text_layout.h"
#include "graphics/coons_patch.h"
#include "graphics/curve_geometry.h"
#include "graphics/fill_style.h"
#include "graphics/transformer.h"

enum TFieldType : uint8_t { ftProduct, ftCreatorJapanese, ftCreatorEnglish };
extern const TEnumInfo TFieldTypeInfo;

// The shadow offsets of the Shadow presets 0..8.
void ShadowPresetOffsets(int Index, int& X, int& Y);
// The first preset with these offsets, 9 when none has them.
int ShadowPresetIndex(int X, int Y);

class TLOText : public TLORectBase,
                public IDOFeedAngle,
                public IDOBlend,
                public IDOFrameColor,
                public IDOCurve,
                public IDOAlign,
                public IDOFont,
                public IDOVertical,
                public IDOAutoSize,
                public IDORotate {
  VN_CLASS(TLOText, TLORectBase)
 public:
  explicit TLOText(TComponent* AOwner = nullptr);
  ~TLOText() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLORectBase)

  // Reads 1 always; the stored value stays for Loaded.
  int32_t Version() const { return 1; }
  void SetVersion(int32_t Value) { FVersion = Value; }
  int32_t StoredVersion() const { return FVersion; }
  TSimpleText& Engine() const { return *FEngine; }
  TStringList& Text() const { return FEngine->Text(); }
  void SetText(const TStrings& Value) { FEngine->SetText(Value); }
  TPointBasedFont& Font() const { return FEngine->Font(); }
  void SetFont(const TFont& Value) { FEngine->SetFont(Value); }
  int32_t Align() const { return FEngine->Align(); }
  bool Vertical() const { return FEngine->Vertical(); }
  int32_t CharSpacing() const { return FEngine->CharSpacing(); }
  void SetCharSpacing(int32_t Value) { FEngine->SetCharSpacing(Value); }
  int32_t LineSpacing() const { return FEngine->LineSpacing(); }
  void SetLineSpacing(int32_t Value) { FEngine->SetLineSpacing(Value); }
  int32_t Angle() const { return FRotator.Angle(); }
  TCoonsDistortion& CoonsDistortion() const { return *FCoonsDistortion; }
  void SetCoonsDistortion(const TCoonsDistortion& Value);
  int32_t DistortionRatio() const { return FDistortionRatio; }
  void SetDistortionRatio(int32_t Value);
  TColorSpec& TextColor() const { return *FTextColor; }
  void SetTextColor(const TColorSpec& Value) { FTextColor->Assign(&Value); }
  bool Outline() const { return FOutline; }
  void SetOutline(bool Value);
  TColorSpec& OutlineColor() const { return *FOutlineColor; }
  void SetOutlineColor(const TColorSpec& Value) { FOutlineColor->Assign(&Value); }
  int32_t OutLineWidth() const { return FOutLineWidth; }
  void SetOutLineWidth(int32_t Value);
  // The preset index of the offsets, 9 when they match none.
  int32_t Shadow() const { return ShadowPresetIndex(FShadowOffsetX, FShadowOffsetY); }
  // 0..8 set both offsets; other values change nothing.
  void SetShadow(int32_t Value);
  // Percent of the line height.
  int32_t ShadowOffsetX() const { return FShadowOffsetX; }
  void SetShadowOffsetX(int32_t Value);
  int32_t ShadowOffsetY() const { return FShadowOffsetY; }
  void SetShadowOffsetY(int32_t Value);
  TColorSpec& ShadowColor() const { return *FShadowColor; }
  void SetShadowColor(const TColorSpec& Value) { FShadowColor->Assign(&Value); }
  bool AutoSize() const { return FAutoSize; }
  int32_t Bulge() const { return FEngine->Bulge(); }
  void SetBulge(int32_t Value);
  int32_t FieldNo() const { return FFieldNo; }
  void SetFieldNo(int32_t Value) { FFieldNo = Value; }
  TFieldType FieldType() const { return FFieldType; }
  void SetFieldType(TFieldType Value) { FFieldType = Value; }
  bool HanToZen() const { return FEngine->HanToZen(); }
  void SetHanToZen(bool Value) { FEngine->SetHanToZen(Value); }
  bool NumToKnj() const { return FEngine->NumToKnj(); }
  void SetNumToKnj(bool Value) { FEngine->SetNumToKnj(Value); }
  bool MinusExc() const { return FEngine->MinusExc(); }
  void SetMinusExc(bool Value) { FEngine->SetMinusExc(Value); }
  int32_t FeedAngle() const { return FEngine->FeedAngle(); }
  // Older documents' slant: 1 and 4 give FeedAngle 45, 2 and 3 give -45.
  void SetDiagonalAlign(int32_t Value);

  // Set by the curve ghost while it drags: bulges of -49..49 straighten.
  bool BulgeSnap() const { return FBulgeSnap; }
  void SetBulgeSnap(bool Value) { FBulgeSnap = Value; }

  virtual void GetShadowOffset(TPoint& Offset);
  void MeasureTextRect(TRect& Rect);
  // Distorted: Bulge 0 and a distortion that is not the identity.
  bool IsDistorted() const;

  // IDOFeedAngle, IDOAlign, IDOVertical, IDOAutoSize, IDORotate, IDOFont.
  // SetVertical swaps width and height about the rotation centre, except
  // while the object is read or assigned. SetAngle keeps 0..359.
  int GetFeedAngle() override { return FeedAngle(); }
  void SetFeedAngle(int Value) override { FEngine->SetFeedAngle(Value); }
  int GetAlign() override { return Align(); }
  void SetAlign(int Value) override { FEngine->SetAlign(Value); }
  bool GetVertical() override { return Vertical(); }
  void SetVertical(bool Value) override;
  bool GetAutoSize() override { return FAutoSize; }
  void SetAutoSize(bool Value) override { FAutoSize = Value; }
  int GetAngle() override { return Angle(); }
  void SetAngle(int Value) override;
  TFont* GetFont() override { return &Font(); }
  void SetFont(TFont* Value) override {
    if (Value) SetFont(*Value);
  }
  // IDOBlend, IDOFrameColor (the text's fill).
  VN_DO_BLEND_FORWARD
  TColorSpec* GetFrameColor() override { return FTextColor.get(); }
  void SetFrameColor(TColorSpec* Value) override {
    if (Value) FTextColor->Assign(Value);
  }
  // IDOCurve: the chord of the text and its bulge.
  void GetStartPoint(TPoint& P) override;
  void SetStartPoint(TPoint Value) override;
  void GetEndPoint(TPoint& P) override;
  void SetEndPoint(TPoint Value) override;
  void BeginCurveEdit() override;
  void EndCurveEdit() override;
  void GetBulgePos(TPoint& P) override;
  void SetBulgePos(TPoint Value) override;

  void Loaded() override;
  void SetParent(TWinControl* Value) override;
  bool NeedsBlendPaint() override;
  void PaintMask(TBitmap* Mask) override;
  // Over a copy of what lies under the text, so that glyph edges blend into it.
  std::unique_ptr<TBitmap> CreateImage() override { return CreateImageOver(true); }
  bool HitTest(TPoint P) override;
  void GetBoundsRect(TRect& Rect) override;
  void SetSize(int W, int H) override;
  void DrawOutline(TCanvas* Canvas) override;
  void SetObjectRect(const TRect& Value) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  bool GetInterface(const GUID& iid, void** obj) override;
  void Paint() override;
  // The text painted with Fill and, unless null, an outline in OutlineFill.
  void PaintText(TCanvas& Canvas, TColorSpec& Fill, TColorSpec* OutlineFill);
  bool Assigning() const { return FAssigning; }

 private:
  void EngineChanged();
  void PartChanged();
  void ApplyAutoSize();
  void ChordPoints(TPoint& Start, TPoint& End) const;
  // The middle arc of the text band and the band's width.
  bool TextBand(TArcRec& Arc, int& Width);
  void ObjectArea(TStroke& Area);
  TStroke& TextPath();
  TStroke& DistortedPath();
  void SelectAreaClip(TCanvas& Canvas, int Extra);
  void ClearPaths();

  int32_t FVersion = 0;
  std::unique_ptr<TSimpleText> FEngine;
  std::unique_ptr<TColorSpec> FTextColor, FOutlineColor;
  bool FOutline = false;
  int32_t FOutLineWidth = 0;
  int32_t FShadowOffsetX = 0, FShadowOffsetY = 0;
  std::unique_ptr<TColorSpec> FShadowColor;
  bool FAutoSize = false;
  int32_t FFieldNo = 0;
  TFieldType FFieldType = ftProduct;
  TPoint FChordStart, FChordEnd;
  bool FEditing = false;
  TPoint FEditStart, FEditBulgePos;
  TRotator FRotator;
  TStroke FTextPath, FDistortedPath;
  bool FTextPathValid = false, FDistortedPathValid = false;
  int32_t FDistortionRatio = 100;
  std::unique_ptr<TCoonsDistortion> FCoonsDistortion;
  bool FAssigning = false;
  bool FBulgeSnap = false;
  friend class TLOTextVardelV2;
};

// Turns the text to Angle; text on an arc turns about the centre of its bounds.
void RotateTextObject(TLOText* Obj, int Angle);
