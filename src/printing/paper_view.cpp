/*
 * Shows a sheet as one control per label position, tracks which positions are checked, and puts
 * paper images on sites. SetPaper fits the paper to the parent, then RebuildFaces discards the old
 * faces and makes new ones, so checks are lost and the caller has to set them again. A click
 * changes the face in TLOFace::MouseDown, which makes the site set FFaceClicked, and the site's
 * MouseUp reports it through FOnFaceClick. Paper images take another path: they are copied into a
 * list, moved onto their face where the whole sheet is shown, turned if the paper is landscape,
 * and handed to the site, which then owns them.
 */
#include "printing/paper_view.h"

#include <algorithm>
#include <cmath>

#include "base/interface_base.h"
#include "label/document.h"
#include "layout/site/designers.h"
#include "layout/site/ghosts.h"
#include "layout/site/universal_ghosts.h"
#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"
#include "platform/rtl/format.h"

namespace {
// ShowPaperImages and ClearPaperImageLayer recognise paper images by this layer group; objects in
// another group are passed over.
constexpr int PaperImageLayer = -50;
constexpr TColor HatchGrey = static_cast<TColor>(0xC0C0C0);
// TColor keeps red in the low byte and blue in the high one, so this is blue although it reads
// like red in RGB order.
constexpr TColor CheckedBlue = static_cast<TColor>(0xFF0000);

// Visits the faces among the children in child order until f returns false. Face indexes
// throughout are positions in this walk, so anything that reorders the children renumbers the
// faces. A null control has no faces.
template <class F>
void ForEachFace(TWinControl* Control, F f) {
  if (!Control) return;
  for (int i = 0; i < Control->ControlCount(); ++i)
    if (auto* face = dynamic_cast<TLOFace*>(Control->Controls(i)))
      if (!f(face)) return;
}
}  // namespace

VN_PUBLISHED(TLOFace) {}

VN_PUBLISHED(TPaperSite) {
  p.Bool("MultiSelect", &TPaperSite::MultiSelect, &TPaperSite::SetMultiSelect);
  p.Bool("DrawInfo", &TPaperSite::DrawInfo, &TPaperSite::SetDrawInfo);
}

// --- TLOFace -----------------------------------------------------------------

TLOFace::TLOFace(TComponent* AOwner) : TLORectBase(AOwner), FFaceInfo(std::make_unique<TFaceInfo>()) {}

TLOFace::~TLOFace() = default;

void TLOFace::Repaint() {
  if (Parent()) Invalidate();
}

// The value is stored before the siblings are visited, and they are set to false, so the nested
// calls can't start another round. It is this face's FExclusive that counts, not that of the
// siblings. FOnCheckChange isn't raised here: a check set by code goes unreported, and only
// MouseDown tells the handler.
void TLOFace::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Repaint();
  if (FChecked && FExclusive)
    ForEachFace(Parent(), [this](TLOFace* f) {
      if (f != this) f->SetChecked(false);
      return true;
    });
}

void TLOFace::SetExclusive(bool Value) {
  if (FExclusive == Value) return;
  FExclusive = Value;
  Repaint();
}

void TLOFace::SetDrawInfo(bool Value) {
  if (FDrawInfo == Value) return;
  FDrawInfo = Value;
  Repaint();
}

void TLOFace::SetFaceColor(TColor Value) {
  if (FFaceColor == Value) return;
  FFaceColor = Value;
  Repaint();
}

void TLOFace::SetHatch(int Value) {
  if (FHatch == Value) return;
  FHatch = Value;
  Repaint();
}

// The rect goes straight to the base class. The override would refuse it for a plain face that has
// a parent, and would otherwise write the rect back into the face info just assigned.
void TLOFace::SetFaceInfo(const TFaceInfo& Value) {
  FFaceInfo->Assign(&Value);
  TRect bleed;
  FFaceInfo->GetBleedRect(bleed);
  TLORectBase::SetObjectRect(bleed);
}

void TLOFace::SetObjectRect(const TRect& Value) {
  if (!FSolid && Parent()) return;
  TLORectBase::SetObjectRect(Value);
  // Reads the rect back from the base instead of using Value, so that the face info matches what
  // was actually stored.
  FFaceInfo->SetBleedRect(ObjectRect());
}

void TLOFace::SetSize(int W, int H) {
  const TRect& r = ObjectRect();
  SetObjectRect({r.Left, r.Top, r.Left + W, r.Top + H});
}

// Tests the outline of the face info and not the object rect, so a point inside the rect but
// outside the outline is a miss, as is a face that yields no region.
bool TLOFace::HitTest(TPoint P) {
  std::unique_ptr<vn::Region> region(FFaceInfo->CreateRegion(nullptr, false));
  return region && PtInRegion(*region, P.X, P.Y);
}

void TLOFace::CreatePivots() {
  if (FSolid) DODesignerList().CreatePivots(this);
}

void TLOFace::StartGhost(int PivotIndex) {
  if (PivotIndex == PivotMove)
    (new TSimpleMoveGhost(this))->AddToList();
  else
    DODesignerList().StartGhost(this, PivotIndex);
}

void TLOFace::DrawOutline(TCanvas* Canvas) {
  if (Canvas) FFaceInfo->Draw(*Canvas, false, false);
}

// FChecked, FHatch, FFaceColor and FDrawInfo aren't copied here. The rect is again set through the
// base class, so that a plain destination that already has a parent takes it too.
void TLOFace::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  if (auto* d = dynamic_cast<TLOFace*>(Dest)) {
    d->FFaceInfo->Assign(FFaceInfo.get());
    d->FExclusive = FExclusive;
    d->FSolid = FSolid;
    d->TLORectBase::SetObjectRect(ObjectRect());
  }
}

void TLOFace::Paint() {
  TCanvas* c = GetCanvas();
  if (!c) return;
  TDrawSite* site = DrawSite();
  c->Pen().SetStyle(psSolid);
  c->Pen().SetColor(clBlack);
  c->Pen().SetWidth(0);
  if (FSolid) {
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(FChecked ? FFaceColor : clWhite);
  } else {
    // The colour first: a colour set after a clear style makes the brush solid again.
    c->Brush().SetColor(HatchGrey);
    c->Brush().SetStyle(FHatch == 1 ? bsDiagCross : FHatch == 2 ? bsCross : bsClear);
    if (FChecked) {
      // The frame should look 4 pixels wide at any zoom, so the width is the logical distance
      // between device x 0 and 4. At least 1 is kept, as a close zoom can round it to 0. Without a
      // site there is nothing to convert with, and 4 logical units are used.
      int width = 4;
      if (site) {
        TPoint a, b;
        site->DeviceToLogical({0, 0}, a);
        site->DeviceToLogical({4, 0}, b);
        width = std::max(1, b.X - a.X);
      }
      c->Pen().SetStyle(psInsideFrame);
      c->Pen().SetColor(CheckedBlue);
      c->Pen().SetWidth(width);
    }
  }
  FFaceInfo->Draw(*c, false, false);
  const TColor penColor = c->Pen().Color();
  // The width goes back to 0 before the dotted style, because GDI draws such styles with thin pens
  // only and the wide frame pen would give a solid line.
  c->Pen().SetWidth(0);
  c->Pen().SetStyle(psDot);
  c->Pen().SetColor(penColor);
  // A clear brush keeps the trim line from filling over the face drawn just before.
  c->Brush().SetStyle(bsClear);
  FFaceInfo->DrawTrimLine(*c, false);
  if (FDrawInfo && site) {
    const int scale = std::max(1, site->Scaler()->Scale());
    c->Font().SetPixelsPerInch(site->Scaler()->UnitDPI());
    // The font shrinks as the scale grows: scale 100 gives size 12 and scale 300 gives 4. Above
    // 1200 the division yields 0, which is raised to 1.
    c->Font().SetSize(std::max(1, 1200 / scale));
    c->Font().SetColor(CheckedBlue);
    c->Brush().SetStyle(bsClear);
    const AnsiString text = Format("%d [%s]", {GetFaceObjectIndex(this), FFaceInfo->FacePurpose()});
    c->TextOut(ObjectRect().Left, ObjectRect().Top, text);
  }
}

void TLOFace::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const bool before = FChecked;
  // A click on a checked exclusive face leaves it checked, so the last choice can't be clicked
  // away; other faces toggle. The comparison with the earlier state below means such a click
  // raises no event.
  if (Button == mbLeft) SetChecked(FExclusive ? true : !FChecked);
  TLORectBase::MouseDown(Button, Shift, X, Y);
  if (FChecked != before && FOnCheckChange) FOnCheckChange(this);
}

// --- face routines -----------------------------------------------------------

int GetFaceObjectCount(TWinControl* Control) {
  int n = 0;
  ForEachFace(Control, [&](TLOFace*) {
    ++n;
    return true;
  });
  return n;
}

// A negative index or one past the last face matches nothing and gives null, which the callers
// here take as "do nothing".
TLOFace* GetFaceObject(TWinControl* Control, int Index) {
  TLOFace* found = nullptr;
  int i = 0;
  ForEachFace(Control, [&](TLOFace* f) {
    if (i++ == Index) found = f;
    return found == nullptr;
  });
  return found;
}

int GetFaceObjectIndex(TLOFace* Face) {
  if (!Face) return -1;
  int i = 0, found = -1;
  ForEachFace(Face->Parent(), [&](TLOFace* f) {
    if (f == Face) found = i;
    ++i;
    return found < 0;
  });
  return found;
}

TLOFace* FindCheckedFaceObject(TWinControl* Site) {
  TLOFace* found = nullptr;
  ForEachFace(Site, [&](TLOFace* f) {
    if (f->Checked()) found = f;
    return found == nullptr;
  });
  return found;
}

void CheckFaceObject(TWinControl* Control, int Index) {
  if (TLOFace* f = GetFaceObject(Control, Index)) f->SetChecked(true);
}

// The faces are made with Site as owner, so its DestroyComponents removes them. One TFaceInfo
// serves the whole loop because SetFaceInfo copies it into the face.
void AddFaceObjects(TDrawSite* Site, const TPaperInfo* Paper, bool Exclusive, bool Solid,
                    const TFaceClassFactory& FaceClass) {
  if (!Site || !Paper) return;
  TFaceInfo info;
  for (int i = 0; i < Paper->GetFaceCount(); ++i) {
    TLOFace* face = FaceClass ? FaceClass(Site) : new TLOFace(Site);
    face->SetExclusive(Exclusive);
    face->SetSolid(Solid);
    Paper->GetFaceInfo(i, info);
    face->SetFaceInfo(info);
    Site->AddObject(face);
  }
}

// --- TPaperSite --------------------------------------------------------------

TPaperSite::TPaperSite(TComponent* AOwner) : TDrawSite(AOwner) { Scaler()->SetUnitDPI(254); }

// The paper can outlive the site; without this it would later notify a site that is gone.
TPaperSite::~TPaperSite() {
  if (FPaper) FPaper->RemoveFreeNotification(this);
}

// Exclusiveness is given to the faces when they are made, so a change needs new faces, and the
// current checks go with the old ones.
void TPaperSite::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RebuildFaces();
}

// There is no early return for an equal value, because RebuildFaces passes the current value to
// bring newly made faces into line.
void TPaperSite::SetDrawInfo(bool Value) {
  FDrawInfo = Value;
  ForEachFace(this, [&](TLOFace* f) {
    f->SetDrawInfo(Value);
    return true;
  });
}

void TPaperSite::SetFaceColor(TColor Value) {
  if (FFaceColor == Value) return;
  FFaceColor = Value;
  ForEachFace(this, [&](TLOFace* f) {
    f->SetFaceColor(Value);
    return true;
  });
}

// A std::function can't be compared with another, so Key stands in for it. With an unchanged key
// the factory passed is ignored and the faces stay, which includes a null key while none has been
// set.
void TPaperSite::SetFaceClass(const void* Key, TFaceClassFactory Factory) {
  if (Key == FFaceClassKey) return;
  FFaceClassKey = Key;
  FFaceClass = std::move(Factory);
  RebuildFaces();
}

void TPaperSite::Notification(TComponent* Component, TOperation Operation) {
  TDrawSite::Notification(Component, Operation);
  if (Operation == opRemove && Component == FPaper) {
    // Cleared before the rebuild, so that RebuildFaces just removes the faces and doesn't read a
    // paper that is being destroyed.
    FPaper = nullptr;
    RebuildFaces();
  }
}

// Refits and rebuilds even when the same paper is passed, so changes made to it, such as
// landscape, show up.
void TPaperSite::SetPaper(TPaperInfo* Value) {
  if (GhostList()->Site() == this) GhostList()->CancelGhosts();
  if (FPaper != Value) {
    if (FPaper) FPaper->RemoveFreeNotification(this);
    FPaper = Value;
    if (FPaper) FPaper->FreeNotification(this);
  }
  FitToParent();
  RebuildFaces();
}

void TPaperSite::FitToParent() {
  if (!FPaper) return;
  SetLogSize(FPaper->Width(), FPaper->Height());
  TWinControl* parent = Parent();
  if (!parent) return;
  const TRect client = parent->ClientRect();
  int scale = GetFitScale(GetCanvas(), client, true, true);
  Scaler()->SetScale(std::max(1, scale));
  UpdateLayout();
  // The layout is updated first because Width and Height follow from it. If the site still came
  // out larger than the client area, the scale goes down one step, but not below 1.
  if ((Width() > client.Width() || Height() > client.Height()) && scale > 1) {
    Scaler()->SetScale(--scale);
    UpdateLayout();
  }
  // A parent too small for any scale still gets a drawable one.
  SetBounds((client.Width() - Width()) / 2, (client.Height() - Height()) / 2, Width(), Height());
}

// Destroys everything the site owns, paper images included, so images have to be added after the
// paper is set. Ghosts are cancelled first because they may refer to those objects.
void TPaperSite::RebuildFaces() {
  if (GhostList()->Site() == this) GhostList()->CancelGhosts();
  DestroyComponents();
  if (FPaper) {
    AddFaceObjects(this, FPaper, !FMultiSelect, true, FFaceClass);
    ForEachFace(this, [this](TLOFace* f) {
      f->SetOnCheckChange([this](TObject* Sender) { FaceCheckChanged(Sender); });
      f->SetFaceColor(FFaceColor);
      return true;
    });
    SetDrawInfo(FDrawInfo);
  }
  Invalidate();
}

void TPaperSite::FaceCheckChanged(TObject*) { FFaceClicked = true; }

int TPaperSite::GetCheckedFaceIndex() { return GetFaceObjectIndex(FindCheckedFaceObject(this)); }

bool TPaperSite::FaceChecked(int Index) {
  TLOFace* f = GetFaceObject(this, Index);
  return f && f->Checked();
}

void TPaperSite::SetFaceChecked(int Index, bool Value) {
  if (TLOFace* f = GetFaceObject(this, Index)) f->SetChecked(Value);
}

void TPaperSite::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TDrawSite::MouseDown(Button, Shift, X, Y);
  // Faces are chosen here, never moved.
  GhostList()->CancelGhosts();
}

void TPaperSite::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TDrawSite::MouseUp(Button, Shift, X, Y);
  // The flag is cleared before the handler runs, so a handler that changes the paper or the faces
  // leaves no old click behind. However many faces one press changed, there is one event.
  const bool clicked = FFaceClicked;
  FFaceClicked = false;
  if (clicked && FOnFaceClick) FOnFaceClick(this);
}

void CheckPaperSiteFace(TPaperSite* Site, int Index) {
  if (Site) Site->SetFaceChecked(Index, true);
}

// --- paper images ------------------------------------------------------------

namespace {
// Objects that offer no IDOEncloseBounds stay where they are.
void MoveObjects(const TDOList& List, int DX, int DY) {
  for (TDrawObject* o : List) {
    IPtr<IDOEncloseBounds> b;
    if (QueryObjectInterface(o, b)) b->MoveBy(DX, DY);
  }
}

// The site owns what the list held from here on; the list is left empty.
void PutOnSite(TDrawSite* Site, TDOList& List) {
  for (int i = 0; i < List.Count(); ++i) {
    TDrawObject* o = List.Items(i);
    Site->InsertComponent(o);
    Site->AddObject(o);
  }
  List.Clear();
}

void Immobilise(TDrawObject* Obj) {
  Obj->SetSelectable(false);
  Obj->SetEnabled(false);
}
}  // namespace

namespace {
// Half of a doubled distance, halves upwards on both signs: a truncating
// division would put every object left of or above the centre one unit off.
int HalfUp(int Doubled) { return static_cast<int>(std::floor((Doubled + 1) / 2.0)); }
}  // namespace

// Works with doubled centres, so that halves aren't lost before the final HalfUp. An offset (dx,
// dy) from the portrait centre becomes (dy, -dx) from the landscape centre. With a 100 by 200
// portrait face and a 200 by 100 landscape face, both at 0,0, an object centred at (80, 50) has
// the offset (30, -50), which turns into (-50, -30) and puts it at (50, 20); both moves are
// HalfUp(-60) = -30.
void RotateObjectsForLandscape(const TDOList& List, TPaperInfo* Paper, int Index, bool RelativeToFace) {
  if (!Paper) return;
  TRect L, P;
  Paper->GetFaceBleedRect(Index, L);
  const bool landscape = Paper->Landscape();
  // The portrait rect can be had only by switching the paper over for a moment; its own
  // orientation is put back before any object moves.
  Paper->SetLandscape(false);
  Paper->GetFaceBleedRect(Index, P);
  Paper->SetLandscape(landscape);
  if (RelativeToFace) MoveObjects(List, L.Left, L.Top);
  const int lx2 = L.Left + L.Right, ly2 = L.Top + L.Bottom, px2 = P.Left + P.Right, py2 = P.Top + P.Bottom;
  for (TDrawObject* o : List) {
    IPtr<IDOEncloseBounds> b;
    if (QueryObjectInterface(o, b)) {
      TRect r;
      b->GetBoundsRect(r);
      const int ox2 = r.Left + r.Right, oy2 = r.Top + r.Bottom;
      // The object's centre as it would lie on the portrait face, at the same distance from the
      // face's top left corner.
      const int sx2 = ox2 - 2 * L.Left + 2 * P.Left, sy2 = oy2 - 2 * L.Top + 2 * P.Top;
      b->MoveBy(HalfUp(sy2 - py2 + lx2 - ox2), HalfUp(ly2 - (sx2 - px2) - oy2));
    }
    IPtr<IDORotate> rot;
    // The remainder keeps its sign, so an angle of 0 is passed on as -90, not 270.
    if (QueryObjectInterface(o, rot)) rot->SetAngle((rot->GetAngle() - 90) % 360);
  }
  if (RelativeToFace) MoveObjects(List, -L.Left, -L.Top);
}

void ShowPaperImages(TDrawSite* Site, TLabelData* LabelData) {
  if (!Site) return;
  if (GhostList()->Site() == Site) GhostList()->CancelGhosts();
  // Old images go before anything is checked, so null LabelData or a document without image info
  // leaves the site cleared.
  Site->DestroyComponents();
  if (!LabelData) return;
  TImagePaperInfo* info = LabelData->GetImagePaperInfo();
  TPaperInfo* paper = LabelData->GetPaperInfo();
  if (!info) return;
  const int position = LabelData->CurrentLabelNo();
  TDOList list;
  info->CopyImages(position, list);
  // The copies belong to this function until PutOnSite. The hand-over stays outside the try block,
  // since freeing the list after the site has taken objects would free them twice.
  try {
    if (paper && paper->Landscape()) RotateObjectsForLandscape(list, paper, position, true);
  } catch (...) {
    list.FreeObjects();
    throw;
  }
  PutOnSite(Site, list);
  TDOList all;
  Site->GetObjects(all, false);
  // Found by layer because PutOnSite has emptied the list.
  for (TDrawObject* o : all)
    if (o->LayerGroup() == PaperImageLayer) Immobilise(o);
}

void AddPaperImagesToPaperView(TDrawSite* Site, const TPaperInfo* Paper, const TImagePaperInfo* Info,
                               bool CopyObjects) {
  (void)CopyObjects;
  if (!Site || !Paper || !Info) return;
  // The site always gets copies: the record's own objects are freed by the
  // record, and positions that share one design would share the objects.
  auto* paper = const_cast<TPaperInfo*>(Paper);
  for (int i = 0; i < Paper->GetFaceCount(); ++i) {
    TDOList list;
    Info->CopyImages(i, list);
    try {
      TRect bleed;
      Paper->GetFaceBleedRect(i, bleed);
      // The move puts the images in sheet coordinates, which is why the turn below is told that
      // they aren't relative to the face.
      MoveObjects(list, bleed.Left, bleed.Top);
      for (TDrawObject* o : list) Immobilise(o);
      if (Paper->Landscape()) RotateObjectsForLandscape(list, paper, i, false);
    } catch (...) {
      // Frees this face's copies; those of earlier faces already belong to the site.
      list.FreeObjects();
      throw;
    }
    PutOnSite(Site, list);
  }
}

void ClearPaperImageLayer(TDrawSite* Site) {
  if (!Site) return;
  TDOList all;
  // The loop works on this separate list, so changing the layers and order on the site doesn't
  // disturb it.
  Site->GetObjects(all, false);
  // Bottom-most first, so that they keep their order on top of layer 0.
  for (int i = all.Count() - 1; i >= 0; --i) {
    TDrawObject* o = all.Items(i);
    if (o->LayerGroup() != PaperImageLayer) continue;
    o->SetLayerGroup(0);
    o->BringToFrontInLayer();
  }
}
