/*
 * Turns a page setup in points into device pixels, and draws a job's pages into a PDF whose
 * painter works in those same pixels. The constructor opens the file, starts the first page and
 * sets the painter's transform; each later page sets that transform again, and Finish ends the
 * drawing before it checks that the bytes reached the disk. GeometryOf and ApplyPageTransform must
 * agree on how the margins move in landscape, or the drawing would be shifted against the reported
 * printable area.
 */
#include "platform/printing/print_job.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <unistd.h>

#include <cmath>

#include "platform/rtl/format.h"
#include "platform/vcl/application.h"

namespace vn::printing {

namespace {
// The writer's own unit: fine enough that no device pixel loses precision.
constexpr int kWriterDpi = 2400;

int Px(double points, int dpi) { return int(std::lround(points * dpi / 72.0)); }
}  // namespace

// Margins of left 10, top 20, right 30 and bottom 40 become, in landscape, left 40, top 10, right
// 20 and bottom 30.
DeviceGeometry GeometryOf(const PageSetup& s) {
  double w = s.PaperWidth, h = s.PaperLength;
  double left = s.MarginLeft, top = s.MarginTop, right = s.MarginRight, bottom = s.MarginBottom;
  if (s.Landscape) {
    // The content turns anticlockwise: the portrait bottom becomes the left edge.
    std::swap(w, h);
    const double l = bottom, t = s.MarginLeft, r = s.MarginTop, b = s.MarginRight;
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  DeviceGeometry g;
  // At least one, because ApplyPageTransform divides by the resolution.
  g.ResX = std::max(1, s.ResX);
  g.ResY = std::max(1, s.ResY);
  g.PhysicalWidth = std::max(1, Px(w, g.ResX));
  g.PhysicalHeight = std::max(1, Px(h, g.ResY));
  g.OffsetX = Px(left, g.ResX);
  g.OffsetY = Px(top, g.ResY);
  // The difference is rounded once, in points, so it can be a pixel off the physical width less
  // the rounded margins. Margins wider than the paper still leave one pixel.
  g.HorzRes = std::max(1, Px(w - left - right, g.ResX));
  g.VertRes = std::max(1, Px(h - top - bottom, g.ResY));
  return g;
}

// Members are destroyed in reverse order: the painter goes before the writer it paints on, and the
// writer before the file it writes to.
struct PdfJobWriter::Impl {
  PageSetup Setup;
  bool Turn = false;
  QFile File;
  std::unique_ptr<QPdfWriter> Writer;
  QPainter Painter;
};

PdfJobWriter::PdfJobWriter(const std::string& sysPath, const AnsiString& title, const PageSetup& setup,
                           bool turnLandscape)
    : FImpl(std::make_unique<Impl>()), FGeometry(GeometryOf(setup)) {
  vn::vcl::EnsureQtApplication();
  Impl& d = *FImpl;
  d.Setup = setup;
  d.Turn = turnLandscape && setup.Landscape;
  d.File.setFileName(QString::fromStdString(sysPath));
  if (!d.File.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EPrinter(Format("PDF ファイル「%s」を作成できません。"_sj, {Utf8ToSjis(sysPath)}));
  d.Writer = std::make_unique<QPdfWriter>(&d.File);
  d.Writer->setResolution(kWriterDpi);
  d.Writer->setTitle(QString::fromStdString(SjisToUtf8(title)));
  d.Writer->setCreator(QStringLiteral("Valdernest"));
  const QPageSize size(QSizeF(setup.PaperWidth, setup.PaperLength), QPageSize::Point, QString(),
                       QPageSize::ExactMatch);
  // A turned page keeps the portrait paper; its content is rotated by ApplyPageTransform instead.
  QPageLayout layout(size, setup.Landscape && !d.Turn ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Point, QMarginsF(0, 0, 0, 0));
  // The origin stays at the paper's corner, so the margins come from the transform alone.
  layout.setMode(QPageLayout::FullPageMode);
  d.Writer->setPageLayout(layout);
  if (!d.Painter.begin(d.Writer.get()))
    throw EPrinter(Format("PDF ファイル「%s」を作成できません。"_sj, {Utf8ToSjis(sysPath)}));
  ApplyPageTransform();
}

PdfJobWriter::~PdfJobWriter() {
  if (FImpl->Painter.isActive()) FImpl->Painter.end();
}

// Maps device pixels, counted from the printable area, to writer units counted from the paper's
// corner. At 300 dpi a pixel is 8 units, and a left margin of 18 points is 600 units, so pixel 100
// lands at 1400.
void PdfJobWriter::ApplyPageTransform() {
  Impl& d = *FImpl;
  const double u = kWriterDpi / 72.0;
  double left = d.Setup.MarginLeft, top = d.Setup.MarginTop;
  if (d.Setup.Landscape) {
    left = d.Setup.MarginBottom;
    top = d.Setup.MarginLeft;
  }
  const QTransform device(double(kWriterDpi) / FGeometry.ResX, 0, 0, double(kWriterDpi) / FGeometry.ResY, left * u,
                          top * u);
  QTransform page;
  // Sends (x, y) to (y, paper length - x): the landscape origin falls on the portrait paper's
  // lower left corner and x runs up the sheet. In the product below, device is applied first and
  // this turn second.
  if (d.Turn) page = QTransform(0, -1, 1, 0, 0, d.Setup.PaperLength * u);
  d.Painter.setWorldTransform(device * page);
}

QPainter* PdfJobWriter::Painter() { return FImpl->Painter.isActive() ? &FImpl->Painter : nullptr; }

void PdfJobWriter::NewPage() {
  Impl& d = *FImpl;
  if (!d.Writer->newPage()) throw EPrinter("PDF のページを追加できません。"_sj);
  ApplyPageTransform();
}

void PdfJobWriter::Finish() {
  Impl& d = *FImpl;
  // Ending the painter writes out the rest of the document, so it has to come before the flush and
  // the sync.
  const bool ended = d.Painter.end();
  const bool flushed = d.File.flush() && ::fsync(d.File.handle()) == 0;
  const bool ok = ended && flushed && d.File.error() == QFileDevice::NoError;
  d.File.close();
  if (!ok)
    throw EPrinter(
        Format("PDF ファイル「%s」を書き込めません。"_sj, {Utf8ToSjis(d.File.fileName().toStdString())}));
}

}  // namespace vn::printing
