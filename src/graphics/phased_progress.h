#pragma once
// Progress in nested phases: each open phase divides the current step of
// the phase around it, and the stack folds into one position 0..10000.
#include <vector>

#include "platform/vcl/range_controls.h"

class TPhasedProgressBase {
 public:
  TPhasedProgressBase();
  virtual ~TPhasedProgressBase() = default;

  virtual void SetPosition(int Value) = 0;
  virtual void SetRange(int Min, int Max, int Position) = 0;
  virtual void BeginPhase(int Min, int Max);
  virtual void EndPhase();

  void StepIt();
  void SetPhasePosition(int Value);
  void Update();
  int Depth() const { return FDepth; }

 protected:
  // Derived classes call this once they can show a range.
  void Start() { SetRange(0, 10000, 0); }

 private:
  int FDepth = 0;
  std::vector<int> FMin{0}, FMax{0}, FPos{0};
};

class TPhasedProgress : public TPhasedProgressBase {};

class TSTDPhasedProgress : public TPhasedProgress {
 public:
  // The bar is not owned.
  explicit TSTDPhasedProgress(TProgressBar* Bar) : FBar(Bar) { Start(); }
  void SetPosition(int Value) override;
  void SetRange(int Min, int Max, int Position) override;

 private:
  TProgressBar* FBar;
};
