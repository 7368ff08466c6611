/*
 * Reads documents of the first program version and rebuilds them as current ones. The old classes
 * are registered under their stored names just while a stream is read, which gives a component
 * tree kept in FRoot. Convert then walks that tree: it takes over the profile, and for each side
 * chooses or builds a paper, turns it to suit the design and writes the objects to label position
 * 0. Each old object makes its own successor through CreateCurrent, and the caller owns the
 * result. Load first, then convert; without a loaded root Convert changes nothing.
 */
#include "label/v1_converter.h"

#include <cmath>

#include "base/app_frame.h"
#include "base/zlib_container.h"
#include "layout/profiles/profile_fields.h"
#include "graphics/formats/picture_registry.h"
#include "layout/objects/alpha_mask.h"
#include "layout/objects/back_image.h"
#include "layout/objects/deco_line.h"
#include "layout/site/designers.h"
#include "layout/objects/photo_objects.h"
#include "layout/objects/image_objects.h"
#include "label/document.h"
#include "paper/extra_paper_info.h"
#include "paper/papers.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/component_res.h"
#include "platform/classes/ident_maps.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/str_utils.h"

#include "layout/objects/line_objects.h"
#include "layout/text/profile_text.h"
#include "layout/objects/rect_objects.h"

// ---- pictures ----

VN_PUBLISHED(TDIBitmap) {}

// TDIBitmap is known to the picture registry just while an old file is being read. Its pixels are
// therefore moved into a TSafetyBitmap, so that the converted document does not depend on the old
// class. Other graphics, and an empty picture, are assigned unchanged.
void CopyVersion1Picture(TPicture& Dest, const TPicture& Source) {
  if (Source.Graphic() && Source.Graphic()->ClassName() == TDIBitmap::StaticClass().ClassName()) {
    auto bmp = std::make_unique<TSafetyBitmap>();
    bmp->Assign(Source.Graphic());
    Dest.SetGraphicOwned(std::move(bmp));
  } else {
    Dest.Assign(&Source);
  }
}

// ---- containers ----

VN_PUBLISHED(TLPLabelVer1) {
  // These strings are the property names found in the stored stream, so their spelling, as in
  // Imgtop, has to stay even where a field is renamed. Lengths are in millimetres; SetOldPaper
  // converts them.
  p.String("PaperName", &TLPLabelVer1::PaperName, &TLPLabelVer1::PaperName);
  p.Float("PaperWidth", &TLPLabelVer1::PaperWidth, &TLPLabelVer1::PaperWidth).Single();
  p.Float("PaperHeight", &TLPLabelVer1::PaperHeight, &TLPLabelVer1::PaperHeight).Single();
  p.Float("LabelWidth", &TLPLabelVer1::LabelWidth, &TLPLabelVer1::LabelWidth).Single();
  p.Float("LabelHeight", &TLPLabelVer1::LabelHeight, &TLPLabelVer1::LabelHeight).Single();
  p.Float("LeftMargin", &TLPLabelVer1::LeftMargin, &TLPLabelVer1::LeftMargin).Single();
  p.Float("TopMargin", &TLPLabelVer1::TopMargin, &TLPLabelVer1::TopMargin).Single();
  p.Float("ColMargin", &TLPLabelVer1::ColMargin, &TLPLabelVer1::ColMargin).Single();
  p.Float("RowMargin", &TLPLabelVer1::RowMargin, &TLPLabelVer1::RowMargin).Single();
  p.Float("ImgHeight", &TLPLabelVer1::ImgHeight, &TLPLabelVer1::ImgHeight).Single();
  p.Float("ImgWidth", &TLPLabelVer1::ImgWidth, &TLPLabelVer1::ImgWidth).Single();
  p.Float("ImgLeft", &TLPLabelVer1::ImgLeft, &TLPLabelVer1::ImgLeft).Single();
  p.Float("Imgtop", &TLPLabelVer1::Imgtop, &TLPLabelVer1::Imgtop).Single();
  p.Integer("ColCount", &TLPLabelVer1::ColCount, &TLPLabelVer1::ColCount);
  p.Integer("RowCount", &TLPLabelVer1::RowCount, &TLPLabelVer1::RowCount);
  p.Bool("SystemInfo", &TLPLabelVer1::SystemInfo, &TLPLabelVer1::SystemInfo);
  // There is a getter alone, because the reader fills the existing picture instead of replacing
  // it. The constructor must therefore have created it.
  p.Object("CutImage", [](const TLPLabelVer1& o) { return o.CutImage.get(); });
  p.Object("CutImageSub", [](const TLPLabelVer1& o) { return o.CutImageSub.get(); });
}

TLPLabelVer1::TLPLabelVer1()
    : CutImage(std::make_unique<TPictureEx>()), CutImageSub(std::make_unique<TPictureEx>()) {}

// The stored property names. Their order is the index into Values and must match FieldNumbers
// entry by entry.
const char* const TPersonalVer1::FieldNames[FieldCount] = {
    "DispName", "FullName", "RomaName", "Bell",      "Handy",     "Email",     "HomePage",  "PrvZip",   "PrvAdr1",
    "PrvAdr2",  "PrvTel",   "PrvFax",   "Company",   "CmpPost1",  "CmpPost2",  "CmpStatus", "CmpZip",   "CmpAdr1",
    "CmpAdr2",  "CmpTel",   "CmpFax",   "FreeItem0", "FreeItem1", "FreeItem2", "FreeItem3", "FreeItem4"};
// The profile field number for the name at the same index: DispName at 0 goes with 4, FullName at
// 1 with 1. Inserting a name without its number would shift all the following ones.
const int TPersonalVer1::FieldNumbers[FieldCount] = {4,  1,  3,  11, 10, 12, 13, 5,  6,  7,  8,  9,  23,
                                                     24, 25, 26, 27, 28, 29, 30, 32, 51, 52, 53, 54, 55};

namespace {
// The index is a template argument, so the two lambdas need no capture and each field gets its own
// pair of accessors.
template <int I>
void PersonalField(vn::TPropertyBuilder<TPersonalVer1>& p) {
  p.String(
      TPersonalVer1::FieldNames[I], [](const TPersonalVer1& o) { return o.Values[I]; },
      [](TPersonalVer1& o, const AnsiString& v) { o.Values[I] = v; });
}
template <int... I>
void PersonalFields(vn::TPropertyBuilder<TPersonalVer1>& p, std::integer_sequence<int, I...>) {
  (PersonalField<I>(p), ...);
}
}  // namespace

VN_PUBLISHED(TPersonalVer1) {
  // Expands to one PersonalField call for each index from 0 to FieldCount - 1, so a new entry in
  // the tables is published without a change here.
  PersonalFields(p, std::make_integer_sequence<int, TPersonalVer1::FieldCount>{});
  p.Object("Face", [](const TPersonalVer1& o) { return o.Face.get(); });
}

TPersonalVer1::TPersonalVer1() : Face(std::make_unique<TPictureEx>()) {}

// Published under the name the old files contain, which differs from the C++ class name. The other
// classes registered with an explicit name follow the same pattern.
VN_PUBLISHED_AS(TVardelNestDataVer1, "TVardelNestData") {
  p.Integer("Version", &TVardelNestDataVer1::Version, &TVardelNestDataVer1::Version);
  p.Object("Sheet", &TVardelNestDataVer1::Sheet);
  // These are references to sites that are children of this component, not objects it holds
  // through these fields. They stay null when the file has no such side.
  p.Component("DsFront", &TVardelNestDataVer1::DsFront, &TVardelNestDataVer1::DsFront);
  p.Component("DsBack", &TVardelNestDataVer1::DsBack, &TVardelNestDataVer1::DsBack);
  p.Object("Profile", &TVardelNestDataVer1::Profile);
}

TVardelNestDataVer1::TVardelNestDataVer1(TComponent* AOwner)
    : TComponent(AOwner), FSheet(std::make_unique<TLPLabelVer1>()), FProfile(std::make_unique<TPersonalVer1>()) {}

// Offers just the draw sites to the streaming code; other owned components are passed over.
void TVardelNestDataVer1::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* site = dynamic_cast<TDrawSite*>(Components(i))) Proc(site);
}

// A site can be freed before its container. Clearing the reference keeps Convert from following a
// dangling pointer, and ConvertSite accepts null.
void TVardelNestDataVer1::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == DsFront) DsFront = nullptr;
  if (AComponent == DsBack) DsBack = nullptr;
}

// ---- old objects ----

VN_PUBLISHED(TDrawObjectVer1) {}

VN_PUBLISHED(TDORectVer1) {
  // The old format stores four edges rather than a position and a size. SetRect makes the
  // conversion.
  p.Integer("Left", &TDORectVer1::RLeft, &TDORectVer1::RLeft);
  p.Integer("Top", &TDORectVer1::RTop, &TDORectVer1::RTop);
  p.Integer("Right", &TDORectVer1::RRight, &TDORectVer1::RRight);
  p.Integer("Bottom", &TDORectVer1::RBottom, &TDORectVer1::RBottom);
  p.Bool("FixRatio", &TDORectVer1::FixRatio, &TDORectVer1::FixRatio);
  p.Integer("MinWidth", &TDORectVer1::MinWidth, &TDORectVer1::MinWidth);
  p.Integer("MinHeight", &TDORectVer1::MinHeight, &TDORectVer1::MinHeight);
}

VN_PUBLISHED_AS(TDOExRectVer1, "TDOExRect") {
  p.Object("Pen", &TDOExRectVer1::Pen);
  p.Object("Brush", &TDOExRectVer1::Brush);
  p.Bool("Rounded", &TDOExRectVer1::Rounded, &TDOExRectVer1::Rounded);
}

// Pen and brush must exist before reading starts, since the stream fills them in place.
TDOExRectVer1::TDOExRectVer1(TComponent* AOwner)
    : TDORectVer1(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {}
TDOExRectVer1::~TDOExRectVer1() = default;

VN_PUBLISHED(TDOTextVer1) {
  p.Strings("Text", &TDOTextVer1::Text);
  p.Object("Font", &TDOTextVer1::Font);
  p.Integer("Align", &TDOTextVer1::Align, &TDOTextVer1::Align).Default(0);
  p.Bool("Vertical", &TDOTextVer1::Vertical, &TDOTextVer1::Vertical);
  p.Integer("CharSpacing", &TDOTextVer1::CharSpacing, &TDOTextVer1::CharSpacing);
  p.Integer("LineSpacing", &TDOTextVer1::LineSpacing, &TDOTextVer1::LineSpacing);
}

TDOTextVer1::TDOTextVer1(TComponent* AOwner)
    : TDORectVer1(AOwner), FText(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()) {}
TDOTextVer1::~TDOTextVer1() = default;

VN_PUBLISHED_AS(TMOTextVer1, "TMOText") {}

VN_PUBLISHED_AS(TMOFieldVer1, "TMOField") {
  p.String("FieldTitle", &TMOFieldVer1::FieldTitle, &TMOFieldVer1::FieldTitle);
  p.Integer("FieldNum", &TMOFieldVer1::FieldNum, &TMOFieldVer1::FieldNum);
  p.Bool("HanToZen", &TMOFieldVer1::HanToZen, &TMOFieldVer1::HanToZen);
  p.Bool("NumToKnj", &TMOFieldVer1::NumToKnj, &TMOFieldVer1::NumToKnj);
}

// Translates the field index of a first-version text into the current field number, which is the
// table value plus one: 0 gives 2, 2 gives 12 and 24 gives 56. The result 0 is the unbound case.
int32_t TMOFieldVer1::MapFieldNum(int32_t FieldNum) {
  static const int32_t table[25] = {1,  3,  11, 10, 13, 12, 5,  6,  7,  8,  9,  23, 24,
                                    25, 26, 27, 28, 29, 30, 32, 51, 52, 53, 54, 55};
  // A number the first version never wrote binds nothing.
  if (FieldNum < 0 || FieldNum >= 25) return 0;
  return table[FieldNum] + 1;
}

VN_PUBLISHED_AS(TDOLineVer1, "TDOLine") {
  p.Integer("StartX", &TDOLineVer1::StartX, &TDOLineVer1::StartX);
  p.Integer("StartY", &TDOLineVer1::StartY, &TDOLineVer1::StartY);
  p.Integer("EndX", &TDOLineVer1::EndX, &TDOLineVer1::EndX);
  p.Integer("EndY", &TDOLineVer1::EndY, &TDOLineVer1::EndY);
  p.Integer("LineColor", &TDOLineVer1::LineColor, &TDOLineVer1::LineColor).Idents(vn::ColorIdents());
  p.Integer("LineWidth", &TDOLineVer1::LineWidth, &TDOLineVer1::LineWidth);
}

VN_PUBLISHED_AS(TMOLineVer1, "TMOLine") {}

VN_PUBLISHED(TMaskPicture) {
  // The unusual capitals are part of the published name.
  p.Object("IMage", &TMaskPicture::Image);
  p.Object("Mask", &TMaskPicture::Mask);
  p.Bool("ReverseMask", &TMaskPicture::ReverseMask, &TMaskPicture::ReverseMask);
}

// Both pictures exist from the start but may stay empty; TMOPhotoVer1 tests them with HasPicture
// before combining them.
TMaskPicture::TMaskPicture() : FImage(std::make_unique<TPictureEx>()), FMask(std::make_unique<TPictureEx>()) {}

VN_PUBLISHED(TDOImageVer1) {
  p.Object("Picture", &TDOImageVer1::Picture);
  p.Bool("Transparent", &TDOImageVer1::Transparent, &TDOImageVer1::Transparent);
  p.Integer("MaskColor", &TDOImageVer1::MaskColor, &TDOImageVer1::MaskColor)
      .Idents(vn::ColorIdents())
      .Default(0xFFFFFF);
  p.Object("MaskPict", &TDOImageVer1::MaskPict);
}

TDOImageVer1::TDOImageVer1(TComponent* AOwner)
    : TDORectVer1(AOwner), FPicture(std::make_unique<TPictureEx>()), FMaskPict(std::make_unique<TPictureEx>()) {}

VN_PUBLISHED_AS(TMOIllustVer1, "TMOIllust") {}
VN_PUBLISHED_AS(TMOOnePointVer1, "TMOOnePoint") {}
VN_PUBLISHED_AS(TMOTitleVer1, "TMOTitle") {}
VN_PUBLISHED_AS(TMOCutImgVer1, "TMOCutImg") {}
VN_PUBLISHED_AS(TMOBackGrndVer1, "TMOBackGrnd") {}

VN_PUBLISHED_AS(TMODecoLineVer1, "TMODecoLine") {
  p.Object("vPic", &TMODecoLineVer1::VPic);
  p.Object("hPic", &TMODecoLineVer1::HPic);
  p.Bool("Vertical", &TMODecoLineVer1::Vertical, &TMODecoLineVer1::Vertical);
  p.Bool("Reverse", &TMODecoLineVer1::Reverse, &TMODecoLineVer1::Reverse);
}

TMODecoLineVer1::TMODecoLineVer1(TComponent* AOwner)
    : TDOImageVer1(AOwner), FVPic(std::make_unique<TPictureEx>()), FHPic(std::make_unique<TPictureEx>()) {}

VN_PUBLISHED_AS(TMOPhotoVer1, "TMOPhoto") {
  p.Object("FramePict", &TMOPhotoVer1::FramePict);
  p.Bool("TrimAuto", &TMOPhotoVer1::TrimAuto, &TMOPhotoVer1::TrimAuto).Default(true);
  p.Float("TrimLeft", &TMOPhotoVer1::TrimLeft, &TMOPhotoVer1::TrimLeft).Single();
  p.Float("TrimTop", &TMOPhotoVer1::TrimTop, &TMOPhotoVer1::TrimTop).Single();
  p.Float("TrimRight", &TMOPhotoVer1::TrimRight, &TMOPhotoVer1::TrimRight).Single();
  p.Float("TrimBottom", &TMOPhotoVer1::TrimBottom, &TMOPhotoVer1::TrimBottom).Single();
}

TMOPhotoVer1::TMOPhotoVer1(TComponent* AOwner)
    : TDOImageVer1(AOwner), FFramePict(std::make_unique<TMaskPicture>()) {}

// ---- what the old objects become ----

namespace {

// Turns edges into position and size, so Left 10 and Right 110 give a width of 100. It is a
// template because the current classes are used through their own setters.
template <class T>
void SetRect(T& Obj, const TRect& R) {
  Obj.SetLeft(R.Left);
  Obj.SetTop(R.Top);
  Obj.SetWidth(R.Right - R.Left);
  Obj.SetHeight(R.Bottom - R.Top);
}

// Shared by plain texts and profile fields. The result stays in a unique_ptr, so a field can still
// add its binding and nothing leaks if one of the setters fails.
std::unique_ptr<TLOTextVardelV3> MakeText(const TDOTextVer1& Old) {
  auto text = std::make_unique<TLOTextVardelV3>();
  text->SetText(Old.Text());
  text->SetFont(Old.Font());
  // The current text keeps its colour apart from the font, so the font's colour has to be set a
  // second time.
  TColorSpec color;
  color.SetColor(Old.Font().Color());
  text->SetTextColor(color);
  text->SetAlign(Old.Align);
  text->SetVertical(Old.Vertical);
  text->SetCharSpacing(Old.CharSpacing);
  text->SetLineSpacing(Old.LineSpacing);
  SetRect(*text, Old.ObjectRect());
  return text;
}

}  // namespace

TDrawObject* TDOExRectVer1::CreateCurrent() const {
  auto rect = std::make_unique<TLORect>();
  SetRect(*rect, ObjectRect());
  rect->SetFrameWidth(FPen->Width());
  rect->FrameColor().SetColor(FPen->Color());
  // An old rectangle expresses "no filling" through a clear brush, the current one through a flag.
  // The colour is carried over in both cases.
  rect->SetFillInside(FBrush->Style() != bsClear);
  rect->FillColor().SetColor(FBrush->Color());
  rect->SetRoundRect(Rounded);
  return rect.release();
}

TDrawObject* TDOTextVer1::CreateCurrent() const { return MakeText(*this).release(); }

TDrawObject* TMOFieldVer1::CreateCurrent() const {
  std::unique_ptr<TLOTextVardelV3> text = MakeText(*this);
  // The two character conversions are taken over for vertical text alone; horizontal text keeps
  // the defaults of the new object.
  if (Vertical) {
    text->SetHanToZen(HanToZen);
    text->SetNumToKnj(NumToKnj);
  }
  text->SetAddedText(FieldTitle);
  text->SetBaseText(Text().Count() > 0 ? Text()[0] : AnsiString());
  text->SetFieldNo(MapFieldNum(FieldNum));
  text->SetFieldType(TFieldType(0));
  return text.release();
}

TDrawObject* TDOLineVer1::CreateCurrent() const {
  auto line = std::make_unique<TLOLine>();
  line->SetStartPoint(TPoint{StartX, StartY});
  line->SetEndPoint(TPoint{EndX, EndY});
  TColorSpec color;
  color.SetColor(LineColor);
  line->SetLineColor(&color);
  line->SetLineWidth(LineWidth);
  return line.release();
}

TDrawObject* TDOImageVer1::CreateCurrent() const {
  auto image = std::make_unique<TLOImage>();
  SetRect(*image, ObjectRect());
  TPictureEx picture;
  CopyVersion1Picture(picture, *FPicture);
  image->SetPicture(&picture);
  // The old Transparent flag decides the image source: a transparent picture becomes a one-point
  // illustration, any other one counts as loaded from a file.
  image->SetImageSource(Transparent ? isOnePoint : isFile);
  return image.release();
}

// The background is disabled and not selectable, so it stays out of the way of the objects above
// it. The rectangle set here is provisional: when the label is read for a position on the paper,
// AdjustReadObjects sizes the background to the face.
TDrawObject* TMOBackGrndVer1::CreateCurrent() const {
  auto back = std::make_unique<TLOBackImage>();
  SetRect(*back, ObjectRect());
  CopyVersion1Picture(back->LegacyImage(), Picture());
  back->SetEnabled(false);
  back->SetSelectable(false);
  return back.release();
}

TDrawObject* TMODecoLineVer1::CreateCurrent() const {
  auto line = std::make_unique<TLODecoLine>();
  TPictureEx picture;
  // The horizontal picture is used for both directions, because the new line gets its direction
  // from its end points.
  CopyVersion1Picture(picture, *FHPic);
  line->SetImage(&picture);
  // This has to come before LineWidth is read, since the end points below depend on the width
  // fitted to the picture.
  FitDecoLineToImage(line.get());
  const int w = line->LineWidth();
  if (Vertical) {
    // The new line is placed by its centre line, the old one by the edge of its rectangle. With
    // RLeft 100 and a width of 21 the centre lies at 110. A vertical line runs from bottom to top.
    const int x = RLeft + w / 2;
    line->SetStartPoint({x, RBottom});
    line->SetEndPoint({x, RTop});
  } else {
    const int y = RTop + w / 2;
    line->SetStartPoint({RLeft, y});
    line->SetEndPoint({RRight, y});
  }
  return line.release();
}

namespace {

// A graphic object without content counts as no picture.
bool HasPicture(const TPicture& P) { return P.Graphic() && !P.Graphic()->Empty(); }

}  // namespace

// Builds the photo in three steps: copy both pictures, cut the hole into the frame where a mask
// exists, then translate the old trim into scale and offsets. The trim needs the size of the
// copied photo, so the copy comes first.
TDrawObject* TMOPhotoVer1::CreateCurrent() const {
  auto photo = std::make_unique<TLOFacePhoto>();
  SetRect(*photo, ObjectRect());
  CopyVersion1Picture(photo->Picture(), Picture());
  CopyVersion1Picture(photo->FramePicture(), FFramePict->Image());
  if (HasPicture(FFramePict->Image()) && HasPicture(MaskPict())) {
    // Where the mask is white the frame gets the hole colour, where it is black it stays.
    TBitmap& frame = EnsurePictureBitmap(photo->FramePicture());
    const vn::Dib mask = vn::layout::GraphicPixels(*MaskPict().Graphic());
    // Frame and mask may differ in size, so just their common area is treated and no pixel outside
    // either is touched.
    const int w = std::min(frame.Width(), mask.Width()), h = std::min(frame.Height(), mask.Height());
    // The comparison with white drops the top byte of the mask pixel, so an alpha value there
    // makes no difference. Grey pixels count as not white and leave the frame as it is.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((mask.PixelColor(x, y) & 0xFFFFFF) == 0xFFFFFF) frame.Canvas().SetPixels(x, y, TColor(0x607090));
  }
  const int pw = photo->Picture().Width(), ph = photo->Picture().Height();
  const int rw = RRight - RLeft, rh = RBottom - RTop;
  // A trim without extent (damage) keeps the whole picture.
  if (!TrimAuto && ph > 0 && TrimRight != TrimLeft && TrimBottom != TrimTop) {
    // The width the picture would have at the rectangle's height. A picture of 300 x 400 in a
    // rectangle 400 high gives 300; if the rectangle is 400 wide that is narrower, and the
    // horizontal trim decides the scale. The test for ph above keeps this division valid.
    const int a = MulDiv(rh, pw, ph);
    // The trim edges are fractions of the picture: 0.25 to 0.75 shows half of it, so the scale is
    // 1 / 0.5 = 2.
    photo->Scale = a < rw ? 1.0 / (double(TrimRight) - TrimLeft) : 1.0 / (double(TrimBottom) - TrimTop);
    // The offset is the distance from the middle of the trim to the middle of the picture. A trim
    // from 0.1 to 0.5 has its middle at 0.3 and gives 0.2; a centred trim gives 0.
    photo->OffsetY = 0.5 - (double(TrimTop) + TrimBottom) / 2;
    photo->OffsetX = 0.5 - (double(TrimLeft) + TrimRight) / 2;
  }
  return photo.release();
}

// ---- registration while reading ----

namespace {

// Registering and unregistering both use this one list, so a class added here is also removed
// again after reading.
std::initializer_list<const TClassInfo*> OldClasses() {
  // Copying an initializer_list does not copy its elements. The static object keeps the underlying
  // array alive, so the returned copy stays valid.
  static const std::initializer_list<const TClassInfo*> list = {
      &TVardelNestDataVer1::StaticClass(), &TDOExRectVer1::StaticClass(),   &TMOTextVer1::StaticClass(),
      &TMOFieldVer1::StaticClass(),        &TDOLineVer1::StaticClass(),     &TMOLineVer1::StaticClass(),
      &TMOIllustVer1::StaticClass(),       &TMOOnePointVer1::StaticClass(), &TMOTitleVer1::StaticClass(),
      &TMOCutImgVer1::StaticClass(),       &TMOBackGrndVer1::StaticClass(), &TMODecoLineVer1::StaticClass(),
      &TMOPhotoVer1::StaticClass()};
  return list;
}

// The cast needs a graphic derived from TBitmap, so this reader must be registered for such
// classes only.
void ReadDIB(TGraphic& G, TStream& S) { static_cast<TBitmap&>(G).LoadFromStream(S); }
void WriteDIB(const TGraphic& G, TStream& S) { static_cast<const TBitmap&>(G).SaveToStream(S); }

// Registers on construction, unregisters on destruction, also after a failure.
struct TOldClassScope {
  TOldClassScope() { RegisterVersion1Classes(); }
  ~TOldClassScope() { UnRegisterVersion1Classes(); }
};

}  // namespace

void RegisterVersion1Classes() {
  // The design surfaces in an old file are ordinary TDrawSite components, either under the
  // container or as the root, so this class must be known as well.
  RegisterClass(TDrawSite::StaticClass());
  RegisterClasses(OldClasses());
  RegisterPictureClass(TDIBitmap::StaticClass(), ReadDIB, WriteDIB);
}

void UnRegisterVersion1Classes() {
  // After this, pictures of the old class can no longer be read by name, which is why
  // CopyVersion1Picture replaces them.
  UnRegisterPictureClass(TDIBitmap::StaticClass());
  // The ancestors stay: they carry no old name.
  for (const TClassInfo* c : OldClasses()) UnRegisterClass(*c);
}

// ---- the converter ----

TVer1Converter::TVer1Converter() = default;
TVer1Converter::~TVer1Converter() = default;

// The file is open just during this call. What was read lives on in FRoot, so Convert does not
// need the file any more.
void TVer1Converter::LoadFromFile(const AnsiString& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

void TVer1Converter::LoadFromStream(TStream& Stream) {
  // Dropped first, so after a failed load the converter is empty and cannot convert the previous
  // document by mistake.
  FRoot.reset();
  // The old names are registered for the length of this function. Convert works on finished
  // objects and needs no registry.
  TOldClassScope scope;
  int32_t size = 0;
  // Packed and plain files are both accepted. For a plain one the header test must leave the
  // position where it was, because the resource header is read next from the same stream.
  if (ReadZLIBHeader(Stream, size)) {
    TMemoryStream unpacked;
    ZLIBDecompressStream(Stream, unpacked, size);
    unpacked.SetPosition(0);
    ReadResHeader(unpacked);
    FRoot.reset(ReadComponentFromStream(unpacked, nullptr));
  } else {
    ReadResHeader(Stream);
    FRoot.reset(ReadComponentFromStream(Stream, nullptr));
  }
}

namespace {

// Millimetres to 0.1 mm, halves to even.
int32_t Tenth(float Mm) { return static_cast<int32_t>(std::nearbyint(static_cast<double>(Mm) * 10.0)); }

// Gives access to the paper list: the shared database if there is one, otherwise a list loaded for
// this object and freed with it. Papers obtained through it must not be used after the source is
// gone.
class TPaperSource {
 public:
  TPaperSource() {
    if (vn::paper::PaperDatabase()) {
      FPapers = vn::paper::PaperDatabase();
    } else {
      FOwned = std::make_unique<TPapers>(AppExpandMacros("$(PaperInfo)"), true);
      FPapers = FOwned.get();
    }
  }
  TPapers& operator*() const { return *FPapers; }

 private:
  std::unique_ptr<TPapers> FOwned;
  TPapers* FPapers = nullptr;
};

// Gives the current name of a paper that has been renamed. The old names are compared without
// regard to case, but spacing and punctuation have to match. An unlisted name is returned
// unchanged, so papers that kept their name are still found.
AnsiString MapOldPaperName(const AnsiString& Name) {
  static const std::vector<AnsiString> oldNames = {
      "ﾋｻｺﾞ 名刺・ｶｰﾄﾞ光沢&ﾏｯﾄ(8面)  CJ600"_sj,    "ﾋｻｺﾞ ﾃﾞｻﾞｲﾝｼﾘｰｽﾞ名刺(8面)  DBC01～05"_sj,
      "ﾋｻｺﾞ 名刺・ｶｰﾄﾞ光沢&ﾏｯﾄ(10面)  CJ602"_sj,   "ﾋｻｺﾞ ｲﾝｸｼﾞｪｯﾄ名刺･ｶｰﾄﾞ CJ160/CJ560"_sj,
      "ﾋｻｺﾞ ｸﾗｯﾎﾟｶｰﾄﾞ名刺 BM101～108"_sj,          "ﾋｻｺﾞ ｲﾝｸｼﾞｪｯﾄ名刺･ｶｰﾄﾞ角丸 CJ161/CJ561"_sj,
      "ﾋｻｺﾞ ｸﾗｯﾎﾟｶｰﾄﾞ名刺 角丸 BM111～118"_sj,     "ｴｰﾜﾝ ｲﾉｱﾏﾙﾁｶｰﾄﾞ名刺ｻｲｽﾞ(10面) "_sj,
      "ｴｰﾜﾝ ｲﾉｱﾏﾙﾁｶｰﾄﾞ名刺ｻｲｽﾞ(8面)"_sj,           "ｴｰﾜﾝ OA印刷ｶｰﾄﾞ(8面) 31051"_sj,
      "AVERY Laser Business Cards(10面) L7417"_sj, "ｴﾚｺﾑ ﾌﾘｰｶｰﾄﾞ(10面) MT-450 Series"_sj,
      "ｴﾚｺﾑ ﾌﾘｰｶｰﾄﾞ(8面) MT-440 Series"_sj,        "花王 名刺用紙(10面) KJ NC 010"_sj,
      "ｺｸﾖ ﾃﾞｻﾞｲﾝｶｰﾄﾞ(10面) KJ-10～13"_sj,         "ｻﾝﾜｻﾌﾟﾗｲ 名刺ｶｰﾄﾞ(10面) JP-MC Series"_sj,
      "ﾅﾅｸﾘｴｲﾄ ｲﾝｸｼﾞｪｯﾄ用ｶｰﾄﾞ名刺ｻｲｽﾞ CJC-2"_sj,   "ﾅﾅｸﾘｴｲﾄ 貼る名刺光沢ﾗﾍﾞﾙ(10面） SCJN-2"_sj,
      "ﾅﾅｸﾘｴｲﾄ 貼る名刺光沢ﾗﾍﾞﾙ(8面） SCJN-4"_sj,  "ﾌﾟﾗｽ 名刺(10面) IT-125N"_sj,
      "ｱﾙﾌﾟｽ 名刺作成ｾｯﾄ(8面) MDS-BUCD"_sj,        "ｷﾔﾉﾝ BJ用名刺ｶｰﾄﾞ(10面) QBJM"_sj};
  // Entry i replaces entry i of the old names. Both lists need the same length and order, as the
  // loop below tests just the length of the old one.
  static const std::vector<AnsiString> newNames = {"ﾋｻｺﾞ名刺･ｶｰﾄﾞ光沢&ﾏｯﾄ(8面)CJ600"_sj,
                                                   "ﾋｻｺﾞﾃﾞｻﾞｲﾝｼﾘｰｽﾞ名刺(8面)DBC01～05"_sj,
                                                   "ﾋｻｺﾞ名刺･ｶｰﾄﾞ光沢&ﾏｯﾄ(10面）CJ602"_sj,
                                                   "ﾋｻｺﾞｲﾝｸｼﾞｪｯﾄ用名刺･ｶｰﾄﾞCJ160/CJ560"_sj,
                                                   "ﾋｻｺﾞｸﾗｯﾎﾟｶｰﾄﾞ名刺(10面)"_sj,
                                                   "ﾋｻｺﾞｲﾝｸｼﾞｪｯﾄ名刺･ｶｰﾄﾞ角丸CJ161/CJ561"_sj,
                                                   "ﾋｻｺﾞｸﾗｯﾎﾟｶｰﾄﾞ名刺角丸(10面)"_sj,
                                                   "ｴｰﾜﾝｲﾉｱﾏﾙﾁｶｰﾄﾞ名刺ｻｲｽﾞ(10面)"_sj,
                                                   "ｴｰﾜﾝｲﾉｱﾏﾙﾁｶｰﾄﾞ名刺ｻｲｽﾞ(8面)"_sj,
                                                   "ｴｰﾜﾝOA印刷ｶｰﾄﾞ(8面)"_sj,
                                                   "AVERY Laser Business Cards(10面)L7417"_sj,
                                                   "ｴﾚｺﾑﾌﾘｰｶｰﾄﾞ(10面)MT-A450Series"_sj,
                                                   "ｴﾚｺﾑﾌﾘｰｶｰﾄﾞ（8面)MT-A440Series"_sj,
                                                   "花王名刺用紙(10面)KJ NC 010"_sj,
                                                   "ｺｸﾖﾃﾞｻﾞｲﾝｶｰﾄﾞ(10面)KJ-10～13"_sj,
                                                   "ｻﾝﾜｻﾌﾟﾗｲ名刺ｶｰﾄﾞ(10面)JP-MC Series"_sj,
                                                   "ﾅﾅｸﾘｴｲﾄｶｰﾄﾞ名刺ｻｲｽﾞCJC-2/CLC-2"_sj,
                                                   "ﾅﾅｸﾘｴｲﾄ貼る名刺光沢ﾗﾍﾞﾙ(10面)SCJN-2"_sj,
                                                   "ﾅﾅｸﾘｴｲﾄ貼る名刺光沢ﾗﾍﾞﾙ(8面)SCJN-4"_sj,
                                                   "ﾌﾟﾗｽ名刺(10面）IT-125N"_sj,
                                                   "ｱﾙﾌﾟｽ名刺作成ｾｯﾄ(8面)MDS-BUCD"_sj,
                                                   "ｷﾔﾉﾝBJ用名刺ｶｰﾄﾞ(10面）QBJM"_sj};
  for (size_t i = 0; i < oldNames.size(); ++i)
    if (AnsiSameText(Name, oldNames[i])) return newNames[i];
  return Name;
}

// Gives the current sheet its paper. A paper known by name is preferred to the stored
// measurements; an unknown one is rebuilt from them. Without old paper data the default paper from
// the settings is used.
void SetOldPaper(TLabelData& Doc, const TLPLabelVer1* Old) {
  TPaperSource source;
  TPapers& papers = *source;
  if (Old) {
    const int index = papers.IndexOfPaper(MapOldPaperName(Old->PaperName));
    if (index >= 0) {
      Doc.SetPaperInfo(papers.GetPaper(index));
      return;
    }
    TMatrixPaperInfo paper;
    paper.SetPaperName(Old->PaperName);
    paper.SetWidth(Tenth(Old->PaperWidth));
    paper.SetHeight(Tenth(Old->PaperHeight));
    // The left image margin is applied to all four sides of the face.
    const int32_t margin = Tenth(Old->ImgLeft);
    paper.SetFaceMargin(margin);
    // The old label size includes the margin, the new face size does not. A label 91 mm wide with
    // a margin of 2 mm gives 910 - 40 = 870.
    paper.SetFaceWidth(Tenth(Old->LabelWidth) - 2 * margin);
    paper.SetFaceHeight(Tenth(Old->LabelHeight) - 2 * margin);
    // The face starts inside the label, so the offset grows by one margin: 14 mm becomes 140 + 20
    // = 160.
    paper.SetLeftOffset(Tenth(Old->LeftMargin) + margin);
    paper.SetTopOffset(Tenth(Old->TopMargin) + margin);
    // The gap gains the margins of two neighbouring labels. For a 3 mm gap it is 30 + 40 = 70, and
    // 870 + 70 = 940 equals the old 910 + 30, so the columns do not drift.
    paper.SetRightMargin(Tenth(Old->ColMargin) + 2 * margin);
    paper.SetBottomMargin(Tenth(Old->RowMargin) + 2 * margin);
    paper.SetFaceCountX(Old->ColCount);
    paper.SetFaceCountY(Old->RowCount);
    paper.SetReadOnly(Old->SystemInfo);
    Doc.SetPaperInfo(&paper);
    return;
  }
  int index = papers.IndexOfPaper(ReadSettingString("DefaultPaperName", ""));
  // A default paper that is no longer in the list is replaced by the first one.
  if (index < 0 || index >= papers.GetCount()) index = 0;
  // Index 0 is valid only if there is a paper at all, so this test has to come before the access
  // below.
  if (papers.GetCount() == 0) throw EListError("List index out of bounds (0)");
  Doc.SetPaperInfo(papers.GetPaper(index));
}

// The old paper data has no orientation, so it is deduced from the design: when one of face and
// site is taller than wide and the other is not, the paper is turned. A face of 870 x 510 with a
// site of 300 x 500 is such a case. A square counts as not tall.
void FixOrientation(TLabelData& Doc, const TDrawSite* Site) {
  TPaperInfo* paper = Doc.GetPaperInfo();
  if (!paper || !Site || paper->GetFaceCount() == 0) return;
  TRect r;
  paper->GetFaceBleedRect(0, r);
  const bool faceTall = (r.Right - r.Left) < (r.Bottom - r.Top);
  const bool siteTall = Site->Width() < Site->Height();
  if (faceTall != siteTall) paper->SetLandscape(!paper->Landscape());
}

// Converts the objects of one side and stores them at label position 0. A missing site writes
// nothing, while a site without usable objects stores a blank label.
void ConvertSite(TLabelData& Doc, TDrawSite* Site) {
  if (!Site) return;
  TOwnedDOList list;
  // Runs from the last component to the first; the order of the list decides the stacking, so the
  // direction matters.
  for (int i = Site->ComponentCount() - 1; i >= 0; --i) {
    auto* old = dynamic_cast<TDrawObjectVer1*>(Site->Components(i));
    // Cut images are left out on purpose here, as are components that are not old draw objects.
    if (!old || dynamic_cast<TMOCutImgVer1*>(old)) continue;
    // CreateCurrent hands over a new object, which is wrapped at once so that the list owns it.
    // The old one stays in FRoot.
    list.Add(std::unique_ptr<TDrawObject>(old->CreateCurrent()));
  }
  Doc.WriteLabelObjects(0, list.List());
}

// The order counts: the later calls act on the current sheet, so it is selected first, and
// FixOrientation needs the paper set by SetOldPaper.
void ConvertSheet(TLabelData& Doc, int SheetNo, const TLPLabelVer1* Paper, const AnsiString& Name,
                  TDrawSite* Site) {
  Doc.SetCurrentSheetNo(SheetNo);
  SetOldPaper(Doc, Paper);
  Doc.SetSheetName(Name);
  FixOrientation(Doc, Site);
  ConvertSite(Doc, Site);
}

}  // namespace

void TVer1Converter::Convert(TLabelData& Document) {
  if (auto* data = dynamic_cast<TVardelNestDataVer1*>(FRoot.get())) {
    ConvertProfile(Document, data->Profile());
    ConvertSheet(Document, 0, &data->Sheet(), "表面"_sj, data->DsFront);
    // FixOrientation may have turned the front's paper. Its result is noted before the back is
    // converted and restored after the return to sheet 0, so the work on the back does not decide
    // how the front lies.
    const bool landscape = Document.GetPaperInfo() && Document.GetPaperInfo()->Landscape();
    ConvertSheet(Document, 1, &data->Sheet(), "裏面"_sj, data->DsBack);
    Document.SetCurrentSheetNo(0);
    if (Document.GetPaperInfo()) Document.GetPaperInfo()->SetLandscape(landscape);
  } else if (auto* site = dynamic_cast<TDrawSite*>(FRoot.get())) {
    // A file holding a single site has no paper data and no profile. It becomes one sheet on the
    // default paper.
    ConvertSheet(Document, 0, nullptr, "表面"_sj, site);
  }
}
