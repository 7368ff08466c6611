#pragma once
// The base of every object a user places on a label: interface reference
// count, do-not-print and blending, and the link of grips, ghosts and
// double-click editing to the designer list.
#include "layout/site/draw_objects.h"

// Set by the print preview while it paints: do-not-print objects are left out.
extern bool PrintRenderMode;
// PrintRenderMode, or a printer canvas.
bool IsPrintingCanvas(TCanvas* Canvas);

class TLabelObject : public TDrawObject {
  VN_CLASS(TLabelObject, TDrawObject)
 public:
  explicit TLabelObject(TComponent* AOwner = nullptr);
  ~TLabelObject() override;

  // The count starts at 1 and its owner frees the object: releases only count.
  int32_t _AddRef() override;
  int32_t _Release() override;
  int32_t RefCount() const { return FRefCount; }

  bool DontPrint() const { return FDontPrint; }
  // Broadcasts NK_DontPrintChanged, then Changed, when the value differs.
  void SetDontPrint(bool Value);
  int32_t BlendRatio() const { return FBlendRatio; }
  void SetBlendRatio(int32_t Value);
  bool BlendShade() const { return FBlendShade; }
  void SetBlendShade(bool Value);

  // Changed; bit 1 also invalidates, bit 2 also updates the control bounds.
  void Change(int Flags);
  // The property dialog: true when a designer handled it and it was confirmed.
  bool Edit();

  void CreatePivots() override;
  void StartGhost(int PivotIndex) override;
  void SetMovable(bool Value) override;
  void DrawTo(TCanvas* Canvas) override;

 protected:
  void AssignTo(TPersistent* Dest) const override;
  bool CMHitTest(TPoint clientPoint) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DoDblClick(TObject* Sender);

 private:
  int32_t FRefCount = 1;
  bool FDontPrint = false;
  int32_t FBlendRatio = 100;
  bool FBlendShade = false;
};

// The grip of layout objects: 6 pixels, black with a white frame.
class TLabelPivot : public TPivot {
  VN_CLASS(TLabelPivot, TPivot)
 public:
  explicit TLabelPivot(TComponent* AOwner = nullptr);
  TLabelPivot(TDrawObject* Target, TCursor Cursor, int PivotIndex);
  bool IsInverted() override { return false; }

 protected:
  void Paint() override;
  // The tools of a movable object's grip: a white outline around Fill. For
  // any other target it paints the plain grip and answers false.
  bool PrepareGripTools(TColor Fill);
};
