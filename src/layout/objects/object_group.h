#pragma once
// A layout object that binds several layout objects into one. The members
// are components owned by the group (never controls on a site), painted and
// hit-tested through it, and streamed as its child components.
#include "layout/objects/label_object.h"

class TDOGroup : public TLabelObject, public IDOEncloseBounds, public IDOPosition, public IDODraw {
  VN_CLASS(TDOGroup, TLabelObject)
 public:
  explicit TDOGroup(TComponent* AOwner = nullptr);
  ~TDOGroup() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)

  // The owned draw objects in component order (index 0 lies lowest).
  int MemberCount() const;
  TDrawObject* Members(int Index) const;
  void GetMembers(TDOList& List) const;

  // Copies of the listed objects (topmost first, as GetObjects gives them)
  // become members, the bottom-most first; the listed objects stay as they are.
  void AddObjects(const TDOList& List);
  // Puts a copy of every member on the group's site, selected, each recorded
  // as an add step; the group stays. EInvalidOperation when not on a site.
  void Ungroup();

  // A group source replaces every member by copies in the source's order.
  void Assign(const TPersistent* Source) override;

  // IDOEncloseBounds
  void MoveBy(int DX, int DY) override;
  // Maps the members proportionally; a group without extent on an axis
  // cannot be scaled and stays as it is.
  void SetSize(int W, int H) override;
  // The union of the members' bounds; (0, 0, 0, 0) for no members.
  void GetBoundsRect(TRect& Rect) override;

  // IDOPosition
  int GetLeft() override;
  void SetLeft(int Value) override;
  int GetTop() override;
  void SetTop(int Value) override;
  int GetWidth() override;
  void SetWidth(int Value) override;
  int GetHeight() override;
  void SetHeight(int Value) override;
  bool KeepsAspectRatio() override { return false; }

  // IDODraw
  void DrawTo(TCanvas* Canvas) override { TLabelObject::DrawTo(Canvas); }
  void DrawOutline(TCanvas* Canvas) override;

  bool HitTest(TPoint LogicalPoint) override;

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  TComponent* GetChildOwner() override { return this; }
  TComponent* GetChildParent() override { return nullptr; }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  void Paint() override;

 private:
  void AfterGeometryChange();
};
