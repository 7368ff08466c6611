#include "graphics/fill_style.h"

#include <algorithm>
#include <cstring>

#include "graphics/canvas_helpers.h"
#include "platform/classes/filer.h"
#include "platform/classes/ident_maps.h"

const TEnumInfo TColorSpecKindInfo{"TColorSpecKind", {"cskSolid", "cskBitmap", "cskGradation"}};

namespace {

// A bracket of a notifier for the length of a scope.
class Bracket {
 public:
  explicit Bracket(TChangeNotify& n) : FNotify(n) { n.BeginUpdate(); }
  ~Bracket() { FNotify.EndUpdate(); }

 private:
  TChangeNotify& FNotify;
};

// The canvas's copy mode, font, pen and brush, put back at the end of a scope.
class ToolsKeeper {
 public:
  explicit ToolsKeeper(TCanvas& c) : FCanvas(c) { CopyCanvasTools(&FSaved, &c); }
  ~ToolsKeeper() { CopyCanvasTools(&FCanvas, &FSaved); }

 private:
  TCanvas& FCanvas;
  TCanvas FSaved;
};

void RangeError() { throw ERangeError("Range check error"); }

}  // namespace

// ---------------------------------------------------------------------------

VN_PUBLISHED(TGradationColors) {
  p.Integer("RepeatCount", &TGradationColors::RepeatCount, &TGradationColors::SetRepeatCount).Default(1);
}

TGradationColors::TGradationColors() : FColors{clWhite, clBlack}, FNotify(std::make_unique<TChangeNotify>(this)) {}

TGradationColors::~TGradationColors() = default;

void TGradationColors::SetCount(int Value) {
  if (Value < 0 || Value == GetCount()) return;
  FColors.resize(std::size_t(Value), clBlack);
  Changed();
}

TColor TGradationColors::GetColor(int Index) const {
  if (Index < 0 || Index >= GetCount()) RangeError();
  return FColors[std::size_t(Index)];
}

void TGradationColors::SetColor(int Index, TColor Color) {
  if (GetColor(Index) == Color) return;
  FColors[std::size_t(Index)] = Color;
  Changed();
}

void TGradationColors::SetRepeatCount(int Value) {
  if (Value == FRepeatCount) return;
  FRepeatCount = Value;
  Changed();
}

void TGradationColors::GetColorArray(TColorArray& A) const {
  A.clear();
  if (FColors.empty() || FRepeatCount <= 0) return;
  const int64_t n = std::min<int64_t>(int64_t(FColors.size()) * FRepeatCount, kMaxColorArray);
  A.resize(std::size_t(n));
  for (int64_t j = 0; j < n; ++j) A[std::size_t(j)] = FColors[std::size_t(j) % FColors.size()];
}

void TGradationColors::Reverse() {
  Bracket b(*FNotify);
  if (FColors.size() < 2) return;
  std::reverse(FColors.begin(), FColors.end());
  Changed();
}

void TGradationColors::AssignTo(TPersistent* Dest) const {
  auto* d = dynamic_cast<TGradationColors*>(Dest);
  if (!d) {
    TPersistent::AssignTo(Dest);
    return;
  }
  Bracket b(*d->FNotify);
  d->SetRepeatCount(FRepeatCount);
  d->SetCount(GetCount());
  for (int i = GetCount() - 1; i >= 0; --i) d->SetColor(i, FColors[std::size_t(i)]);
}

void TGradationColors::ReadColors(TStream& Stream) {
  int32_t count = 0;
  Stream.ReadBuffer(&count, 4);
  // The count must fit in what the stream still holds.
  if (count < 0 || int64_t(count) * 4 > Stream.Size() - Stream.Position())
    throw EReadError("Invalid colour list in stream");
  std::vector<int32_t> colors(static_cast<std::size_t>(count));
  if (count > 0) Stream.ReadBuffer(colors.data(), std::size_t(count) * 4);
  Bracket b(*FNotify);
  SetCount(count);
  for (int i = 0; i < count; ++i) SetColor(i, colors[std::size_t(i)]);
}

void TGradationColors::WriteColors(TStream& Stream) const {
  const int32_t count = GetCount();
  Stream.WriteBuffer(&count, 4);
  if (count > 0) Stream.WriteBuffer(FColors.data(), std::size_t(count) * 4);
}

bool TGradationColors::IsDefaultList() const {
  return FColors.size() == 2 && FColors[0] == clWhite && FColors[1] == clBlack;
}

void TGradationColors::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "Colors", [this](TStream& s) { ReadColors(s); }, [this](TStream& s) { WriteColors(s); }, !IsDefaultList());
}

// ---------------------------------------------------------------------------

VN_PUBLISHED(TColorSpec) {
  p.Integer("Color", &TColorSpec::Color, &TColorSpec::SetColor).Idents(vn::ColorIdents()).Default(clBlack);
  p.Enum("Style", &TColorSpec::Style, &TColorSpec::SetStyle, vn::BrushStyleInfo).Default(bsSolid);
  p.Bool("Tile", &TColorSpec::Tile, &TColorSpec::SetTile).Default(false);
  p.Enum("Kind", &TColorSpec::GetKind, &TColorSpec::SetKind, TColorSpecKindInfo).Default(cskSolid);
  p.Bool("TileShift", &TColorSpec::TileShift, &TColorSpec::SetTileShift).Default(false);
  p.Object("ImageData", [](const TColorSpec& s) { return &s.ImageData(); });
  p.Object("Bitmap", &TColorSpec::LegacyBitmap).Stored(false);
  p.Integer("GradAngle", &TColorSpec::GradAngle, &TColorSpec::SetGradAngle).Default(270);
  p.Enum("GradKind", &TColorSpec::GradKind, &TColorSpec::SetGradKind, rgGradationKindInfo).Default(rgkSimple);
  p.Object("GradColors", [](const TColorSpec& s) { return &const_cast<TColorSpec&>(s).GradColors(); });
  // Older streams: read through the setters, never written.
  p.Enum("GradDir", &TColorSpec::GetGradDir, &TColorSpec::SetGradDir, rgGradationDirInfo).Stored(false);
  p.Integer("GradColNum", &TColorSpec::GetGradColNum, &TColorSpec::SetGradColNum).Stored(false);
  static const char* const names[8] = {"GradColor0", "GradColor1", "GradColor2", "GradColor3",
                                       "GradColor4", "GradColor5", "GradColor6", "GradColor7"};
  for (int i = 0; i < 8; ++i)
    p.Integer(
         names[i], [i](const TColorSpec& s) { return i < s.GetGradColNum() ? s.GetGradColor(i) : TColor(0); },
         [i](TColorSpec& s, TColor c) { s.SetGradColor(i, c); })
        .Idents(vn::ColorIdents())
        .Stored(false);
}

TColorSpec::TColorSpec()
    : FListener(std::make_unique<TListener>()),
      FImageData(std::make_unique<TImageData>()),
      FNotify(std::make_unique<TChangeNotify>(this)),
      FGradColors(std::make_unique<TGradationColors>()),
      FLegacyBitmap(std::make_unique<TLegacyBitmap>(*this)) {
  FNotify->SetOnChange([this](TObject*) {
    if (FOnChange) FOnChange(this);
  });
  FListener->SetCallback([this](TObject*, const GUID& kind) {
    if (kind == NK_Changed) Changed();
  });
  FListener->Attach(FImageData->Broadcaster());
  FListener->Attach(FGradColors->Notifier().AsBroadcaster());
}

TColorSpec::~TColorSpec() {
  // The listener leaves the parts' notifiers while they still exist.
  FListener.reset();
  FGradColors.reset();
  FImageData.reset();
}

void TColorSpec::SetColor(TColor Value) { Store(FColor, Value); }

void TColorSpec::SetStyle(TBrushStyle Value) { Store(FStyle, Value); }

void TColorSpec::SetTile(bool Value) { Store(FTile, Value); }

void TColorSpec::SetTileShift(bool Value) { Store(FTileShift, Value); }

TColorSpecKind TColorSpec::GetKind() const {
  return FKind == cskBitmap && FImageData->IsEmpty() ? cskSolid : FKind;
}

TSafetyBitmap& TColorSpec::GetBitmap() const { return FImageData->Picture().GetSafetyBitmap(); }

TPersistent* TColorSpec::LegacyBitmap() const { return FLegacyBitmap.get(); }

void TColorSpec::TLegacyBitmap::DefineProperties(TFiler& Filer) {
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& s) { FOwner.GetBitmap().ReadData(s); }, [](TStream&) {}, false);
}

void TColorSpec::SetBitmap(const TBitmap* Value) {
  const TGraphic* current = FImageData->Picture().Graphic();
  if ((!current || current->Empty()) && (!Value || Value->Empty())) return;
  FImageData->Picture().SetGraphic(Value);
}

void TColorSpec::SetKind(TColorSpecKind Value) {
  if (Value == GetKind()) return;
  FKind = Value;
  Changed();
}

void TColorSpec::SetGradAngle(int Value) { Store(FGradAngle, Value); }

void TColorSpec::SetGradKind(rgGradationKind Value) { Store(FGradKind, Value); }

void TColorSpec::SetGradDir(rgGradationDir Value) {
  Bracket b(*FNotify);
  SetGradKind(Value == rgdCenterToRim ? rgkBoxToRim : Value == rgdRimToCenter ? rgkBoxToCenter : rgkSimple);
  SetGradAngle(GradDirToAngle(Value));
}

void TColorSpec::SetGradColor(int Index, TColor Color) {
  if (Index < 0 || Index >= GetGradColNum() || Index > 255) return;
  FGradColors->SetColor(Index, Color);
}

void TColorSpec::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TColorSpec*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  Bracket b(*FNotify);
  SetKind(s->FKind);
  SetColor(s->FColor);
  SetStyle(s->FStyle);
  FImageData->Assign(s->FImageData.get());
  SetTile(s->FTile);
  SetTileShift(s->FTileShift);
  if (GetKind() == cskGradation) {
    SetGradAngle(s->FGradAngle);
    SetGradKind(s->FGradKind);
    FGradColors->Assign(s->FGradColors.get());
  }
}

bool TColorSpec::IsPureColor(TCanvas& Canvas) {
  if (GetKind() != cskSolid || FStyle != bsSolid) return false;
  const COLORREF c = ColorToRGB(FColor);
  return GetNearestColor(GetCanvasDC(&Canvas), c) == c;
}

void TColorSpec::Paint(TCanvas& Canvas, const TRect& Rect) {
  const ToolsKeeper keep(Canvas);
  DoPaint(Canvas, Rect);
}

void TColorSpec::DoPaint(TCanvas& Canvas, const TRect& Rect) {
  if (GetKind() == cskBitmap) {
    TGraphic* graphic = FImageData->GetFilteredPicture().Graphic();
    if (!graphic || graphic->Empty()) return;
    if (FTile)
      PaintTiles(Canvas, Rect, *graphic, FTileShift);
    else
      Canvas.StretchDraw(Rect, graphic);
    return;
  }
  if (GetKind() == cskGradation) {
    TColorArray colors;
    FGradColors->GetColorArray(colors);
    PaintGradient(Canvas, Rect, colors, FGradAngle, FGradKind);
    return;
  }
  Canvas.Brush().SetStyle(FStyle);
  // Palette-relative, so that palette devices take the nearest entry.
  Canvas.Brush().SetColor(TColor(ColorToRGB(FColor) | 0x02000000));
  Canvas.FillRect(Rect);
}

void TColorSpec::PaintPreview(TCanvas& Canvas, const TRect& Rect) {
  const ToolsKeeper keep(Canvas);
  PaintCheckerboard(Canvas, Rect);
  TGraphic* g = FImageData->Picture().Graphic();
  if (FTile && GetKind() == cskBitmap && g && !g->Empty()) {
    // A reduced copy, so that several tiles show.
    const int gw = g->Width(), gh = g->Height();
    int w, h;
    if (gw > gh) {
      w = Rect.Width() * 2 / 5;
      h = int(int64_t(w) * gh / gw);
    } else {
      h = Rect.Height() * 2 / 5;
      w = int(int64_t(h) * gw / gh);
    }
    if (w <= 0 || h <= 0) return;  // too small a swatch for a tile
    const TRect c = FImageData->ClipFilter().ClipRect();
    auto scale = [w, gw](int v) { return int(int64_t(v) * w / gw); };
    TColorSpec preview;
    preview.Assign(this);
    TSafetyBitmap small;
    small.SetPixelFormat(pf24bit);
    small.SetSize(w, h);
    small.Canvas().StretchDraw({0, 0, w, h}, g);
    preview.ImageData().Picture().SetGraphic(&small);
    preview.ImageData().ClipFilter().SetClipRect({scale(c.Left), scale(c.Top), scale(c.Right), scale(c.Bottom)});
    preview.Paint(Canvas, Rect);
    return;
  }
  Paint(Canvas, Rect);
}

void PaintTiles(TCanvas& Canvas, const TRect& Rect, TGraphic& Graphic, bool Shift) {
  const int w = Graphic.Width(), h = Graphic.Height();
  if (w <= 0 || h <= 0) return;  // nothing would ever advance
  int row = 0;
  for (int64_t y = Rect.Top; y < Rect.Bottom; y += h, ++row) {
    const int64_t left = Shift && (row & 1) ? int64_t(Rect.Left) - (w + 1) / 2 : Rect.Left;
    for (int64_t x = left; x < Rect.Right; x += w)
      Canvas.StretchDraw({int(x), int(y), int(x + w), int(y + h)}, &Graphic);
  }
}

void PaintCheckerboard(TCanvas& Canvas, const TRect& Rect) {
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(0xFFFFFF);
  Canvas.FillRect(Rect);
  Canvas.Brush().SetColor(0x808080);
  int k = 0;
  for (int64_t y = Rect.Top; y < Rect.Bottom; y += 8, ++k)
    for (int64_t x = int64_t(Rect.Left) + (k % 2) * 8; x < Rect.Right; x += 16)
      Canvas.FillRect({int(x), int(y), int(x + 8), int(y + 8)});
}
