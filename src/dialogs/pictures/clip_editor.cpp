/*
 * Shows a picture with a margin and lets the user drag or push one rectangle over it. SetImageData
 * binds the data; Changed then brings its picture and clip rectangle into the editor. Drags come
 * back through DragEnded, buttons through StoreMovedRect, and both write to the data's clip
 * filter. The buttons do not touch the rectangle on screen: it follows when the listener gets
 * NK_Changed and calls Changed. The clip object counts from the corner of the margin, the filter
 * from the corner of the picture; GetClipRect and SetClipRect convert between the two.
 */
#include "dialogs/pictures/clip_editor.h"

#include <algorithm>

#include "base/change_notification.h"
#include "base/controls/control_base.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "base/controls/form_setup.h"
#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/frame_browser_form.h"
#include "graphics/image_data.h"
#include "graphics/picture_files.h"
#include "layout/faces/face_info.h"
#include "layout/objects/object_list_utils.h"
#include "layout/objects/image_objects.h"
#include "layout/site/designers.h"
#include "layout/site/ghosts.h"
#include "layout/site/rect_ghosts.h"
#include "graphics/canvas_helpers.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

// Shift cannot free the proportions of a locked clip rectangle.
class TClipResizeGhost : public TRectGhost {
 public:
  TClipResizeGhost(TDrawObject* Target, int PivotIndex) : TRectGhost(Target, PivotIndex) { SetCaption({}); }
  void DragTo(TShiftState Shift, TPoint Delta) override {
    // Tested at each step of the drag; an unlocked rectangle passes Shift on to the base class
    // unchanged.
    if (auto* clip = dynamic_cast<TClipObject*>(Target()); clip && clip->AspectLocked) Shift.Exclude(ssShift);
    TRectGhost::DragTo(Shift, Delta);
  }
};

// The clip rectangle lives only as long as its dialog: its drags record no
// undo step that could outlive it.
class TClipMoveGhost : public TSimpleMoveGhost {
 public:
  explicit TClipMoveGhost(TDrawObject* Target) : TSimpleMoveGhost(Target) { SetCaption({}); }
};

TRect Moved(TRect R, int DX, int DY) {
  OffsetRect(R, DX, DY);
  return R;
}

}  // namespace

// Works on a copy of the face, so the caller's keeps its rectangle, margin and hole. A face
// without area returns early, which also keeps the MulDiv divisors below above zero.
void DrawFaceOnClip(TCanvas* Canvas, const TFaceInfo& Face, const TRect& Rect) {
  const TRect& fr = Face.Rect();
  if (!Canvas || fr.Width() <= 0 || fr.Height() <= 0 || IsRectEmpty(Rect)) return;
  WithSavedState(Canvas, [&] {
    TFaceInfo face;
    face.Assign(&Face);
    face.SetFaceMargin(0);
    face.SetRect(Rect);
    // The hole shrinks or grows with each side separately: a hole 100 wide in a face 400 wide,
    // drawn on a Rect 200 wide, becomes 100 * 200 / 400 = 50.
    face.SetCutCenterWidth(MulDiv(Face.CutCenterWidth(), Rect.Width(), fr.Width()));
    face.SetCutCenterHeight(MulDiv(Face.CutCenterHeight(), Rect.Height(), fr.Height()));
    std::unique_ptr<vn::Region> inside(face.CreateRegion(Canvas, true));
    TPoint corners[2] = {{Rect.Left, Rect.Top}, {Rect.Right, Rect.Bottom}};
    // Clip regions are in device units while Rect is logical, so its corners are converted first.
    // A mapping may turn an axis round, hence the min and max below.
    LPtoDP(Canvas->Handle(), corners, 2);
    vn::Region outside = CreateRectRgn(std::min(corners[0].X, corners[1].X), std::min(corners[0].Y, corners[1].Y),
                                       std::max(corners[0].X, corners[1].X), std::max(corners[0].Y, corners[1].Y));
    // Leaves the part of Rect that is not face. RGN_AND then narrows the clipping already in force
    // instead of replacing it, so the white stays inside both.
    CombineRgn(outside, outside, *inside, RGN_DIFF);
    IPtr<IUnknown> clip = SaveClipRegion(Canvas);
    ExtSelectClipRgn(Canvas->Handle(), &outside, RGN_AND);
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(clWhite);
    Canvas->FillRect(Rect);
    // Ends the narrowed clipping before the outline is drawn; otherwise face.Draw could reach only
    // the area outside the face.
    clip = nullptr;
    Canvas->Brush().SetStyle(bsClear);
    Canvas->Pen().SetStyle(psSolid);
    Canvas->Pen().SetMode(pmCopy);
    Canvas->Pen().SetColor(clBlack);
    // A pen of width 0 is one device pixel wide at whatever scale the canvas has.
    Canvas->Pen().SetWidth(0);
    face.Draw(*Canvas, false, false);
  });
}

// --- TClipObject -------------------------------------------------------------

VN_PUBLISHED(TClipObject) {}

TClipObject::TClipObject(TComponent* AOwner) : TLORectBase(AOwner) {}

void TClipObject::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  // OnDrawFrame is not copied: the handler stays with the object it was set on.
  if (auto* d = dynamic_cast<TClipObject*>(Dest)) {
    d->KeepAspect = KeepAspect;
    d->AspectLocked = AspectLocked;
  }
}

void TClipObject::DrawOutline(TCanvas* Canvas) {
  if (Canvas) Canvas->Rectangle(ObjectRect());
}

void TClipObject::SetSize(int W, int H) {
  SetWidth(W);
  SetHeight(H);
}

void TClipObject::CreatePivots() { DODesignerList().CreatePivots(this); }

// The move handle and the eight resize handles 0 to 7 get this unit's own ghosts; other indexes
// take the general route of the designer list.
void TClipObject::StartGhost(int PivotIndex) {
  if (PivotIndex == PivotMove)
    (new TClipMoveGhost(this))->AddToList();
  else if (PivotIndex >= 0 && PivotIndex < 8)
    (new TClipResizeGhost(this, PivotIndex))->AddToList();
  else
    DODesignerList().StartGhost(this, PivotIndex);
}

void TClipObject::Paint() {
  TCanvas* c = GetCanvas();
  if (!c) return;
  // The frame goes first, so that the dotted outline lies on top of it. White in pmXor inverts
  // what is below, which keeps the outline visible on light and dark frames alike.
  if (OnDrawFrame) OnDrawFrame(c, ObjectRect());
  c->Brush().SetStyle(bsClear);
  c->Pen().SetColor(clWhite);
  c->Pen().SetWidth(0);
  c->Pen().SetStyle(psDot);
  c->Pen().SetMode(pmXor);
  c->Rectangle(ObjectRect());
  // Style and mode are put back because later drawing with this pen would otherwise come out
  // dotted and inverted. Brush, pen colour and width stay as set here.
  c->Pen().SetStyle(psSolid);
  c->Pen().SetMode(pmCopy);
}

// --- TClipEditor -------------------------------------------------------------

VN_PUBLISHED(TClipEditor) { p.Integer("Margin", &TClipEditor::Margin, &TClipEditor::SetMargin).Default(0); }

TClipEditor::TClipEditor(TComponent* AOwner) : TDrawSite(AOwner), FPicture(std::make_unique<TPicture>()) {
  FClip = new TClipObject(this);
  FClip->SetName("ClipObject");
  AddObject(FClip);
  FClip->SetSelected(true);
  FPicture->SetOnChange([this](TObject*) { UpdateLayoutForPicture(); });
}

TClipEditor::~TClipEditor() {
  // FPicture is destroyed after this body. Its handler captures this and would lay out an editor
  // that is already half gone.
  FPicture->SetOnChange(nullptr);
  // A running drag has the clip object as its target, so it is cancelled while that object still
  // exists. Ghosts of other sites are left alone.
  if (TGhostList* ghosts = GhostList(); ghosts && ghosts->Site() == this) ghosts->CancelGhosts();
}

// Out-of-range values are pulled in, so 80 becomes 50; an unchanged value causes no new layout.
void TClipEditor::SetMargin(int Value) {
  Value = std::clamp(Value, 0, 50);
  if (Value == FMargin) return;
  FMargin = Value;
  UpdateLayoutForPicture();
}

void TClipEditor::SetPicture(const TPicture* Picture) {
  FPicture->Assign(Picture);
  SetPictureTransparent(FPicture.get(), clNone, false);
  // Called outright so that the layout fits the new picture whether or not the assignment raised
  // OnChange. An empty picture leaves the former layout in place.
  UpdateLayoutForPicture();
}

void TClipEditor::UpdateLayoutForPicture() {
  if (IsPictureEmpty(FPicture.get())) return;
  const int w = FPicture->Width(), h = FPicture->Height();
  // Rounded down to whole pixels. A picture of 800 x 600 with FMargin 10 gets margins of 80 and
  // 60, and so a site of 960 x 720.
  const int mx = w * FMargin / 100, my = h * FMargin / 100;
  // The clip object keeps its place in picture pixels across a margin change.
  TRect clip;
  GetClipRect(clip);
  // GetClipRect subtracts the old margins and SetClipRect adds the new ones, so these assignments
  // must stand between the two calls. A left edge at 100 with margin 80 is picture pixel 20; with
  // margin 40 it moves to 60.
  FMarginX = mx;
  FMarginY = my;
  SetLogSize(w + 2 * mx, h + 2 * my);
  SetClipRect(clip);
  FitToParent();
}

void TClipEditor::FitToParent() {
  TWinControl* parent = Parent();
  if (!parent || LogWidth() <= 0 || LogHeight() <= 0) return;
  TRect area = parent->ClientRect();
  if (dynamic_cast<TPaintPanel*>(parent)) GetAlignOffsetClientRect(parent, area);
  if (IsRectEmpty(area)) return;
  // A very small parent could give a scale of 0; 1 is the least that is set.
  Scaler()->SetScale(std::max(1, GetFitScale(Canvas(), area, true, true)));
  // The layout has to follow the new scale before BoundsRect is read, since the next line fits
  // those bounds into the area.
  UpdateLayout();
  SetBoundsRect(FitRect(BoundsRect(), area));
}

void TClipEditor::GetClipRect(TRect& Rect) const { Rect = Moved(FClip->ObjectRect(), -FMarginX, -FMarginY); }

void TClipEditor::SetClipRect(const TRect& Rect) {
  FClip->SetObjectRect(Moved(Rect, FMarginX, FMarginY));
  UpdatePivots();
}

void TClipEditor::StoreDraggedClip(TImageData* ImageData) {
  // A click beside the rectangle unselects it; the site has nothing else to select.
  FClip->SetSelected(true);
  UpdatePivots();
  // Without image data the selection is still restored, but nothing is stored. The rectangle is
  // passed on as dragged; the fitting in StoreMovedRect applies to the buttons alone.
  if (!ImageData) return;
  TRect r;
  GetClipRect(r);
  ImageData->ClipFilter().SetClipRect(r);
}

void TClipEditor::Paint() {
  TDrawSite::Paint();
  if (IsPictureEmpty(FPicture.get())) return;
  TCanvas* c = Canvas();
  WithSavedState(c, [&] {
    Scaler()->ApplyToCanvas(c, RenderPixelsPerInch(c));
    // Drawn in the site's own units, from the margin corner, so picture and clip object share one
    // coordinate system. The saved state takes the scaling off the canvas again.
    c->StretchDraw({FMarginX, FMarginY, FMarginX + FPicture->Width(), FMarginY + FPicture->Height()},
                   FPicture->Graphic());
  });
}

// --- TfrmClipEditor ----------------------------------------------------------

VN_PUBLISHED(TfrmClipEditor) {}

TfrmClipEditor::TfrmClipEditor(TComponent* Owner)
    : TForm(Owner),
      FFramePicture(std::make_unique<TPictureEx>()),
      FListener(std::make_unique<TListener>([this](TObject*, const GUID& Kind) {
        // Dropping the pointer here makes the next test end the call, so nothing reads data that
        // is going away.
        if (Kind == NK_Destroying) FImageData = nullptr;
        if (!FImageData) return;
        // Only marks the picture; it is copied when Changed runs next. A new image size resets the
        // rectangle, whose old position belonged to the old size.
        if (Kind == NK_PictureChanged) FPictureStale = true;
        if (Kind == NK_Changed) Changed();
        if (Kind == NK_ImageSizeChanged) btnResetClick();
      })) {
  SetName("frmClipEditor");
  SetBorderStyle(bsNone);
  SetClientSize(400, 360);
  PanelEx20 = Place<TPanelEx>(this, this, "PanelEx20", 6, 6, 262, 348);
  PanelEx20->SetBevelOuter(bvLowered);
  PanelEx20->SetColor(TColor(0x808080));
  PanelEx20->SetCaption(AnsiString());
  ClipEditor1 = new TClipEditor(this);
  ClipEditor1->SetName("ClipEditor1");
  ClipEditor1->Scaler()->SetUnitDPI(96);
  ClipEditor1->SetDoubleBuffered(true);
  ClipEditor1->SetBorder(false);
  ClipEditor1->SetColor(TColor(0xC0C0C0));
  ClipEditor1->SetParent(PanelEx20);
  // No picture is loaded yet, so this only records the percentage; the margins in pixels are
  // worked out when one is set.
  ClipEditor1->SetMargin(10);
  ClipEditor1->SetOnDrawFrame([this](TCanvas* c, const TRect& r) { DrawFrame(c, r); });
  ClipEditor1->SetOnClearGhost([this](TObject*) { DragEnded(); });
  PanelEx20->SetOnResize([this](TObject*) { ClipEditor1->FitToParent(); });

  const int x = 278;
  PlaceLabel(this, "lblMove", x, 8, "移動(×10ピクセル)"_sj);
  btnMoveUp = Place<TButton>(this, this, "btnMoveUp", x + 38, 28, 36, 26, "↑"_sj);
  btnMoveLeft = Place<TButton>(this, this, "btnMoveLeft", x, 56, 36, 26, "←"_sj);
  btnMoveRight = Place<TButton>(this, this, "btnMoveRight", x + 76, 56, 36, 26, "→"_sj);
  btnMoveDown = Place<TButton>(this, this, "btnMoveDown", x + 38, 84, 36, 26, "↓"_sj);
  esMoveUnit = Place<TExSpinEdit>(this, this, "esMoveUnit", x + 8, 118, 96, 24);
  esMoveUnit->SetMinValue(1);
  esMoveUnit->SetMaxValue(1000);
  // The value counts pixels while the label counts tens of pixels: 10 reads as 1.0, and the range
  // 1 to 1000 reads as 0.1 to 100.0.
  esMoveUnit->SetValueRatio(10);
  esMoveUnit->SetIncrement(10);
  esMoveUnit->SetDisplayFormat("%.1f");
  esMoveUnit->SetValue(10);
  PlaceLabel(this, "lblAdjust", x, 154, "端に移動"_sj);
  btnAdjustTop = Place<TButton>(this, this, "btnAdjustTop", x, 174, 54, 26, "上端"_sj);
  btnAdjustBottom = Place<TButton>(this, this, "btnAdjustBottom", x + 58, 174, 54, 26, "下端"_sj);
  btnAdjustLeft = Place<TButton>(this, this, "btnAdjustLeft", x, 204, 54, 26, "左端"_sj);
  btnAdjustRight = Place<TButton>(this, this, "btnAdjustRight", x + 58, 204, 54, 26, "右端"_sj);
  btnReset = Place<TButton>(this, this, "btnReset", x, 244, 112, 28, "リセット"_sj);
  brnSelectFrame = Place<TButton>(this, this, "brnSelectFrame", x, 278, 112, 28, "フレーム選択"_sj);
  // Stays hidden until SetFramePicture is called, so a page used without frames does not offer the
  // choice.
  brnSelectFrame->SetVisible(false);
  lblPosition = PlaceLabel(this, "lblPosition", 6, 340, AnsiString());
  // Ends the panel at 6 + 328 = 334, above the position label at 340. This comes before the
  // anchors, which hold the distances found when they are set.
  PanelEx20->SetHeight(328);
  // The picture takes what the page grows by; the buttons stay at its right.
  PanelEx20->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  lblPosition->SetAnchors(TAnchors{akLeft, akBottom});
  for (TControl* c :
       {static_cast<TControl*>(FindComponent("lblMove")), static_cast<TControl*>(FindComponent("lblAdjust"))})
    if (c) c->SetAnchors(TAnchors{akTop, akRight});

  // The place in these arrays is the tag, so their order must match the tables in MoveClick and
  // the cases in AdjustClick.
  TButton* moves[] = {btnMoveUp, btnMoveDown, btnMoveLeft, btnMoveRight};
  TButton* edges[] = {btnAdjustTop, btnAdjustBottom, btnAdjustLeft, btnAdjustRight};
  for (TControl* c : {static_cast<TControl*>(esMoveUnit), static_cast<TControl*>(btnReset),
                      static_cast<TControl*>(brnSelectFrame)})
    c->SetAnchors(TAnchors{akTop, akRight});
  for (int tag = 0; tag < 4; ++tag) {
    moves[tag]->SetAnchors(TAnchors{akTop, akRight});
    edges[tag]->SetAnchors(TAnchors{akTop, akRight});
    moves[tag]->SetTag(tag);
    moves[tag]->SetOnClick([this, tag](TObject*) { MoveClick(tag); });
    edges[tag]->SetTag(tag);
    edges[tag]->SetOnClick([this, tag](TObject*) { AdjustClick(tag); });
  }
  btnReset->SetOnClick([this](TObject*) { btnResetClick(); });
  brnSelectFrame->SetOnClick([this](TObject*) { SelectFrameClick(); });
  InitializeForm(this);
}

TfrmClipEditor::~TfrmClipEditor() {
  // A drag is ended first, while the editor, the listener and the handlers it may call are all
  // still there.
  if (TGhostList* ghosts = GhostList(); ghosts && ghosts->Site() == ClipEditor1) ghosts->CancelGhosts();
  FListener.reset();
  // The form owns ClipEditor1, which is therefore freed after this class's members. Its handlers
  // capture this and must not run by then.
  ClipEditor1->SetOnClearGhost(nullptr);
  ClipEditor1->SetOnDrawFrame(nullptr);
}

void TfrmClipEditor::DoHide() {
  // A drag must not go on over a page that is no longer visible.
  if (TGhostList* ghosts = GhostList(); ghosts && ghosts->Site() == ClipEditor1) ghosts->CancelGhosts();
  TForm::DoHide();
}

void TfrmClipEditor::SetImageData(TImageData* ImageData) {
  // Detached before the pointer changes, or the former data would keep sending its notifications
  // here. Passing null only unbinds; the editor goes on showing the last picture.
  if (FImageData) FListener->Detach(FImageData->Broadcaster());
  FImageData = ImageData;
  if (!FImageData) return;
  FListener->Attach(FImageData->Broadcaster());
  // New data means another picture, so the copy is forced. Changed is called directly because
  // attaching is not itself a change.
  FPictureStale = true;
  Changed();
}

bool TfrmClipEditor::CanClip() const {
  return FImageData && FImageData->ClipFilter().IsApplicable(&FImageData->Picture());
}

// Needs FImageData to be set; the listener and SetImageData both test it before they call.
void TfrmClipEditor::Changed() {
  // A filter's change keeps the picture: no copy of a large one each time.
  if (FPictureStale) ClipEditor1->SetPicture(&FImageData->Picture());
  FPictureStale = false;
  // Follows SetPicture, because the margins added here are derived from the picture's size.
  ClipEditor1->SetClipRect(FImageData->ClipFilter().ClipRect());
  ShowPosition();
}

void TfrmClipEditor::ShowPosition() {
  TRect r;
  ClipEditor1->GetClipRect(r);
  lblPosition->SetCaption(
      Format("左:%d 上:%d / 幅:%d 高:%d(ピクセル)"_sj, {r.Left, r.Top, r.Width(), r.Height()}));
}

void TfrmClipEditor::DragEnded() { ClipEditor1->StoreDraggedClip(FImageData); }

// Takes picture pixels and keeps the size. The rectangle may lie in the margin but not beyond it.
// With a picture 800 wide and a margin of 80, a rectangle from -100 to 100 is -20 to 180 on the
// site, needs an offset of 20, and is stored as -80 to 120.
void TfrmClipEditor::StoreMovedRect(TRect R) {
  if (!FImageData) return;
  OffsetRect(R, ClipEditor1->MarginX(), ClipEditor1->MarginY());
  TPoint offset{};
  CalcKeepInsideOffset(R, {0, 0, ClipEditor1->LogWidth(), ClipEditor1->LogHeight()}, offset);
  // Applies the correction and takes the margin off in one shift: 20 - 80 = -60 turns -20 into
  // -80.
  OffsetRect(R, offset.X - ClipEditor1->MarginX(), offset.Y - ClipEditor1->MarginY());
  FImageData->ClipFilter().SetClipRect(R);
}

void TfrmClipEditor::MoveClick(int Tag) {
  // An invalid entry is replaced by a limit, the minimum if it was below that and the maximum
  // otherwise. This click then moves nothing, so the user sees the corrected step before it is
  // used.
  if (IsSpinEditValueInvalid(esMoveUnit)) {
    const int v = esMoveUnit->Value();
    esMoveUnit->SetValue(v < esMoveUnit->MinValue() ? esMoveUnit->MinValue() : esMoveUnit->MaxValue());
    return;
  }
  const int step = esMoveUnit->Value();
  TRect r;
  ClipEditor1->GetClipRect(r);
  // Indexed by tag: with a step of 10, tag 2 adds -10 to the left and right edges and 0 to the
  // others.
  const int dx[] = {0, 0, -step, step}, dy[] = {-step, step, 0, 0};
  if (Tag < 0 || Tag > 3) return;
  StoreMovedRect(Moved(r, dx[Tag], dy[Tag]));
}

void TfrmClipEditor::AdjustClick(int Tag) {
  if (!FImageData) return;
  TRect r;
  ClipEditor1->GetClipRect(r);
  const TPictureEx& p = FImageData->Picture();
  // Edges here are those of the picture, not of the margin, and the size stays. With a picture 600
  // high, tag 1 shifts a rectangle from 100..300 by 600 - 300 to 400..600.
  switch (Tag) {
    case 0: r = Moved(r, 0, -r.Top); break;
    case 1: r = Moved(r, 0, p.Height() - r.Bottom); break;
    case 2: r = Moved(r, -r.Left, 0); break;
    case 3: r = Moved(r, p.Width() - r.Right, 0); break;
    default: return;
  }
  StoreMovedRect(r);
}

void TfrmClipEditor::btnResetClick() {
  if (!FImageData) return;
  // The face's proportions win over the frame picture's; with neither, 0 by 0 is passed. This also
  // runs from the listener and from FrameChosen.
  if (FFaceShape)
    FImageData->ResetClipRect(FFaceShape->Rect().Width(), FFaceShape->Rect().Height());
  else if (IsPictureEmpty(FFramePicture.get()))
    FImageData->ResetClipRect(0, 0);
  else
    FImageData->ResetClipRect(FFramePicture->Width(), FFramePicture->Height());
}

void TfrmClipEditor::SetFaceShape(const TFaceInfo* FaceInfo) {
  // Only the pointer is kept, so the face must live as long as this form draws or resets with it.
  // The rectangle takes the face's proportions at the next reset, not here.
  FFaceShape = FaceInfo;
  ClipEditor1->SetKeepAspect(true);
  ClipEditor1->SetAspectLocked(true);
}

void TfrmClipEditor::SetFramePicture(const TPicture* Picture) {
  brnSelectFrame->SetVisible(true);
  FFramePicture->Assign(Picture);
  // AlphaFrame is read here, so a caller with an opacity mask has to set it beforehand. Neither
  // the rectangle nor OnFrameChanged is touched.
  SetPictureTransparent(FFramePicture.get(), AlphaFrame ? clWhite : kClipArtTransparent, true);
  ClipEditor1->SetKeepAspect(!IsPictureEmpty(FFramePicture.get()));
  ClipEditor1->SetAspectLocked(false);
  ClipEditor1->Invalidate();
}

void TfrmClipEditor::FrameChangedCall() {
  ClipEditor1->Invalidate();
  // The clip object paints the frame, so it is redrawn along with the site. The handler runs last
  // and finds the new frame in place.
  ClipEditor1->ClipObject()->Invalidate();
  if (OnFrameChanged) OnFrameChanged();
}

void TfrmClipEditor::SelectFrameClick() {
  auto* dialog = new TfrmSelectFrame(this);
  // The form is also the dialog's owner; this deletes the dialog on each way out instead of
  // keeping it until the form closes.
  std::unique_ptr<TfrmSelectFrame> owned(dialog);
  dialog->SelectFile(FFramePicture->ImageID());
  if (dialog->ShowModal() != mrOk) return;
  AnsiString name;
  dialog->GetFrameFileName(name);
  FrameChosen(name, dialog->BlurredChosen());
}

void TfrmClipEditor::FrameChosen(const AnsiString& FileName, bool Blurred) {
  if (FileName.empty()) {
    // Removing the frame frees the proportions but leaves the rectangle where it is.
    FFramePicture->SetGraphic(nullptr);
    ClipEditor1->SetKeepAspect(false);
    ClipEditor1->SetAspectLocked(false);
    FrameChangedCall();
    return;
  }
  // Loaded aside first: a frame that does not read leaves the old one.
  TPictureEx loaded;
  if (!LoadPictureFile(this, &loaded, FileName)) return;
  FFramePicture->Assign(&loaded);
  // SelectFrameClick passes this ID to the chooser, which can then open on the current frame.
  FFramePicture->SetImageID(FileName);
  // Only the blurred variant is an opacity mask.
  AlphaFrame = Blurred;
  SetPictureTransparent(FFramePicture.get(), Blurred ? clWhite : kClipArtTransparent, true);
  ClipEditor1->SetKeepAspect(true);
  ClipEditor1->SetAspectLocked(false);
  // Needs the new frame in FFramePicture, whose width and height give the rectangle its
  // proportions. Listeners to the frame are told after that.
  btnResetClick();
  FrameChangedCall();
}

void TfrmClipEditor::DrawFrame(TCanvas* Canvas, const TRect& Rect) {
  if (!Canvas) return;
  WithSavedState(Canvas, [&] {
    Canvas->Brush().SetStyle(bsClear);
    Canvas->Pen().SetStyle(psSolid);
    Canvas->Pen().SetMode(pmCopy);
    Canvas->Pen().SetColor(clBlack);
    Canvas->Pen().SetWidth(0);
    // Reached from the clip object's Paint with its rectangle in site units. A face comes before a
    // frame picture, and with neither a plain black rectangle is drawn.
    if (FFaceShape) {
      DrawFaceOnClip(Canvas, *FFaceShape, Rect);
    } else if (IsPictureEmpty(FFramePicture.get())) {
      Canvas->Rectangle(Rect);
    } else {
      Canvas->StretchDraw(Rect, FFramePicture->Graphic());
    }
  });
}
