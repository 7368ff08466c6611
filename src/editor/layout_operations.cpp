/*
 * Applies edits to drawing objects and records them on the shared UndoList. RecordChanges makes a
 * change action for an object before the edit touches it and commits it only if the edit reports
 * success, all inside one named group. AdjustPositions hands it an edit that aligns, centres or
 * turns. TKeyMoveRun spreads the same idea over many key presses: Begin makes the actions, the
 * caller moves the objects, and End commits the actions or Discard drops them.
 */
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
  // The destructor can run while another exception unwinds, and a second one leaving it would end
  // the program, so a failing EndGroup is swallowed.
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

// Adds in 64 bits so that two large coordinates can't overflow; the half loses its fraction, so 10
// and 25 give 17.
int CentreOf(int A, int B) { return static_cast<int>((static_cast<int64_t>(A) + B) / 2); }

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
    // Made before Change runs, so that it sees the object as it was; when Change refuses, the
    // unique_ptr drops it unrecorded.
    auto step = std::make_unique<TDOChangeAction>(o);
    step->SetForce(Force);
    if (!Change(o)) continue;
    step.release()->Commit(UndoList);
  }
}

void AdjustPositions(const TDOList& Objects, int Tag, const TFaceInfo& Face, int LogWidth, int LogHeight) {
  std::unique_ptr<vn::Region> region;
  if (Tag >= 0 && Tag <= 3) {
    region.reset(Face.CreateRegion(nullptr, false));
    TRect bleed;
    Face.GetBleedRect(bleed);
    // Puts the corner of the bleed at the origin, as SetupSiteSize does for the site: a bleed
    // starting at -30 shifts the region by +30.
    if (region) OffsetRgn(*region, -bleed.Left, -bleed.Top);
  }
  const TPoint centre{LogWidth / 2, LogHeight / 2};
  RecordChanges(Objects, "設定変更"_sj, [&](TDrawObject* o) {
    TRect b;
    if (!BoundsOf(o, b)) return false;
    if (Tag >= 6) {
      IPtr<IDORotate> rotate;
      if (!QueryObjectInterface(o, rotate)) return false;
      // The direction from the label's centre to the object's: an object straight to the right
      // gives 0, so tag 6 sets 90 and tag 7 sets 0.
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
      // The move below uses only the corner, so Bottom may stay stale: height 100 on a label of
      // 500 gives Top 200.
      case 4: to.Top = (LogHeight - b.Height()) / 2; break;
      case 5: to.Left = (LogWidth - b.Width()) / 2; break;
      default: return false;
    }
    MoveObject(o, to.Left - b.Left, to.Top - b.Top);
    return true;
  });
}

struct TKeyMoveRun::TImpl {
  // Objects[i] goes with Steps[i]. The pointers are not owned; Begin compares them to recognise
  // the same selection in the same order.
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
  // Taken out before Discard clears the run, so Running() is already false when the commits start.
  auto steps = std::move(F->Steps);
  Discard();
  TStepGroup group("移動"_sj);
  for (auto& step : steps) step.release()->Commit(UndoList);
}

void TKeyMoveRun::Discard() {
  F->Steps.clear();
  F->Objects.clear();
}
