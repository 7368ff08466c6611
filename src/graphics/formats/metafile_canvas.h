#pragma once
// The canvas of a metafile: what is drawn on it is recorded as enhanced-
// metafile records, and freeing the canvas completes the metafile. Drawing
// through the canvas's context (text, pictures, other metafiles) is
// recorded the same way.
#include <memory>

#include "graphics/formats/stored_pictures.h"

namespace vn::emf {
class Recorder;
}

class TMetafileCanvas : public TCanvas {
  VN_CLASS(TMetafileCanvas, TCanvas)
 public:
  // Records into Metafile at its width and height (in pixels of a 96-dpi
  // reference device; Reference is accepted and not needed).
  TMetafileCanvas(TMetafile* Metafile, HDC Reference);
  ~TMetafileCanvas() override;

 private:
  TMetafile* FMetafile;
  std::unique_ptr<vn::emf::Recorder> FRecorder;
  std::unique_ptr<vn::DeviceContext> FDC;
};
