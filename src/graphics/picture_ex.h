#pragma once
// The system's picture: a picture with two identifying strings, a change
// broadcaster, its own stream form ("Data": class name, then the graphic's
// data) and typed access to its graphic.
#include <memory>

#include "base/change_notification.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/safe_bitmap.h"

class TPictureEx : public TPicture {
  VN_CLASS(TPictureEx, TPicture)
 public:
  TPictureEx();
  ~TPictureEx() override;

  const AnsiString& ImageID() const { return FImageID; }
  void SetImageID(const AnsiString& Value) { FImageID = Value; }
  const AnsiString& StorageID() const { return FStorageID; }
  void SetStorageID(const AnsiString& Value) { FStorageID = Value; }
  // Set while the graphic came from a resource: component streams then
  // leave it out.
  bool ResourceLoaded() const { return FResourceLoaded; }
  void SetResourceLoaded(bool Value) { FResourceLoaded = Value; }

  // Listeners attach here; NK_Changed is sent with the picture as sender.
  TChangeNotify& Notifier() { return *FNotifier; }
  IBroadcaster* Broadcaster() { return FNotifier->AsBroadcaster(); }

  // From the clipboard object: pastes its first picture format a registered
  // graphic reads.
  void Assign(const TPersistent* Source) override;
  void Changed() override;
  void DefineProperties(TFiler& Filer) override;

  // The stream form, written in full even for a resource picture.
  void SaveToStream(TStream& Stream) const;
  // Data that cannot be decoded leave the stream behind them and the picture
  // empty; data cut short raise EReadError.
  void LoadFromStream(TStream& Stream);

  // The graphic as a safe bitmap / a JPEG picture; a graphic of another
  // class is replaced by an empty one without a change being announced.
  TSafetyBitmap& GetSafetyBitmap();
  TJPEGImage& GetJPEGImage();

 private:
  void PasteFrom(class TClipboard& Clipboard);
  template <class T>
  T& ReplaceSilently();
  std::unique_ptr<TChangeNotify> FNotifier;
  AnsiString FImageID, FStorageID;
  bool FChanging = false;
  bool FResourceLoaded = false;
};

// The picture's bitmap, making the graphic an empty safe bitmap first when it
// is no bitmap.
TBitmap& EnsurePictureBitmap(TPicture& Picture);
