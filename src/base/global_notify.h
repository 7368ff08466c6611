#pragma once
// An application-events component that also hears the screen's active
// control and active form changes. OnActivate, OnDeactivate, OnMinimize,
// OnRestore and OnHint are the inherited application events.
#include <memory>

#include "base/change_notification.h"
#include "platform/vcl/application.h"

class TGlobalNotify : public TApplicationEvents {
 public:
  explicit TGlobalNotify(TComponent* AOwner = nullptr);
  ~TGlobalNotify() override;

  // A plain notify event: the application then waits for the next message.
  const TNotifyEvent& OnIdle() const { return FOnIdle; }
  void SetOnIdle(TNotifyEvent Value) { FOnIdle = std::move(Value); }
  const TNotifyEvent& OnActiveControlChange() const { return FOnActiveControlChange; }
  void SetOnActiveControlChange(TNotifyEvent Value) { FOnActiveControlChange = std::move(Value); }
  const TNotifyEvent& OnActiveFormChange() const { return FOnActiveFormChange; }
  void SetOnActiveFormChange(TNotifyEvent Value) { FOnActiveFormChange = std::move(Value); }

 private:
  void ScreenEvent(TObject* Sender, const GUID& Kind);
  std::unique_ptr<TListener> FListener;
  TNotifyEvent FOnIdle, FOnActiveControlChange, FOnActiveFormChange;
};
