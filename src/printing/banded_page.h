#pragma once
// One region of a printer page, drawn either straight onto the printer
// canvas or in horizontal bands into 24-bit bitmaps of a chosen resolution,
// each stretched onto the printer when the next band starts. No band holds
// more than 5,242,880 pixels, whatever the region and the resolution.
#include <memory>
#include <vector>

#include "graphics/canvas_helpers.h"
#include "graphics/formats/safe_bitmap.h"

class TPrintPageBase {
 public:
  virtual ~TPrintPageBase() = default;
  // The canvas to draw the current band into.
  virtual TCanvas* GetCanvas() = 0;
  // Finishes the previous band and prepares the next; false when all are done.
  virtual bool NextBand() = 0;
  // When set, the band just drawn is combined with the page by AND (white
  // leaves the page as it is) instead of replacing it.
  bool AndMode = false;
  int BandCount() const { return FBandCount; }

 protected:
  std::unique_ptr<TSafetyBitmap> FBandBitmap;
  int FBandCount = 0;
  int FBandIndex = 0;
};

// A memory canvas on the current band bitmap that answers for the printer,
// its context at the band's resolution, so that whatever draws through a
// canvas of its own on that context still draws at the band's scale.
class TBandCanvas : public TMemoryCanvas {
 public:
  ~TBandCanvas() override;
  void SetBitmap(TBitmap* Value);

 protected:
  void CreateHandle() override;
  HBITMAP GetBitmap() override;

 private:
  void DropContext();
  TBitmap* FBitmap = nullptr;
  std::unique_ptr<vn::DeviceContext> FContext;
};

class TStretchPrintPage : public TPrintPageBase {
 public:
  struct TBand {
    int Width = 0, Height = 0;  // band pixels
    TRect Dest;                 // printer pixels, relative to the paper
  };
  // Rect: the region in printer pixels relative to the paper; Offset: where
  // the paper's corner lies in the printer's device pixels; DPI 0: the
  // printer's resolution.
  TStretchPrintPage(TCanvas* Canvas, const TRect& Rect, TPoint Offset, bool Banded, int DPI);
  // Writes the last band and gives the printer canvas its state back.
  ~TStretchPrintPage() override;

  TCanvas* GetCanvas() override;
  bool NextBand() override;
  const std::vector<TBand>& Bands() const { return FBands; }
  int DPI() const { return FDPI; }

 private:
  void WriteBand();
  TCanvas* FCanvas;
  int FSavedState = 0;
  TRect FRect;
  int FDPI = 0, FResX = 0, FResY = 0;
  std::vector<TBand> FBands;
  TBandCanvas FBandCanvas;
};
