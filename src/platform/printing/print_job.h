#pragma once
// A job's pages as a PDF file: the device geometry a page setup gives (in
// device pixels of each axis, the origin at the printable area, as the
// platform's printer contexts have it) and the writer that draws pages
// through a painter in those pixels.
#include <memory>
#include <string>

#include "platform/printing/printer_driver.h"

class QPainter;

namespace vn::printing {

// Device pixels, in the job's orientation.
struct DeviceGeometry {
  int ResX = 300, ResY = 300;
  int PhysicalWidth = 0, PhysicalHeight = 0;
  int OffsetX = 0, OffsetY = 0;
  int HorzRes = 0, VertRes = 0;
};
DeviceGeometry GeometryOf(const PageSetup& setup);

class PdfJobWriter {
 public:
  // Starts the document in the (existing, empty) file with its first page.
  // With turnLandscape a landscape page is written on the portrait paper,
  // its content turned by 90 degrees anticlockwise. Raises EPrinter when
  // the file cannot be written.
  PdfJobWriter(const std::string& sysPath, const AnsiString& title, const PageSetup& setup, bool turnLandscape);
  ~PdfJobWriter();
  PdfJobWriter(const PdfJobWriter&) = delete;
  PdfJobWriter& operator=(const PdfJobWriter&) = delete;

  // Draws in device pixels of the geometry.
  QPainter* Painter();
  const DeviceGeometry& Geometry() const { return FGeometry; }
  void NewPage();
  // Ends the document and flushes it to the disk; EPrinter on a write failure.
  void Finish();

 private:
  struct Impl;
  void ApplyPageTransform();
  std::unique_ptr<Impl> FImpl;
  DeviceGeometry FGeometry;
};

}  // namespace vn::printing
