#include "editor/layout_operations.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/interface_base.h"
#include "graphics/text_measure.h"
#include "layout/faces/face_info.h"
#include "layout/objects/label_object.h"
#include "layout/objects/object_group.h"
#include "layout/site/draw_site.h"
#include "layout/site/lo_interfaces.h"
#include "layout/site/undo.h"
#include "platform/gdi/region.h"
#include "platform/rtl/numerics.h"

namespace {

// Opens a named group and closes it on every path.
class TStepGroup {
 public:
  explicit TStepGroup(const AnsiString& Name) { UndoList.BeginGroup(Name); }
  ~TStepGroup() {
    try {
      UndoList.EndGroup();
    } catch (...) {
    }
  }
  TStepGroup(const TStepGroup&) = delete;
  TStepGroup& operator=(const TStepGroup&) = delete;
};

bool BoundsOf(TDrawObject* Obj, TRect& R) {
  IPtr<IDOEncloseBounds> bounds;
  if (!QueryObjectInterface(Obj, bounds)) return false;
  bounds->GetBoundsRect(R);
  return true;
}

void MoveObject(TDrawObject* Obj, int DX, int DY) {
  IPtr<IDOEncloseBounds> bounds;
  if (QueryObjectInterface(Obj, bounds)) bounds->MoveBy(DX, DY);
}

int CentreOf(int A, int B) { return static_cast<int>((static_cast<int64_t>(A) + B) / 2); }

// Distinct centres in signed order; an object whose centre is taken stays out.
void Distribute(const TDOList& Objects, bool Horizontal, const TRect& U) {
  std::map<int, TDrawObject*> byCentre;
  for (TDrawObject* o : Objects) {
    TRect b;
    if (!BoundsOf(o, b)) continue;
    byCentre.emplace(Horizontal ? CentreOf(b.Left, b.Right) : CentreOf(b.Top, b.Bottom), o);
  }
  const int n = static_cast<int>(byCentre.size());
  if (n < 2) return;
  int64_t sum = 0;
  for (auto& [centre, o] : byCentre) {
    TRect b;
    BoundsOf(o, b);
    sum += Horizontal ? b.Width() : b.Height();
  }
  const int gap = static_cast<int>((Horizontal ? U.Width() : U.Height()) - sum);
  int x = Horizontal ? U.Left : U.Top;
  int i = 0;
  for (auto& [centre, o] : byCentre) {
    TRect b;
    BoundsOf(o, b);
    const int target = x + MulDiv(i, gap, n - 1);
    auto* step = new TDOChangeAction(o);
    step->SetForce(true);
    if (Horizontal)
      MoveObject(o, target - b.Left, 0);
    else
      MoveObject(o, 0, target - b.Top);
    step->Commit(UndoList);
    x += Horizontal ? b.Width() : b.Height();
    ++i;
  }
}

}  // namespace

void ClearUndoSteps() { UndoList.Clear(); }
void SwitchOffUndoRepeat() { UndoList.SetRepeatEnabled(false); }

AnsiString UndoStepName() {
  AnsiString name;
  if (UndoList.CanUndo()) UndoList.GetUndoName(name);
  return name;
}

bool UndoLastStep() {
  if (!UndoList.CanUndo()) return false;
  UndoList.Undo();
  return true;
}

bool RedoLastStep() {
  if (!UndoList.CanRedo()) return false;
  UndoList.Redo();
  return true;
}

void RecordChanges(const TDOList& Objects, const AnsiString& Name, const std::function<bool(TDrawObject*)>& Change,
                   bool Force) {
  TStepGroup group(Name);
  for (TDrawObject* o : Objects) {
    auto step = std::make_unique<TDOChangeAction>(o);
    step->SetForce(Force);
    if (!Change(o)) continue;
    step.release()->Commit(UndoList);
  }
}

void AlignObjects(const TDOList& Objects, int Choice) {
  if (Objects.Count() < 2) return;
  TRect u{};
  bool any = false;
  for (TDrawObject* o : Objects) {
    TRect b;
    if (!BoundsOf(o, b)) continue;
    u = any ? TRect{std::min(u.Left, b.Left), std::min(u.Top, b.Top), std::max(u.Right, b.Right),
                    std::max(u.Bottom, b.Bottom)}
            : b;
    any = true;
  }
  if (!any) return;
  TStepGroup group("位置合わせ"_sj);
  if (Choice == 6 || Choice == 7) {
    Distribute(Objects, Choice == 6, u);
    return;
  }
  for (TDrawObject* o : Objects) {
    TRect b;
    if (!BoundsOf(o, b)) continue;
    int dx = 0, dy = 0;
    switch (Choice) {
      case 0: dx = u.Left - b.Left; break;
      case 1: dx = u.Right - b.Right; break;
      case 2: dy = u.Top - b.Top; break;
      case 3: dy = u.Bottom - b.Bottom; break;
      case 4: dx = CentreOf(u.Left, u.Right) - CentreOf(b.Left, b.Right); break;
      case 5: dy = CentreOf(u.Top, u.Bottom) - CentreOf(b.Top, b.Bottom); break;
      default: return;
    }
    auto* step = new TDOChangeAction(o);
    step->SetForce(true);
    MoveObject(o, dx, dy);
    step->Commit(UndoList);
  }
}

void AdjustPositions(const TDOList& Objects, int Tag, const TFaceInfo& Face, int LogWidth, int LogHeight) {
  std::unique_ptr<vn::Region> region;
  if (Tag >= 0 && Tag <= 3) {
    region.reset(Face.CreateRegion(nullptr, false));
    TRect bleed;
    Face.GetBleedRect(bleed);
    if (region) OffsetRgn(*region, -bleed.Left, -bleed.Top);
  }
  const TPoint centre{LogWidth / 2, LogHeight / 2};
  RecordChanges(Objects, "設定変更"_sj, [&](TDrawObject* o) {
    TRect b;
    if (!BoundsOf(o, b)) return false;
    if (Tag >= 6) {
      IPtr<IDORotate> rotate;
      if (!QueryObjectInterface(o, rotate)) return false;
      const double a =
          std::atan2(double(CentreOf(b.Top, b.Bottom) - centre.Y), double(CentreOf(b.Left, b.Right) - centre.X)) *
          180.0 / M_PI;
      rotate->SetAngle(static_cast<int>(Round(a)) + (Tag == 6 ? 90 : 0));
      return true;
    }
    TRect to = b;
    switch (Tag) {
      case 0:
        if (region) to = AlignRectLeftInRegion(*region, b);
        break;
      case 1:
        if (region) to = AlignRectRightInRegion(*region, b);
        break;
      case 2:
        if (region) to = AlignRectTopInRegion(*region, b);
        break;
      case 3:
        if (region) to = AlignRectBottomInRegion(*region, b);
        break;
      case 4: to.Top = (LogHeight - b.Height()) / 2; break;
      case 5: to.Left = (LogWidth - b.Width()) / 2; break;
      default: return false;
    }
    MoveObject(o, to.Left - b.Left, to.Top - b.Top);
    return true;
  });
}

void DeleteObjects(TDrawSite* Site, const TDOList& Objects, const AnsiString& Name) {
  if (!Site || Objects.Count() == 0) return;
  TStepGroup group(Name);
  for (TDrawObject* o : Objects) {
    if (o->Parent() != Site) continue;
    o->SetSelected(false);
    auto* step = new TDODelAction(o);
    o->Changed();
    o->SetParent(nullptr);
    UndoList.Add(step);
  }
  Site->SetModified(true);
}

bool GroupObjects(TDrawSite* Site, const TDOList& Selected) {
  if (!Site || Selected.Count() < 2) return false;
  Site->ClearPivots();
  TStepGroup group("グループ化"_sj);
  auto* made = new TDOGroup(Site);
  made->AddObjects(Selected);
  made->SetCursor(crHandPoint);
  Site->AddObject(made);
  UndoList.Add(new TDOAddAction(made));
  DeleteObjects(Site, Selected, "クリア"_sj);
  Site->SelectAll(false);
  made->SetSelected(true);
  Site->UpdatePivots();
  return true;
}

bool UngroupObjects(TDrawSite* Site, const TDOList& Selected) {
  if (!Site) return false;
  TDOList groups;
  for (TDrawObject* o : Selected)
    if (dynamic_cast<TDOGroup*>(o)) groups.Add(o);
  if (groups.Count() == 0) return false;
  Site->ClearPivots();
  TStepGroup group("グループ化解除"_sj);
  Site->SelectAll(false);
  for (TDrawObject* g : groups) {
    static_cast<TDOGroup*>(g)->Ungroup();
    auto* step = new TDODelAction(g);
    g->SetParent(nullptr);
    UndoList.Add(step);
  }
  Site->SetModified(true);
  Site->UpdatePivots();
  return true;
}

struct TKeyMoveRun::TImpl {
  std::vector<TDrawObject*> Objects;
  std::vector<std::unique_ptr<TDOChangeAction>> Steps;
};

TKeyMoveRun::TKeyMoveRun() : F(std::make_unique<TImpl>()) {}
TKeyMoveRun::~TKeyMoveRun() = default;

bool TKeyMoveRun::Running() const { return !F->Steps.empty(); }

void TKeyMoveRun::Begin(const TDOList& Objects) {
  bool same = Running() && Objects.Count() == static_cast<int>(F->Objects.size());
  for (size_t i = 0; same && i < F->Objects.size(); ++i) same = F->Objects[i] == Objects.Items(int(i));
  if (same) return;
  End();
  for (TDrawObject* o : Objects) {
    F->Objects.push_back(o);
    F->Steps.push_back(std::make_unique<TDOChangeAction>(o));
  }
}

void TKeyMoveRun::End() {
  if (!Running()) return;
  auto steps = std::move(F->Steps);
  Discard();
  TStepGroup group("移動"_sj);
  for (auto& step : steps) step.release()->Commit(UndoList);
}

void TKeyMoveRun::Discard() {
  F->Steps.clear();
  F->Objects.clear();
}
