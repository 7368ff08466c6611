/*
 * Turns outside happenings into component events: files dropped on a widget, clipboard changes,
 * broadcasts and the first turn of the message loop. Each component owns the helper object that
 * listens for it, and the helper calls back into its owner, which then runs the user's handler.
 * Two drawing helpers for bitmaps and the dialog pattern stand apart from this.
 */
#include "base/controls/notifiers.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QTimer>
#include <QWidget>
#include <filesystem>

#include "base/controls/form_setup.h"
#include "base/path_utils.h"
#include "base/picture_utils.h"
#include "graphics/image_packs.h"
#include "platform/com/guid.h"
#include "platform/rtl/file_utils.h"
#include "platform/vcl/forms.h"

// Turns the target widget's drag and drop events into DropFiles.
class TDropFile::Filter : public QObject {
 public:
  explicit Filter(TDropFile* owner) : FOwner(owner) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      // Qt's enter and move events both derive from QDropEvent, so one cast serves for either.
      auto* d = static_cast<QDropEvent*>(e);
      if (!LocalPaths(d->mimeData()).empty()) {
        d->acceptProposedAction();
        // True ends the handling here, so the widget's own drag code does not see the event; a
        // drag without local files goes on to it.
        return true;
      }
    } else if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      const std::vector<AnsiString> paths = LocalPaths(d->mimeData());
      if (!paths.empty()) {
        d->acceptProposedAction();
        FOwner->DropFiles(paths);
        return true;
      }
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  static std::vector<AnsiString> LocalPaths(const QMimeData* data) {
    std::vector<AnsiString> paths;
    if (!data || !data->hasUrls()) return paths;
    // Web links and other remote addresses are skipped, and a drop of nothing else counts as no
    // files.
    for (const QUrl& url : data->urls())
      if (url.isLocalFile()) paths.push_back(vn::Utf8ToSjis(url.toLocalFile().toStdString()));
    return paths;
  }
  TDropFile* FOwner;
};

VN_PUBLISHED(TDropFile) {
  p.Bool("OneFileOnly", &TDropFile::OneFileOnly, &TDropFile::SetOneFileOnly);
  p.Bool("ExpandFolder", &TDropFile::ExpandFolder, &TDropFile::SetExpandFolder).Default(false);
}

TDropFile::TDropFile(TComponent* Owner)
    : TComponent(Owner), FFiles(std::make_unique<TStringList>()), FFilter(std::make_unique<Filter>(this)) {}

// Runs while FFilter still exists, so the filter can be taken off the widget before it is
// destroyed.
TDropFile::~TDropFile() { SetTarget(nullptr); }

void TDropFile::SetTarget(QWidget* Value) {
  if (Value == FTarget) return;
  if (FTarget) {
    FTarget->removeEventFilter(FFilter.get());
    FTarget->setAcceptDrops(false);
  }
  FTarget = Value;
  if (FTarget) {
    FTarget->setAcceptDrops(true);
    FTarget->installEventFilter(FFilter.get());
    // A target freed before the component leaves nothing behind.
    QObject::connect(FTarget, &QObject::destroyed, FFilter.get(), [this] { FTarget = nullptr; });
  }
}

void TDropFile::DropFiles(const std::vector<AnsiString>& Paths) {
  FFiles->Clear();
  FFileCount = int(Paths.size());
  // With three paths and OneFileOnly set, FFileCount is 3 but n is 1. A folder counts as one path,
  // however many files CollectFiles then adds for it.
  const std::size_t n = FOneFileOnly ? std::min<std::size_t>(1, Paths.size()) : Paths.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (FExpandFolder && DirectoryExists(Paths[i]))
      CollectFiles(*FFiles, Paths[i]);
    else
      FFiles->Add(Paths[i]);
  }
  if (OnDrop) OnDrop(this);
}

VN_PUBLISHED(TClipboardNotify) {}

TClipboardNotify::TClipboardNotify(TComponent* Owner) : TComponent(Owner) {}

TClipboardNotify::~TClipboardNotify() = default;

void TClipboardNotify::Loaded() {
  TComponent::Loaded();
  // A second call changes nothing, so the clipboard is not connected twice. Without an application
  // there is no clipboard to watch and Listening() stays false.
  if (FConnection || !QGuiApplication::instance()) return;
  // This object serves only as the connection's context: when it is destroyed with the component,
  // Qt drops the connection and the lambda's this is no longer used.
  FConnection = std::make_unique<QObject>();
  QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, FConnection.get(),
                   [this] { ClipboardChanged(); });
  // Joining the chain reports the current content at once.
  ClipboardChanged();
}

void TClipboardNotify::ClipboardChanged() {
  try {
    // The call usually comes from a Qt signal, and an exception must not pass through Qt's event
    // delivery.
    if (OnChange) OnChange(this);
  } catch (...) {
  }
}

VN_PUBLISHED(TBroadcastCatcher) {
  p.String("GUID", &TBroadcastCatcher::GUIDText, &TBroadcastCatcher::SetGUIDText);
}

TBroadcastCatcher::TBroadcastCatcher(TComponent* Owner)
    : TComponent(Owner), FListener(std::make_unique<TListener>([this](TObject* Sender, const GUID& Kind) {
        // The zero test matters when no valid kind is set: FKind is then zero and would otherwise
        // match a zero Kind.
        if (OnCatch && Kind == FKind && FKind != GUID{}) OnCatch(Sender);
      })) {}

TBroadcastCatcher::~TBroadcastCatcher() = default;

void TBroadcastCatcher::SetGUIDText(const AnsiString& Value) {
  if (Value == FGUID) return;
  FGUID = Value;
  // GUIDText keeps returning the text as given, even when it cannot be read and FKind falls back
  // to zero.
  FKind = TryStringToGUID(Value).value_or(GUID{});
}

void TBroadcastCatcher::ListenTo(IBroadcaster* Source) {
  if (Source) FListener->Attach(Source);
}

void StretchDrawBitmapPart(TCanvas& Canvas, const TRect& DestRect, TBitmap& Bitmap, const TRect& SrcRect) {
  StretchDrawPart(Canvas, DestRect, Bitmap, SrcRect);
}

void TileDialogPattern(TCanvas& Canvas, const TRect& Rect) {
  TImagePack* pack = DialogBackgroundPack();
  if (!pack || pack->IsInvalidIndex(0)) return;
  const int w = pack->GetImageWidth(0), h = pack->GetImageHeight(0);
  // A zero size would keep the loops below from advancing.
  if (w <= 0 || h <= 0) return;
  // The last tiles are not clipped here: a tile 64 wide in a Rect 100 wide is drawn at 0 and 64
  // and reaches 28 past the right edge.
  for (int y = Rect.Top; y < Rect.Bottom; y += h)
    for (int x = Rect.Left; x < Rect.Right; x += w) pack->Draw(Canvas, x, y, 0);
}

// A 1 x 1 control at the form's origin that takes the posted mouse release.
class TReadyNotifier::TCatcher : public TGraphicControl {
 public:
  TCatcher(TReadyNotifier* notifier, TComponent* owner) : TGraphicControl(owner), FNotifier(notifier) {
    SetBounds(0, 0, 1, 1);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!Enabled()) return;
    // Disabled before Ready runs, so a handler that pumps messages cannot set it off again.
    SetEnabled(false);  // no later mouse event reaches it
    if (FNotifier) FNotifier->Ready();
  }
  // Set to null by the notifier's destructor; a release after that does nothing.
  TReadyNotifier* FNotifier;
};

VN_PUBLISHED(TReadyNotifier) {}

TReadyNotifier::TReadyNotifier(TComponent* Owner) : TComponent(Owner) {
  if (ComponentState() & csDesigning) return;
  auto* form = dynamic_cast<TCustomForm*>(Owner);
  if (!form) return;
  // The notifier owns the catcher, and the form is only its parent.
  auto* catcher = new TCatcher(this, this);
  catcher->SetParent(form);
  // If the catcher goes first, Notification clears FCatcher and the destructor has no stale
  // pointer to write through.
  catcher->FreeNotification(this);
  FCatcher = catcher;
  // Posted, so it arrives after everything queued before it.
  QTimer::singleShot(0, form->Handle(), [catcher] { catcher->MouseUpMessage(mbRight, TShiftState{}, 0, 0); });
}

TReadyNotifier::~TReadyNotifier() {
  if (FCatcher) FCatcher->FNotifier = nullptr;
}

void TReadyNotifier::Notification(TComponent* Component, TOperation Operation) {
  TComponent::Notification(Component, Operation);
  if (Operation == opRemove && Component == FCatcher) FCatcher = nullptr;
}

void TReadyNotifier::Ready() {
  // Set before the handler runs, so Fired() is already true inside it, and is true even when no
  // handler is set.
  FFired = true;
  if (OnReady) OnReady(this);
}
