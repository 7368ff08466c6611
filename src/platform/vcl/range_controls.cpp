#include "platform/vcl/range_controls.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "platform/vcl/publish.h"
#include "platform/vcl/widget_link.h"

namespace {
const TEnumInfo TrackBarOrientationInfo{"TTrackBarOrientation", {"trHorizontal", "trVertical"}};
const TEnumInfo ScrollBarKindInfo{"TScrollBarKind", {"sbHorizontal", "sbVertical"}};
}  // namespace

// --- TTrackBar ------------------------------------------------------------------------

VN_PUBLISHED(TTrackBar) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Integer("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency).Default(1);
  p.Integer("LineSize", &TTrackBar::LineSize, &TTrackBar::SetLineSize).Default(1);
  p.Integer("Max", &TTrackBar::Max, &TTrackBar::SetMax).Default(10);
  p.Integer("Min", &TTrackBar::Min, &TTrackBar::SetMin).Default(0);
  p.Enum("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation, TrackBarOrientationInfo)
      .Default(trHorizontal);
  p.Integer("PageSize", &TTrackBar::PageSize, &TTrackBar::SetPageSize).Default(2);
  p.Integer("Position", &TTrackBar::Position, &TTrackBar::SetPosition).Default(0);
}

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 150, 45);
  SetTabStop(true);
  SetControlStyle(ControlStyle() & ~csClickEvents);
  auto* s = new QSlider(Qt::Horizontal);
  s->setRange(0, 10);
  s->setPageStep(2);
  s->setSingleStep(1);
  AdoptWidget(s);
  ApplyTicks();
  QObject::connect(s, &QSlider::valueChanged, s, [this](int) {
    if (FOnChange) FOnChange(this);
    vn::vcl::FreeDeviceContexts();
  });
}

QSlider* TTrackBar::SliderWidget() const { return qobject_cast<QSlider*>(WidgetHandle()); }

int TTrackBar::Min() const { return SliderWidget()->minimum(); }
int TTrackBar::Max() const { return SliderWidget()->maximum(); }
int TTrackBar::Position() const { return SliderWidget()->value(); }
int TTrackBar::PageSize() const { return SliderWidget()->pageStep(); }
int TTrackBar::LineSize() const { return SliderWidget()->singleStep(); }
void TTrackBar::SetMin(int Value) { SliderWidget()->setMinimum(Value); }
void TTrackBar::SetMax(int Value) { SliderWidget()->setMaximum(Value); }
void TTrackBar::SetPosition(int Value) { SliderWidget()->setValue(Value); }
void TTrackBar::SetPageSize(int Value) { SliderWidget()->setPageStep(std::max(1, Value)); }
void TTrackBar::SetLineSize(int Value) { SliderWidget()->setSingleStep(std::max(1, Value)); }

void TTrackBar::SetFrequency(int Value) {
  FFrequency = std::max(1, Value);
  ApplyTicks();
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
  FOrientation = Value;
  SliderWidget()->setOrientation(Value == trHorizontal ? Qt::Horizontal : Qt::Vertical);
}

void TTrackBar::SetTickMarks(TTickMark Value) {
  FTickMarks = Value;
  ApplyTicks();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
  FTickStyle = Value;
  ApplyTicks();
}

void TTrackBar::ApplyTicks() {
  QSlider* s = SliderWidget();
  if (FTickStyle == tsNone) {
    s->setTickPosition(QSlider::NoTicks);
    return;
  }
  s->setTickInterval(FFrequency);
  s->setTickPosition(FTickMarks == tmBoth      ? QSlider::TicksBothSides
                     : FTickMarks == tmTopLeft ? QSlider::TicksAbove
                                               : QSlider::TicksBelow);
}

// --- TScrollBar -------------------------------------------------------------------------

VN_PUBLISHED(TScrollBar) {
  vn::vcl::PublishControl(p, vn::vcl::pubWinControl);
  p.Enum("Kind", &TScrollBar::Kind, &TScrollBar::SetKind, ScrollBarKindInfo).Default(sbHorizontal);
  p.Integer("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
  p.Integer("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
  p.Integer("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
  p.Integer("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize).Default(0);
  p.Integer("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
  p.Integer("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
}

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 17);
  SetTabStop(true);
  SetControlStyle(ControlStyle() & ~csClickEvents);
  auto* b = new QScrollBar(Qt::Horizontal);
  b->setRange(0, 100);
  b->setPageStep(1);
  AdoptWidget(b);
  QObject::connect(b, &QScrollBar::valueChanged, b, [this](int) {
    if (FOnChange) FOnChange(this);
    vn::vcl::FreeDeviceContexts();
  });
  QObject::connect(b, &QScrollBar::actionTriggered, b, [this](int action) {
    if (!FOnScroll) return;
    QScrollBar* bar = ScrollWidget();
    TScrollCode code = scPosition;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
      case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
      case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
      case QAbstractSlider::SliderToMinimum: code = scTop; break;
      case QAbstractSlider::SliderToMaximum: code = scBottom; break;
      case QAbstractSlider::SliderMove: code = scTrack; break;
      default: break;
    }
    // The position the action moves to; the handler may change it.
    int pos = bar->sliderPosition();
    FOnScroll(this, code, pos);
    bar->setSliderPosition(std::clamp(pos, bar->minimum(), bar->maximum()));
    vn::vcl::FreeDeviceContexts();
  });
}

QScrollBar* TScrollBar::ScrollWidget() const { return qobject_cast<QScrollBar*>(WidgetHandle()); }

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  ScrollWidget()->setOrientation(Value == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
  // The bar turns with its kind, as the desktop's does.
  SetBounds(Left(), Top(), Height(), Width());
}

int TScrollBar::Min() const { return ScrollWidget()->minimum(); }
int TScrollBar::Max() const { return ScrollWidget()->maximum(); }
int TScrollBar::Position() const { return ScrollWidget()->value(); }
int TScrollBar::PageSize() const { return ScrollWidget()->pageStep() > 1 ? ScrollWidget()->pageStep() : 0; }
int TScrollBar::SmallChange() const { return ScrollWidget()->singleStep(); }
int TScrollBar::LargeChange() const { return ScrollWidget()->pageStep(); }
void TScrollBar::SetMin(int Value) { ScrollWidget()->setMinimum(Value); }
void TScrollBar::SetMax(int Value) { ScrollWidget()->setMaximum(Value); }
void TScrollBar::SetPosition(int Value) { ScrollWidget()->setValue(Value); }
void TScrollBar::SetParams(int position, int min, int max) {
  ScrollWidget()->setRange(min, max);
  ScrollWidget()->setValue(position);
}
// The page size only sizes the thumb: the last position stays reachable.
void TScrollBar::SetPageSize(int Value) { ScrollWidget()->setPageStep(std::max(1, Value)); }
void TScrollBar::SetSmallChange(int Value) { ScrollWidget()->setSingleStep(std::max(1, Value)); }
void TScrollBar::SetLargeChange(int Value) { ScrollWidget()->setPageStep(std::max(1, Value)); }

// --- TProgressBar ----------------------------------------------------------------------

VN_PUBLISHED(TProgressBar) {
  vn::vcl::PublishControl(p, vn::vcl::pubControl);
  p.Integer("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  p.Integer("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  p.Integer("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  p.Integer("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 150, 16);
  auto* b = new QProgressBar;
  b->setRange(0, 100);
  b->setValue(0);
  b->setTextVisible(false);
  AdoptWidget(b);
}

QProgressBar* TProgressBar::ProgressWidget() const { return qobject_cast<QProgressBar*>(WidgetHandle()); }
int TProgressBar::Min() const { return ProgressWidget()->minimum(); }
int TProgressBar::Max() const { return ProgressWidget()->maximum(); }
int TProgressBar::Position() const { return std::max(ProgressWidget()->value(), Min()); }
void TProgressBar::SetMin(int Value) { ProgressWidget()->setMinimum(Value); }
void TProgressBar::SetMax(int Value) { ProgressWidget()->setMaximum(Value); }
void TProgressBar::SetPosition(int Value) { ProgressWidget()->setValue(std::clamp(Value, Min(), Max())); }
void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
  FOrientation = Value;
  ProgressWidget()->setOrientation(Value == pbHorizontal ? Qt::Horizontal : Qt::Vertical);
}
