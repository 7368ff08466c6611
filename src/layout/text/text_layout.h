#pragma once
// The text engine of every text object: a block of lines laid out in a box
// given in document units, plain, turned or on an arc, horizontal or in
// columns, drawn onto any canvas or recorded as a vector path. Characters are
// measured once on a shared 254-ppi bitmap (document units) and spread over
// those extents when drawn, so a text looks the same at every scale.
#include <cstdint>
#include <vector>

#include "graphics/text_measure.h"
#include "graphics/vector_paths.h"
#include "platform/classes/persistent.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/string_list.h"

class TSimpleText : public TPersistent {
  VN_CLASS(TSimpleText, TPersistent)
 public:
  TSimpleText();
  ~TSimpleText() override;

  // Editing the lines in place re-lays the text out and notifies.
  TStringList& Text() { return FText; }
  const TStringList& Text() const { return FText; }
  // Assigns only when the lines differ.
  void SetText(const TStrings& Value);
  TPointBasedFont& Font() { return FFont; }
  const TPointBasedFont& Font() const { return FFont; }
  void SetFont(const TFont& Value);
  // taLeftAlign (top of a column) .. taJustify.
  int32_t Align() const { return FAlign; }
  void SetAlign(int32_t Value);
  bool Vertical() const { return FVertical; }
  void SetVertical(bool Value);
  int32_t CharSpacing() const { return FCharSpacing; }
  void SetCharSpacing(int32_t Value);
  int32_t LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(int32_t Value);
  // Sagitta of the text arc; 0 is no arc, the sign chooses the side.
  int32_t Bulge() const { return FBulge; }
  void SetBulge(int32_t Value);
  // Degrees, clockwise on the page.
  int32_t Angle() const { return FAngle; }
  void SetAngle(int32_t Value);
  bool HanToZen() const { return FHanToZen; }
  void SetHanToZen(bool Value);
  bool NumToKnj() const { return FNumToKnj; }
  void SetNumToKnj(bool Value);
  // With HanToZen: "-" stays half-width.
  bool MinusExc() const { return FMinusExc; }
  void SetMinusExc(bool Value);
  // Slant of successive lines, degrees.
  int32_t FeedAngle() const { return FFeedAngle; }
  void SetFeedAngle(int32_t Value);
  // The font colour a prepared canvas gets; no notification.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }

  TNotifyEvent OnChange;

  void BeginUpdate();
  void EndUpdate();
  void Changed();

  // Text, the placeholder for no lines, or the converted copy.
  const TStrings& GetShownText();
  int GetLineHeight();
  // The rectangle the text occupies in Box; aligns the cached lines in Box,
  // which drawing relies on.
  TRect MeasureText(const TRect& Box, bool IgnoreJustify);
  void Draw(TCanvas& Canvas, const TRect& Box);
  // The same drawing as a closed path, appended to Stroke.
  void BuildPath(TStroke& Stroke, const TRect& Box, bool WithBars);
  void PrepareCanvas(TCanvas& Canvas);

  // The measured lines (for tests and the text object's auto-size).
  const std::vector<TCharLayout>& LineLayouts() const { return FLayouts; }
  // The shared measuring canvas (254 pixels per inch, document units).
  static TCanvas& MeasureCanvas();

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  void TextChanged();
  void FontChanged();
  void ClearLayouts() { FLayouts.clear(); }
  void EnsureLayouts();
  void Render(TCanvas& Canvas, const TRect& Box, bool WithBars);
  void RenderPlain(TCanvas& Canvas, const TRect& Box, bool WithBars);
  void RenderTurned(TCanvas& Canvas, const TRect& Box, bool WithBars);
  void RenderArc(TCanvas& Canvas, const TRect& Box);

  TStringList FWork;
  TStringList FText;
  TPointBasedFont FFont;
  int32_t FAlign = 0;
  bool FVertical = false;
  int32_t FCharSpacing = 0;
  int32_t FLineSpacing = 0;
  int32_t FBulge = 0;
  int32_t FAngle = 0;
  int FUpdateCount = 0;
  int FChangedCount = 0;
  bool FNumToKnj = false, FHanToZen = false, FMinusExc = false;
  std::vector<TCharLayout> FLayouts;
  int32_t FFeedAngle = 0;
  TColor FColor = clBlack;
};

// The text an empty engine shows.
const AnsiString& TextPlaceholder();
