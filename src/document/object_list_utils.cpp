#include "document/object_list_utils.h"

#include <algorithm>
#include <memory>

#include "base/geometry_utils.h"
#include "base/interface_base.h"
#include "document/draw_site.h"
#include "graphics/canvas_helpers.h"
#include "graphics/resampling.h"
#include "graphics/scaler.h"
#include "platform/rtl/numerics.h"

void ReverseObjectList(TDOList& List) {
  const int n = List.Count();
  for (int i = 0; i < n / 2; ++i) {
    TDrawObject* a = List.Items(i);
    List.SetItems(i, List.Items(n - 1 - i));
    List.SetItems(n - 1 - i, a);
  }
}

void CalcKeepInsideOffset(const TRect& ObjRect, const TRect& Bounds, TPoint& Offset) {
  const TPoint c = RectCenter(ObjRect);
  auto axis = [](int centre, int low, int high) {
    if (centre < low + 10) return low - centre + 10;
    if (centre > high - 10) return high - centre - 10;
    return 0;
  };
  Offset = {axis(c.X, Bounds.Left, Bounds.Right), axis(c.Y, Bounds.Top, Bounds.Bottom)};
}

void KeepObjectsInside(const TDOList& List, const TRect& Bounds) {
  for (TDrawObject* obj : List) {
    IPtr<IDOEncloseBounds> eb;
    if (!obj || !QueryObjectInterface(obj, eb)) continue;
    TRect r;
    eb->GetBoundsRect(r);
    TPoint offset;
    CalcKeepInsideOffset(r, Bounds, offset);
    if (offset.X != 0 || offset.Y != 0) eb->MoveBy(offset.X, offset.Y);
  }
}

void MapObjectsToRect(const TDOList& List, const TRect& OldRect, const TRect& NewRect) {
  if (OldRect == NewRect) return;
  const int ow = RectWidth(OldRect), oh = RectHeight(OldRect);
  // An empty rectangle gives no proportion to map by.
  if (ow == 0 || oh == 0) return;
  const int nw = RectWidth(NewRect), nh = RectHeight(NewRect);
  auto mapX = [&](int x) { return OldRect.Left + MulDiv(x - OldRect.Left, nw, ow) + (NewRect.Left - OldRect.Left); };
  auto mapY = [&](int y) { return OldRect.Top + MulDiv(y - OldRect.Top, nh, oh) + (NewRect.Top - OldRect.Top); };
  for (TDrawObject* obj : List) {
    IPtr<IDOEncloseBounds> eb;
    if (!obj || !QueryObjectInterface(obj, eb)) continue;
    TRect b;
    eb->GetBoundsRect(b);
    const TRect m{mapX(b.Left), mapY(b.Top), mapX(b.Right), mapY(b.Bottom)};
    eb->MoveBy(m.Left - b.Left, m.Top - b.Top);
    eb->SetSize(RectWidth(m), RectHeight(m));
  }
}

void FitObjectToView(TDrawObject* Obj, TDrawSite* Site) {
  if (!Obj || !Site) return;
  IPtr<IDOEncloseBounds> eb;
  if (!QueryObjectInterface(Obj, eb)) return;
  TRect b;
  eb->GetBoundsRect(b);
  const int lw = Site->LogWidth(), lh = Site->LogHeight();
  IPtr<IDOPosition> pos;
  if (QueryObjectInterface(Obj, pos) && pos->KeepsAspectRatio()) {
    if (RectWidth(b) > lw || RectHeight(b) > lh) {
      const TRect f = FitRect(b, TRect{0, 0, lw, lh});
      eb->SetSize(RectWidth(f), RectHeight(f));
    }
  } else {
    eb->SetSize(std::min(RectWidth(b), lw), std::min(RectHeight(b), lh));
  }
  // The middle of the visible part: the parent's client centre, relative to the site.
  TPoint centre;
  if (TWinControl* parent = Site->Parent())
    centre = {parent->ClientWidth() / 2 - Site->Left(), parent->ClientHeight() / 2 - Site->Top()};
  else
    centre = {Site->ClientWidth() / 2, Site->ClientHeight() / 2};
  TPoint target;
  Site->DeviceToLogical(centre, target);
  eb->GetBoundsRect(b);
  const TPoint c = RectCenter(b);
  eb->MoveBy(target.X - c.X, target.Y - c.Y);
}

void GetGraphicNaturalSize(TGraphic* Graphic, TSize& Size) {
  const int w = Graphic ? Graphic->Width() : 0, h = Graphic ? Graphic->Height() : 0;
  Size.cx = std::max(MulDiv(w, 254, 180), 30);
  Size.cy = std::max(MulDiv(h, 254, 180), 30);
}

void RenderFaceBitmap(const TFaceInfo& Face, TDOList& Objects, TBitmap& Bitmap, int Scale) {
  IPtr<IUnknown> protect = ProtectBitmapCanvases();
  TRect bleed;
  Face.GetBleedRect(bleed);
  // The site owns the objects from here on, also when painting fails.
  auto site = std::make_unique<TDrawSite>(nullptr);
  const TDOList objects = Objects;
  Objects.Clear();
  for (TDrawObject* obj : objects) {
    if (obj->Owner()) obj->Owner()->RemoveComponent(obj);
    site->InsertComponent(obj);
  }
  site->SetBorder(false);
  TScaler scaler;
  scaler.SetUnitDPI(254);
  scaler.SetScale(Scale);
  site->SetScaler(&scaler);
  site->SetLogSize(RectWidth(bleed), RectHeight(bleed));
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(site->Width(), site->Height());
  if (objects.Count() == 0) return;
  for (TDrawObject* obj : objects) site->AddObject(obj);
  TCanvas& canvas = Bitmap.Canvas();
  site->DrawTo(&canvas, TPoint{0, 0}, Scale);

  // Everything outside the label's shape, its hole included, is blank.
  TFaceInfo face;
  face.Assign(&Face);
  TRect moved = Face.Rect();
  OffsetRect(moved, -bleed.Left, -bleed.Top);
  face.SetRect(moved);
  IPtr<IUnknown> state = SaveCanvasState(&canvas, true);
  site->Scaler()->ApplyToCanvas(&canvas);
  std::unique_ptr<vn::Region> rgn(face.CreateRegion(&canvas, true));
  if (rgn && ExtSelectClipRgn(canvas.Handle(), rgn.get(), RGN_DIFF) != NULLREGION) {
    // Blank as on a new bitmap, whatever tools the objects' painting left behind.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(canvas.ClipRect());
  }
}

int GetFaceFitScale(const TFaceInfo& Face, int Width, int Height, int Percent) {
  TRect r;
  Face.GetBleedRect(r);
  const TRect f = FitRectSize(r, Width, Height);
  const int64_t den = int64_t(RectWidth(r)) * TScaler::GetScreenDPI();
  if (den <= 0 || den > INT32_MAX) return 100;
  const int scale = MulDiv(RectWidth(f), Percent * 254, int(den));
  return std::clamp(scale, 1, 100);
}

void RenderFaceThumbnail(const TFaceInfo& Face, TDOList& Objects, TBitmap& Image, int Width, int Height,
                         int Percent) {
  const int scale = Percent == -1 ? 100 : GetFaceFitScale(Face, Width, Height, Percent);
  TBitmap full;
  RenderFaceBitmap(Face, Objects, full, scale);
  const TRect fit = FitRectSize(TRect{0, 0, full.Width(), full.Height()}, Width, Height);
  Image.SetPixelFormat(pf24bit);
  Image.SetSize(RectWidth(fit), RectHeight(fit));
  StretchBitmap(&Image, &full, 2);
}
