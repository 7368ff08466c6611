#pragma once
// The timer component: OnTimer every Interval milliseconds while Enabled
// (and a handler is set), on the application's event loop; what the
// handler throws takes the application's exception route.
#include <memory>

#include "platform/classes/component.h"

class QTimer;

class TTimer : public TComponent {
  VN_CLASS(TTimer, TComponent)
 public:
  explicit TTimer(TComponent* owner = nullptr);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  unsigned Interval() const { return FInterval; }
  void SetInterval(unsigned value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value);

 protected:
  virtual void Timer();

 private:
  void Update();
  bool FEnabled = true;
  unsigned FInterval = 1000;
  TNotifyEvent FOnTimer;
  std::unique_ptr<QTimer> FTimer;
};
