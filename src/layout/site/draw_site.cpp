/*
 * Runs an editing surface for draw objects: it places child controls from logical coordinates,
 * handles selection and dragging, and renders to the screen or another canvas. The scaler links
 * logical units to pixels, and a change to it re-lays out the site and its objects. Mouse input
 * goes from a pressed object or the background into the shared ghost list, which follows the drag
 * until release. Notifications from objects arrive through one listener and leave through the
 * site's broadcaster. Grips are rebuilt lazily: changes set a dirty flag, and UpdatePivots acts on
 * it once the mouse is no longer captured.
 */
#include "layout/site/draw_site.h"

#include <algorithm>
#include <cstdlib>

#include "layout/site/ghosts.h"
#include "graphics/canvas_helpers.h"
#include "platform/classes/ident_maps.h"
#include "platform/rtl/numerics.h"

// The Color default has to agree with the SetColor(clWindow) call in the constructor: in VCL-style
// streaming a value equal to its default is left out, so a loaded site keeps what the constructor
// set.
VN_PUBLISHED(TDrawSite) {
  p.Integer("Left", &TControl::Left, &TControl::SetLeft);
  p.Integer("Top", &TControl::Top, &TControl::SetTop);
  p.Integer("Width", &TControl::Width, &TControl::SetWidth);
  p.Integer("Height", &TControl::Height, &TControl::SetHeight);
  p.Integer("LogWidth", &TDrawSite::LogWidth, &TDrawSite::SetLogWidth);
  p.Integer("LogHeight", &TDrawSite::LogHeight, &TDrawSite::SetLogHeight);
  p.Object("Scaler", &TDrawSite::Scaler);
  p.Bool("Border", &TDrawSite::Border, &TDrawSite::SetBorder).Default(true);
  p.Integer("Color", &TControl::Color, &TControl::SetColor).Idents(vn::ColorIdents()).Default(clWindow);
  p.Bool("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
  p.Bool("Enabled", &TControl::Enabled, [](TDrawSite& s, bool v) { s.SetEnabled(v); }).Default(true);
  p.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  p.Component("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
  p.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  p.Bool("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
}

TDrawSite::TDrawSite(TComponent* AOwner)
    : TCustomControl(AOwner),
      FBroadcaster(std::make_unique<TBroadcaster>(this)),
      FListener(std::make_unique<TListener>()),
      FScaler(std::make_unique<TScaler>()) {
  // One listener serves all draw objects; ControlListChange attaches it to each one that arrives
  // and detaches it from each one that leaves.
  FListener->SetCallback([this](TObject* Sender, const GUID& Kind) { ObjectNotify(Sender, Kind); });
  FScaler->OnChange = [this](TObject*) { UpdateLayout(); };
  SetControlStyle(ControlStyle() | csAcceptsControls | csOpaque);
  SetParentColor(false);
  SetColor(clWindow);
}

// Destroying comes first so that ControlListChange sees csDestroying and returns early while the
// children go, without broadcasting or realizing a palette. Ghosts of this site are cancelled
// while its controls still exist, and the listener outlives the children.
TDrawSite::~TDrawSite() {
  Destroying();
  if (GhostList()->Site() == this) GhostList()->CancelGhosts();
  DestroyControls();
  FListener.reset();
  // Deleting through get() keeps the member non-null while the broadcaster's destructor runs,
  // whereas reset() would null it beforehand. The release() that follows stops the unique_ptr from
  // deleting it a second time.
  delete FBroadcaster.get();
  (void)FBroadcaster.release();
}

HRESULT TDrawSite::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  *obj = nullptr;
  // Both IIDs yield the same IBroadcaster pointer, so the two answers compare equal. An unknown
  // IID leaves the null stored above.
  if (iid == IUnknown::IID || iid == IBroadcaster::IID) {
    *obj = static_cast<IBroadcaster*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

void TDrawSite::SetScaler(const TScaler* Value) {
  if (Value) FScaler->Assign(Value);
}

// Takes both dimensions at once so that a change of width and height costs one layout pass. An
// unchanged size does nothing.
void TDrawSite::SetLogSize(int32_t W, int32_t H) {
  if (W == FLogWidth && H == FLogHeight) return;
  FLogWidth = W;
  FLogHeight = H;
  UpdateLayout();
}

void TDrawSite::SetModified(bool Value) {
  // Set ahead of the early return: a repeated SetModified(true) still marks the grips stale,
  // although OnModifyChanged fires only when the flag flips.
  FPivotsDirty = true;
  if (Value == FModified) return;
  FModified = Value;
  if (FOnModifyChanged) FOnModifyChanged(this);
}

void TDrawSite::SetBorder(bool Value) {
  if (Value == FBorder) return;
  FBorder = Value;
  Invalidate();
}

void TDrawSite::UpdateLayout() {
  // While loading, sizes are still incomplete, and Loaded runs the layout itself. Under
  // csPaintCopy the scale is only borrowed by DrawTo, so reacting to the scaler here would resize
  // the live controls to the output's scale.
  if ((ComponentState() & (csLoading | csReading)) || (ControlState() & csPaintCopy)) return;
  TRect r;
  LogicalToDeviceRect(Rect(0, 0, FLogWidth, FLogHeight), r);
  // The logical rectangle starts at 0,0, so its device right and bottom edges serve as the width
  // and height; the position stays as it was.
  SetBounds(Left(), Top(), r.Right, r.Bottom);
  // Grips sit at the old pixel positions, so they are hidden before the objects move and rebuilt
  // only if some were showing.
  const bool hadPivots = HidePivots();
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* o = dynamic_cast<TDrawObject*>(Controls(i))) UpdateObjectBounds(o);
  Invalidate();
  if (hadPivots) UpdatePivots();
  if (FOnScalerChanged) FOnScalerChanged(this);
}

void TDrawSite::GetLogRect(TRect& Rect) {
  TPoint a, b;
  DeviceToLogical(Point(0, 0), a);
  DeviceToLogical(Point(Width(), Height()), b);
  Rect = {a.X, a.Y, b.X, b.Y};
}

// These conversions go through GetCanvas, so during DrawTo they follow the target canvas rather
// than the screen.
void TDrawSite::DeviceToLogical(TPoint P, TPoint& Q) { Q = FScaler->DevToLogPoint(GetCanvas(), P); }
void TDrawSite::LogicalToDevice(TPoint P, TPoint& Q) { Q = FScaler->LogToDevPoint(GetCanvas(), P); }
void TDrawSite::LogicalToDeviceRect(const TRect& R, TRect& R2) { R2 = FScaler->LogToDevRect(GetCanvas(), R); }
TCanvas* TDrawSite::GetCanvas() { return FTargetCanvas ? FTargetCanvas : Canvas(); }

// Gives the resolution after the context's mapping. With 96 dpi and a mapping that turns 1000
// units into 2000 device pixels, the result is 96 * 2000 / 1000 = 192. The absolute value covers a
// mapping whose Y axis points up, and a span that collapses to zero falls back to the plain dpi.
int TDrawSite::RenderPixelsPerInch(TCanvas* Canvas) {
  const int dpi = GetCanvasPixelsPerInch(Canvas);
  HDC dc = Canvas->Handle();
  if (!dc || GetMapMode(dc) == MM_TEXT) return dpi;
  TPoint span[2] = {{0, 0}, {0, 1000}};
  LPtoDP(dc, span, 2);
  const int device = std::abs(span[1].Y - span[0].Y);
  return device > 0 ? MulDiv(dpi, device, 1000) : dpi;
}

// The parent is set first because the layer order is a position among the site's controls.
// Parenting does not change the owner, and GetChildren streams only controls the site owns.
void TDrawSite::AddObject(TDrawObject* Obj) {
  Obj->SetParent(this);
  UpdateObjectBounds(Obj);
  Obj->BringToFrontInLayer();
  RealizePalette();
  SetModified(true);
}

void TDrawSite::UpdateObjectBounds(TDrawObject* Obj) {
  TRect b, d;
  Obj->GetBoundsRect(b);
  LogicalToDeviceRect(b, d);
  // The extra pixel takes in the right and bottom edges: device edges 10 and 30 give a width of
  // 21, covering pixels 10 to 30.
  Obj->SetBounds(d.Left, d.Top, d.Width() + 1, d.Height() + 1);
}

TDrawObject* TDrawSite::ObjectAt(TPoint LogicalPoint) {
  // Later controls lie on top, so the search runs backwards and the topmost object under the point
  // wins.
  for (int i = ControlCount() - 1; i >= 0; --i)
    if (auto* o = dynamic_cast<TDrawObject*>(Controls(i)); o && o->HitTest(LogicalPoint)) return o;
  return nullptr;
}

// Appends to List, topmost object first, without clearing what it already holds.
void TDrawSite::GetObjects(TDOList& List, bool SelectedOnly) {
  for (int i = ControlCount() - 1; i >= 0; --i)
    if (auto* o = dynamic_cast<TDrawObject*>(Controls(i)); o && (!SelectedOnly || o->Selected())) List.Add(o);
}

void TDrawSite::SelectAll(bool Value) {
  // Works from a snapshot, so a handler that reorders the controls during SetSelected does not
  // disturb the loop.
  TDOList all;
  GetObjects(all, false);
  for (TDrawObject* o : all)
    if (Value)
      o->SetSelected(true);
    else if (o->Selected())
      o->SetSelected(false);
}

// Adds to the selection and never removes from it. An object must lie wholly inside the rectangle,
// in site pixels; touching edges count as inside.
void TDrawSite::SelectInRect(const TRect& PixelRect) {
  TDOList all;
  GetObjects(all, false);
  for (TDrawObject* o : all) {
    const TRect b = o->BoundsRect();
    if (b.Left >= PixelRect.Left && b.Top >= PixelRect.Top && b.Right <= PixelRect.Right &&
        b.Bottom <= PixelRect.Bottom)
      o->SetSelected(true);
  }
}

bool TDrawSite::HidePivots() {
  bool any = false;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* p = dynamic_cast<TPivot*>(Controls(i)); p && p->Visible()) {
      p->Hide();
      any = true;
    }
  // Marked even when no grip was visible, so the next UpdatePivots always rebuilds.
  FPivotsDirty = true;
  return any;
}

void TDrawSite::ClearPivots() {
  // The grips are collected first because deleting a control takes it out of the list being
  // indexed.
  std::vector<TPivot*> pivots;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* p = dynamic_cast<TPivot*>(Controls(i))) pivots.push_back(p);
  for (TPivot* p : pivots) delete p;
  if (!pivots.empty()) {
    Repaint();
    FPivotsDirty = true;
  }
}

void TDrawSite::PlacePivot(TPivot* Pivot, TPoint LogicalPoint) {
  TPoint d;
  LogicalToDevice(LogicalPoint, d);
  const int size = Pivot->Size();
  // Centres the grip on the point: with size 5 and a device X of 100 it starts at 98 and covers 98
  // to 102. Bounds are set before the parent so that it does not appear at a stale position.
  Pivot->SetBounds(d.X - size / 2, d.Y - size / 2, size, size);
  Pivot->SetParent(this);
}

void TDrawSite::UpdatePivots() {
  // No grips are rebuilt during a drag, while the mouse is captured; the dirty flag stays set for
  // a later call.
  if (!FPivotsDirty || MouseCapture()) return;
  ClearPivots();
  TDOList selected;
  GetObjects(selected, true);
  // The list is topmost first, so walking it backwards creates the topmost object's grips last,
  // above the others.
  for (int i = selected.Count() - 1; i >= 0; --i) selected.Items(i)->CreatePivots();
  if (selected.Count() > 1)
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* p = dynamic_cast<TPivot*>(Controls(i))) p->SetCursor(crDefault);
  // Cleared last because ClearPivots sets the flag again whenever it deletes something.
  FPivotsDirty = false;
}

// Entry point for a press on an object or one of its grips. A plain press on an unselected object
// replaces the selection, and Shift adds to it. Shift on an already selected object is only
// remembered, since Click must first learn whether a drag followed.
void TDrawSite::ObjectMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, int PivotIndex,
                                TDrawObject* Obj) {
  if (!Obj->Selected()) {
    if (!Shift.Contains(ssShift)) SelectAll(false);
    Obj->SetSelected(true);
  } else if (Shift.Contains(ssShift)) {
    FShiftClicked = true;
  }
  if (Button != mbLeft) return;
  FClickedObject = Obj;
  SetMouseCapture(true);
  IncludeControlState(csClicked | csLButtonDown);
  if (GhostList()->Count() == 0) {
    TDOList selected;
    GetObjects(selected, true);
    // A grip acts on its own only with a single selection; with several objects selected each
    // ghost gets -1 in place of the grip index.
    const int index = selected.Count() <= 1 ? PivotIndex : -1;
    for (int i = selected.Count() - 1; i >= 0; --i)
      if (selected.Items(i)->Movable()) selected.Items(i)->StartGhost(index);
  }
  // The ghosts are already in the list by now, so MouseDown skips its own hit test and begins the
  // drag with them.
  MouseDown(Button, Shift, X, Y);
}

void TDrawSite::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus()) SetFocus();
  if (Button != mbLeft) {
    SelectAll(false);
  } else {
    TPoint lp;
    DeviceToLogical(Point(X, Y), lp);
    TGhostList* ghosts = GhostList();
    if (ghosts->Count() == 0) {
      TDrawObject* hit = ObjectAt(lp);
      // An object that is not selectable counts as background: pressing it clears the selection,
      // unless Shift is held, and starts a selection ghost.
      if (!hit || !hit->Selectable()) {
        if (!Shift.Contains(ssShift)) SelectAll(false);
        ghosts->Add(new TSelectGhost());
      }
    }
    if (ghosts->Count() > 0) {
      // Grips are hidden and the site repainted before the ghosts begin, so the drag starts on a
      // picture without grips.
      if (HidePivots()) Repaint();
      ghosts->SetOnClear([this](TObject* Sender) { GhostsCleared(Sender); });
      TRect bounds;
      GetLogRect(bounds);
      ghosts->BeginGhosts(this, bounds, Shift, lp);
    } else {
      UpdatePivots();
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TDrawSite::MouseMove(TShiftState Shift, int X, int Y) {
  if (GhostList()->Count() > 0) {
    ScrollForGhosts(X, Y);
    TPoint lp;
    DeviceToLogical(Point(X, Y), lp);
    GhostList()->MoveGhosts(Shift, lp);
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TDrawSite::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button != mbLeft) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  ExcludeControlState(csLButtonDown);
  const bool hadGhosts = GhostList()->Count() > 0;
  if (hadGhosts) {
    TPoint lp;
    DeviceToLogical(Point(X, Y), lp);
    GhostList()->MoveGhosts(Shift, lp);
    GhostList()->EndGhosts();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
  // Runs after EndGhosts and the inherited handler, so the grips are placed for the objects' final
  // state.
  if (hadGhosts) UpdatePivots();
  FClickedObject = nullptr;
}

void TDrawSite::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (GhostList()->Count() > 0) {
    // Repeats the move at the last mouse position with the new shift state, so pressing a modifier
    // affects the drag without the mouse moving. KeyUp does the same on release.
    TPoint lp;
    DeviceToLogical(LastMousePos(), lp);
    GhostList()->MoveGhosts(Shift, lp);
  }
  TCustomControl::KeyDown(Key, Shift);
}

void TDrawSite::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (GhostList()->Count() > 0) {
    TPoint lp;
    DeviceToLogical(LastMousePos(), lp);
    GhostList()->MoveGhosts(Shift, lp);
  }
  TCustomControl::KeyUp(Key, Shift);
}

void TDrawSite::Click() {
  if (TDrawObject* o = FClickedObject) {
    // Completes the Shift toggle begun in ObjectMouseDown: the object is deselected only if the
    // ghosts did not move, so a Shift-drag keeps it selected.
    if (!GhostList()->Moved() && FShiftClicked) o->SetSelected(false);
    o->Click();
  } else {
    TCustomControl::Click();
  }
  FShiftClicked = false;
}

void TDrawSite::CMCancelMode(TControl* sender) {
  if (GhostList()->Dragging()) GhostList()->CancelGhosts();
  TCustomControl::CMCancelMode(sender);
}

void TDrawSite::GhostsCleared(TObject*) {
  // The ghost list is shared, so the site withdraws its callback after one use; MouseDown installs
  // it again for the next drag.
  GhostList()->SetOnClear(nullptr);
  if (FOnClearGhost) FOnClearGhost(this);
}

void TDrawSite::ScrollForGhosts(int X, int Y) {
  auto* box = dynamic_cast<TScrollBox*>(Parent());
  if (!box) return;
  // Returns the scroll step for one axis, where pos is the site's offset in the box and p the
  // mouse position in the site. With pos -50, p 30 lies above the first visible pixel 50 and
  // scrolls back. With a client size of 200 and a site size of 400, p 260 lands at 210, past the
  // edge, and scrolls forward.
  auto step = [](int pos, int p, int client, int size, int increment) {
    if (pos < 0 && p < -pos) return -increment;
    if (client < pos + p && client < pos + size) return increment;
    return 0;
  };
  const int dy = step(Top(), Y, box->ClientHeight(), Height(), box->VertScrollBar()->Increment());
  const int dx = step(Left(), X, box->ClientWidth(), Width(), box->HorzScrollBar()->Increment());
  if (dx == 0 && dy == 0) return;
  GhostList()->DrawGhosts();
  if (dx) box->HorzScrollBar()->SetPosition(box->HorzScrollBar()->Position() + dx);
  if (dy) box->VertScrollBar()->SetPosition(box->VertScrollBar()->Position() + dy);
  Repaint();
  GhostList()->DrawGhosts();
}

void TDrawSite::Loaded() {
  TCustomControl::Loaded();
  // Objects read as the site's children take it as their parent, in stream order.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* o = dynamic_cast<TDrawObject*>(Components(i)); o && !o->Parent()) o->SetParent(this);
  // A stored logical size determines the pixel size. If both values are zero, the logical size is
  // derived from the pixel size instead, written straight to the fields so that no layout runs.
  if (FLogWidth != 0 || FLogHeight != 0) {
    UpdateLayout();
  } else {
    TPoint q;
    DeviceToLogical(Point(Width(), Height()), q);
    FLogWidth = q.X;
    FLogHeight = q.Y;
  }
  // Loading is not an edit, so whatever it marked as modified is cleared.
  SetModified(false);
  if (Parent()) RealizePalette();
}

void TDrawSite::GetChildren(const TGetChildProc& proc, TComponent*) {
  // Grips are owned by their target objects, so this test keeps them out of the stream.
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Owner() == this) proc(Controls(i));
}

void TDrawSite::ControlListChange(TControl* control, bool inserting) {
  auto* o = dynamic_cast<TDrawObject*>(control);
  if (!o || (ComponentState() & csDestroying)) return;
  FPivotsDirty = true;
  if (inserting) {
    FListener->Attach(o->GetBroadcaster());
    return;
  }
  // Removing a selected object shrinks the selection, so the site announces it on the object's
  // behalf before detaching.
  if (o->Selected()) FBroadcaster->Broadcast(o, NK_SelectionChanged);
  // A departed object no longer speaks through this site.
  FListener->Detach(o->GetBroadcaster());
  // Click and MouseUp must not find a pointer to an object that has left the site.
  if (FClickedObject == o) FClickedObject = nullptr;
  if (Parent()) RealizePalette();
}

void TDrawSite::ObjectNotify(TObject* Sender, const GUID& Kind) {
  if (Kind == NK_SelectionChanged || Kind == NK_MovableChanged) FPivotsDirty = true;
  FBroadcaster->Broadcast(Sender, Kind);
}

void TDrawSite::Paint() {
  TCanvas* c = Canvas();
  c->Pen().Assign(&FPen);
  if (!(ControlState() & csPaintCopy)) {
    if (Color() == clNone) {
      c->Brush().SetStyle(bsClear);
    } else {
      c->Brush().SetStyle(bsSolid);
      c->Brush().SetColor(Color());
    }
    c->FillRect(ClientRect());
  }
  // The scaler's mapping is confined to the handler; the saved state brings back the previous one.
  WithSavedState(c, [&] {
    FScaler->ApplyToCanvas(c, RenderPixelsPerInch(c));
    if (FOnPaint) FOnPaint(this);
  });
}

void TDrawSite::PaintTo(HDC dc, const TRect& updateRect) {
  if (DoubleBuffered() && !IsRectEmpty(updateRect)) {
    // The buffer holds the update's device pixels under the context's own
    // mapping: a window of ratio r gets r times the pixels, not a picture
    // scaled up.
    TPoint corners[2] = {{updateRect.Left, updateRect.Top}, {updateRect.Right, updateRect.Bottom}};
    LPtoDP(dc, corners, 2);
    const TRect device{std::min(corners[0].X, corners[1].X), std::min(corners[0].Y, corners[1].Y),
                       std::max(corners[0].X, corners[1].X), std::max(corners[0].Y, corners[1].Y)};
    if (!IsRectEmpty(device)) {
      HBITMAP buffer = CreateBitmap(device.Width(), device.Height(), 24);
      auto bdc = CreateBitmapDC(buffer, GetDeviceCaps(dc, LOGPIXELSY), GetDeviceCaps(dc, TECHNOLOGY));
      TCoordMap map;
      map.ReadFromDC(dc);
      map.SetOrigins(updateRect.Left, updateRect.Top, 0, 0);
      map.ApplyToDC(bdc.get());
      TWinControl::PaintTo(bdc.get(), updateRect);
      // Both contexts return to one unit per pixel with zero origins so that BitBlt copies the
      // buffer without stretching. The target's own mapping comes back with RestoreDC.
      SetMapMode(bdc.get(), MM_TEXT);
      SetWindowOrgEx(bdc.get(), 0, 0, nullptr);
      SetViewportOrgEx(bdc.get(), 0, 0, nullptr);
      const int saved = SaveDC(dc);
      SetMapMode(dc, MM_TEXT);
      SetWindowOrgEx(dc, 0, 0, nullptr);
      SetViewportOrgEx(dc, 0, 0, nullptr);
      BitBlt(dc, device.Left, device.Top, device.Width(), device.Height(), bdc.get(), 0, 0, SRCCOPY);
      RestoreDC(dc, saved);
    }
  } else {
    TWinControl::PaintTo(dc, updateRect);
  }
  auto* c = static_cast<TControlCanvas*>(Canvas());
  c->PaintOn(dc, [&] { WithSavedState(c, [&] { DoPaintAfter(); }); });
}

void TDrawSite::DoPaintAfter() {
  TCanvas* c = GetCanvas();
  // In DrawTo the target already carries the site's mapping.
  const int dpi = FTargetCanvas ? FTargetPixelsPerInch : RenderPixelsPerInch(c);
  WithSavedState(c, [&] {
    FScaler->ApplyToCanvas(c, dpi);
    if (FOnPaintAfter) FOnPaintAfter(this);
  });
  if (!FBorder) return;
  WithSavedState(c, [&] {
    // Device pixels from the site's own corner, whatever mapping is in force:
    // a frame one device pixel wide.
    HDC dc = c->Handle();
    TPoint corner{0, 0};
    LPtoDP(dc, &corner, 1);
    TRect frame = FScaler->LogToDevRect(dpi, Rect(0, 0, FLogWidth, FLogHeight));
    // On screen the frame follows the control's real size. With a doubling mapping and a corner at
    // device 10, a width of 100 ends at 210, so the frame is 200 pixels wide.
    if (!FTargetCanvas) {
      TPoint extent{Width(), Height()};
      LPtoDP(dc, &extent, 1);
      frame = Rect(0, 0, extent.X - corner.X, extent.Y - corner.Y);
    }
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, corner.X, corner.Y, nullptr);
    // The context was changed behind the canvas, so its tools are deselected and selected afresh
    // under the new mapping.
    c->Refresh();
    c->Pen().SetColor(clBlack);
    c->Pen().SetStyle(psSolid);
    // A GDI pen of width 0 is one device pixel wide under any mapping.
    c->Pen().SetWidth(0);
    c->Pen().SetMode(pmCopy);
    c->Brush().SetStyle(bsClear);
    c->Rectangle(0, 0, frame.Right, frame.Bottom);
  });
}

void TDrawSite::DoDrawToProgress(int Index) {
  if (FOnDrawToProgress) FOnDrawToProgress(this, Index);
}

void TDrawSite::DrawObject(TDrawObject* Obj) { Obj->DrawTo(FTargetCanvas); }

void TDrawSite::DrawTo(TCanvas* Canvas, TPoint Origin, int Scale) {
  // The caller's tools and context come back as they were: objects and the
  // border leave their own pens and brushes in the canvas.
  IPtr<IUnknown> saved = SaveCanvasState(Canvas, true);
  HDC dc = Canvas->Handle();
  // A printer canvas keeps its tools: drawing goes through a canvas of our own.
  std::unique_ptr<TCanvas> wrapper;
  TCanvas* target = Canvas;
  if (IsPrinterCanvas(Canvas)) {
    wrapper = std::make_unique<TCanvas>();
    wrapper->SetHandle(dc);
    target = wrapper.get();
  }
  FTargetCanvas = target;
  FTargetPixelsPerInch = RenderPixelsPerInch(target);
  CopyCanvasTools(target, TControl::Canvas());
  // Must precede SetScale, whose change event would otherwise run UpdateLayout on the live
  // controls.
  IncludeControlState(csPaintCopy);
  const int oldScale = FScaler->Scale();
  // Shared by the normal and the exception path. The scale is restored while csPaintCopy is still
  // set, so that change causes no layout either. The wrapper gives up its handle before it is
  // destroyed because the context belongs to the caller's canvas.
  auto finish = [&] {
    FTargetCanvas = nullptr;
    FScaler->SetScale(oldScale);
    ExcludeControlState(csPaintCopy);
    if (wrapper) wrapper->SetHandle(nullptr);
    wrapper.reset();
  };
  try {
    OffsetWindowOrgEx(dc, Origin.X, Origin.Y, nullptr);
    FScaler->SetScale(Scale);
    FScaler->ApplyToCanvas(target, FTargetPixelsPerInch);
    if (FOnPaint) FOnPaint(this);
    // Paints from the bottom control to the top. Progress is reported for every control index,
    // including grips and hidden objects that draw nothing.
    for (int i = 0; i < ControlCount(); ++i) {
      if (auto* o = dynamic_cast<TDrawObject*>(Controls(i)); o && o->Visible()) DrawObject(o);
      DoDrawToProgress(i);
    }
    DoPaintAfter();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

int TDrawSite::GetFitScale(TCanvas* Canvas, const TRect& Rect, bool FitWidth, bool FitHeight) {
  if (!FitWidth && !FitHeight) return 100;
  // Measures with a scratch scaler at 100 percent, leaving the site's own scale alone. If the site
  // is 1000 by 400 pixels there and Rect is 500 by 300, width gives 50 and height 75; fitting both
  // takes the smaller, 50.
  TScaler scaler;
  scaler.Assign(FScaler.get());
  scaler.SetScale(100);
  const TPoint size = scaler.LogToDevPoint(Canvas, Point(FLogWidth, FLogHeight));
  // An empty site fits at any scale: keep 100 rather than divide by zero.
  const int w = size.X > 0 ? MulDiv(100, Rect.Width(), size.X) : 100;
  const int h = size.Y > 0 ? MulDiv(100, Rect.Height(), size.Y) : 100;
  if (FitWidth && FitHeight) return std::min(w, h);
  return FitWidth ? w : h;
}
