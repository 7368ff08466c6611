/*
 * Keeps a QTimer in step with three conditions: enabled, an interval above zero and a handler set.
 * The setters store their value and go through Update, which stops the timer when a condition
 * fails and otherwise starts it, creating it on first need.
 */
#include "platform/vcl/timers.h"

#include <QTimer>

#include "platform/vcl/application.h"

VN_PUBLISHED(TTimer) {
  p.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  p.Integer(
       "Interval", [](const TTimer& t) { return static_cast<int>(t.Interval()); },
       [](TTimer& t, int v) { t.SetInterval(static_cast<unsigned>(std::max(0, v))); })
      .Default(1000);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() {
  FOnTimer = nullptr;
  FTimer.reset();
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  Update();
}

void TTimer::SetInterval(unsigned value) {
  if (value == FInterval) return;
  FInterval = value;
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  Update();
}

void TTimer::Update() {
  const bool run = FEnabled && FInterval > 0 && FOnTimer;
  if (!run) {
    if (FTimer) FTimer->stop();
    return;
  }
  vn::vcl::EnsureQtApplication();
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Timer(); });
  }
  // Starting a running timer restarts its count, so a new interval or handler begins a full
  // period. The cap keeps the unsigned interval within int.
  FTimer->start(static_cast<int>(std::min<unsigned>(FInterval, 0x7FFFFFFF)));
}

void TTimer::Timer() {
  if (!FOnTimer) return;
  TNotifyEvent handler = FOnTimer;  // the handler may free the timer
  handler(this);
}
