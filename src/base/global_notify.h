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
  void SetOnIdle(TNotifyEvent Handler) { FOnIdle = std::move(Handler); }
  const TNotifyEvent& OnActiveControlChange() const { return FOnActiveControlChange; }
  void SetOnActiveControlChange(TNotifyEvent Handler) { FOnActiveControlChange = std::move(Handler); }
  const TNotifyEvent& OnActiveFormChange() const { return FOnActiveFormChange; }
  void SetOnActiveFormChange(TNotifyEvent Handler) { FOnActiveFormChange = std::move(Handler); }

 private:
  void ScreenEvent(TObject* Sender, const GUID& Kind);
  std::unique_ptr<TListener> FListener;
  TNotifyEvent FOnIdle, FOnActiveControlChange, FOnActiveFormChange;
};
