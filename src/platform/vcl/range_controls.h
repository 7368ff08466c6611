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
  void SetMin(int v);
  int Max() const;
  void SetMax(int v);
  int Position() const;
  void SetPosition(int v);
  int Frequency() const { return FFrequency; }
  void SetFrequency(int v);
  int PageSize() const;
  void SetPageSize(int v);
  int LineSize() const;
  void SetLineSize(int v);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation v);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark v);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle v);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent v) { FOnChange = std::move(v); }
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
  void SetKind(TScrollBarKind v);
  int Min() const;
  void SetMin(int v);
  int Max() const;
  void SetMax(int v);
  int Position() const;
  void SetPosition(int v);
  void SetParams(int position, int min, int max);
  int PageSize() const;
  void SetPageSize(int v);
  int SmallChange() const;
  void SetSmallChange(int v);
  int LargeChange() const;
  void SetLargeChange(int v);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent v) { FOnChange = std::move(v); }
  // The user's scrolling, before the position changes (the handler may change ScrollPos).
  const TScrollEvent& OnScroll() const { return FOnScroll; }
  void SetOnScroll(TScrollEvent v) { FOnScroll = std::move(v); }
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
  void SetMin(int v);
  int Max() const;
  void SetMax(int v);
  int Position() const;
  void SetPosition(int v);
  int Step() const { return FStep; }
  void SetStep(int v) { FStep = v; }
  void StepIt() { SetPosition(Position() + FStep); }
  void StepBy(int delta) { SetPosition(Position() + delta); }
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation v);
  QProgressBar* ProgressWidget() const;

 private:
  int FStep = 10;
  TProgressBarOrientation FOrientation = pbHorizontal;
};
