/*
 * Reads the live input state, makes clicks by program and supplies cursors, all on top of Qt. A
 * click on a control is not delivered inside the call: it waits in an object that frees itself,
 * and a zero timer runs it from the event loop. Menu clicks, by contrast, run at once on the
 * caller's stack. For cursors, one helper builds an image from the skin resources and the other
 * finds a slot in the screen's table.
 */
#include "base/controls/input_helpers.h"

#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <optional>

#include "graphics/resource_images.h"
#include "graphics/skin_resources.h"
#include "platform/gdi/dib_qt.h"

TShiftState GetShiftState() {
  TShiftState s;
  // Without an application object there is no input state to ask for, so the set stays empty.
  if (!QGuiApplication::instance()) return s;
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

namespace {
// Watches the target until the posted click arrives, then frees itself.
class PostedClick : public TComponent {
 public:
  PostedClick(TWinControl* target, TPoint at) : FTarget(target), FAt(at) { FTarget->FreeNotification(this); }
  ~PostedClick() override {
    if (FTarget) FTarget->RemoveFreeNotification(this);
  }
  void Deliver() {
    if (FTarget) {
      FTarget->DispatchMouseDown(mbLeft, TShiftState{ssLeft}, FAt.X, FAt.Y, false);
      // Tested again because the press handler may free the control; Notification has then cleared
      // FTarget.
      if (FTarget) FTarget->DispatchMouseUp(mbLeft, TShiftState{}, FAt.X, FAt.Y);
    }
    // The object was made with new for this one delivery, so nothing may use it after this line.
    delete this;
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FTarget) FTarget = nullptr;
  }

 private:
  TWinControl* FTarget;
  TPoint FAt;
};
}  // namespace

void SimulateClick(TControl* Control) {
  if (!Control) return;
  auto* target = dynamic_cast<TWinControl*>(Control);
  TPoint at{0, 0};
  if (!target) {
    target = Control->Parent();
    // A control without a window is clicked through its parent: at Left 30, Top 12 the parent gets
    // the click at (30, 12).
    at = {Control->Left(), Control->Top()};
  }
  if (!target) return;
  auto* click = new PostedClick(target, at);
  QTimer::singleShot(0, [click] { click->Deliver(); });
}

bool ClickMenuItem(TMenuItem* Item) {
  if (!Item) return false;
  std::vector<TMenuItem*> path;
  for (TMenuItem* i = Item; i; i = i->Parent()) path.insert(path.begin(), i);
  for (TMenuItem* i : path) {
    // Ancestors clicked before a disabled item is met stay clicked; nothing is undone.
    if (!i->Enabled()) return false;
    i->Click();
  }
  return true;
}

int RegisterCursor(HCURSOR Handle) {
  const HCURSOR standard = Screen->Cursors(0);
  for (int slot = 255; slot >= 1; --slot)
    if (Screen->Cursors(slot) == standard) {
      Screen->SetCursors(slot, std::move(Handle));
      return slot;
    }
  return 0;
}

HCURSOR LoadSkinCursor(const AnsiString& Name) {
  const vn::graphics::skin::SkinEntry* e = vn::graphics::skin::FindSkinEntry(Name);
  // Entries of another type are refused, since the hot spot below is read as a cursor's.
  if (!e || AnsiString(e->Type) != "CURSOR") return nullptr;
  auto picture = [&](const AnsiString& resName) -> std::optional<vn::Dib> {
    try {
      TResStream data("", resName, TResId(AnsiString(e->Type)));
      std::string bytes(size_t(data.Size()), '\0');
      data.ReadBuffer(bytes.data(), int(bytes.size()));
      const QImage image =
          QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG");
      if (image.isNull()) return std::nullopt;
      return vn::DibFromImage(image.convertToFormat(QImage::Format_ARGB32));
    } catch (const Exception&) {
      return std::nullopt;
    }
  };
  std::optional<vn::Dib> once = picture(Name);
  // The normal picture is required, while a missing or wrongly sized double one just leaves
  // Image2x unset.
  if (!once) return nullptr;
  auto cursor = std::make_shared<TCursorImage>();
  cursor->Image = std::move(*once);
  cursor->HotX = e->HotX;
  cursor->HotY = e->HotY;
  // The double-size picture only where it is exactly twice the size.
  if (std::optional<vn::Dib> twice = picture(vn::graphics::skin::DoubleSizeName(Name));
      twice && twice->Width() == 2 * cursor->Image.Width() && twice->Height() == 2 * cursor->Image.Height())
    cursor->Image2x = std::make_shared<vn::Dib>(std::move(*twice));
  return cursor;
}
