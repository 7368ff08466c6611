/*
 * Describes where label faces lie on a sheet and answers the same face queries for both kinds of
 * paper. TPaperInfo holds the sheet size, names and flags and leaves the per-face questions to its
 * subclasses: TMatrixPaperInfo keeps one set of face values for a whole grid, while TFreePaperInfo
 * keeps a TFaces collection with a TFaceItem for each face. Callers ask for GetFaceCount first and
 * then pass indexes below it. Checks such as FindFaceOutsidePaper take the base type, so they work
 * on either kind.
 */
#pragma once
// Paper definitions: one printer sheet of label faces, either a regular grid
// (matrix paper) or freely placed faces (free paper). Geometry is kept in
// portrait coordinates, in 0.1 mm; landscape is computed when asked.
#include <memory>

#include "layout/faces/face_info.h"
#include "layout/faces/purposes.h"
#include "platform/classes/collection.h"
#include "platform/classes/component.h"

class TPaperInfo : public TComponent {
  VN_CLASS(TPaperInfo, TComponent)
 public:
  explicit TPaperInfo(TComponent* AOwner = nullptr);
  ~TPaperInfo() override;

  void Assign(const TPersistent* Source) override;

  bool Landscape() const { return FLandscape; }
  // Changes the flag alone. The stored sizes stay portrait, but Width, Height and their setters
  // change meaning at once, so set the orientation before calling SetWidth or SetHeight.
  void SetLandscape(bool Value) { FLandscape = Value; }
  // As seen in the current orientation.
  int32_t Width() const { return FLandscape ? FPortraitHeight : FPortraitWidth; }
  // Writes through the orientation: on a landscape sheet SetWidth(2970) goes to FPortraitHeight,
  // so Width() reads back 2970 while PortraitWidth() is unchanged.
  void SetWidth(int32_t Value) { (FLandscape ? FPortraitHeight : FPortraitWidth) = Value; }
  int32_t Height() const { return FLandscape ? FPortraitWidth : FPortraitHeight; }
  void SetHeight(int32_t Value) { (FLandscape ? FPortraitWidth : FPortraitHeight) = Value; }
  // Ignores FLandscape, as PortraitHeight does, so the pair belongs with GetFaceRect, whose result
  // is portrait too.
  int32_t PortraitWidth() const { return FPortraitWidth; }
  int32_t PortraitHeight() const { return FPortraitHeight; }
  const AnsiString& PaperName() const { return FPaperName; }
  void SetPaperName(const AnsiString& Value) { FPaperName = Value; }
  const AnsiString& GroupName() const { return FGroupName; }
  void SetGroupName(const AnsiString& Value) { FGroupName = Value; }
  bool ReadOnly() const { return FReadOnly; }
  // A mark that blocks nothing here: the setters of this class still change a read-only paper. The
  // text parser sets it on the papers it builds, and ReadPaperFileCompletely skips papers without
  // it.
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  // Hands out a modifiable list even from a const paper, so the holder of a const reference can
  // still change the purposes.
  TPurposeList& PurposeList() const { return *FPurposeList; }
  // Set only by the paper database while it writes a record.
  bool StorePurposes() const { return FStorePurposes; }
  void SetStorePurposes(bool Value) { FStorePurposes = Value; }

  // Face queries, portrait coordinates; Index in 0 .. GetFaceCount() - 1.
  virtual int GetFaceCount() const = 0;
  virtual TFaceShape GetFaceShape(int Index) const = 0;
  virtual void GetFacePurpose(int Index, AnsiString& Purpose) const = 0;
  // Stays portrait whatever the orientation, while GetFaceBleedRect follows it; the two results
  // can be compared directly only while FLandscape is false.
  virtual void GetFaceRect(int Index, TRect& Rect) const = 0;
  virtual int32_t GetFaceMargin(int Index) const = 0;
  virtual void GetCutCenter(int Index, TSize& Size) const = 0;
  virtual int32_t GetRoundSize(int Index) const = 0;
  virtual TCenterShape GetCenterShape(int Index) const = 0;

  // Bleed rect in the current orientation.
  void GetFaceBleedRect(int Index, TRect& Rect) const;
  void RotateRect(const TRect& Rect, TRect& Result) const;
  void GetFaceInfo(int Index, TFaceInfo& FaceInfo) const;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // Names the paper itself as the owner of child components read from a stream.
  TComponent* GetChildOwner() override { return this; }

 private:
  bool FLandscape = false;
  int32_t FPortraitWidth = 0;
  int32_t FPortraitHeight = 0;
  AnsiString FPaperName;
  AnsiString FGroupName;
  bool FReadOnly = false;
  // Has no initializer, and PurposeList() dereferences it unchecked, so it must be set during
  // construction.
  TPurposeList* FPurposeList;
  bool FStorePurposes = false;
};

// The centre-hole fields and their stream rules, shared by matrix papers and
// free-paper faces.
struct TCutCenterFields {
  int32_t Width = 410;
  int32_t Height = 410;
  // Same test as HeightStored, so the two sizes are stored together or not at all: 410 x 300
  // stores both, 410 x 410 and 300 x 300 store neither. Change both tests together.
  bool WidthStored() const { return Width != Height; }
  bool HeightStored() const { return Width != Height; }
  // "FaceType" (read only) and "CutCenter".
  void Define(TFiler& Filer, TFaceShape& Shape, AnsiString& Purpose);
};

// One set of values serves the whole grid, so a change to shape, purpose or hole reaches every
// face. Only the position differs from one index to the next.
class TMatrixPaperInfo : public TPaperInfo {
  VN_CLASS(TMatrixPaperInfo, TPaperInfo)
 public:
  using TPaperInfo::TPaperInfo;

  void Assign(const TPersistent* Source) override;
  void DefineProperties(TFiler& Filer) override;

  int32_t TopOffset() const { return FTopOffset; }
  void SetTopOffset(int32_t Value) { FTopOffset = Value; }
  int32_t LeftOffset() const { return FLeftOffset; }
  void SetLeftOffset(int32_t Value) { FLeftOffset = Value; }
  int32_t BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(int32_t Value) { FBottomMargin = Value; }
  int32_t RightMargin() const { return FRightMargin; }
  void SetRightMargin(int32_t Value) { FRightMargin = Value; }
  int32_t FaceWidth() const { return FFaceWidth; }
  void SetFaceWidth(int32_t Value) { FFaceWidth = Value; }
  int32_t FaceHeight() const { return FFaceHeight; }
  void SetFaceHeight(int32_t Value) { FFaceHeight = Value; }
  int32_t FaceCountX() const { return FFaceCountX; }
  // Takes the value unchecked, as FaceCountY and the face sizes do. The text parser refuses zero
  // in these four before it builds a paper; other callers have to do the same.
  void SetFaceCountX(int32_t Value) { FFaceCountX = Value; }
  int32_t FaceCountY() const { return FFaceCountY; }
  void SetFaceCountY(int32_t Value) { FFaceCountY = Value; }
  TFaceShape FaceShape() const { return FFaceShape; }
  void SetFaceShape(TFaceShape Value) { FFaceShape = Value; }
  const AnsiString& FacePurpose() const { return FFacePurpose; }
  void SetFacePurpose(const AnsiString& Value) { FFacePurpose = Value; }
  int32_t FaceMargin() const { return FFaceMargin; }
  void SetFaceMargin(int32_t Value) { FFaceMargin = Value; }
  int32_t RoundSize() const { return FRoundSize; }
  void SetRoundSize(int32_t Value) { FRoundSize = Value; }
  TCenterShape CenterShape() const { return FCenterShape; }
  void SetCenterShape(TCenterShape Value) { FCenterShape = Value; }
  int32_t CutCenterWidth() const { return FCutCenter.Width; }
  void SetCutCenterWidth(int32_t Value) { FCutCenter.Width = Value; }
  int32_t CutCenterHeight() const { return FCutCenter.Height; }
  void SetCutCenterHeight(int32_t Value) { FCutCenter.Height = Value; }
  const TCutCenterFields& CutCenter() const { return FCutCenter; }

  int GetFaceCount() const override;
  TFaceShape GetFaceShape(int Index) const override;
  void GetFacePurpose(int Index, AnsiString& Purpose) const override;
  void GetFaceRect(int Index, TRect& Rect) const override;
  int32_t GetFaceMargin(int Index) const override;
  void GetCutCenter(int Index, TSize& Size) const override;
  int32_t GetRoundSize(int Index) const override;
  TCenterShape GetCenterShape(int Index) const override;

 private:
  int32_t FTopOffset = 0;
  int32_t FLeftOffset = 0;
  // Despite the names, this and FRightMargin are the gaps between rows and columns, not borders of
  // the sheet; the parser fills them from its gap key. With a left offset of 100, faces 500 wide
  // and a right margin of 20, the third column starts at 100 + 2 * 520 = 1140.
  int32_t FBottomMargin = 0;
  int32_t FRightMargin = 0;
  int32_t FFaceWidth = 0;
  int32_t FFaceHeight = 0;
  int32_t FFaceCountX = 0;
  int32_t FFaceCountY = 0;
  TFaceShape FFaceShape = fsRect;
  AnsiString FFacePurpose;
  // Receives the bleed value of the text form, and so belongs with the bleed rect rather than with
  // an inner border.
  int32_t FFaceMargin = 0;
  // The defaults of shape, round size, hole and centre shape agree with TFaceFields in the text
  // parser and with TFaceItem. Keep the three in step, or a face that leaves them out will differ
  // by the way it was made.
  int32_t FRoundSize = 100;
  TCenterShape FCenterShape = csEllipse;
  TCutCenterFields FCutCenter;
};

// One freely placed face with its own attributes. The position is held as edges, and width and
// height are worked out from them, so the order in which edges and sizes are set matters.
class TFaceItem : public TCollectionItem {
  VN_CLASS(TFaceItem, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;

  void Assign(const TPersistent* Source) override;
  void DefineProperties(TFiler& Filer) override;

  const TRect& Rect() const { return FRect; }
  int32_t Left() const { return FRect.Left; }
  void SetLeft(int32_t Value);
  int32_t Top() const { return FRect.Top; }
  void SetTop(int32_t Value);
  int32_t Width() const { return FRect.Right - FRect.Left; }
  // Moves the right edge and keeps the left: with Left at 100, a width of 500 puts Right at 600.
  // Set Left first, because the width is measured from it. SetHeight works the same way from Top.
  void SetWidth(int32_t Value) { FRect.Right = FRect.Left + Value; }
  int32_t Height() const { return FRect.Bottom - FRect.Top; }
  void SetHeight(int32_t Value) { FRect.Bottom = FRect.Top + Value; }
  int32_t FaceMargin() const { return FFaceMargin; }
  void SetFaceMargin(int32_t Value) { FFaceMargin = Value; }
  TFaceShape FaceShape() const { return FFaceShape; }
  void SetFaceShape(TFaceShape Value) { FFaceShape = Value; }
  const AnsiString& FacePurpose() const { return FFacePurpose; }
  void SetFacePurpose(const AnsiString& Value) { FFacePurpose = Value; }
  int32_t RoundSize() const { return FRoundSize; }
  void SetRoundSize(int32_t Value) { FRoundSize = Value; }
  TCenterShape CenterShape() const { return FCenterShape; }
  void SetCenterShape(TCenterShape Value) { FCenterShape = Value; }
  int32_t CutCenterWidth() const { return FCutCenter.Width; }
  void SetCutCenterWidth(int32_t Value) { FCutCenter.Width = Value; }
  int32_t CutCenterHeight() const { return FCutCenter.Height; }
  void SetCutCenterHeight(int32_t Value) { FCutCenter.Height = Value; }
  const TCutCenterFields& CutCenter() const { return FCutCenter; }

 private:
  TRect FRect{};
  int32_t FFaceMargin = 0;
  TFaceShape FFaceShape = fsRect;
  AnsiString FFacePurpose;
  int32_t FRoundSize = 100;
  TCenterShape FCenterShape = csEllipse;
  TCutCenterFields FCutCenter;
};

class TFaces : public TOwnedCollection {
  VN_CLASS(TFaces, TOwnedCollection)
 public:
  explicit TFaces(TPersistent* Owner = nullptr);
  ~TFaces() override;
  // The cast is unchecked and relies on the collection holding nothing but TFaceItem objects.
  TFaceItem* GetItem(int Index) const { return static_cast<TFaceItem*>(Items(Index)); }
  TFaceItem* AddItem() { return static_cast<TFaceItem*>(Add()); }
};

// Keeps its faces in one collection, in item order, so a face index is an index into Faces().
class TFreePaperInfo : public TPaperInfo {
  VN_CLASS(TFreePaperInfo, TPaperInfo)
 public:
  explicit TFreePaperInfo(TComponent* AOwner = nullptr);
  ~TFreePaperInfo() override;

  void Assign(const TPersistent* Source) override;

  TFaces& Faces() const { return *FFaces; }
  // Copies the content into the collection the paper already has, so a reference obtained from
  // Faces() stays valid. Do not hold on to item pointers across the call.
  void SetFaces(const TFaces& Value) { FFaces->Assign(&Value); }

  int GetFaceCount() const override;
  TFaceShape GetFaceShape(int Index) const override;
  void GetFacePurpose(int Index, AnsiString& Purpose) const override;
  void GetFaceRect(int Index, TRect& Rect) const override;
  int32_t GetFaceMargin(int Index) const override;
  void GetCutCenter(int Index, TSize& Size) const override;
  int32_t GetRoundSize(int Index) const override;
  TCenterShape GetCenterShape(int Index) const override;

 private:
  // Raises EListError for an index outside the faces.
  const TFaceItem& Item(int Index) const;
  // Like FPurposeList it has no initializer, and Faces() dereferences it unchecked, so the
  // constructor must set it.
  TFaces* FFaces;
};

// The paper's width and height in 0.1 mm as it lies: exchanged for landscape.
void GetOrientedPaperSize(const TPaperInfo& PaperInfo, TPoint& Size);

// Index of the first face whose bleed rect leaves (0, 0, Width, Height); -1 when all fit.
int FindFaceOutsidePaper(const TPaperInfo* Paper);
// Index of the first face whose shape meets a face before it; -1 when none do.
int FindOverlappingFace(const TPaperInfo* Paper);
// The inverse of TPaperInfo::GetFaceInfo for a free-paper face (no landscape turn).
void SetFaceItemFromFaceInfo(TFaceItem* Item, const TFaceInfo* FaceInfo);

namespace vn::paper {
// Registers the paper classes and the extra paper records for streaming by
// class name; safe to call more than once.
void RegisterPaperClasses();
// A new paper of the same class with the same content.
std::unique_ptr<TPaperInfo> ClonePaper(const TPaperInfo& Paper);
}  // namespace vn::paper
