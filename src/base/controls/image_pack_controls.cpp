/*
 * Draws images of a pack in controls and cuts a pack's images out of one picture. A control
 * attaches a listener to its pack's broadcaster; a change notice leads to ImageChanged, which
 * repaints and in TImageEx also adapts the size, while a destroy notice drops the pointer. In the
 * grid pack a new picture first reloads its double-size partner and is then reported through
 * Changed. Drawing picks a cell by index and takes it from whichever of the two pictures suits the
 * size on the device.
 */
#include "base/controls/image_pack_controls.h"

#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "graphics/skin_resources.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/bars.h"

VN_PUBLISHED(TBitmapControl) {
  p.Component("ImagePack", &TBitmapControl::ImagePack, &TBitmapControl::SetImagePack);
}

TBitmapControl::TBitmapControl(TComponent* Owner)
    : TOriginalControl(Owner),
      FListener(std::make_unique<TListener>([this](TObject* s, const GUID& k) { ImagePackNotify(s, k); })) {}

// The listener goes first, so no notice can reach a control that is partly destroyed.
TBitmapControl::~TBitmapControl() { FListener.reset(); }

void TBitmapControl::SetImagePack(TImagePack* Value) {
  if (Value == FImagePack) return;
  // The old pack is left before the pointer changes, so the control listens to one pack at most.
  if (FImagePack) FListener->Detach(FImagePack->Broadcaster());
  FImagePack = Value;
  if (FImagePack) FListener->Attach(FImagePack->Broadcaster());
  ImageChanged();
}

void TBitmapControl::ImageChanged() { Invalidate(); }

void TBitmapControl::ImagePackNotify(TObject* Sender, const GUID& Kind) {
  if (!FImagePack || Sender != FImagePack) return;
  if (Kind == NK_ImagePackChanged) {
    ImageChanged();
  } else if (Kind == NK_Destroying) {
    FImagePack = nullptr;  // going away: no detaching
    Invalidate();
  }
}

VN_PUBLISHED(TFillImage) {
  p.Integer("ImageIndex", &TFillImage::ImageIndex, &TFillImage::SetImageIndex);
  p.Bool("FitHorizontal", &TFillImage::FitHorizontal, &TFillImage::SetFitHorizontal);
}

TFillImage::TFillImage(TComponent* Owner) : TBitmapControl(Owner) {}

void TFillImage::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  ImageChanged();
}

void TFillImage::SetFitHorizontal(bool Value) {
  if (Value == FFitHorizontal) return;
  FFitHorizontal = Value;
  ImageChanged();
}

// Tiles the image from the top left. With FitHorizontal there is a single row: an image of 40 x 20
// in a height of 10 shrinks to 20 x 10, and in a height of 30 it keeps its size and starts 5 down.
void TFillImage::DrawFill(TCanvas& Canvas) {
  const TRect r = ClientRect();
  Canvas.Brush().Assign(&Brush());
  if (!ValidImage(FImageIndex)) {
    Canvas.FillRect(r);
    return;
  }
  if (!RectVisible(Canvas.Handle(), r)) return;
  // The brush goes under the tiles, so it shows above and below a centred row and wherever the
  // image leaves pixels undrawn.
  Canvas.FillRect(r);
  TImagePack& pack = *ImagePack();
  int w = pack.GetImageWidth(FImageIndex), h = pack.GetImageHeight(FImageIndex);
  // The sizes are the steps of the loops below, which would never end with a step of zero.
  if (w < 1 || h < 1) return;
  int top = r.Top;
  if (FFitHorizontal) {
    const int rh = r.Height();
    if (rh < h) {
      w = w * rh / h;
      h = rh;
    } else {
      top += (rh - h) / 2;
    }
    if (w < 1 || h < 1) return;  // a tall, narrow image would never fill the row
  }
  for (; top < r.Bottom; top += h) {
    for (int left = r.Left; left < r.Right; left += w) {
      const TRect tile{left, top, left + w, top + h};
      // Tiles outside the clipping region are skipped, which saves work when only a small part is
      // repainted.
      if (RectVisible(Canvas.Handle(), tile)) pack.StretchDraw(Canvas, tile, FImageIndex);
    }
    if (FFitHorizontal) break;
  }
}

bool TFillImage::HasTransparentToolBar() const {
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* bar = dynamic_cast<TToolBar*>(Controls(i)); bar && bar->Transparent()) return true;
  return false;
}

void TFillImage::Paint() {
  if (!HasTransparentToolBar()) DrawFill(*Canvas());
}

bool TFillImage::EraseBackground(HDC DC) {
  if (!HasTransparentToolBar()) return TBitmapControl::EraseBackground(DC);
  const int saved = SaveDC(DC);
  TCanvas canvas;
  // The canvas only borrows the DC. Its handle is taken away before the DC state is restored, on
  // the error path as well, so the caller gets the DC back as it was.
  canvas.SetHandle(DC);
  try {
    DrawFill(canvas);
  } catch (...) {
    canvas.SetHandle(nullptr);
    RestoreDC(DC, saved);
    throw;
  }
  canvas.SetHandle(nullptr);
  RestoreDC(DC, saved);
  return true;
}

VN_PUBLISHED(TImageEx) {
  p.Integer("ImageIndex", &TImageEx::ImageIndex, &TImageEx::SetImageIndex);
  p.Bool("AutoSize", &TImageEx::AutoSize, &TImageEx::SetAutoSize).Default(false);
  p.Bool("KeepRatio", &TImageEx::KeepRatio, &TImageEx::SetKeepRatio).Default(true);
}

TImageEx::TImageEx(TComponent* Owner) : TBitmapControl(Owner) {}

void TImageEx::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  ImageChanged();
}

void TImageEx::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  UpdateAutoSize();
}

void TImageEx::SetKeepRatio(bool Value) {
  if (Value == FKeepRatio) return;
  FKeepRatio = Value;
  Invalidate();
}

void TImageEx::ImageChanged() {
  TBitmapControl::ImageChanged();
  UpdateAutoSize();
}

void TImageEx::Loaded() {
  TBitmapControl::Loaded();
  UpdateAutoSize();
}

void TImageEx::UpdateAutoSize() {
  // While loading, the index, pack and AutoSize may not all be set yet, so the size waits for the
  // call from Loaded. Without a valid image the present size stays.
  if (!FAutoSize || (ComponentState() & csLoading) || !ValidImage(FImageIndex)) return;
  SetBounds(Left(), Top(), ImagePack()->GetImageWidth(FImageIndex), ImagePack()->GetImageHeight(FImageIndex));
}

// Draws the image first, cuts its rectangle out of the clipping region and then fills what
// remains. The background is thus never painted under the image, which avoids flicker; RestoreDC
// brings the full region back.
void TImageEx::Paint() {
  TCanvas& c = *Canvas();
  c.Brush().Assign(&Brush());
  const TRect r = ClientRect();
  HDC dc = c.Handle();
  const int saved = SaveDC(dc);
  if (ImagePack()) {
    TImagePack& pack = *ImagePack();
    TRect d = r;
    if (FKeepRatio) d = FitRect(TRect{0, 0, pack.GetImageWidth(FImageIndex), pack.GetImageHeight(FImageIndex)}, r);
    if (!pack.IsInvalidIndex(FImageIndex) && RectVisible(dc, d)) {
      pack.StretchDraw(c, d, FImageIndex);
      ExcludeClipRect(dc, d.Left, d.Top, d.Right, d.Bottom);
    }
  }
  if (RectVisible(dc, r)) {
    RealizePalette(dc);
    c.FillRect(r);
  }
  RestoreDC(dc, saved);
}

VN_PUBLISHED(TMatrixImagePack) {
  p.Integer("CountCol", &TMatrixImagePack::CountCol, &TMatrixImagePack::SetCountCol).Default(1);
  p.Integer("CountRow", &TMatrixImagePack::CountRow, &TMatrixImagePack::SetCountRow).Default(1);
  p.Object("Image", &TMatrixImagePack::Image);
  p.Object("ImageLoader", &TMatrixImagePack::ImageLoader);
}

TMatrixImagePack::TMatrixImagePack(TComponent* Owner)
    : TImagePack(Owner),
      FImage(std::make_unique<TPictureEx>()),
      FDoubleImage(std::make_unique<TPictureEx>()),
      FImageLoader(std::make_unique<TResourceImageLoader>(FImage.get())) {
  FImage->SetOnChange([this](TObject*) { ImageChangedInternal(); });
}

// Members are destroyed in reverse order, so the double-size picture is gone before FImage; a late
// change event would reach for it.
TMatrixImagePack::~TMatrixImagePack() { FImage->SetOnChange(nullptr); }

void TMatrixImagePack::SetCountCol(int Value) {
  if (Value == FCountCol) return;
  FCountCol = Value;
  Changed();
}

void TMatrixImagePack::SetCountRow(int Value) {
  if (Value == FCountRow) return;
  FCountRow = Value;
  Changed();
}

void TMatrixImagePack::ImageChangedInternal() {
  LoadDoubleImage();
  Changed();
}

// Runs at every change of the picture and drops the old double first, so a double never outlives
// the picture it belongs to. A picture without a resource name and type gets none.
void TMatrixImagePack::LoadDoubleImage() {
  FDoubleImage->SetGraphic(nullptr);
  if (FImageLoader->ResName().empty() || FImageLoader->ResType().empty() || !FImage->Graphic()) return;
  TResourceImageLoader twice(FDoubleImage.get());
  twice.SetResFile(FImageLoader->ResFile());
  twice.SetResType(FImageLoader->ResType());
  twice.SetResName(vn::graphics::skin::DoubleSizeName(FImageLoader->ResName()));
  try {
    twice.LoadImage();
  } catch (const Exception&) {
    FDoubleImage->SetGraphic(nullptr);  // a pack without the double size draws the single one
  }
  // StretchDraw doubles the cell coordinates, which is right only for exactly twice the size: 100
  // x 50 needs 200 x 100.
  if (FDoubleImage->Width() != 2 * FImage->Width() || FDoubleImage->Height() != 2 * FImage->Height())
    FDoubleImage->SetGraphic(nullptr);
}

void TMatrixImagePack::Loaded() {
  TImagePack::Loaded();
  // Loading sets the picture, whose change event then fetches the double-size one.
  if ((ComponentState() & csDesigning) || FImageLoader->AutoLoad()) FImageLoader->LoadImage();
  FImageLoader->Ready = true;
}

bool TMatrixImagePack::IsInvalidIndex(int Index) {
  return TImagePack::IsInvalidIndex(Index) || !FImage->Graphic() || FImage->Graphic()->Empty();
}

// Leaves the rectangle empty for an index without a cell, which callers test for. With 3 columns
// index 4 is row 1, column 1.
void TMatrixImagePack::GetImageRect(int Index, TRect& Rect) {
  Rect = TRect{};
  if (IsInvalidIndex(Index) || FCountCol < 1 || FCountRow < 1) return;
  const int row = Index / FCountCol, col = Index % FCountCol;
  if (row >= FCountRow) return;
  const int w = FImage->Width(), h = FImage->Height();
  // Each edge is computed from the full width, so neighbouring cells share it even if the division
  // leaves a remainder: 3 columns in 100 pixels have edges at 0, 33, 67 and 100.
  Rect = TRect{MulDiv(col, w, FCountCol), MulDiv(row, h, FCountRow), MulDiv(col + 1, w, FCountCol),
               MulDiv(row + 1, h, FCountRow)};
}

void TMatrixImagePack::GetImage(TPicture* Picture, int Index) {
  Picture->SetGraphic(nullptr);
  TRect r;
  GetImageRect(Index, r);
  if (IsRectEmpty(r)) return;
  // A grid of one cell hands over the graphic as it is, without the conversion to 24 bits below.
  if (FCountCol == 1 && FCountRow == 1) {
    Picture->SetGraphic(FImage->Graphic());
    return;
  }
  TBitmap& b = Picture->Bitmap();
  b.SetPixelFormat(pf24bit);
  b.SetSize(r.Width(), r.Height());
  // The whole picture is drawn shifted up and left, so only the wanted cell falls inside the small
  // bitmap.
  b.Canvas().Draw(-r.Left, -r.Top, FImage->Graphic());
}

void TMatrixImagePack::StretchDraw(TCanvas& Canvas, const TRect& Rect, int Index) {
  TRect cell;
  GetImageRect(Index, cell);
  auto* single = dynamic_cast<TBitmap*>(FImage->Graphic());
  // Cells can be cut directly only from a bitmap; other graphics, and an empty cell, take the
  // inherited way.
  if (IsRectEmpty(cell) || !single) {
    TImagePack::StretchDraw(Canvas, Rect, Index);
    return;
  }
  // Where the device draws the cell at 1.5 times its size or more, the
  // double-size picture keeps it sharp.
  auto* twice = dynamic_cast<TBitmap*>(FDoubleImage->Graphic());
  const TRect device = Canvas.Handle()->ToDeviceRect(Rect);
  // Compares with 1.5 in whole numbers, and both directions must reach it: a cell 16 wide needs 24
  // device pixels, as 24 * 2 = 16 * 3. The absolute values allow for mirrored mappings.
  if (twice && std::abs(device.Width()) * 2 >= cell.Width() * 3 &&
      std::abs(device.Height()) * 2 >= cell.Height() * 3) {
    StretchDrawPart(Canvas, Rect, *twice, {cell.Left * 2, cell.Top * 2, cell.Right * 2, cell.Bottom * 2});
    return;
  }
  StretchDrawPart(Canvas, Rect, *single, cell);
}
