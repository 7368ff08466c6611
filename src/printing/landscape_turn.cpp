/*
 * Moves drawn objects from a face's portrait position to its landscape one. It measures the face's
 * bleed rectangle in both orientations, then shifts each object that reports bounds and turns each
 * that can rotate.
 */
#include "printing/landscape_turn.h"

#include "layout/site/draw_objects.h"
#include "layout/site/lo_interfaces.h"
#include "paper/paper_info.h"

namespace {
template <class I>
I* Ask(TDrawObject* Obj) {
  void* p = nullptr;
  return Obj && Obj->QueryInterface(I::IID, &p) == S_OK ? static_cast<I*>(p) : nullptr;
}

void MoveAll(TDOList& List, int DX, int DY) {
  for (TDrawObject* o : List)
    if (auto* e = Ask<IDOEncloseBounds>(o)) e->MoveBy(DX, DY);
}
}  // namespace

void RotateObjectsForLandscape(TDOList& List, TPaperInfo& Paper, int Index, bool RelativeToFace) {
  TRect L, P;
  Paper.GetFaceBleedRect(Index, L);
  const bool was = Paper.Landscape();
  // The portrait rectangle can only be measured with the flag off, so the paper's own orientation
  // is put back straight after.
  Paper.SetLandscape(false);
  Paper.GetFaceBleedRect(Index, P);
  Paper.SetLandscape(was);
  if (RelativeToFace) MoveAll(List, L.Left, L.Top);
  // Edges are summed, not halved, so centres stay whole. With faces of 100x200 and 200x100 at the
  // origin, an object centred on (20, 20) gets dx 0 and dy 60 and lands on (20, 80).
  const int64_t lx2 = int64_t(L.Left) + L.Right, ly2 = int64_t(L.Top) + L.Bottom;
  const int64_t px2 = int64_t(P.Left) + P.Right, py2 = int64_t(P.Top) + P.Bottom;
  for (TDrawObject* o : List) {
    if (auto* e = Ask<IDOEncloseBounds>(o)) {
      TRect b;
      e->GetBoundsRect(b);
      const int64_t ox2 = int64_t(b.Left) + b.Right, oy2 = int64_t(b.Top) + b.Bottom;
      const int64_t sx2 = ox2 - 2 * int64_t(L.Left) + 2 * int64_t(P.Left);
      const int64_t sy2 = oy2 - 2 * int64_t(L.Top) + 2 * int64_t(P.Top);
      // Halves truncate toward zero, as the integer division of the layout does.
      const int64_t dx = (sy2 - py2 + lx2 - ox2 + 1) / 2;
      const int64_t dy = (ly2 - (sx2 - px2) - oy2 + 1) / 2;
      e->MoveBy(int(dx), int(dy));
    }
    if (auto* r = Ask<IDORotate>(o)) r->SetAngle((r->GetAngle() - 90) % 360);
  }
  if (RelativeToFace) MoveAll(List, -L.Left, -L.Top);
}
