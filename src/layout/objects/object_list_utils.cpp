/*
 * Helpers that move, scale and render lists of draw objects. The geometry functions reach an
 * object through its interfaces, above all IDOEncloseBounds, and pass over objects that lack the
 * ones needed. FitObjectsToRect adapts a label's contents to a new size and uses ResizeLineObject
 * for lines and ScaleObjectFont for texts. RenderFaceThumbnail picks a scale, has RenderFaceBitmap
 * paint the face and shrinks the result. Rendering takes the objects over: the caller's list comes
 * back empty and the objects end with a temporary site.
 */
#include "layout/objects/object_list_utils.h"

#include <algorithm>
#include <memory>

#include "base/geometry_utils.h"
#include "base/interface_base.h"
#include "layout/objects/back_image.h"
#include "layout/site/draw_site.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/line_objects.h"
#include "graphics/canvas_helpers.h"
#include "graphics/resampling.h"
#include "graphics/scaler.h"
#include "platform/rtl/numerics.h"

void ReverseObjectList(TDOList& List) {
  const int n = List.Count();
  // Swaps pairs from both ends in place; with an odd count the middle object stays, so five
  // objects need two swaps.
  for (int i = 0; i < n / 2; ++i) {
    TDrawObject* a = List.Items(i);
    List.SetItems(i, List.Items(n - 1 - i));
    List.SetItems(n - 1 - i, a);
  }
}

void CalcKeepInsideOffset(const TRect& ObjRect, const TRect& Bounds, TPoint& Offset) {
  const TPoint c = RectCenter(ObjRect);
  auto axis = [](int centre, int low, int high) {
    // Keeps the centre at least 10 units inside, though the object itself may stick out. With
    // bounds 0 to 500, a centre at -30 gives 40 and lands on 10, and one at 495 gives -5 and lands
    // on 490.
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
    // Objects already inside get no MoveBy call at all.
    if (offset.X != 0 || offset.Y != 0) eb->MoveBy(offset.X, offset.Y);
  }
}

void MapObjectsToRect(const TDOList& List, const TRect& OldRect, const TRect& NewRect) {
  if (OldRect == NewRect) return;
  const int ow = RectWidth(OldRect), oh = RectHeight(OldRect);
  // An empty rectangle gives no proportion to map by.
  if (ow == 0 || oh == 0) return;
  const int nw = RectWidth(NewRect), nh = RectHeight(NewRect);
  // Scales the distance from the old edge, then adds the shift between the edges. From 100..300 to
  // 300..700, x = 150 becomes 100 + 100 + 200 = 400.
  auto mapX = [&](int x) {
    return OldRect.Left + MulDiv(x - OldRect.Left, nw, ow) + (NewRect.Left - OldRect.Left);
  };
  auto mapY = [&](int y) { return OldRect.Top + MulDiv(y - OldRect.Top, nh, oh) + (NewRect.Top - OldRect.Top); };
  for (TDrawObject* obj : List) {
    IPtr<IDOEncloseBounds> eb;
    if (!obj || !QueryObjectInterface(obj, eb)) continue;
    TRect b;
    eb->GetBoundsRect(b);
    // Edges are mapped rather than sizes, so objects that shared an edge still share it after
    // rounding.
    const TRect m{mapX(b.Left), mapY(b.Top), mapX(b.Right), mapY(b.Bottom)};
    eb->MoveBy(m.Left - b.Left, m.Top - b.Top);
    eb->SetSize(RectWidth(m), RectHeight(m));
  }
}

void ReparentThroughTempSite(TDrawObject* Obj) {
  if (!Obj) return;
  TWinControl* parent = Obj->Parent();
  auto site = std::make_unique<TDrawSite>(nullptr);
  try {
    // Passing through a site lets an object that sizes itself only on one do so, even if it has no
    // parent. It must be back at its own parent, which may be null, before the temporary site is
    // destroyed.
    Obj->SetParent(site.get());
    Obj->SetParent(parent);
  } catch (...) {
    Obj->SetParent(parent);
    throw;
  }
}

void ScaleObjectFont(TDrawObject* Obj, double Ratio) {
  IPtr<IDOEncloseBounds> eb;
  IPtr<IDOAlign> align;
  IPtr<IDOFont> font;
  IPtr<IDOVertical> vertical;
  if (!Obj || !QueryObjectInterface(Obj, eb) || !QueryObjectInterface(Obj, align) ||
      !QueryObjectInterface(Obj, font) || !QueryObjectInterface(Obj, vertical) || !font->GetFont())
    return;
  TRect b1, b2;
  eb->GetBoundsRect(b1);
  TFont scaled;
  // Works on a copy and hands it over through SetFont, so the object learns of the change.
  scaled.Assign(font->GetFont());
  const int size = scaled.Size();
  int newSize = int(Round(Ratio * size));
  // A size of 0 would be the device's default size, not a small text.
  if (newSize == 0 && size != 0) newSize = size > 0 ? 1 : -1;
  scaled.SetSize(newSize);
  font->SetFont(&scaled);
  // The new extent has to be in force before b2 is read, or the shift below would be worked out
  // from the old bounds.
  ReparentThroughTempSite(Obj);
  eb->GetBoundsRect(b2);
  // Along the writing direction the alignment picks the edge (0, 2) or the
  // middle (1) that stays; 3 leaves that axis alone. Across it the middle stays.
  auto anchor = [](int a, int b, int kind, bool& use) {
    use = kind >= 0 && kind <= 2;
    return kind == 0 ? a : kind == 2 ? b : (a + b) / 2;
  };
  const int kind = align->GetAlign();
  int dx = 0, dy = 0;
  bool use = false;
  if (!vertical->GetVertical()) {
    const int x1 = anchor(b1.Left, b1.Right, kind, use), x2 = anchor(b2.Left, b2.Right, kind, use);
    // With alignment 2, bounds going from 100..300 to 100..200 give 300 - 200 = 100, which puts
    // the right edge back at 300.
    if (use) dx = x1 - x2;
    dy = (b1.Top + b1.Bottom) / 2 - (b2.Top + b2.Bottom) / 2;
  } else {
    const int y1 = anchor(b1.Top, b1.Bottom, kind, use), y2 = anchor(b2.Top, b2.Bottom, kind, use);
    if (use) dy = y1 - y2;
    dx = (b1.Left + b1.Right) / 2 - (b2.Left + b2.Right) / 2;
  }
  if (dx != 0 || dy != 0) eb->MoveBy(dx, dy);
}

void ResizeLineObject(TLOLine* Line, int W, int H) {
  if (!Line) return;
  TPoint s, e;
  Line->GetStartPoint(s);
  Line->GetEndPoint(e);
  const int lw = Line->LineWidth();
  // The extent includes the line width, so the ends lie extent - lw apart. The smaller coordinate
  // stays: 100 and 300 with extent 250 and width 10 give 100 and 340. Equal coordinates are left
  // alone, which keeps a level or upright line straight. The sum is formed in 64 bits so that it
  // cannot overflow before it is clamped.
  auto span = [lw](int& a, int& b, int extent) {
    if (a < b)
      b = ClampLayoutCoordinate(int64_t(a) + extent - lw);
    else if (b < a)
      a = ClampLayoutCoordinate(int64_t(b) + extent - lw);
  };
  span(s.X, e.X, W);
  span(s.Y, e.Y, H);
  Line->SetStartPoint(s);
  Line->SetEndPoint(e);
}

void FitObjectsToRect(const TDOList& List, const TRect& OldRect, const TRect& NewRect) {
  const int ow = RectWidth(OldRect), oh = RectHeight(OldRect);
  // Sizes alone are compared: objects are placed relative to the label's corner, so a label that
  // merely moved needs no change.
  if (ow == RectWidth(NewRect) && oh == RectHeight(NewRect)) return;
  // An empty label gives no ratio to scale by.
  if (ow == 0 || oh == 0) return;
  const double rx = double(RectWidth(NewRect)) / ow, ry = double(RectHeight(NewRect)) / oh;
  for (TDrawObject* obj : List) {
    IPtr<IDOEncloseBounds> eb;
    if (!obj || dynamic_cast<TLOBackImage*>(obj) || !QueryObjectInterface(obj, eb)) continue;
    // Brings the object into the coordinates of OldRect for the scaling; the later MoveBy takes
    // NewRect's corner off again. At 20 in a label at 50 it goes to 70; if scaling gives 120 in a
    // label at 80, the shift of -30 leaves it at 40.
    eb->MoveBy(OldRect.Left, OldRect.Top);
    TRect b;
    eb->GetBoundsRect(b);
    IPtr<IDOFont> font;
    const bool keepAspect = dynamic_cast<TLOImage*>(obj) || QueryObjectInterface(obj, font);
    const TRect n = ScaleRectBetween(OldRect, b, NewRect, keepAspect);
    eb->MoveBy(n.Left - b.Left - NewRect.Left, n.Top - b.Top - NewRect.Top);
    // Curves take this path too, as TLOCurve derives from TLOLine.
    if (auto* line = dynamic_cast<TLOLine*>(obj))
      ResizeLineObject(line, RectWidth(n), RectHeight(n));
    else
      eb->SetSize(RectWidth(n), RectHeight(n));
    // The smaller ratio is used, so with 2 and 1.5 the font grows by 1.5. Objects without the
    // needed interfaces are left as they are.
    ScaleObjectFont(obj, std::min(rx, ry));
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
    // An object that keeps its proportions is reduced as a whole, and only if it is too large.
    // Others are cut down per axis: 800 x 300 on a 400 x 400 site becomes 400 x 300.
    if (RectWidth(b) > lw || RectHeight(b) > lh) {
      const TRect f = FitRect(b, TRect{0, 0, lw, lh});
      eb->SetSize(RectWidth(f), RectHeight(f));
    }
  } else {
    eb->SetSize(std::min(RectWidth(b), lw), std::min(RectHeight(b), lh));
  }
  // The middle of the visible part: the parent's client centre, relative to the site.
  TPoint centre;
  // A site scrolled to Left = -200 in a parent 600 wide has its visible middle at 300 + 200 = 500.
  if (TWinControl* parent = Site->Parent())
    centre = {parent->ClientWidth() / 2 - Site->Left(), parent->ClientHeight() / 2 - Site->Top()};
  else
    centre = {Site->ClientWidth() / 2, Site->ClientHeight() / 2};
  TPoint target;
  Site->DeviceToLogical(centre, target);
  // Read again because the size has changed, and the object need not have taken exactly the size
  // asked for.
  eb->GetBoundsRect(b);
  const TPoint c = RectCenter(b);
  eb->MoveBy(target.X - c.X, target.Y - c.Y);
}

void GetGraphicNaturalSize(TGraphic* Graphic, TSize& Size) {
  const int w = Graphic ? Graphic->Width() : 0, h = Graphic ? Graphic->Height() : 0;
  // 180 pixels become 254 units and 90 become 127. The lower limit of 30 also applies to a null
  // graphic, which gives 30 x 30.
  Size.cx = std::max(MulDiv(w, 254, 180), 30);
  Size.cy = std::max(MulDiv(h, 254, 180), 30);
}

void RenderFaceBitmap(const TFaceInfo& Face, TDOList& Objects, TBitmap& Bitmap, int Scale) {
  IPtr<IUnknown> protect = ProtectBitmapCanvases();
  TRect bleed;
  Face.GetBleedRect(bleed);
  // The site owns the objects from here on, also when painting fails.
  auto site = std::make_unique<TDrawSite>(nullptr);
  // The list is copied before it is cleared, as the objects are still needed for the hand-over and
  // for AddObject.
  const TDOList objects = Objects;
  Objects.Clear();
  for (TDrawObject* obj : objects) {
    // An object is taken from its former owner first, so that the site alone will free it.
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
  // The bitmap takes its pixel size from the site, so the scale and the logical size must be set
  // before this.
  Bitmap.SetSize(site->Width(), site->Height());
  // Without objects the bitmap has its format and size, but nothing is painted or blanked.
  if (objects.Count() == 0) return;
  for (TDrawObject* obj : objects) site->AddObject(obj);
  TCanvas& canvas = Bitmap.Canvas();
  site->DrawTo(&canvas, TPoint{0, 0}, Scale);

  // Everything outside the label's shape, its hole included, is blank.
  TFaceInfo face;
  face.Assign(&Face);
  // The site's origin is the bleed's top left corner, so the shape is shifted to match: a face at
  // 50 with a bleed from 30 lies at 20. The copy leaves the caller's face unchanged.
  TRect moved = Face.Rect();
  OffsetRect(moved, -bleed.Left, -bleed.Top);
  face.SetRect(moved);
  IPtr<IUnknown> state = SaveCanvasState(&canvas, true);
  site->Scaler()->ApplyToCanvas(&canvas);
  std::unique_ptr<vn::Region> rgn(face.CreateRegion(&canvas, true));
  // Taking the shape out of the clip region leaves the area around it and the hole; NULLREGION
  // means nothing is left to fill.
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
  // The product is formed in 64 bits and must fit an int for MulDiv; an empty face or too large a
  // product gives 100.
  const int64_t den = int64_t(RectWidth(r)) * TScaler::GetScreenDPI();
  if (den <= 0 || den > INT32_MAX) return 100;
  // Units are 254 to the inch. A bleed 1000 wide fitted to 200 pixels at 96 DPI and 100 percent
  // gives 200 * 25400 / 96000, about 53. The result is held between 1 and 100, so a face is not
  // rendered above full scale.
  const int scale = MulDiv(RectWidth(f), Percent * 254, int(den));
  return std::clamp(scale, 1, 100);
}

void RenderFaceThumbnail(const TFaceInfo& Face, TDOList& Objects, TBitmap& Image, int Width, int Height,
                         int Percent) {
  // -1 asks for full scale whatever the target size. A higher percentage renders more pixels than
  // the thumbnail needs, to be reduced below.
  const int scale = Percent == -1 ? 100 : GetFaceFitScale(Face, Width, Height, Percent);
  TBitmap full;
  RenderFaceBitmap(Face, Objects, full, scale);
  // The image takes the fitted size, so it keeps the face's proportions and may be smaller than
  // Width x Height on one axis.
  const TRect fit = FitRectSize(TRect{0, 0, full.Width(), full.Height()}, Width, Height);
  Image.SetPixelFormat(pf24bit);
  Image.SetSize(RectWidth(fit), RectHeight(fit));
  StretchBitmap(&Image, &full, 2);
}
