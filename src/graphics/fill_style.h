#pragma once
// The fill of a coloured surface: a solid colour with a brush style, a
// picture, or a gradation over a list of colours; streamed as a sub-object
// of its owner and announcing every change once per update bracket.
#include <memory>

#include "base/change_notification.h"
#include "graphics/gradient_fill.h"
#include "graphics/image_data.h"

enum TColorSpecKind { cskSolid, cskBitmap, cskGradation };
extern const TEnumInfo TColorSpecKindInfo;

class TGradationColors : public TPersistent {
  VN_CLASS(TGradationColors, TPersistent)
 public:
  // White, then black; RepeatCount 1.
  TGradationColors();
  ~TGradationColors() override;

  int GetCount() const { return int(FColors.size()); }
  // New entries are clBlack. Negative counts are ignored.
  void SetCount(int Value);
  // ERangeError outside 0..Count-1.
  TColor GetColor(int Index) const;
  void SetColor(int Index, TColor Color);
  int RepeatCount() const { return FRepeatCount; }
  void SetRepeatCount(int Value);
  // Count x RepeatCount entries (at most kMaxColorArray), entry j = colour j mod Count.
  void GetColorArray(TColorArray& A) const;
  static constexpr int kMaxColorArray = 65536;
  void Reverse();

  // The "Colors" data: a 32-bit count, then the colours, little-endian.
  void ReadColors(TStream& Stream);
  void WriteColors(TStream& Stream) const;
  void DefineProperties(TFiler& Filer) override;

  TChangeNotify& Notifier() { return *FNotify; }
  void Changed() { FNotify->Changed(); }
  void BeginUpdate() { FNotify->BeginUpdate(); }
  void EndUpdate() { FNotify->EndUpdate(); }

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  bool IsDefaultList() const;
  TColorArray FColors;
  int FRepeatCount = 1;
  std::unique_ptr<TChangeNotify> FNotify;
};

class TColorSpec : public TPersistent {
  VN_CLASS(TColorSpec, TPersistent)
 public:
  TColorSpec();
  ~TColorSpec() override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  bool Tile() const { return FTile; }
  void SetTile(bool Value);
  bool TileShift() const { return FTileShift; }
  void SetTileShift(bool Value);
  TImageData& ImageData() const { return *FImageData; }
  void SetImageData(const TImageData* Value) { FImageData->Assign(Value); }
  // The image data's picture as a safety bitmap / a copy of Value into it
  // (nothing when both are empty).
  TSafetyBitmap& GetBitmap() const;
  void SetBitmap(const TBitmap* Value);
  // Where older streams' "Bitmap.Data" is read (into GetBitmap).
  TPersistent* LegacyBitmap() const;
  // A picture fill without a picture reads as solid.
  TColorSpecKind GetKind() const;
  void SetKind(TColorSpecKind Value);
  int GradAngle() const { return FGradAngle; }
  void SetGradAngle(int Value);
  rgGradationKind GradKind() const { return FGradKind; }
  void SetGradKind(rgGradationKind Value);
  TGradationColors& GradColors() { return *FGradColors; }
  const TGradationColors& GradColors() const { return *FGradColors; }
  void SetGradColors(const TGradationColors* Value) { FGradColors->Assign(Value); }

  // The older direction form of kind and angle.
  rgGradationDir GetGradDir() const { return GradKindAngleToDir(FGradKind, FGradAngle); }
  void SetGradDir(rgGradationDir Value);
  int GetGradColNum() const { return FGradColors->GetCount(); }
  void SetGradColNum(int Value) { FGradColors->SetCount(Value); }
  TColor GetGradColor(int Index) const { return FGradColors->GetColor(Index); }
  // Only indices inside the list (and at most 255) are set.
  void SetGradColor(int Index, TColor Color);

  void Assign(const TPersistent* Source) override;
  bool IsPureColor(TCanvas& Canvas);
  // The canvas's copy mode, font, pen and brush are restored afterwards.
  void Paint(TCanvas& Canvas, const TRect& Rect);
  // A checkerboard with the fill over it.
  void PaintPreview(TCanvas& Canvas, const TRect& Rect);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  TChangeNotify& Notifier() { return *FNotify; }
  void Changed() { FNotify->Changed(); }
  void BeginUpdate() { FNotify->BeginUpdate(); }
  void EndUpdate() { FNotify->EndUpdate(); }

 protected:
  virtual void DoPaint(TCanvas& Canvas, const TRect& Rect);

 private:
  // Where older streams' "Bitmap.Data" lands: read into the picture.
  class TLegacyBitmap : public TPersistent {
   public:
    explicit TLegacyBitmap(TColorSpec& Owner) : FOwner(Owner) {}
    void DefineProperties(TFiler& Filer) override;

   private:
    TColorSpec& FOwner;
  };

  template <typename T>
  void Store(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
  }

  TNotifyEvent FOnChange;
  std::unique_ptr<TListener> FListener;
  bool FTile = false;
  TColorSpecKind FKind = cskSolid;
  TColor FColor = clBlack;
  TBrushStyle FStyle = bsSolid;
  std::unique_ptr<TImageData> FImageData;
  bool FTileShift = false;
  std::unique_ptr<TChangeNotify> FNotify;
  rgGradationKind FGradKind = rgkSimple;
  int FGradAngle = 270;
  std::unique_ptr<TGradationColors> FGradColors;
  std::unique_ptr<TLegacyBitmap> FLegacyBitmap;
};

// Tiles of Graphic's size from Rect's top-left corner, rows every Height
// pixels and tiles every Width pixels while they start inside Rect; with
// Shift every second row starts (Width + 1) div 2 further left. Tiles may
// reach past Rect's right and bottom edges. A graphic of no width or
// height paints nothing.
void PaintTiles(TCanvas& Canvas, const TRect& Rect, TGraphic& Graphic, bool Shift);
// White with $808080 squares of 8 x 8 in alternate places.
void PaintCheckerboard(TCanvas& Canvas, const TRect& Rect);
