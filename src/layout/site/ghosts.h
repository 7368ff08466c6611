#pragma once
// Ghosts: drag feedback over a site while the mouse drags, applied when the
// drag ends. All ghosts of one drag live in the global ghost list, which
// drives them in lock step (one press begins them all, every move moves them
// all, the release ends them all).
//
// The feedback is drawn with an exclusive-or pen through an overlay of the
// site's widget, never outside a paint: DrawGhosts switches it on and off
// (drawing twice erases), and only the rectangles the ghosts cover are
// composed again, from the rendered objects kept under the overlay.
//
// Also here: the selection rectangle, a plain move ghost and the default
// designer, which give objects that no other designer knows corner grips and
// move drags.
#include <memory>
#include <vector>

#include "platform/vcl/controls.h"

class TDrawSite;
class TDrawObject;
class TDODesigner;

class TGhost : public TObject {
 public:
  TGhost() = default;
  ~TGhost() override = default;
  TGhost(const TGhost&) = delete;
  TGhost& operator=(const TGhost&) = delete;

  // Given by BeginGhosts: the site and the logical area the drag keeps to.
  TDrawSite* Site = nullptr;
  TRect Bounds{};

  virtual void BeginDrag(TPoint P) { (void)P; }
  // Drawn with the list's exclusive-or pen and clear brush, in the site's
  // logical units.
  virtual void DrawGhost(TCanvas* Canvas) { (void)Canvas; }
  // Offset: the pointer's logical distance from the start point.
  virtual void DragTo(TShiftState Shift, TPoint Offset) { (void)Shift, (void)Offset; }
  virtual void EndDrag(TShiftState Shift) { (void)Shift; }
  // The logical area DrawGhost covers in the present state; false when it
  // may draw anywhere on the site.
  virtual bool GetGhostBounds(TRect& Rect) {
    (void)Rect;
    return false;
  }
  // The feedback is about to be shown in a new state.
  virtual void GhostShowing() {}

  // Appends the ghost to the global list, which owns it from then on.
  void AddToList();
};

class TGhostList : public TObject {
 public:
  TGhostList();
  ~TGhostList() override;
  TGhostList(const TGhostList&) = delete;
  TGhostList& operator=(const TGhostList&) = delete;

  int Count() const { return static_cast<int>(FGhosts.size()); }
  TGhost* Ghosts(int Index) const { return FGhosts.at(static_cast<size_t>(Index)).get(); }
  bool Dragging() const { return FDragging; }
  bool Moved() const { return FMoved; }
  // The feedback shows (DrawGhosts switched it on).
  bool Shown() const { return FShown; }
  TPoint StartPoint() const { return FStartPoint; }
  TPoint CurrentPoint() const { return FCurrentPoint; }
  // Only Shift, Alt and Ctrl.
  TShiftState Shift() const { return FShift; }
  TDrawSite* Site() const { return FSite; }
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  // Fires (Sender = the list) when the list empties itself while it held ghosts.
  const TNotifyEvent& OnClear() const { return FOnClear; }
  void SetOnClear(TNotifyEvent Value) { FOnClear = std::move(Value); }

  // The list owns what it is given.
  virtual void Add(TGhost* Ghost);
  // One selection rectangle and nothing else.
  bool IsSelecting() const;
  virtual void BeginGhosts(TDrawSite* Site, const TRect& Bounds, TShiftState Shift, TPoint P);
  // Switches the feedback on or off.
  virtual void DrawGhosts();
  virtual void MoveGhosts(TShiftState Shift, TPoint P);
  // Erases, applies (when moved) and frees the ghosts; they are freed also
  // when one of them raises.
  virtual void EndGhosts();
  // Erases and frees the ghosts without applying them.
  virtual void CancelGhosts();
  // Frees the ghosts and fires OnClear when there were any.
  void Clear();

 private:
  // The overlay's paint: every ghost in the present state.
  void PaintGhosts(TCanvas* Canvas);
  // The site's client pixels the feedback covers now.
  void TouchedRects(std::vector<TRect>& Rects);
  void InvalidateTouched(const std::vector<TRect>& Rects);
  void RemoveOverlay();

  std::vector<std::unique_ptr<TGhost>> FGhosts;
  bool FDragging = false, FMoved = false, FShown = false;
  TPoint FStartPoint{}, FCurrentPoint{};
  TShiftState FShift;
  TDrawSite* FSite = nullptr;
  TDrawSite* FOverlaySite = nullptr;
  std::vector<TRect> FShownRects;
  TNotifyEvent FOnClear;
  TPen FPen;
  TBrush FBrush;
};

// The installed ghost list; a plain one until another is installed.
TGhostList* GhostList();
// Installs List (taking it over) and returns the one it replaces.
std::unique_ptr<TGhostList> SetGhostList(std::unique_ptr<TGhostList> List);

// Sets the context's mapping to the site's logical units on top of the
// device scale the context already has (a widget's back store at 200 %).
void ApplySiteMapping(TDrawSite* Site, TCanvas* Canvas);

// The rubber band: from the press point to the pointer, kept inside Bounds.
class TSelectGhost : public TGhost {
 public:
  TSelectGhost() = default;
  void BeginDrag(TPoint P) override;
  void DragTo(TShiftState Shift, TPoint Offset) override;
  void DrawGhost(TCanvas* Canvas) override;
  // Selects the objects wholly inside the band (in device pixels, left and
  // top rounded down, right and bottom up, one pixel wider and higher).
  void EndDrag(TShiftState Shift) override;
  bool GetGhostBounds(TRect& Rect) override;
  const TRect& Band() const { return FBand; }

 private:
  TPoint FStart{};
  TRect FBand{};
};

// Moves an object by the drag's offset through IDOEncloseBounds.MoveBy.
class TDOMoveGhost : public TGhost {
 public:
  explicit TDOMoveGhost(TDrawObject* Target) : FTarget(Target) {}
  void DragTo(TShiftState Shift, TPoint Offset) override;
  void DrawGhost(TCanvas* Canvas) override;
  void EndDrag(TShiftState Shift) override;
  bool GetGhostBounds(TRect& Rect) override;
  TDrawObject* Target() const { return FTarget; }
  TPoint Offset() const { return FOffset; }

 private:
  TDrawObject* FTarget;
  TPoint FOffset{};
};

// Corner grips (indices 0..3: top-left, top-right, bottom-right, bottom-left)
// and the move ghost for index -1; any other index is left to others.
TDODesigner* CreateDefaultGhostDesigner();
