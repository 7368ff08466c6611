#pragma once
// Small non-visual components the windows drop onto their forms: files
// dropped from the desktop, clipboard changes, broadcast notifications of
// one kind as an event; and the dialog pattern.
#include <memory>

#include "base/change_notification.h"
#include "platform/classes/component.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/string_list.h"

class QWidget;
class QObject;
class TImagePack;

// Accepts files dragged onto its target widget.
class TDropFile : public TComponent {
  VN_CLASS(TDropFile, TComponent)
 public:
  explicit TDropFile(TComponent* Owner = nullptr);
  ~TDropFile() override;

  // The widget that accepts drops (none: nothing is accepted).
  QWidget* Target() const { return FTarget; }
  void SetTarget(QWidget* Value);

  TStringList& Files() const { return *FFiles; }
  // The number of files of the last drop, before OneFileOnly is applied.
  int FileCount() const { return FFileCount; }
  bool OneFileOnly() const { return FOneFileOnly; }
  void SetOneFileOnly(bool Value) { FOneFileOnly = Value; }
  bool ExpandFolder() const { return FExpandFolder; }
  void SetExpandFolder(bool Value) { FExpandFolder = Value; }
  TNotifyEvent OnDrop;

  // A drop of these paths, as the target widget reports it.
  void DropFiles(const std::vector<AnsiString>& Paths);

 private:
  class Filter;
  std::unique_ptr<TStringList> FFiles;
  int FFileCount = 0;
  bool FOneFileOnly = false, FExpandFolder = false;
  QWidget* FTarget = nullptr;
  std::unique_ptr<Filter> FFilter;
};

// Reports every change of the system clipboard, and once when it starts
// listening (so that a paste command is set up at once).
class TClipboardNotify : public TComponent {
  VN_CLASS(TClipboardNotify, TComponent)
 public:
  explicit TClipboardNotify(TComponent* Owner = nullptr);
  ~TClipboardNotify() override;
  // Starts listening.
  void Loaded() override;
  bool Listening() const { return FConnection != nullptr; }
  TNotifyEvent OnChange;
  // A change: OnChange, whose exceptions go no further.
  void ClipboardChanged();

 private:
  std::unique_ptr<QObject> FConnection;
};

// Notifications of one kind from the broadcasters it listens to, as OnCatch
// with the broadcasting object as Sender.
class TBroadcastCatcher : public TComponent {
  VN_CLASS(TBroadcastCatcher, TComponent)
 public:
  explicit TBroadcastCatcher(TComponent* Owner = nullptr);
  ~TBroadcastCatcher() override;
  const AnsiString& GUIDText() const { return FGUID; }
  // Registry form; an empty or unreadable text is the zero kind, which no
  // notification has.
  void SetGUIDText(const AnsiString& Value);
  const GUID& Kind() const { return FKind; }
  void ListenTo(IBroadcaster* Source);
  TNotifyEvent OnCatch;

 private:
  AnsiString FGUID;
  GUID FKind{};
  std::unique_ptr<TListener> FListener;
};

// Draws the SrcRect part of Bitmap stretched into DestRect.
void StretchDrawBitmapPart(TCanvas& Canvas, const TRect& DestRect, TBitmap& Bitmap, const TRect& SrcRect);

// Tiles image 0 of the dialog background pack (set by the main window
// through SetDialogBackgroundPack) from Rect's top-left; nothing before then.
void TileDialogPattern(TCanvas& Canvas, const TRect& Rect);

// Fires OnReady once, when the message loop first serves its owner form
// (after everything queued before, typically once the form is shown). An
// owner that is not a form never fires.
class TReadyNotifier : public TComponent {
  VN_CLASS(TReadyNotifier, TComponent)
 public:
  explicit TReadyNotifier(TComponent* Owner = nullptr);
  ~TReadyNotifier() override;
  TNotifyEvent OnReady;
  bool Fired() const { return FFired; }

 protected:
  void Notification(TComponent* Component, TOperation Operation) override;

 private:
  class TCatcher;
  void Ready();
  TCatcher* FCatcher = nullptr;
  bool FFired = false;
};
