#pragma once
// Controls over a range of integers: track bars, scroll bars and progress
// bars, on Qt's. OnChange fires for every change of Position, in code too;
// every position from Min to Max can be reached, whatever PageSize is.
#include "platform/vcl/std_controls.h"

class QSlider;
class QScrollBar;
class QProgressBar;

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };
enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;
enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TTrackBar : public TWinControl {
  VN_CLASS(TTrackBar, TWinControl)
 public:
  explicit TTrackBar(TComponent* owner = nullptr);
  int Min() const;
  void SetMin(int Value);
  int Max() const;
  void SetMax(int Value);
  int Position() const;
  void SetPosition(int Value);
  int Frequency() const { return FFrequency; }
  void SetFrequency(int Value);
  int PageSize() const;
  void SetPageSize(int Value);
  int LineSize() const;
  void SetLineSize(int Value);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation Value);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark Value);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  QSlider* SliderWidget() const;

 private:
  void ApplyTicks();
  int FFrequency = 1;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
  TNotifyEvent FOnChange;
};

class TScrollBar : public TWinControl {
  VN_CLASS(TScrollBar, TWinControl)
 public:
  explicit TScrollBar(TComponent* owner = nullptr);
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int Min() const;
  void SetMin(int Value);
  int Max() const;
  void SetMax(int Value);
  int Position() const;
  void SetPosition(int Value);
  void SetParams(int position, int min, int max);
  int PageSize() const;
  void SetPageSize(int Value);
  int SmallChange() const;
  void SetSmallChange(int Value);
  int LargeChange() const;
  void SetLargeChange(int Value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  // The user's scrolling, before the position changes (the handler may change ScrollPos).
  const TScrollEvent& OnScroll() const { return FOnScroll; }
  void SetOnScroll(TScrollEvent Value) { FOnScroll = std::move(Value); }
  QScrollBar* ScrollWidget() const;

 private:
  TScrollBarKind FKind = sbHorizontal;
  TNotifyEvent FOnChange;
  TScrollEvent FOnScroll;
};

class TProgressBar : public TWinControl {
  VN_CLASS(TProgressBar, TWinControl)
 public:
  explicit TProgressBar(TComponent* owner = nullptr);
  int Min() const;
  void SetMin(int Value);
  int Max() const;
  void SetMax(int Value);
  int Position() const;
  void SetPosition(int Value);
  int Step() const { return FStep; }
  void SetStep(int Value) { FStep = Value; }
  void StepIt() { SetPosition(Position() + FStep); }
  void StepBy(int delta) { SetPosition(Position() + delta); }
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation Value);
  QProgressBar* ProgressWidget() const;

 private:
  int FStep = 10;
  TProgressBarOrientation FOrientation = pbHorizontal;
};
