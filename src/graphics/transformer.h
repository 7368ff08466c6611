#pragma once
// Point transformations applied to strokes in place: the rotation about a
// centre that turns figures and pictures, and the base of the distortions.
#include "graphics/vector_paths.h"

class TTransformer : public TPersistent {
  VN_CLASS(TTransformer, TPersistent)
 public:
  virtual void TransformStroke(TStroke& Stroke);
  virtual void TransformPoint(TPoint& P) = 0;
};

class TRotator : public TTransformer {
  VN_CLASS(TRotator, TTransformer)
 public:
  int Angle() const { return FAngle; }
  // Degrees; with Y growing downwards a positive angle turns clockwise.
  void SetAngle(int Value);
  void TransformPoint(TPoint& P) override;

  // The centre, set directly by the owner.
  int CX = 0, CY = 0;

 private:
  int FAngle = 0;
  long double FSin = 0, FCos = 1;
};
