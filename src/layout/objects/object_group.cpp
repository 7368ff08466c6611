/*
 * Treats several draw objects as one by passing moving, sizing, painting and hit-testing on to
 * them. The members are the draw objects among the group's components, and nearly every operation
 * gathers them afresh with GetMembers, so no second list has to be kept in step. The group stores
 * no rectangle: its position and size are worked out from the members' bounds, and setting them
 * moves or maps the members. AddObjects and Ungroup work on copies, and Assign builds on
 * AddObjects.
 */
#include "layout/objects/object_group.h"

#include <memory>

#include "layout/site/draw_site.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/undo.h"

VN_PUBLISHED(TDOGroup) {}

TDOGroup::TDOGroup(TComponent* AOwner) : TLabelObject(AOwner) {}

TDOGroup::~TDOGroup() = default;

bool TDOGroup::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOEncloseBounds>(this, iid, obj) || Offer<IDOPosition>(this, iid, obj) ||
         Offer<IDODraw>(this, iid, obj) || TLabelObject::GetInterface(iid, obj);
}

int TDOGroup::MemberCount() const {
  int n = 0;
  for (int i = 0; i < ComponentCount(); ++i)
    if (dynamic_cast<TDrawObject*>(Components(i))) ++n;
  return n;
}

// The index counts draw objects, not components, and each call builds the whole list. A loop over
// the members is cheaper with GetMembers.
TDrawObject* TDOGroup::Members(int Index) const {
  TDOList members;
  GetMembers(members);
  return members.Items(Index);
}

void TDOGroup::GetMembers(TDOList& List) const {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* o = dynamic_cast<TDrawObject*>(Components(i))) List.Add(o);
}

void TDOGroup::AfterGeometryChange() {
  Changed();
  Invalidate();
  UpdateBounds();
}

void TDOGroup::AddObjects(const TDOList& List) {
  // Runs backwards because the list has the topmost object first, while a later component is
  // painted over an earlier one.
  for (int i = List.Count() - 1; i >= 0; --i) CopyDrawObject(List.Items(i), this);
  AfterGeometryChange();
}

void TDOGroup::Ungroup() {
  TDrawSite* site = DrawSite();
  // Checked before anything is copied, so a failure leaves both site and group as they were.
  if (!site) throw EInvalidOperation("The group is not on a draw site");
  TDOList members;
  GetMembers(members);
  // Going from the lowest member up adds the copies in the order in which the group paints them.
  for (TDrawObject* m : members) {
    TDrawObject* copy = CopyDrawObject(m, site);
    copy->SetSelected(true);
    site->AddObject(copy);
    UndoList.Add(new TDOAddAction(copy));
  }
}

void TDOGroup::Assign(const TPersistent* Source) {
  const auto* group = dynamic_cast<const TDOGroup*>(Source);
  // Assigning a group to itself must not go on, as its members would be freed before they could be
  // copied.
  if (!group || group == this) {
    TLabelObject::Assign(Source);
    return;
  }
  // One change notification for the whole replacement.
  IChangeNotify* notify = GetChangeNotify();
  notify->BeginUpdate();
  try {
    TLabelObject::Assign(Source);
    TDOList own;
    // The members are gathered in a separate list before they are freed, since deleting a
    // component changes the list being walked.
    GetMembers(own);
    own.FreeObjects();
    TDOList topmostFirst;
    group->GetMembers(topmostFirst);
    // GetMembers gives the lowest member first, but AddObjects expects the topmost first.
    ReverseObjectList(topmostFirst);
    AddObjects(topmostFirst);
  } catch (...) {
    // Every BeginUpdate needs its EndUpdate, so the failing path closes the update too before
    // passing the exception on.
    notify->EndUpdate();
    throw;
  }
  notify->EndUpdate();
}

void TDOGroup::MoveBy(int DX, int DY) {
  TDOList members;
  GetMembers(members);
  for (TDrawObject* m : members) {
    IPtr<IDOEncloseBounds> bounds;
    // A member that does not offer IDOEncloseBounds stays where it is.
    if (QueryObjectInterface(m, bounds)) bounds->MoveBy(DX, DY);
  }
  AfterGeometryChange();
}

void TDOGroup::SetSize(int W, int H) {
  TRect b;
  // The present bounds serve as the old rectangle and their top left corner is kept, so the group
  // grows or shrinks to the right and downwards.
  GetBoundsRect(b);
  TDOList members;
  GetMembers(members);
  // Bounds without extent give no proportion: the members stay.
  MapObjectsToRect(members, b, Rect(b.Left, b.Top, b.Left + W, b.Top + H));
  AfterGeometryChange();
}

void TDOGroup::GetBoundsRect(TRect& Rect) {
  TDOList members;
  GetMembers(members);
  Rect = {};
  for (int i = 0; i < members.Count(); ++i) {
    TRect r;
    members.Items(i)->GetBoundsRect(r);
    // The first rectangle is taken as it is, so a single member without extent still gives the
    // group its position.
    if (i == 0)
      Rect = r;
    else
      UnionRect(Rect, Rect, r);
  }
}

int TDOGroup::GetLeft() {
  TRect b;
  GetBoundsRect(b);
  return b.Left;
}

int TDOGroup::GetTop() {
  TRect b;
  GetBoundsRect(b);
  return b.Top;
}

int TDOGroup::GetWidth() {
  TRect b;
  GetBoundsRect(b);
  return b.Width();
}

int TDOGroup::GetHeight() {
  TRect b;
  GetBoundsRect(b);
  return b.Height();
}

void TDOGroup::SetLeft(int Value) {
  // The target becomes a shift: with the left edge at 40, a value of 100 moves the members by 60.
  MoveBy(Value - GetLeft(), 0);
  Changed();
  Invalidate();
}

void TDOGroup::SetTop(int Value) {
  MoveBy(0, Value - GetTop());
  Changed();
  Invalidate();
}

void TDOGroup::SetWidth(int Value) { SetSize(Value, GetHeight()); }
void TDOGroup::SetHeight(int Value) { SetSize(GetWidth(), Value); }

void TDOGroup::DrawOutline(TCanvas* Canvas) {
  TDOList members;
  GetMembers(members);
  for (TDrawObject* m : members) {
    IPtr<IDODraw> draw;
    if (QueryObjectInterface(m, draw)) draw->DrawOutline(Canvas);
  }
}

bool TDOGroup::HitTest(TPoint LogicalPoint) {
  TDOList members;
  GetMembers(members);
  for (TDrawObject* m : members)
    if (m->HitTest(LogicalPoint)) return true;
  return false;
}

void TDOGroup::Paint() {
  TCanvas* canvas = GetCanvas();
  TDOList members;
  GetMembers(members);
  for (TDrawObject* m : members) m->DrawTo(canvas);
}

void TDOGroup::GetChildren(const TGetChildProc& proc, TComponent*) {
  TDOList members;
  GetMembers(members);
  for (TDrawObject* m : members) proc(m);
}
