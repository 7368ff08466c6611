#pragma once
// The screen: its size, work area, resolution and colour depth as the real
// screen reports them, the cursor of the whole program (crHourGlass while
// working) and the cursors registered by number, the forms and which form
// and control are active.
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/rtl/string_list.h"
#include "platform/vcl/controls.h"

class TCustomForm;
class QCursor;

// A cursor picture: 32-bit pixels with alpha (or a 24-bit one whose mask
// marks the transparent pixels white), and the hot spot.
struct TCursorImage {
  vn::Dib Image;
  std::shared_ptr<vn::Dib> Mask;  // optional 1 or 24-bit; white = transparent
  int HotX = 0, HotY = 0;         // in Image's pixels
  // Optional, twice Image's size with its own alpha: shown on screens of
  // ratio 1.5 and above, so the cursor is as sharp as the rest.
  std::shared_ptr<vn::Dib> Image2x;
};
using HCURSOR = std::shared_ptr<const TCursorImage>;
HCURSOR CreateCursorFromImage(const vn::Dib& image, int hotX, int hotY, const vn::Dib* mask = nullptr);

class TScreen : public TComponent {
  VN_CLASS(TScreen, TComponent)
 public:
  explicit TScreen(TComponent* owner = nullptr);
  ~TScreen() override;

  // The cursor over every window of the program; crDefault gives each
  // control its own again.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  // A cursor registered under a number (custom ones are positive).
  HCURSOR Cursors(int index) const;
  void SetCursors(int index, HCURSOR cursor);

  TCustomForm* ActiveForm() const { return FActiveForm; }
  TCustomForm* ActiveCustomForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  int FormCount() const { return static_cast<int>(FForms.size()); }
  TCustomForm* Forms(int index) const;
  int CustomFormCount() const { return FormCount(); }
  TCustomForm* CustomForms(int index) const { return Forms(index); }
  const TNotifyEvent& OnActiveControlChange() const { return FOnActiveControlChange; }
  void SetOnActiveControlChange(TNotifyEvent Value) { FOnActiveControlChange = std::move(Value); }
  const TNotifyEvent& OnActiveFormChange() const { return FOnActiveFormChange; }
  void SetOnActiveFormChange(TNotifyEvent Value) { FOnActiveFormChange = std::move(Value); }

  // The primary screen in logical pixels.
  int Width() const;
  int Height() const;
  TRect DesktopRect() const;
  TRect WorkAreaRect() const;
  int WorkAreaLeft() const { return WorkAreaRect().Left; }
  int WorkAreaTop() const { return WorkAreaRect().Top; }
  int WorkAreaWidth() const { return WorkAreaRect().Width(); }
  int WorkAreaHeight() const { return WorkAreaRect().Height(); }
  // The logical resolution the layout is made for (96), and what the
  // screen's device pixels give (96 x device pixel ratio).
  int PixelsPerInch() const;
  int DevicePixelsPerInch() const;
  double DevicePixelRatio() const;
  int ColorDepth() const;
  // Installed font names, sorted.
  TStrings& Fonts();
  TFont* HintFont() const { return FHintFont.get(); }
  TFont* MenuFont() const { return FMenuFont.get(); }

  // Used by the forms and the focus tracking.
  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void SetActiveForm(TCustomForm* Value);
  void SetActiveControl(TWinControl* Value);
  void ControlGoing(TControl* control);

 private:
  TCursor FCursor = crDefault;
  bool FOverride = false;
  std::map<int, HCURSOR> FCursors;
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TNotifyEvent FOnActiveControlChange, FOnActiveFormChange;
  std::unique_ptr<TStringList> FFonts;
  std::unique_ptr<TFont> FHintFont, FMenuFont;
};

// The one screen object of the process.
extern TScreen* const Screen;

namespace vn::vcl {
// The Qt cursor of a cursor number (registered ones included).
QCursor CursorForScreen(TCursor cursor);
// The same for a screen of that device pixel ratio.
QCursor CursorForScreen(TCursor cursor, double ratio);
}  // namespace vn::vcl
