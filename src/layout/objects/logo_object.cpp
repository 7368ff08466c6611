/*
 * Draws a text over a figure as one box that turns as a whole, with lazy placement of the two
 * children. Position setters and change notices from the children lead to Relayout, which sizes
 * the text, brings the children to the logo's angle and sets FLayoutDirty. Paint and PaintMask
 * then run PlaceChildren before drawing if that flag is set. FArranging is up while the logo
 * itself alters its children, so that their notices do not start another Relayout. After
 * streaming, Loaded swaps the constructor's children for the ones that were read.
 */
#include "layout/objects/logo_object.h"

#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "layout/text/profile_text.h"
#include "layout/objects/rotated_rect.h"
#include "platform/rtl/numerics.h"

using namespace vn::layout;

VN_PUBLISHED(TLOChildShade) {}

// The two children are written as child components, not as properties.
VN_PUBLISHED(TLOVardelLogo) {
  p.Integer("TextHorzPos", &TLOVardelLogo::TextHorzPos, &TLOVardelLogo::SetTextHorzPos);
  p.Integer("TextVertPos", &TLOVardelLogo::TextVertPos, &TLOVardelLogo::SetTextVertPos);
  p.Integer("ShadeHorzPos", &TLOVardelLogo::ShadeHorzPos, &TLOVardelLogo::SetShadeHorzPos);
  p.Integer("ShadeVertPos", &TLOVardelLogo::ShadeVertPos, &TLOVardelLogo::SetShadeVertPos);
  p.Integer("ShadeWidth", &TLOVardelLogo::ShadeWidth, &TLOVardelLogo::SetShadeWidth);
  p.Integer("ShadeHeight", &TLOVardelLogo::ShadeHeight, &TLOVardelLogo::SetShadeHeight);
  p.Integer("Angle", &TLOVardelLogo::Angle, &TLOVardelLogo::SetAngle);
}

namespace {
// Raises a flag for a scope and puts back its former value, not false, so that nested scopes leave
// an outer one in force. The destructor also does this when an exception leaves the scope.
struct TFlagScope {
  bool& Flag;
  bool Was;
  explicit TFlagScope(bool& F) : Flag(F), Was(F) { Flag = true; }
  ~TFlagScope() { Flag = Was; }
};

// A text without lines, or with empty lines alone, counts as no text; a single space already
// counts as text.
bool HasText(TLOText& Text) {
  for (int i = 0; i < Text.Text().Count(); ++i)
    if (!Text.Text().Strings(i).empty()) return true;
  return false;
}
}  // namespace

// Both children get the logo as owner and so become components 0 and 1, which Loaded relies on.
TLOVardelLogo::TLOVardelLogo(TComponent* AOwner) : TLORectBase(AOwner) {
  auto* text = new TLOTextVardelV3(this);
  text->SetAutoSize(true);
  text->SetDistortionRatio(50);
  FaText = text;
  FaShade = new TLOChildShade(this);
  Attach();
}

// The listener is detached first, while both children and their broadcasters still exist.
TLOVardelLogo::~TLOVardelLogo() {
  Detach();
  delete FaText;
  delete FaShade;
}

void TLOVardelLogo::Attach() {
  Listener()->Attach(FaText->GetBroadcaster());
  Listener()->Attach(FaShade->GetBroadcaster());
}

void TLOVardelLogo::Detach() {
  Listener()->Detach(FaText->GetBroadcaster());
  Listener()->Detach(FaShade->GetBroadcaster());
}

bool TLOVardelLogo::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDOFrameColor>(this, iid, obj) || Offer<IDOFont>(this, iid, obj) ||
         Offer<IDOBlend>(this, iid, obj) || Offer<IDORotate>(this, iid, obj) ||
         TLORectBase::GetInterface(iid, obj);
}

// The value is copied into the existing child, so the pointer, its owner and the attached listener
// stay the same.
void TLOVardelLogo::SetaText(const TLOText* Value) {
  FaText->Assign(Value);
  Relayout();
}

void TLOVardelLogo::SetaShade(const TLOAlphaMask* Value) {
  FaShade->Assign(Value);
  Relayout();
}

// An unchanged value returns early and costs neither a relayout nor a change notice.
void TLOVardelLogo::StorePos(int32_t& Field, int32_t Value) {
  if (Field == Value) return;
  Field = Value;
  Relayout();
}

void TLOVardelLogo::SetAngle(int Value) {
  if (Value == FRotator.Angle()) return;
  // The logo's own angle comes first: a notice from a child may run Relayout, which compares the
  // children with Angle() and would turn them back to the old value.
  FRotator.SetAngle(Value);
  FaText->SetAngle(Value);
  FaShade->SetAngle(Value);
  UpdateBounds();
}

// The logo turns about the middle of its box, so the rotation centre must follow each change of
// the box.
void TLOVardelLogo::ObjectRectChanged() {
  const TPoint c = RectCenter(ObjectRect());
  FRotator.CX = c.X;
  FRotator.CY = c.Y;
}

void TLOVardelLogo::SetObjectRect(const TRect& Value) {
  // Set before the base call, so that a paint caused by it already places the children anew.
  FLayoutDirty = true;
  TLORectBase::SetObjectRect(Value);
}

void TLOVardelLogo::SetParent(TWinControl* Value) {
  // The base call comes first because AutoSizeText reads the new site from Parent().
  TLORectBase::SetParent(Value);
  AutoSizeText();
}

void TLOVardelLogo::AutoSizeText() {
  TWinControl* site = Parent();
  if (!site) return;
  // A text sizes itself only on a draw site: lend it the logo's for the moment.
  TFlagScope arranging(FArranging);
  TWinControl* former = FaText->Parent();
  try {
    FaText->SetParent(site);
  } catch (...) {
    FaText->SetParent(former);
    throw;
  }
  // The text is painted through the logo, so it goes back to its former parent on success as well
  // as on failure.
  FaText->SetParent(former);
  // A new text size means new places.
  FLayoutDirty = true;
}

void TLOVardelLogo::Relayout() {
  // Changes made under a TFlagScope end here; whoever raised the flag has to mark the layout dirty
  // if it needs that.
  if (FArranging) return;
  AutoSizeText();
  // Needed although AutoSizeText sets it too, since that method returns early for a logo without a
  // site.
  FLayoutDirty = true;
  {
    TFlagScope arranging(FArranging);
    if (FaShade->Angle() != Angle()) FaShade->SetAngle(Angle());
    if (FaText->Angle() != Angle()) FaText->SetAngle(Angle());
  }
  Changed();
  Invalidate();
}

void TLOVardelLogo::Notify(TObject* Sender, const GUID& Kind) {
  if (Kind == NK_Changed && !FArranging &&
      (Sender == static_cast<TObject*>(FaText) || Sender == static_cast<TObject*>(FaShade)))
    Relayout();
  // The base class gets the notice in either case, whoever sent it.
  TLORectBase::Notify(Sender, Kind);
}

void TLOVardelLogo::PlaceChildren() {
  TFlagScope arranging(FArranging);
  const TRect box = ObjectRect();
  const int W = RectWidth(box), H = RectHeight(box);
  // Adding 500 turns an offset from the middle into one from the left or top edge. In a box 1200
  // wide, -500 gives 0, 0 gives 600 and 250 gives 900.
  const auto centre = [&](int32_t horz, int32_t vert) {
    return TPoint{box.Left + MulDiv(W, horz + 500, 1000), box.Top + MulDiv(H, vert + 500, 1000)};
  };
  // The text keeps the size its font gives it.
  const TRect t = FaText->ObjectRect();
  const TPoint tc = centre(FTextHorzPos, FTextVertPos);
  FaText->SetObjectRect(Bounds(tc.X - RectWidth(t) / 2, tc.Y - RectHeight(t) / 2, RectWidth(t), RectHeight(t)));
  // The figure's size follows the box: a width of 400 in a box 1200 wide gives 480. At 0, the
  // initial value, the figure has no extent.
  const int sw = MulDiv(W, FShadeWidth, 1000), sh = MulDiv(H, FShadeHeight, 1000);
  const TPoint sc = centre(FShadeHorzPos, FShadeVertPos);
  FaShade->SetObjectRect(Bounds(sc.X - sw / 2, sc.Y - sh / 2, sw, sh));
  FLayoutDirty = false;
}

void TLOVardelLogo::Paint() {
  if (FLayoutDirty) PlaceChildren();
  TCanvas* canvas = GetCanvas();
  // The figure under the text.
  if (!IsPictureEmpty(&FaShade->Picture())) FaShade->DrawTo(canvas);
  if (HasText(*FaText)) FaText->DrawTo(canvas);
}

void TLOVardelLogo::PaintMask(TBitmap* Mask) {
  if (FLayoutDirty) PlaceChildren();
  if (!IsPictureEmpty(&FaShade->Picture())) FaShade->PaintMask(Mask);
  if (HasText(*FaText)) FaText->PaintMask(Mask);
}

void TLOVardelLogo::Loaded() {
  TLORectBase::Loaded();
  // The children read from the stream follow the two made by the constructor.
  TLOText* text = nullptr;
  TLOAlphaMask* shade = nullptr;
  // Starts after the constructor's pair and takes the first text and the first mask found. A kind
  // that was not streamed stays null, and the constructor's child is then kept.
  for (int i = 2; i < ComponentCount(); ++i) {
    if (!text) text = dynamic_cast<TLOText*>(Components(i));
    if (!shade) shade = dynamic_cast<TLOAlphaMask*>(Components(i));
  }
  // Both children are detached before either can be deleted, and Attach below then listens to
  // whichever pair is in use.
  Detach();
  if (text) {
    delete FaText;
    FaText = text;
  }
  if (shade) {
    delete FaShade;
    FaShade = shade;
  }
  Attach();
  FLayoutDirty = true;
}

void TLOVardelLogo::GetChildren(const TGetChildProc& proc, TComponent*) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* o = dynamic_cast<TDrawObject*>(Components(i))) proc(o);
}

void TLOVardelLogo::GetBoundsRect(TRect& Rect) { Rect = RotatedBounds(ObjectRect(), FRotator); }

void TLOVardelLogo::SetSize(int W, int H) {
  // W and H are meant for the turned bounds, so they are converted to the unturned box's size at
  // the current angle.
  const TSize s = SizeThroughBounds(ObjectRect(), FRotator, W, H);
  SetWidth(s.cx);
  SetHeight(s.cy);
}

void TLOVardelLogo::DrawOutline(TCanvas* Canvas) { DrawRotatedOutline(*Canvas, ObjectRect(), FRotator); }

void TLOVardelLogo::AssignTo(TPersistent* Dest) const {
  TLORectBase::AssignTo(Dest);
  auto* d = dynamic_cast<TLOVardelLogo*>(Dest);
  if (!d) return;
  {
    TFlagScope arranging(d->FArranging);
    d->FaText->Assign(FaText);
    d->FaShade->Assign(FaShade);
    // The fields are written directly, as the setters would ask for a relayout with each value;
    // the dirty flag at the end covers them all.
    d->FTextHorzPos = FTextHorzPos;
    d->FTextVertPos = FTextVertPos;
    d->FShadeHorzPos = FShadeHorzPos;
    d->FShadeVertPos = FShadeVertPos;
    d->FShadeWidth = FShadeWidth;
    d->FShadeHeight = FShadeHeight;
    // Through 0, so that the children take the angle even when the logo has it already.
    d->SetAngle(0);
    d->SetAngle(Angle());
  }
  d->FLayoutDirty = true;
}

void SetNewLogoSize(TLOVardelLogo* Logo) {
  Logo->SetWidth(120);
  Logo->SetHeight(120);
}
