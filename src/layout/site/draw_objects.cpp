/*
 * Implements how draw objects paint, keep their layer order, report changes and answer hits,
 * together with their grips and the plain object list. Screen painting enters at PaintMessage and
 * passes through PaintGuarded to PaintObject, which either paints directly or blends through a
 * mask; DrawTo joins at PaintObject with a foreign canvas. FTargetCanvas redirects painting while
 * it is set, so paint code must draw on GetCanvas() and not on the control's own canvas. Changes
 * reach the site through DoModify, and mouse input is passed on to it in the parent's coordinates.
 */
#include "layout/site/draw_objects.h"

#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "graphics/blenders.h"
#include "graphics/canvas_helpers.h"
#include "graphics/palettes.h"
#include "platform/classes/ident_maps.h"
#include "platform/vcl/application.h"

VN_PUBLISHED(TDrawObject) {
  p.Integer("Left", &TControl::Left, &TControl::SetLeft);
  p.Integer("Top", &TControl::Top, &TControl::SetTop);
  p.Integer("Height", &TControl::Height, &TControl::SetHeight);
  p.Integer("Width", &TControl::Width, &TControl::SetWidth);
  p.Bool("Border", &TDrawObject::Border, &TDrawObject::SetBorder);
  p.Component("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Bool("Movable", &TDrawObject::Movable, [](TDrawObject& o, bool v) { o.SetMovable(v); }).Default(true);
  p.Bool("Selectable", &TDrawObject::Selectable, &TDrawObject::SetSelectable).Default(true);
  p.Integer("LayerGroup", &TDrawObject::LayerGroup, &TDrawObject::SetLayerGroup);
  p.Method("OnModify", &TDrawObject::OnModifyName, &TDrawObject::SetOnModifyName);
  p.Strings("Appendix", &TDrawObject::Appendix);
}

TDrawObject::TDrawObject(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FNotify(std::make_unique<TChangeNotify>(this)),
      FListener(std::make_unique<TListener>()),
      FAppendix(std::make_unique<TStringList>()) {
  FNotify->SetOnChange([this](TObject*) { DoModify(this); });
  FListener->SetCallback([this](TObject* Sender, const GUID& Kind) { Notify(Sender, Kind); });
  FAppendix->SetOnChange([this](TObject*) { DoModify(this); });
}

TDrawObject::~TDrawObject() {
  Destroying();
  // Grips and other owned parts go while the object is still whole, and the
  // site hears of the removal while it can still tell a draw object.
  DestroyComponents();
  SetParent(nullptr);
  FListener.reset();
  // The notifier asks this object for its IBroadcaster while it detaches its
  // listeners: keep the pointer until it is gone.
  delete FNotify.get();
  (void)FNotify.release();
}

HRESULT TDrawObject::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

bool TDrawObject::GetInterface(const GUID& iid, void** obj) {
  if (iid == IUnknown::IID) {
    // IUnknown is answered with the same pointer every time, since COM compares objects by it.
    IUnknown* u = static_cast<IUnknown*>(this);
    u->_AddRef();
    *obj = u;
    return true;
  }
  // The broadcaster is the notifier's, not this object's own; once the notifier has been released
  // the request fails instead of following a null pointer.
  if (iid == IBroadcaster::IID && FNotify) {
    IBroadcaster* b = FNotify->AsBroadcaster();
    b->_AddRef();
    *obj = b;
    return true;
  }
  return false;
}

void TDrawObject::SetBorder(bool Value) {
  if (Value == FBorder) return;
  FBorder = Value;
  Invalidate();
}

void TDrawObject::SetSelectable(bool Value) {
  if (Value == FSelectable) return;
  FSelectable = Value;
  // An unselectable object may not stay selected. SetSelected refuses only true, so this call gets
  // through.
  if (!Value && FSelected) SetSelected(false);
}

void TDrawObject::SetAppendix(TStrings* Value) {
  // Null is ignored and does not clear the text. Equal text is skipped because any change to
  // FAppendix runs DoModify, which marks the site as modified.
  if (!Value || FAppendix->Text() == Value->Text()) return;
  FAppendix->Assign(*Value);
}

bool TDrawObject::NeedsBlendPaint() {
  IPtr<IDOBlend> blend;
  if (!QueryObjectInterface(this, blend)) return false;
  // At ratio 100 without shade there is nothing to mix, so the cheaper direct paint is used.
  return blend->GetBlendRatio() != 100 || blend->GetBlendShade();
}

void TDrawObject::PaintObject() {
  // PaintBlended answers true also when nothing is visible. On false the object is painted
  // directly, and since CreateImage may already have run Paint, Paint can run twice for one
  // request and must not depend on running once.
  if (NeedsBlendPaint() && TBitmapRelatedDC::HasDIBSection(GetCanvas()->Handle()) && PaintBlended()) return;
  Paint();
}

// Mixes an image of the object into the target, weighted by an 8-bit mask and the blend ratio. The
// drawing state of the target is read first, because the mask, the image and the device rectangle
// all derive from it.
bool TDrawObject::PaintBlended() {
  TCanvas* canvas = GetCanvas();
  HDC dc = canvas->Handle();
  int ratio = 100;
  IPtr<IDOBlend> blend;
  if (QueryObjectInterface(this, blend)) ratio = blend->GetBlendRatio();
  TRect clip;
  GetClipBox(dc, clip);
  InflateRect(clip, 5, 5);
  TRect bounds, area;
  GetBoundsRect(bounds);
  if (!IntersectRect(area, clip, bounds)) return true;  // nothing of it is visible
  TPoint corners[2] = {{area.Left, area.Top}, {area.Right, area.Bottom}};
  LPtoDP(dc, corners, 2);
  // The mapping may flip an axis, so the corners are sorted: device points (10,90) and (60,20)
  // give the rectangle 10,20 to 60,90. Unsorted, it would count as empty.
  const TRect device{std::min(corners[0].X, corners[1].X), std::min(corners[0].Y, corners[1].Y),
                     std::max(corners[0].X, corners[1].X), std::max(corners[0].Y, corners[1].Y)};
  if (IsRectEmpty(device)) return true;

  auto mask = CreateCanvasAreaBitmap(canvas, area, pf8bit, GetGrayPalette(), false, 5);
  {
    TCanvas& mc = mask->Canvas();
    IPtr<IUnknown> state = SaveCanvasState(&mc, true);
    TCoordMap::ResetCanvas(&mc);
    // The mask starts out black everywhere; what PaintMask turns white is what the blend takes
    // from the image.
    mc.Brush().SetStyle(bsSolid);
    mc.Brush().SetColor(clBlack);
    mc.FillRect(Rect(0, 0, mask->Width(), mask->Height()));
  }
  PaintMask(mask.get());
  // The blender's rectangles count pixels from 0, so a mapping left behind by PaintMask must not
  // remain.
  TCoordMap::ResetCanvas(&mask->Canvas());
  std::unique_ptr<TBitmap> image = CreateImage();
  TCoordMap::ResetCanvas(&image->Canvas());

  TBitmapRelatedDC target(dc);
  if (!target.IsRelated()) return false;
  TGRBlendAlphaMapRatio blender;
  blender.Dest = &target;
  blender.DestRect = device;
  blender.Source = image.get();
  blender.SourceRect = Rect(0, 0, image->Width(), image->Height());
  blender.Alpha = mask.get();
  blender.AlphaRect = Rect(0, 0, mask->Width(), mask->Height());
  blender.Ratio = ratio;
  // A target the blender cannot mix into gets the plain paint instead.
  if (!blender.CanBlend()) return false;
  blender.Blend();
  return true;
}

void TDrawObject::PaintMask(TBitmap* Mask) {
  TCanvas& c = Mask->Canvas();
  IPtr<IUnknown> state = SaveCanvasState(&c, true);
  TCoordMap::ResetCanvas(&c);
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(clWhite);
  // White over the whole bitmap lets the full rectangle of the object take part.
  c.FillRect(Rect(0, 0, Mask->Width(), Mask->Height()));
  c.Brush().SetColor(clBlack);
}

std::unique_ptr<TBitmap> TDrawObject::CreateImage() { return CreateImageOver(false); }

std::unique_ptr<TBitmap> TDrawObject::CreateImageOver(bool CopyContent) {
  TCanvas* canvas = GetCanvas();
  TRect bounds;
  GetBoundsRect(bounds);
  // The blender mixes equal formats: a 32-bit target gets a 32-bit image.
  TPixelFormat format = pf24bit;
  if (HDC dc = canvas->Handle(); dc && dc->GetDevice().Raster() && dc->GetDevice().Raster()->BitCount() == 32)
    format = pf32bit;
  auto image = CreateCanvasAreaBitmap(canvas, bounds, format, nullptr, CopyContent, 5);
  // The previous target is kept, not assumed null: this can run inside DrawTo, whose canvas must
  // be current again afterwards. It is restored on an exception too, or FTargetCanvas would point
  // into a destroyed bitmap.
  TCanvas* saved = FTargetCanvas;
  FTargetCanvas = &image->Canvas();
  CopyCanvasTools(FTargetCanvas, Canvas());
  try {
    Paint();
  } catch (...) {
    FTargetCanvas = saved;
    throw;
  }
  FTargetCanvas = saved;
  TCoordMap::ResetCanvas(&image->Canvas());
  return image;
}

void TDrawObject::Notify(TObject*, const GUID&) {}

void TDrawObject::SetSelected(bool Value) {
  if (Value && !FSelectable) return;
  FSelected = Value;
  // Unlike SetMovable, this has no test for an unchanged value, so listeners hear of every
  // accepted call.
  FNotify->Broadcast(this, NK_SelectionChanged);
}

void TDrawObject::SetMovable(bool Value) {
  if (Value == FMovable) return;
  FMovable = Value;
  FNotify->Broadcast(this, NK_MovableChanged);
}

void TDrawObject::Changed() { FNotify->Changed(); }

void TDrawObject::DrawTo(TCanvas* Canvas) {
  HDC dc = Canvas->Handle();
  TRect bounds;
  GetBoundsRect(bounds);
  if (!RectVisible(dc, bounds)) return;
  // The object's paint changes the pen, brush and font at will; the caller
  // gets its own tools back, whatever the paint left or threw.
  WithSavedState(Canvas, [&] {
    // From here until it is cleared, GetCanvas() answers the caller's canvas. Both exits clear it,
    // since the canvas belongs to the caller and may not outlive this call.
    FTargetCanvas = Canvas;
    CopyCanvasTools(Canvas, TControl::Canvas());
    IncludeControlState(csPaintCopy);
    try {
      IntersectClipRect(dc, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
      PaintObject();
    } catch (...) {
      ExcludeControlState(csPaintCopy);
      FTargetCanvas = nullptr;
      throw;
    }
    ExcludeControlState(csPaintCopy);
    FTargetCanvas = nullptr;
  });
  // Makes the canvas select its pen, brush and font anew at the next use and not rely on what was
  // selected during the object's paint.
  Canvas->Refresh();
}

void TDrawObject::Assign(const TPersistent* Source) {
  // The notifier holds back its change reports while the properties are copied. Begin and end must
  // pair, also on an exception, or it would stay silent afterwards.
  FNotify->BeginUpdate();
  try {
    TGraphicControl::Assign(Source);
  } catch (...) {
    FNotify->EndUpdate();
    throw;
  }
  FNotify->EndUpdate();
}

void TDrawObject::AssignTo(TPersistent* Dest) const {
  if (auto* d = dynamic_cast<TDrawObject*>(Dest)) {
    // The setters are used so that the target repaints and reports as after a direct change. A
    // target that is not selectable refuses the selection.
    d->SetBorder(FBorder);
    d->SetSelected(FSelected);
    d->SetAppendix(FAppendix.get());
    return;
  }
  TGraphicControl::AssignTo(Dest);
}

bool TDrawObject::HasDrawSite() const { return dynamic_cast<TDrawSite*>(Parent()) != nullptr; }
TDrawSite* TDrawObject::DrawSite() const { return dynamic_cast<TDrawSite*>(Parent()); }

void TDrawObject::UpdateBounds() {
  if (TDrawSite* site = DrawSite()) site->UpdateObjectBounds(this);
}

TCanvas* TDrawObject::GetCanvas() { return FTargetCanvas ? FTargetCanvas : Canvas(); }

void TDrawObject::ApplyMapping(TCanvas* Canvas, int DPI) {
  // Moves the origin so that paint code can use site coordinates: with Left at 30 and no scaling,
  // x = 35 lands 5 pixels inside the object. A DPI of 0 takes the resolution from the site.
  OffsetWindowOrgEx(Canvas->Handle(), Left(), Top(), nullptr);
  if (TDrawSite* site = DrawSite())
    site->Scaler()->ApplyToCanvas(Canvas, DPI != 0 ? DPI : site->RenderPixelsPerInch(Canvas));
}

void TDrawObject::BringToFrontInLayer() {
  TWinControl* parent = Parent();
  if (!parent) {
    BringToFront();
    return;
  }
  int i = parent->IndexOfControl(this);
  if (i < 0) i = 0;
  // Later children lie in front. The scan stops at the first draw object of a higher group, and
  // the target allows for this object leaving its old place: for groups 0, 0, 0, 1 and this object
  // at index 0, it stops at k = 3 and gives 2, just behind the higher group. Other controls are
  // passed over.
  int target = i;
  for (int k = 0; k < parent->ControlCount(); ++k) {
    auto* o = dynamic_cast<TDrawObject*>(parent->Controls(k));
    if (!o) continue;
    if (o->LayerGroup() > FLayerGroup) {
      target = i < k ? k - 1 : k;
      break;
    }
    target = k;
  }
  if (target != i) {
    parent->SetChildOrder(this, target);
    Changed();
  }
}

void TDrawObject::SendToBackInLayer() {
  TWinControl* parent = Parent();
  if (!parent) {
    SendToBack();
    return;
  }
  int i = parent->IndexOfControl(this);
  if (i < 0) i = 0;
  // Scans from the front for the nearest draw object of a lower group and takes the place directly
  // before it in view: for groups 0, 1, 1 and this object at index 2, k = 0 gives 1. When this
  // object lies behind k, its removal shifts that one down, so k itself is right. Without a lower
  // group the target is 0.
  int target = 0;
  for (int k = parent->ControlCount() - 1; k >= 0; --k) {
    auto* o = dynamic_cast<TDrawObject*>(parent->Controls(k));
    if (!o || o->LayerGroup() >= FLayerGroup) continue;
    target = i < k ? k : k + 1;
    break;
  }
  if (target != i) {
    parent->SetChildOrder(this, target);
    Changed();
  }
}

void TDrawObject::DoModify(TObject*) {
  // The site is marked first, so a handler in FOnModify already finds it modified.
  if (TDrawSite* site = DrawSite()) site->SetModified(true);
  if (FOnModify) FOnModify(this);
}

bool TDrawObject::CMHitTest(TPoint clientPoint) {
  TDrawSite* site = DrawSite();
  if (!site) return true;
  TPoint logical;
  // The point is relative to the object, while the site converts positions within itself, hence
  // the offset. Without a site the whole rectangle counts as a hit.
  site->DeviceToLogical(Point(clientPoint.X + Left(), clientPoint.Y + Top()), logical);
  return HitTest(logical);
}

void TDrawObject::PaintFailurePattern(TCanvas* Canvas) {
  Canvas->Pen().SetColor(clRed);
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Brush().SetColor(clRed);
  Canvas->Brush().SetStyle(bsDiagCross);
  Canvas->Rectangle(0, 0, Width(), Height());
  Canvas->Font().SetName("System");
  Canvas->Font().SetSize(12);
  Canvas->Brush().SetStyle(bsClear);
  Canvas->TextOut(1, 1, "描画に失敗しました"_sj);
}

void TDrawObject::PaintMessage(HDC dc) {
  if (!dc) return;
  // Opaque controls above this one hide what lies under them.
  if (TWinControl* parent = Parent()) {
    const int me = parent->IndexOfControl(this);
    for (int k = parent->ControlCount() - 1; k > me; --k) {
      TControl* c = parent->Controls(k);
      if (!c->Visible() || !(c->ControlStyle() & csOpaque)) continue;
      TRect r = c->BoundsRect();
      // Both rectangles are in the parent's coordinates, but dc starts at this object: a control
      // at left 50 over an object at left 30 is cut out from x = 20.
      OffsetRect(r, -Left(), -Top());
      ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
  }
  auto* canvas = static_cast<TControlCanvas*>(TControl::Canvas());
  try {
    canvas->PaintOn(dc, [&] { PaintGuarded(canvas); });
  } catch (const std::exception& e) {
    // Asks for another paint, which finds FPaintFailed set and draws the failure pattern, so the
    // same exception is not raised and reported again and again.
    Invalidate();
    Application->HandleException(e);
  }
}

void TDrawObject::PaintGuarded(TCanvas* canvas) {
  if (FPaintFailed) {
    PaintFailurePattern(canvas);
    return;
  }
  // Set before painting and cleared only at the very end, so an exception anywhere between leaves
  // it set.
  FPaintFailed = true;
  // The border comes before ApplyMapping because its rectangle is in the object's own pixels;
  // under the mapping it would be shifted and scaled.
  if (FBorder) {
    canvas->Brush().SetStyle(bsClear);
    canvas->Pen().SetColor(clBlue);
    canvas->Pen().SetWidth(1);
    canvas->Pen().SetStyle(psSolid);
    canvas->Rectangle(0, 0, Width(), Height());
  }
  ApplyMapping(canvas, 0);
  PaintObject();
  FPaintFailed = false;
}

void TDrawObject::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The -1 says that the object itself was pressed and not a grip, which passes its own index. A
  // double click does not reach the site from here.
  if (!Shift.Contains(ssDouble))
    if (TDrawSite* site = DrawSite()) site->ObjectMouseDown(Button, Shift, X + Left(), Y + Top(), -1, this);
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

// --- TPivot ------------------------------------------------------------------

VN_PUBLISHED(TPivot) {}

TPivot::TPivot(TComponent* AOwner) : TGraphicControl(AOwner) {}

TPivot::TPivot(TDrawObject* Target, TCursor Cursor, int PivotIndex)
    : TGraphicControl(Target), FPivotIndex(PivotIndex), FTarget(Target) {
  SetCursor(Target && !Target->Movable() ? crDefault : Cursor);
}

TPivot::~TPivot() = default;

bool TPivot::IsInverted() { return !FTarget || FTarget->Movable(); }

void TPivot::Paint() {
  TCanvas* c = Canvas();
  if (IsInverted()) {
    // Inverting twice restores the pixels, which CMVisibleChanged relies on to erase the grip
    // without a repaint.
    InvertRect(c->Handle(), ClientRect());
    return;
  }
  c->Pen().SetColor(clBlack);
  c->Pen().SetWidth(1);
  c->Pen().SetStyle(psSolid);
  c->Pen().SetMode(pmCopy);
  c->Brush().SetStyle(bsSolid);
  c->Brush().SetColor(clWhite);
  c->Rectangle(0, 0, Width(), Height());
}

void TPivot::PaintMessage(HDC dc) { TGraphicControl::PaintMessage(dc); }

void TPivot::CMVisibleChanged() {
  // An inverted grip is erased by inverting it once more.
  if (Visible() || !IsInverted() || !Parent()) return;
  if (auto dc = GetDeviceContext()) InvertRect(dc.get(), ClientRect());
}

// While ghosts exist, grips let the mouse through to whatever lies beneath them.
bool TPivot::CMHitTest(TPoint) { return GhostList()->Count() == 0; }

void TPivot::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The site gets an empty shift state, so modifier keys have no effect on pressing a grip.
  if (!Shift.Contains(ssDouble) && FTarget)
    if (auto* site = dynamic_cast<TDrawSite*>(Parent()))
      site->ObjectMouseDown(Button, TShiftState(), X + Left(), Y + Top(), FPivotIndex, FTarget);
  TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TPivot::MouseMove(TShiftState Shift, int X, int Y) {
  // The site would otherwise miss movements while the pointer is over a grip.
  if (auto* site = dynamic_cast<TDrawSite*>(Parent())) site->SiteMouseMove(Shift, X + Left(), Y + Top());
  TGraphicControl::MouseMove(Shift, X, Y);
}

// --- TDOList -----------------------------------------------------------------

TDrawObject* TDOList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)];
}

void TDOList::SetItems(int Index, TDrawObject* Value) {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  // The old pointer is overwritten, not freed. Null is allowed, and MoveTo uses it to mark objects
  // already handed over.
  FItems[static_cast<size_t>(Index)] = Value;
}

int TDOList::Add(TDrawObject* Obj) {
  FItems.push_back(Obj);
  return Count() - 1;
}

void TDOList::Insert(int Index, TDrawObject* Obj) {
  // An index equal to Count() is valid and appends.
  if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  FItems.insert(FItems.begin() + Index, Obj);
}

void TDOList::Delete(int Index) {
  // Called only for its range check, which raises before the erase.
  Items(Index);
  FItems.erase(FItems.begin() + Index);
}

int TDOList::Remove(TDrawObject* Obj) {
  const int i = IndexOf(Obj);
  // Takes out the first match only and does not free the object; the result is its former index,
  // or -1.
  if (i >= 0) FItems.erase(FItems.begin() + i);
  return i;
}

int TDOList::IndexOf(const TDrawObject* Obj) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Obj) return static_cast<int>(i);
  return -1;
}

void TDOList::FreeObjects() {
  std::vector<TDrawObject*> items;
  // The list is already empty when the first destructor runs, so a destructor that touches the
  // list cannot disturb the loop. Null slots are harmless to delete, but an object must not be
  // listed twice.
  items.swap(FItems);
  for (TDrawObject* o : items) delete o;
}
