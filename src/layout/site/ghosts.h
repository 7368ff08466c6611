#pragma once
// Ghosts: drag feedback drawn over a site while the mouse drags, applied when
// the drag ends. The global ghost list is replaceable: the editor installs
// its own, and the undo layer a list that groups the changes of one drag.
// Shipped here: the plain list, the selection rectangle, a move ghost and a
// default designer that gives layout objects corner grips and move drags.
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
  // Offset: the pointer's logical distance from the start point.
  virtual void DragTo(TShiftState Shift, TPoint Offset) { (void)Shift, (void)Offset; }
  // Drawn with the list's exclusive-or pen: drawing twice erases.
  virtual void DrawGhost(TCanvas* Canvas) { (void)Canvas; }
  virtual void EndDrag(TShiftState Shift) { (void)Shift; }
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
  TPoint StartPoint() const { return FStartPoint; }
  TPoint LastPoint() const { return FLastPoint; }
  TShiftState Shift() const { return FShift; }
  TDrawSite* Site() const { return FSite; }
  // Fires (Sender = the list) when the list empties itself while it held ghosts.
  const TNotifyEvent& OnClear() const { return FOnClear; }
  void SetOnClear(TNotifyEvent Value) { FOnClear = std::move(Value); }

  // The list owns what it is given.
  virtual void Add(TGhost* Ghost);
  virtual void BeginGhosts(TDrawSite* Site, const TRect& Bounds, TShiftState Shift, TPoint P);
  virtual void DrawGhosts();
  virtual void MoveGhosts(TShiftState Shift, TPoint P);
  // Erases, applies (when moved) and frees the ghosts.
  virtual void EndGhosts();
  // Erases and frees the ghosts without applying them.
  virtual void CancelGhosts();

 protected:
  void FreeGhosts();

 private:
  std::vector<std::unique_ptr<TGhost>> FGhosts;
  bool FDragging = false, FMoved = false;
  TPoint FStartPoint{}, FLastPoint{};
  TShiftState FShift;
  TDrawSite* FSite = nullptr;
  TNotifyEvent FOnClear;
  TPen FPen;
  TBrush FBrush;
};

// The installed ghost list; a plain one until another is installed.
TGhostList* GhostList();
// Installs List (taking it over) and returns the one it replaces.
std::unique_ptr<TGhostList> SetGhostList(std::unique_ptr<TGhostList> List);

// The selection rectangle.
class TSelectGhost : public TGhost {
 public:
  TSelectGhost() = default;
  void BeginDrag(TPoint P) override;
  void DragTo(TShiftState Shift, TPoint Offset) override;
  void DrawGhost(TCanvas* Canvas) override;
  // Selects the objects inside the rectangle (device pixels, one pixel wider and higher).
  void EndDrag(TShiftState Shift) override;
  const TRect& SelectRect() const { return FRect; }

 private:
  TPoint FStart{};
  TRect FRect{};
};

// Moves an object by the drag's offset through IDOEncloseBounds.MoveBy.
class TDOMoveGhost : public TGhost {
 public:
  explicit TDOMoveGhost(TDrawObject* Target) : FTarget(Target) {}
  void DragTo(TShiftState Shift, TPoint Offset) override;
  void DrawGhost(TCanvas* Canvas) override;
  void EndDrag(TShiftState Shift) override;
  TDrawObject* Target() const { return FTarget; }
  TPoint Offset() const { return FOffset; }

 private:
  TDrawObject* FTarget;
  TPoint FOffset{};
};

// Corner grips (indices 0..3: top-left, top-right, bottom-right, bottom-left)
// and the move ghost for index -1; any other index is left to others.
TDODesigner* CreateDefaultGhostDesigner();
