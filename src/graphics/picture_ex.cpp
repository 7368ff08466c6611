#include "graphics/picture_ex.h"

#include "graphics/formats/picture_registry.h"
#include "platform/classes/filer.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/vcl/clipboard.h"
#include "graphics/formats/safe_bitmap.h"

VN_PUBLISHED(TPictureEx) {
  p.String("ImageID", &TPictureEx::ImageID, &TPictureEx::SetImageID);
  p.String("StorageID", &TPictureEx::StorageID, &TPictureEx::SetStorageID);
}

TPictureEx::TPictureEx() : FNotifier(std::make_unique<TChangeNotify>(this)) {}

TPictureEx::~TPictureEx() {
  FNotifier.reset();
  SetOnChange({});
}

void TPictureEx::Changed() {
  if (FChanging) return;
  FChanging = true;
  try {
    TPicture::Changed();
    if (FNotifier) FNotifier->Changed();
  } catch (...) {
    FChanging = false;
    throw;
  }
  FChanging = false;
}

// The first picture format on the clipboard that a registered graphic reads.
void TPictureEx::PasteFrom(TClipboard& Clipboard) {
  Clipboard.Open();
  try {
    for (uint16_t format : Clipboard.Formats()) {
      if (format != CF_BITMAP && format != CF_DIB && format != CF_ENHMETAFILE && format != CF_METAFILEPICT)
        continue;
      const TClassInfo* cls = FindClipboardFormat(format);
      if (!cls || !cls->CanCreate()) continue;
      std::unique_ptr<TPersistent> made(cls->Create());
      auto* graphic = dynamic_cast<TGraphic*>(made.get());
      if (!graphic) continue;
      const std::string data = Clipboard.GetAsBytes(format);
      graphic->LoadFromClipboardFormat(format, data.data(), data.size());
      made.release();
      SetGraphicOwned(std::unique_ptr<TGraphic>(graphic));
      break;
    }
  } catch (...) {
    Clipboard.Close();
    throw;
  }
  Clipboard.Close();
}

void TPictureEx::Assign(const TPersistent* Source) {
  if (auto* cb = dynamic_cast<const TClipboard*>(Source)) {
    PasteFrom(*const_cast<TClipboard*>(cb));
    return;
  }
  if (auto* ex = dynamic_cast<const TPictureEx*>(Source)) {
    FImageID = ex->FImageID;
    FStorageID = ex->FStorageID;
  }
  auto* pic = dynamic_cast<const TPicture*>(Source);
  if (!pic) {
    TPicture::Assign(Source);
    return;
  }
  TGraphic* mine = Graphic();
  const TGraphic* theirs = pic->Graphic();
  if (!mine && !theirs) return;
  // A graphic of the same class takes the copy in place, except a JPEG,
  // which always becomes a new graphic.
  if (mine && theirs && &mine->ClassType() == &theirs->ClassType() && !dynamic_cast<TJPEGImage*>(mine)) {
    if (mine != theirs) mine->Assign(theirs);
    return;
  }
  TPicture::Assign(Source);
}

void TPictureEx::DefineProperties(TFiler& Filer) {
  if (FResourceLoaded) return;
  Filer.DefineBinaryProperty(
      "Data",
      [this](TStream& s) {
        // One bad picture must not make the whole stream unreadable.
        try {
          ReadPictureData(*this, s);
        } catch (const EInvalidGraphic&) {
          SetGraphic(nullptr);
        } catch (const EReadError&) {
          SetGraphic(nullptr);
        }
      },
      [this](TStream& s) { WritePictureData(*this, s); }, Graphic() != nullptr);
}

void TPictureEx::SaveToStream(TStream& Stream) const { WritePictureData(*this, Stream); }

void TPictureEx::LoadFromStream(TStream& Stream) {
  try {
    ReadPictureData(*this, Stream);
  } catch (const EInvalidGraphic&) {
    SetGraphic(nullptr);
  }
}

template <class T>
T& TPictureEx::ReplaceSilently() {
  const bool was = FChanging;
  FChanging = true;
  try {
    SetGraphicOwned(std::make_unique<T>());
  } catch (...) {
    FChanging = was;
    throw;
  }
  FChanging = was;
  return static_cast<T&>(*Graphic());
}

TSafetyBitmap& TPictureEx::GetSafetyBitmap() {
  if (auto* b = dynamic_cast<TSafetyBitmap*>(Graphic())) return *b;
  return ReplaceSilently<TSafetyBitmap>();
}

TJPEGImage& TPictureEx::GetJPEGImage() {
  if (auto* j = dynamic_cast<TJPEGImage*>(Graphic())) return *j;
  return ReplaceSilently<TSafetyJPEGImage>();
}

TBitmap& EnsurePictureBitmap(TPicture& Picture) {
  if (auto* b = dynamic_cast<TBitmap*>(Picture.Graphic())) return *b;
  if (auto* ex = dynamic_cast<TPictureEx*>(&Picture)) return ex->GetSafetyBitmap();
  Picture.SetGraphicOwned(std::make_unique<TSafetyBitmap>());
  return static_cast<TBitmap&>(*Picture.Graphic());
}
