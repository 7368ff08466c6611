/*
 * Describes label sheets: how they are streamed and copied, and where each face lies. A grid paper
 * computes its faces from one face size and the column and row counts, while a free paper keeps a
 * collection item per face. Both answer the per-face queries in upright sheet coordinates. The
 * base class combines those answers in GetFaceInfo and GetFaceBleedRect and turns them when the
 * paper is landscape, so the bounds and overlap checks work on the sheet as it is seen. Whoever
 * calls GetFaceRect directly has to do that turn himself.
 */
#include "paper/paper_info.h"

#include <algorithm>
#include <climits>

#include "platform/classes/class_registry.h"
#include "platform/classes/filer.h"

VN_PUBLISHED(TPaperInfo) {
  // Landscape is listed ahead of Width and Height because their meaning depends on it: the
  // accessors answer the turned sheet.
  p.Bool("Landscape", &TPaperInfo::Landscape, &TPaperInfo::SetLandscape);
  p.Integer("Width", &TPaperInfo::Width, &TPaperInfo::SetWidth);
  p.Integer("Height", &TPaperInfo::Height, &TPaperInfo::SetHeight);
  p.String("PaperName", &TPaperInfo::PaperName, &TPaperInfo::SetPaperName);
  p.String("GroupName", &TPaperInfo::GroupName, &TPaperInfo::SetGroupName);
  p.Bool("ReadOnly", &TPaperInfo::ReadOnly, &TPaperInfo::SetReadOnly);
  p.Object("PurposeList", [](const TPaperInfo& i) { return &i.PurposeList(); }).Stored(&TPaperInfo::StorePurposes);
}

VN_PUBLISHED(TMatrixPaperInfo) {
  using M = TMatrixPaperInfo;
  p.Integer("TopOffset", &M::TopOffset, &M::SetTopOffset);
  p.Integer("LeftOffset", &M::LeftOffset, &M::SetLeftOffset);
  p.Integer("BottomMargin", &M::BottomMargin, &M::SetBottomMargin);
  p.Integer("RightMargin", &M::RightMargin, &M::SetRightMargin);
  p.Integer("FaceWidth", &M::FaceWidth, &M::SetFaceWidth);
  p.Integer("FaceHeight", &M::FaceHeight, &M::SetFaceHeight);
  p.Integer("FaceCountX", &M::FaceCountX, &M::SetFaceCountX);
  p.Integer("FaceCountY", &M::FaceCountY, &M::SetFaceCountY);
  p.Enum("FaceShape", &M::FaceShape, &M::SetFaceShape, vn::layout::FaceShapeInfo);
  p.String("FacePurpose", &M::FacePurpose, &M::SetFacePurpose);
  p.Integer("FaceMargin", &M::FaceMargin, &M::SetFaceMargin);
  // A value equal to the default is left out of the stream, and reading then leaves the field as
  // constructed. The default here and the field's initial value therefore have to agree.
  p.Integer("RoundSize", &M::RoundSize, &M::SetRoundSize).Default(100);
  p.Enum("CenterShape", &M::CenterShape, &M::SetCenterShape, vn::layout::CenterShapeInfo).Default(csEllipse);
  // Equal sides other than 410 already go out as the single CutCenter value, so the hole itself is
  // asked whether its width is written separately.
  p.Integer("CutCenterWidth", &M::CutCenterWidth, &M::SetCutCenterWidth).Default(410).Stored([](const M& m) {
    return m.CutCenter().WidthStored();
  });
  p.Integer("CutCenterHeight", &M::CutCenterHeight, &M::SetCutCenterHeight).Default(410).Stored([](const M& m) {
    return m.CutCenter().HeightStored();
  });
}

VN_PUBLISHED(TFaceItem) {
  using F = TFaceItem;
  p.Integer("Left", &F::Left, &F::SetLeft);
  p.Integer("Top", &F::Top, &F::SetTop);
  p.Integer("Width", &F::Width, &F::SetWidth);
  p.Integer("Height", &F::Height, &F::SetHeight);
  p.Integer("FaceMargin", &F::FaceMargin, &F::SetFaceMargin);
  p.Enum("FaceShape", &F::FaceShape, &F::SetFaceShape, vn::layout::FaceShapeInfo);
  p.String("FacePurpose", &F::FacePurpose, &F::SetFacePurpose);
  p.Integer("RoundSize", &F::RoundSize, &F::SetRoundSize).Default(100);
  p.Enum("CenterShape", &F::CenterShape, &F::SetCenterShape, vn::layout::CenterShapeInfo).Default(csEllipse);
  p.Integer("CutCenterWidth", &F::CutCenterWidth, &F::SetCutCenterWidth).Default(410).Stored([](const F& f) {
    return f.CutCenter().WidthStored();
  });
  p.Integer("CutCenterHeight", &F::CutCenterHeight, &F::SetCutCenterHeight).Default(410).Stored([](const F& f) {
    return f.CutCenter().HeightStored();
  });
}

VN_PUBLISHED(TFaces) {}

VN_PUBLISHED(TFreePaperInfo) {
  // There is a getter only: reading fills the collection the paper already owns and never replaces
  // the pointer.
  p.Object("Faces", [](const TFreePaperInfo& i) { return &i.Faces(); });
}

// ---- TPaperInfo ----

TPaperInfo::TPaperInfo(TComponent* AOwner) : TComponent(AOwner), FPurposeList(new TPurposeList) {}

TPaperInfo::~TPaperInfo() { delete FPurposeList; }

// Copies the part common to both paper kinds, so a grid paper can take over the name, size and
// purposes of a free one. The upright sizes are copied as fields, not through the accessors, which
// keeps the result independent of either paper's orientation.
void TPaperInfo::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TPaperInfo*>(Source);
  if (!src) {
    TComponent::Assign(Source);
    return;
  }
  if (src == this) return;
  FPortraitWidth = src->FPortraitWidth;
  FPortraitHeight = src->FPortraitHeight;
  FPaperName = src->FPaperName;
  FGroupName = src->FGroupName;
  FReadOnly = src->FReadOnly;
  FLandscape = src->FLandscape;
  FPurposeList->Assign(src->FPurposeList);
}

// Gives the upright size whatever the orientation: a landscape paper answering 2970 by 2100 yields
// 2100 by 2970.
void GetOrientedPaperSize(const TPaperInfo& PaperInfo, TPoint& Size) {
  Size = {PaperInfo.Width(), PaperInfo.Height()};
  // The accessors answer the turned sheet; the printer's forms are upright.
  if (PaperInfo.Landscape()) std::swap(Size.X, Size.Y);
}

void TPaperInfo::GetFaceBleedRect(int Index, TRect& Rect) const {
  TRect r;
  GetFaceRect(Index, r);
  const int32_t m = GetFaceMargin(Index);
  // The margin is the same on all four sides, so growing the rect before the turn gives the same
  // result as growing it afterwards.
  InflateRect(r, m, m);
  if (FLandscape)
    RotateRect(r, Rect);
  else
    Rect = r;
}

// Quarter turn counter-clockwise: the right edge of the upright sheet becomes the top. With an
// upright width of 2100, left 100, top 200, right 600, bottom 500 becomes left 200, top 1500,
// right 500, bottom 2000.
void TPaperInfo::RotateRect(const TRect& Rect, TRect& Result) const {
  const TRect r = Rect;  // Result may be Rect
  Result.Left = r.Top;
  Result.Right = r.Bottom;
  Result.Top = FPortraitWidth - r.Right;
  Result.Bottom = FPortraitWidth - r.Left;
}

void TPaperInfo::GetFaceInfo(int Index, TFaceInfo& FaceInfo) const {
  TRect r;
  GetFaceRect(Index, r);
  AnsiString purpose;
  GetFacePurpose(Index, purpose);
  TSize hole;
  GetCutCenter(Index, hole);
  if (FLandscape) {
    RotateRect(r, r);
    // The hole turns with its face, so its sides swap. Margin and round size are single numbers
    // and need no change.
    std::swap(hole.cx, hole.cy);
  }
  FaceInfo.SetFaceMargin(GetFaceMargin(Index));
  FaceInfo.SetRect(r);
  FaceInfo.SetFaceShape(GetFaceShape(Index));
  FaceInfo.SetFacePurpose(purpose);
  FaceInfo.SetCenterShape(GetCenterShape(Index));
  FaceInfo.SetRoundSize(GetRoundSize(Index));
  FaceInfo.SetCutCenterWidth(hole.cx);
  FaceInfo.SetCutCenterHeight(hole.cy);
}

void TPaperInfo::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
}

// ---- centre-hole stream rules ----

void TCutCenterFields::Define(TFiler& Filer, TFaceShape& Shape, AnsiString& Purpose) {
  // Read only, as there is no writer. A temporary face loaded with the current shape and purpose
  // translates the number, and both results go straight into the caller's fields.
  Filer.DefineProperty(
      "FaceType",
      [&Shape, &Purpose](TReader& r) {
        TFaceInfo face;
        face.SetFaceShape(Shape);
        face.SetFacePurpose(Purpose);
        face.SetFaceType(r.ReadInteger());
        Shape = face.FaceShape();
        Purpose = face.FacePurpose();
      },
      nullptr, false);
  // One number for a hole with equal sides: 300 by 300 is written as 300, while 300 by 400 or the
  // default 410 by 410 writes nothing here.
  Filer.DefineProperty(
      "CutCenter",
      [this](TReader& r) {
        const int32_t v = r.ReadInteger();
        // A stored 0 means the default of 410; 250 gives a hole of 250 by 250.
        Width = Height = v == 0 ? 410 : v;
      },
      [this](TWriter& w) { w.WriteInteger(Width); }, Width == Height && Width != 410);
}

// ---- TMatrixPaperInfo ----

void TMatrixPaperInfo::Assign(const TPersistent* Source) {
  TPaperInfo::Assign(Source);
  auto* src = dynamic_cast<const TMatrixPaperInfo*>(Source);
  // The base class has already dealt with foreign sources. When the source is a free paper, the
  // grid fields keep their values.
  if (!src || src == this) return;
  FTopOffset = src->FTopOffset;
  FLeftOffset = src->FLeftOffset;
  FBottomMargin = src->FBottomMargin;
  FRightMargin = src->FRightMargin;
  FFaceWidth = src->FFaceWidth;
  FFaceHeight = src->FFaceHeight;
  FFaceCountX = src->FFaceCountX;
  FFaceCountY = src->FFaceCountY;
  FFaceShape = src->FFaceShape;
  FFacePurpose = src->FFacePurpose;
  FFaceMargin = src->FFaceMargin;
  FRoundSize = src->FRoundSize;
  FCenterShape = src->FCenterShape;
  FCutCenter = src->FCutCenter;
}

void TMatrixPaperInfo::DefineProperties(TFiler& Filer) {
  TPaperInfo::DefineProperties(Filer);
  FCutCenter.Define(Filer, FFaceShape, FFacePurpose);
}

int TMatrixPaperInfo::GetFaceCount() const {
  if (FFaceCountX <= 0 || FFaceCountY <= 0) return 0;
  // Multiplied in 64 bits, since 70000 by 70000 would overflow an int before the limit could be
  // tested.
  const int64_t n = int64_t(FFaceCountX) * FFaceCountY;
  // A grid no sheet can hold (from a damaged file) has no usable faces, so
  // nothing walks billions of labels.
  constexpr int64_t kMaxFaces = 10000;
  // The limit itself still counts: 100 by 100 gives 10000 faces, 101 by 100 gives none.
  return n > kMaxFaces ? 0 : static_cast<int>(n);
}

TFaceShape TMatrixPaperInfo::GetFaceShape(int) const { return FFaceShape; }

void TMatrixPaperInfo::GetFacePurpose(int, AnsiString& Purpose) const {
  Purpose = TPurposeInfo::NormalizeID(FFacePurpose);
}

// Faces are numbered row by row from the top left, and the right and bottom margins are the gaps
// between them. With 3 columns, index 4 is column 1, row 1; face width 500, right margin 20 and
// left offset 100 put its left edge at 620 and its right edge at 1120. Index is not checked
// against the face count.
void TMatrixPaperInfo::GetFaceRect(int Index, TRect& Rect) const {
  // No columns means no faces; answer an empty rect rather than divide by zero.
  const int64_t column = FFaceCountX > 0 ? Index % FFaceCountX : 0;
  const int64_t row = FFaceCountX > 0 ? Index / FFaceCountX : 0;
  // In 64 bits, so that the values of a damaged file cannot overflow.
  const int64_t left = column * (int64_t(FFaceWidth) + FRightMargin) + FLeftOffset;
  const int64_t top = row * (int64_t(FFaceHeight) + FBottomMargin) + FTopOffset;
  // An edge beyond the 32-bit range stops at the limit instead of wrapping round to a place that
  // might lie on the sheet.
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  Rect.Left = clamp(left);
  Rect.Top = clamp(top);
  Rect.Right = clamp(left + FFaceWidth);
  Rect.Bottom = clamp(top + FFaceHeight);
}

int32_t TMatrixPaperInfo::GetFaceMargin(int) const { return FFaceMargin; }

void TMatrixPaperInfo::GetCutCenter(int, TSize& Size) const { Size = {FCutCenter.Width, FCutCenter.Height}; }

int32_t TMatrixPaperInfo::GetRoundSize(int) const { return FRoundSize; }

TCenterShape TMatrixPaperInfo::GetCenterShape(int) const { return FCenterShape; }

// ---- TFaceItem ----

void TFaceItem::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TFaceItem*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  FRect = src->FRect;
  FFaceMargin = src->FFaceMargin;
  FFaceShape = src->FFaceShape;
  FFacePurpose = src->FFacePurpose;
  FRoundSize = src->FRoundSize;
  FCenterShape = src->FCenterShape;
  FCutCenter = src->FCutCenter;
}

void TFaceItem::DefineProperties(TFiler& Filer) {
  TCollectionItem::DefineProperties(Filer);
  FCutCenter.Define(Filer, FFaceShape, FFacePurpose);
}

// Moves the face and keeps its size: a rect from 100 to 300 with Left set to 150 runs from 150 to
// 350.
void TFaceItem::SetLeft(int32_t Value) { OffsetRect(FRect, Value - FRect.Left, 0); }

void TFaceItem::SetTop(int32_t Value) { OffsetRect(FRect, 0, Value - FRect.Top); }

// ---- TFaces / TFreePaperInfo ----

TFaces::TFaces(TPersistent* Owner) : TOwnedCollection(Owner, TFaceItem::StaticClass()) {}

TFaces::~TFaces() { Clear(); }

TFreePaperInfo::TFreePaperInfo(TComponent* AOwner) : TPaperInfo(AOwner), FFaces(new TFaces(this)) {}

TFreePaperInfo::~TFreePaperInfo() { delete FFaces; }

void TFreePaperInfo::Assign(const TPersistent* Source) {
  TPaperInfo::Assign(Source);
  auto* src = dynamic_cast<const TFreePaperInfo*>(Source);
  if (src && src != this) FFaces->Assign(src->FFaces);
}

// The per-face queries below go through here and use the item at once, so Index must name an
// existing face.
const TFaceItem& TFreePaperInfo::Item(int Index) const { return *FFaces->GetItem(Index); }

int TFreePaperInfo::GetFaceCount() const { return FFaces->Count(); }

TFaceShape TFreePaperInfo::GetFaceShape(int Index) const { return Item(Index).FaceShape(); }

void TFreePaperInfo::GetFacePurpose(int Index, AnsiString& Purpose) const {
  Purpose = TPurposeInfo::NormalizeID(Item(Index).FacePurpose());
}

void TFreePaperInfo::GetFaceRect(int Index, TRect& Rect) const { Rect = Item(Index).Rect(); }

int32_t TFreePaperInfo::GetFaceMargin(int Index) const { return Item(Index).FaceMargin(); }

void TFreePaperInfo::GetCutCenter(int Index, TSize& Size) const {
  const TFaceItem& f = Item(Index);
  Size = {f.CutCenterWidth(), f.CutCenterHeight()};
}

int32_t TFreePaperInfo::GetRoundSize(int Index) const { return Item(Index).RoundSize(); }

TCenterShape TFreePaperInfo::GetCenterShape(int Index) const { return Item(Index).CenterShape(); }

// ---- face checks ----

int FindFaceOutsidePaper(const TPaperInfo* Paper) {
  // Answers the first face that does not fit, or -1 when all fit or there is no paper.
  if (!Paper) return -1;
  for (int i = 0; i < Paper->GetFaceCount(); ++i) {
    TRect r;
    Paper->GetFaceBleedRect(i, r);
    // The margin counts as part of the face: one starting at 0 with a margin of 10 reaches -10 and
    // fails. Touching the right or bottom edge exactly is allowed.
    if (r.Left < 0 || r.Top < 0 || r.Right > Paper->Width() || r.Bottom > Paper->Height()) return i;
  }
  return -1;
}

int FindOverlappingFace(const TPaperInfo* Paper) {
  if (!Paper) return -1;
  // Union of the faces passed so far. Each new face is tested once against it, so the index
  // returned is the later of the overlapping faces: if 0 and 2 overlap, the answer is 2.
  vn::Region all;
  for (int i = 0; i < Paper->GetFaceCount(); ++i) {
    TFaceInfo face;
    Paper->GetFaceInfo(i, face);
    std::unique_ptr<vn::Region> rgn(face.CreateRegion(nullptr, false));
    vn::Region common;
    CombineRgn(common, all, *rgn, RGN_AND);
    if (!common.IsEmpty()) return i;
    // Joined only after the test, or the face would overlap itself.
    CombineRgn(all, all, *rgn, RGN_OR);
  }
  return -1;
}

namespace vn::paper {

std::unique_ptr<TPaperInfo> ClonePaper(const TPaperInfo& Paper) {
  // Created from the runtime class, so the copy is of the same kind as the source. The first
  // pointer keeps ownership until the cast has succeeded, which frees the object if the call
  // raises.
  std::unique_ptr<TPersistent> made(Paper.ClassType().Create(nullptr));
  auto* copy = dynamic_cast<TPaperInfo*>(made.get());
  if (!copy) throw EConvertError("Cannot copy " + Paper.ClassName());
  made.release();
  std::unique_ptr<TPaperInfo> result(copy);
  result->Assign(&Paper);
  return result;
}

}  // namespace vn::paper

void SetFaceItemFromFaceInfo(TFaceItem* Item, const TFaceInfo* FaceInfo) {
  // The rect is stored as given, while papers read item rects as upright. A face that GetFaceInfo
  // has turned for a landscape paper would therefore be turned a second time.
  if (!Item || !FaceInfo) return;
  const TRect& r = FaceInfo->Rect();
  Item->SetFaceMargin(FaceInfo->FaceMargin());
  // Position comes first because SetLeft and SetTop shift the whole rect; width and height then
  // settle the far edges.
  Item->SetLeft(r.Left);
  Item->SetTop(r.Top);
  Item->SetWidth(r.Right - r.Left);
  Item->SetHeight(r.Bottom - r.Top);
  Item->SetFaceShape(FaceInfo->FaceShape());
  Item->SetFacePurpose(FaceInfo->FacePurpose());
  Item->SetCenterShape(FaceInfo->CenterShape());
  Item->SetCutCenterWidth(FaceInfo->CutCenterWidth());
  Item->SetCutCenterHeight(FaceInfo->CutCenterHeight());
  Item->SetRoundSize(FaceInfo->RoundSize());
}
