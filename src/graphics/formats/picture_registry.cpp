/*
 * Keeps one process-wide table from class names to the functions that read and write a graphic's
 * data, guarded by a mutex. WritePictureData finds an entry through the graphic's class and its
 * ancestors, then stores name and data; ReadPictureData looks the name up, creates the object and
 * hands it to the entry's reader. Classes must be registered before either runs, which
 * InitializePictureFormats does along with the file and clipboard formats.
 */
#include "graphics/formats/picture_registry.h"

#include <algorithm>
#include <mutex>

#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/photo_cd.h"
#include "graphics/formats/png_image.h"
#include "graphics/formats/safe_bitmap.h"
#include "graphics/formats/stored_pictures.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/vcl/clipboard.h"
#include "platform/rtl/str_utils.h"

namespace {

struct Registry {
  std::mutex Lock;
  std::vector<TPictureClassEntry> Entries;
};

// Built on first use, so registration also works from static initializers, whatever their order.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

// Folds only ASCII a to z, by subtracting 32 ('p' 112 becomes 'P' 80), so the result does not
// depend on the locale; other bytes must match exactly.
bool SameName(const AnsiString& a, const AnsiString& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

void ReadSizedGraphic(TGraphic& g, TStream& s) {
  ReadSizedData(s, [&g](TStream& data) { g.LoadFromStream(data); });
}

void WriteSizedGraphic(const TGraphic& g, TStream& s) {
  WriteSizedData(s, [&g](TStream& data) { g.SaveToStream(data); });
}

// The raw form carries no count: the graphic's own loader must stop where its data end, or
// whatever follows in the stream is misread.
void ReadRawGraphic(TGraphic& g, TStream& s) { g.LoadFromStream(s); }
void WriteRawGraphic(const TGraphic& g, TStream& s) { g.SaveToStream(s); }

}  // namespace

void RegisterPictureClass(const TClassInfo& Class, std::function<void(TGraphic&, TStream&)> ReadData,
                          std::function<void(const TGraphic&, TStream&)> WriteData) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  TPictureClassEntry e{Class.ClassName(), &Class, std::move(ReadData), std::move(WriteData)};
  // A class whose name differs only in case takes over the existing slot, so lookup by name has
  // one possible answer.
  auto it = std::find_if(r.Entries.begin(), r.Entries.end(),
                         [&](const TPictureClassEntry& x) { return SameName(x.ClassName, e.ClassName); });
  if (it != r.Entries.end())
    *it = std::move(e);
  else
    r.Entries.push_back(std::move(e));
}

void UnRegisterPictureClass(const TClassInfo& Class) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  // Compares the class address, not the name: an entry that another class has since taken over
  // under the same name stays.
  std::erase_if(r.Entries, [&](const TPictureClassEntry& x) { return x.Class == &Class; });
}

// The result points into the table and outlives the lock. It holds only until the next
// registration or removal, which can move or overwrite entries.
const TPictureClassEntry* FindPictureClass(const AnsiString& ClassName) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  for (const TPictureClassEntry& e : r.Entries)
    if (SameName(e.ClassName, ClassName)) return &e;
  return nullptr;
}

const TPictureClassEntry* FindPictureWriter(const TClassInfo& Class) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.Lock);
  // Walking the ancestors in the outer loop makes the nearest class win over registration order: a
  // TPNGImage gets its own entry although TBitmap, its parent, was registered earlier.
  for (const TClassInfo* c = &Class; c; c = c->ClassParent())
    for (const TPictureClassEntry& e : r.Entries)
      if (e.Class == c) return &e;
  return nullptr;
}

void ReadSizedData(TStream& Stream, const std::function<void(TStream&)>& Reader) {
  int32_t size = 0;
  Stream.ReadBuffer(&size, 4);
  const int64_t start = Stream.Position();
  // Checked before memory is reserved, so a false count cannot cause a huge allocation. A count of
  // 100 with 60 bytes left raises here, as does a negative one.
  if (size < 0 || size > Stream.Size() - start) throw EReadError("Picture data are cut short");
  TMemoryStream data;
  data.SetSize(size);
  // Taking the whole block first moves the outer stream behind it, however much the reader uses
  // and even if it throws.
  if (size > 0) Stream.ReadBuffer(data.Memory(), size);
  data.SetPosition(0);
  // The outer stream is whole; data that end early inside are damaged data.
  try {
    Reader(data);
  } catch (const EReadError& e) {
    throw EInvalidGraphic(e.Message());
  }
}

void WriteSizedData(TStream& Stream, const std::function<void(TStream&)>& Writer) {
  // The count stands before the data but is known only afterwards, so the data are collected in
  // memory. If the writer fails, nothing has reached the stream.
  TMemoryStream data;
  Writer(data);
  if (data.Size() > INT32_MAX) throw EWriteError("Picture data too large");
  const int32_t size = static_cast<int32_t>(data.Size());
  Stream.WriteBuffer(&size, 4);
  if (size > 0) Stream.WriteBuffer(data.Memory(), size);
}

void WritePictureData(const TPicture& Picture, TStream& Stream) {
  const TGraphic* g = Picture.Graphic();
  if (!g) {
    const uint8_t zero = 0;
    Stream.WriteBuffer(&zero, 1);
    return;
  }
  const TPictureClassEntry* e = FindPictureWriter(g->ClassType());
  // Raised before the first byte goes out, so an unregistered class leaves no half-written
  // picture.
  if (!e) throw EInvalidGraphic("Unknown picture class " + g->ClassName());
  const AnsiString& name = g->ClassName();
  // The length has one byte, so a longer name is cut to 255 characters. Zero is left to mean an
  // empty picture.
  const uint8_t len = static_cast<uint8_t>(std::min<size_t>(name.size(), 255));
  Stream.WriteBuffer(&len, 1);
  Stream.WriteBuffer(name.data(), len);
  e->WriteData(*g, Stream);
}

void ReadPictureData(TPicture& Picture, TStream& Stream) {
  uint8_t len = 0;
  Stream.ReadBuffer(&len, 1);
  if (len == 0) {
    Picture.SetGraphic(nullptr);
    return;
  }
  AnsiString name(len, '\0');
  Stream.ReadBuffer(name.data(), len);
  const TPictureClassEntry* e = FindPictureClass(name);
  if (!e || !e->Class->CanCreate()) {
    Picture.SetGraphic(nullptr);
    throw EInvalidGraphic("Unknown picture class " + name);
  }
  // The new object stays owned here while its type is checked and its data are read, so a throw
  // destroys it.
  std::unique_ptr<TPersistent> made(e->Class->Create());
  auto* g = dynamic_cast<TGraphic*>(made.get());
  if (!g) throw EInvalidGraphic("Unknown picture class " + name);
  try {
    e->ReadData(*g, Stream);
  } catch (...) {
    // Whatever the reader throws, the picture ends up empty and the caller still gets the original
    // exception.
    Picture.SetGraphic(nullptr);
    throw;
  }
  // Both pointers name the same object; giving up the first before the second takes over avoids a
  // double delete.
  made.release();
  Picture.SetGraphicOwned(std::unique_ptr<TGraphic>(g));
}

namespace vn::graphics {

void InitializePictureFormats() {
  InitializeBitmapFormats();
  RegisterPictureClass(TBitmap::StaticClass(), ReadSizedGraphic, WriteSizedGraphic);
  RegisterPictureClass(TSafetyBitmap::StaticClass(), ReadSizedGraphic, WriteSizedGraphic);
  RegisterPictureClass(TPCDBitmap::StaticClass(), ReadSizedGraphic, WriteSizedGraphic);
  // These casts are unchecked. They hold because an entry is used for objects of its class or a
  // descendant, so register them only for classes derived from TJPEGImage.
  auto readJpeg = [](TGraphic& g, TStream& s) { static_cast<TJPEGImage&>(g).ReadData(s); };
  auto writeJpeg = [](const TGraphic& g, TStream& s) { static_cast<const TJPEGImage&>(g).WriteData(s); };
  RegisterPictureClass(StoredJPEGImageClass(), readJpeg, writeJpeg);
  RegisterPictureClass(TSafetyJPEGImage::StaticClass(), readJpeg, writeJpeg);
  // These three use the raw form, without a byte count. A PNG, for instance, ends at its own end
  // chunk.
  RegisterPictureClass(TPNGImage::StaticClass(), ReadRawGraphic, WriteRawGraphic);
  RegisterPictureClass(TMetafile::StaticClass(), ReadRawGraphic, WriteRawGraphic);
  RegisterPictureClass(TIcon::StaticClass(), ReadRawGraphic, WriteRawGraphic);

  // A .jpg or .jpeg file makes a checked JPEG picture.
  RegisterFileFormat("JPG", "JPEG Image", StoredJPEGImageClass());
  RegisterFileFormat("JPG", "JPEG Image", TSafetyJPEGImage::StaticClass());
  RegisterFileFormat("JPEG", "JPEG Image", TSafetyJPEGImage::StaticClass());
  RegisterFileFormat("PNG", "Portable Network Graphics", TPNGImage::StaticClass());
  RegisterFileFormat("EMF", "Enhanced Metafiles", TMetafile::StaticClass());
  RegisterFileFormat("WMF", "Metafiles", TMetafile::StaticClass());
  RegisterClipboardFormat(CF_ENHMETAFILE, TMetafile::StaticClass());
  RegisterClipboardFormat(CF_METAFILEPICT, TMetafile::StaticClass());
  RegisterFileFormat("ICO", "Icons", TIcon::StaticClass());
  RegisterFileFormat("PCD", "PCD Bitmaps", TPCDBitmap::StaticClass());
}

}  // namespace vn::graphics
