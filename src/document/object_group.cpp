/*
 * Lets several draw objects act as one: the group owns copies of them as components and passes
 * moving, sizing, drawing and hit testing on to them. It stores no rectangle of its own; the
 * bounds are the union of the members', worked out at each call, and the position and size setters
 * are built on MoveBy and SetSize. Component order is drawing order, bottom first, and AddObjects,
 * Ungroup and Assign depend on it.
 */
#include "document/object_group.h"

#include <memory>

#include "document/draw_site.h"
#include "platform/rtl/numerics.h"
#include "document/undo.h"

VN_PUBLISHED(TDOGroup) {}

namespace {

// A new object of Obj's class owned by Owner, assigned from Obj.
TDrawObject* CopyFor(TComponent* Owner, const TDrawObject* Obj) {
  // Held by the unique_ptr until Assign has succeeded, so a wrong class or a throwing Assign frees
  // the half-made copy; after that Owner alone owns it.
  std::unique_ptr<TPersistent> made(Obj->ClassType().Create(Owner));
  auto* copy = dynamic_cast<TDrawObject*>(made.get());
  if (!copy) throw EInvalidOperation("Cannot copy a " + Obj->ClassName());
  copy->Assign(Obj);
  (void)made.release();
  return copy;
}

// Every member with IDOEncloseBounds moved and sized as OldRect becomes
// NewRect (both with extent on each axis).
void MapMembersToRect(const TDOList& List, const TRect& OldRect, const TRect& NewRect) {
  if (OldRect == NewRect) return;
  // For an old span of 10 to 110 and a new one of 30 to 230, x = 60 becomes 10 + 50 * 200 / 100 +
  // 20 = 130.
  auto mapX = [&](int x) {
    return OldRect.Left + MulDiv(x - OldRect.Left, NewRect.Width(), OldRect.Width()) + (NewRect.Left - OldRect.Left);
  };
  auto mapY = [&](int y) {
    return OldRect.Top + MulDiv(y - OldRect.Top, NewRect.Height(), OldRect.Height()) + (NewRect.Top - OldRect.Top);
  };
  for (TDrawObject* o : List) {
    IPtr<IDOEncloseBounds> bounds;
    if (!QueryObjectInterface(o, bounds)) continue;
    TRect b;
    bounds->GetBoundsRect(b);
    // Both edges are mapped and the size taken from their difference, so members that shared an
    // edge still share it after rounding.
    const TRect m{mapX(b.Left), mapY(b.Top), mapX(b.Right), mapY(b.Bottom)};
    bounds->MoveBy(m.Left - b.Left, m.Top - b.Top);
    bounds->SetSize(m.Width(), m.Height());
  }
}

}  // namespace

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

// Index counts draw objects only, so it can differ from the component index if the group owns
// anything else.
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
  // List is topmost first: {A, B, C} is added as C, B, A, which leaves A last and so painted on
  // top.
  for (int i = List.Count() - 1; i >= 0; --i) CopyFor(this, List.Items(i));
  AfterGeometryChange();
}

// Puts selected copies on the site, bottom first, each with its own undo action. The group and its
// members are left in place, so removing the group is up to the caller.
void TDOGroup::Ungroup() {
  TDrawSite* site = DrawSite();
  if (!site) throw EInvalidOperation("The group is not on a draw site");
  TDOList members;
  GetMembers(members);
  for (TDrawObject* m : members) {
    TDrawObject* copy = CopyFor(site, m);
    copy->SetSelected(true);
    site->AddObject(copy);
    UndoList.Add(new TDOAddAction(copy));
  }
}

void TDOGroup::Assign(const TPersistent* Source) {
  const auto* group = dynamic_cast<const TDOGroup*>(Source);
  // Assigning a group to itself must not get past here, as the members would be freed before they
  // were copied.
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
    GetMembers(own);
    own.FreeObjects();
    TDOList members;
    group->GetMembers(members);
    // AddObjects turns its list round, so the members are reversed first to come out in the
    // source's order.
    TDOList topmostFirst;
    for (int i = members.Count() - 1; i >= 0; --i) topmostFirst.Add(members.Items(i));
    AddObjects(topmostFirst);
  } catch (...) {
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
    if (QueryObjectInterface(m, bounds)) bounds->MoveBy(DX, DY);
  }
  AfterGeometryChange();
}

void TDOGroup::SetSize(int W, int H) {
  TRect b;
  GetBoundsRect(b);
  // The mapping divides by both extents, so a group with no width or no height leaves its members
  // alone.
  if (b.Width() > 0 && b.Height() > 0) {
    TDOList members;
    GetMembers(members);
    MapMembersToRect(members, b, Rect(b.Left, b.Top, b.Left + W, b.Top + H));
  }
  AfterGeometryChange();
}

void TDOGroup::GetBoundsRect(TRect& Rect) {
  TDOList members;
  GetMembers(members);
  Rect = {};
  for (int i = 0; i < members.Count(); ++i) {
    TRect r;
    members.Items(i)->GetBoundsRect(r);
    // The first member seeds the union so that the zero rectangle takes no part in it; a group
    // without members reports all zeros.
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

void TDOGroup::SetLeft(int V) {
  // The setter turns a position into a distance: from left 40 to 100 moves every member that has
  // bounds by 60.
  MoveBy(V - GetLeft(), 0);
  Changed();
  Invalidate();
}

void TDOGroup::SetTop(int V) {
  MoveBy(0, V - GetTop());
  Changed();
  Invalidate();
}

void TDOGroup::SetWidth(int V) { SetSize(V, GetHeight()); }
void TDOGroup::SetHeight(int V) { SetSize(GetWidth(), V); }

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
  // Later members paint over earlier ones.
  for (TDrawObject* m : members) m->DrawTo(canvas);
}

// Hands the members to streaming in component order, so their stacking is kept.
void TDOGroup::GetChildren(const TGetChildProc& proc, TComponent*) {
  TDOList members;
  GetMembers(members);
  for (TDrawObject* m : members) proc(m);
}
