/*
 * Records, loads, plays and refuses EMF and WMF metafiles. The helpers build files from single
 * records: Bytes lays out numbers, Emr and Wmr wrap them as records, and EmfFile and WmfFile add
 * the header and the closing record. Played draws a graphic over white, and the tests compare
 * single pixels, mostly with a tolerance, against the same figure drawn directly or against the
 * picture of another program. Two tests need such a program and are skipped where it is not
 * installed. The others cover cropping, damaged input and the clipboard.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "graphics/formats/metafile_canvas.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/stored_pictures.h"
#include "graphics/image_filters.h"
#include "graphics/picture_ex.h"
#include "platform/vcl/clipboard.h"
#include "platform/gdi/dib_qt.h"
#include "platform/gdi/gdi_path.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/rtl/streams.h"
#include "support/widget_test.h"

namespace {

// Little-endian bytes, as the format descriptions lay them out.
struct Bytes {
  std::string s;
  // Low byte first; higher bits are dropped by the conversion to char. The comma expressions hand
  // back the object itself, so calls chain in file order.
  Bytes& u16(uint32_t v) { return s.push_back(char(v)), s.push_back(char(v >> 8)), *this; }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF), u16(v >> 16); }
  Bytes& i16(int v) { return u16(uint16_t(int16_t(v))); }
  Bytes& i32(int v) { return u32(uint32_t(v)); }
  Bytes& add(const Bytes& b) { return s += b.s, *this; }
};

// An EMF record: type, size, then the parameters.
Bytes Emr(uint32_t type, const Bytes& params) {
  Bytes r;
  // The size counts the 8 bytes of type and size too, so a record with one number is 12 bytes.
  // Nothing is padded: the parameters must fill whole 32-bit words themselves.
  r.u32(type).u32(uint32_t(8 + params.s.size())).add(params);
  return r;
}

// A whole EMF of w x h pixels (96 dpi) around records.
std::string EmfFile(int w, int h, const Bytes& records, uint16_t handles = 4) {
  Bytes eof = Emr(14, Bytes().u32(0).u32(16).u32(20));
  Bytes head;
  // 108 is the length of the header built here and must change with the fields below it, since the
  // first record starts where this size ends.
  head.u32(1).u32(108);
  head.i32(0).i32(0).i32(w - 1).i32(h - 1);                  // bounds
  // The division rounds down: 200 pixels give 5291, which is 199.97 pixels, so a width taken from
  // the frame has to be rounded.
  head.i32(0).i32(0).i32(w * 2540 / 96).i32(h * 2540 / 96);  // frame, 0.01 mm
  head.u32(0x464D4520).u32(0x10000);
  head.u32(uint32_t(108 + records.s.size() + eof.s.size())).u32(3);  // bytes, records (not checked)
  // The handle count covers the reserved slot 0, so the default of 4 allows objects 1 to 3.
  head.u16(handles).u16(0).u32(0).u32(0).u32(0);
  head.i32(9600).i32(9600).i32(2540).i32(2540);  // reference device: 96 dpi
  head.u32(0).u32(0).u32(0).i32(2540000).i32(2540000);
  return head.s + records.s + eof.s;
}

// A placeable WMF of the box (twips) around records.
std::string WmfFile(int right, int bottom, const Bytes& records, uint16_t objects) {
  Bytes p;
  // With 1440 units an inch, 15 units make a pixel at 96 dpi: a box 3000 wide is 200 pixels.
  p.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(right).i16(bottom).u16(1440).u32(0);
  uint16_t sum = 0;
  // The checksum is the exclusive or of the first ten 16-bit words, everything before the checksum
  // itself.
  for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(uint8_t(p.s[i]) | uint8_t(p.s[i + 1]) << 8);
  p.u16(sum);
  const uint32_t words = uint32_t(9 + records.s.size() / 2 + 3);
  Bytes h;
  h.u16(1).u16(9).u16(0x0300).u32(words).u16(objects).u32(64).u16(0);
  return p.s + h.s + records.s + Bytes().u32(3).u16(0).s;
}

// Unlike in an EMF record, the size comes first and counts 16-bit words, 3 of them for size and
// function; a rectangle with four numbers states 7.
Bytes Wmr(uint16_t function, const Bytes& params) {
  Bytes r;
  r.u32(uint32_t(3 + params.s.size() / 2)).u16(function).add(params);
  return r;
}

// The process number keeps test runs at the same time apart; calls within one run give the same
// folder, which creating again does not disturb.
std::filesystem::path TempDir() {
  auto dir = std::filesystem::temp_directory_path() / ("vn-metafile-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteFile(const std::filesystem::path& p, const std::string& data) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // another program reads it.
  std::ofstream(p, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

std::unique_ptr<TMetafile> LoadMetafile(const std::string& data) {
  auto m = std::make_unique<TMetafile>();
  TStringStream s(data);
  m->LoadFromStream(s);
  return m;
}

QImage ImageOf(const TBitmap& b) {
  // copy() makes a deep copy, so the image does not depend on the local bitmap data that the view
  // was made from.
  vn::Dib copy = b.Image();
  return vn::DibView(copy).copy();
}

// The metafile played into a white w x h bitmap.
QImage Played(TGraphic& g, int w, int h) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  // The ground is painted first because a metafile covers only the parts it draws on, and tests
  // check that the rest is still white.
  b.Canvas().Brush().SetColor(clWhite);
  b.Canvas().FillRect(Rect(0, 0, w, h));
  b.Canvas().StretchDraw(Rect(0, 0, w, h), &g);
  return ImageOf(b);
}

// Compares channel by channel; one channel beyond the tolerance is enough to fail. The tolerance
// absorbs small colour differences, while pure red, blue, lime and white are 255 apart in some
// channel.
bool Near(QColor a, QColor b, int tolerance = 60) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

class MetafileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vn::test::EnsureApp();
    vn::graphics::InitializePictureFormats();
  }
};

// The figure: fills, outlines, curves, a path, clipped parts, text and a bitmap.
void Figure(TCanvas& c) {
  // Takes any canvas, so the same calls can be recorded into a metafile and drawn straight into a
  // bitmap. The white ground also makes the recording cover its whole area.
  c.Brush().SetColor(clWhite);
  c.FillRect(Rect(0, 0, 200, 150));
  c.Pen().SetColor(clBlack);
  c.Pen().SetWidth(3);
  c.Brush().SetColor(clRed);
  c.Rectangle(Rect(10, 10, 90, 60));
  c.Brush().SetColor(clBlue);
  c.Ellipse(Rect(100, 10, 190, 70));
  c.Pen().SetWidth(1);
  c.Brush().SetColor(clLime);
  c.Polygon({{20, 140}, {60, 80}, {100, 140}});
  c.PolyBezier({{110, 140}, {130, 80}, {170, 80}, {190, 140}});
  // Between BeginPath and EndPath the lines build a path instead of being drawn; CloseFigure adds
  // the third side of the triangle.
  BeginPath(c.Handle());
  c.MoveTo(120, 100);
  c.LineTo(150, 100);
  c.LineTo(135, 130);
  CloseFigure(c.Handle());
  EndPath(c.Handle());
  c.Brush().SetColor(clFuchsia);
  // FillPath works on the handle and not through the canvas, so the new brush has to reach the
  // device context before it.
  c.RequiredState();
  FillPath(c.Handle());
  // The saved state lets RestoreDC take back the clip; without it the bitmap and the text below
  // would be cut off at x = 30.
  SaveDC(c.Handle());
  IntersectClipRect(c.Handle(), 0, 0, 30, 150);
  c.Brush().SetColor(clYellow);
  c.FillRect(Rect(0, 65, 60, 75));  // half of it shows
  RestoreDC(c.Handle(), -1);
  TBitmap checker;
  checker.SetPixelFormat(pf24bit);
  checker.SetSize(2, 2);
  checker.Canvas().SetPixels(0, 0, clBlack);
  checker.Canvas().SetPixels(1, 0, clWhite);
  checker.Canvas().SetPixels(0, 1, clWhite);
  checker.Canvas().SetPixels(1, 1, clBlack);
  c.StretchDraw(Rect(160, 100, 180, 120), &checker);
  c.Brush().SetStyle(bsClear);
  c.Font().SetColor(clNavy);
  c.Font().SetHeight(-14);
  c.TextOut(60, 62, "Ab");
}

TEST_F(MetafileTest, ARecordedFigureSavedAndLoadedDrawsAsTheFigureDrawnDirectly) {
  TMetafile recorded;
  recorded.SetWidth(200);
  recorded.SetHeight(150);
  {
    // Recording ends when the canvas is destroyed, so the block has to close before the metafile
    // is saved.
    TMetafileCanvas c(&recorded, nullptr);
    Figure(c);
  }
  const auto file = TempDir() / "figure.emf";
  recorded.SaveToFile(file.string());
  EXPECT_EQ(FindFileFormat(".emf"), &TMetafile::StaticClass());
  TMetafile loaded;
  loaded.LoadFromFile(file.string());
  EXPECT_EQ(loaded.Width(), 200);
  EXPECT_EQ(loaded.Height(), 150);

  TBitmap direct;
  direct.SetPixelFormat(pf24bit);
  direct.SetSize(200, 150);
  Figure(direct.Canvas());
  const QImage want = ImageOf(direct);
  const QImage got = Played(loaded, 200, 150);
  vn::test::SavePicture(got, "metafile-figure-played");
  vn::test::SavePicture(want, "metafile-figure-direct");
  // Fewer than 300 of the 30,000 pixels may differ by more than 48 in a channel, which leaves room
  // for edges but not for a lost box or ellipse.
  int differing = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) differing += !Near(got.pixelColor(x, y), want.pixelColor(x, y), 48);
  EXPECT_LT(differing, 200 * 150 / 100) << "pixels that differ beyond anti-aliasing";
  // The clip held inside the recording and ended with its RestoreDC.
  EXPECT_EQ(got.pixelColor(20, 70), QColor(Qt::yellow));
  EXPECT_EQ(got.pixelColor(45, 70), QColor(Qt::white));

  // Stretched to twice the size, the parts land twice as far.
  const QImage big = Played(loaded, 400, 300);
  // Half of each point gives the place in the figure: (50, 35) in the red box, (145, 40) in the
  // middle of the ellipse, (60, 125) in the green triangle.
  EXPECT_TRUE(Near(big.pixelColor(100, 70), Qt::red));
  EXPECT_TRUE(Near(big.pixelColor(290, 80), Qt::blue));
  EXPECT_TRUE(Near(big.pixelColor(120, 250), QColor(0, 255, 0)));
}

TEST_F(MetafileTest, ACropOfAMetafileIsAMetafileOfTheCrop) {
  TPicture source;
  auto m = std::make_unique<TMetafile>();
  m->SetWidth(200);
  m->SetHeight(150);
  {
    TMetafileCanvas c(m.get(), nullptr);
    Figure(c);
  }
  source.SetGraphicOwned(std::move(m));
  TClipFilter clip;
  // The crop is the ellipse's own box, 90 x 60, so its middle (45, 30) is the figure's (145, 40).
  // The red box ends near x = 90, left of the crop.
  clip.SetClipRect(Rect(100, 10, 190, 70));
  TPicture dest;
  TRect result;
  clip.Apply(&source, &dest, result);
  auto* crop = dynamic_cast<TMetafile*>(dest.Graphic());
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(result, Rect(0, 0, 90, 60));
  const QImage got = Played(*crop, 90, 60);
  EXPECT_TRUE(Near(got.pixelColor(45, 30), Qt::blue));
  EXPECT_TRUE(Near(got.pixelColor(2, 2), Qt::white)) << "outside the ellipse";
  // Nothing of the figure outside the crop: the red box lay left of it.
  for (int y = 0; y < 60; ++y) EXPECT_FALSE(Near(got.pixelColor(0, y), Qt::red, 30)) << y;
}

// Runs a command; false when it is missing or fails.
bool RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

TEST_F(MetafileTest, AWmfDrawsAsAnIndependentRendererDrawsIt) {
  if (!RunQuiet("command -v wmf2gd")) GTEST_SKIP() << "wmf2gd (libwmf-bin) is not installed";
  // Objects take the lowest free slot in the order they are made, so the pen is 0 and the brushes
  // 1 to 3; the select records rely on this. Origin, extent and rectangle stand in reverse order,
  // y before x, while polygon points keep x before y. The window is as large as the placeable box,
  // so 15 units make a pixel.
  Bytes r;
  r.add(Wmr(0x020B, Bytes().i16(0).i16(0)));                // window origin (y, x)
  r.add(Wmr(0x020C, Bytes().i16(1500).i16(3000)));          // window extent (y, x)
  r.add(Wmr(0x02FA, Bytes().u16(0).i16(0).i16(0).u32(0)));  // thin black pen -> 0
  r.add(Wmr(0x012D, Bytes().u16(0)));
  r.add(Wmr(0x02FC, Bytes().u16(0).u32(0x0000FF).u16(0)));  // red brush -> 1
  r.add(Wmr(0x012D, Bytes().u16(1)));
  r.add(Wmr(0x041B, Bytes().i16(1500).i16(1500).i16(0).i16(0)));  // rectangle (b, r, t, l)
  r.add(Wmr(0x02FC, Bytes().u16(0).u32(0xFF0000).u16(0)));        // blue brush -> 2
  r.add(Wmr(0x012D, Bytes().u16(2)));
  r.add(Wmr(0x0538, Bytes()
                        .u16(2)
                        .u16(4)
                        .u16(4)  // poly-polygon: two squares
                        .i16(1800)
                        .i16(300)
                        .i16(2200)
                        .i16(300)
                        .i16(2200)
                        .i16(700)
                        .i16(1800)
                        .i16(700)
                        .i16(2400)
                        .i16(300)
                        .i16(2800)
                        .i16(300)
                        .i16(2800)
                        .i16(700)
                        .i16(2400)
                        .i16(700)));
  r.add(Wmr(0x02FC, Bytes().u16(0).u32(0x00FF00).u16(0)));  // green brush -> 3
  r.add(Wmr(0x012D, Bytes().u16(3)));
  r.add(Wmr(0x0324, Bytes().u16(3).i16(1700).i16(1450).i16(2300).i16(1450).i16(2000).i16(1300)));
  const std::string wmf = WmfFile(3000, 1500, r, 4);
  const auto dir = TempDir();
  WriteFile(dir / "peer.wmf", wmf);
  ASSERT_TRUE(RunQuiet("wmf2gd -t png -o " + (dir / "peer.png").string() + " " + (dir / "peer.wmf").string()));
  QImage peer(QString::fromStdString((dir / "peer.png").string()));
  ASSERT_FALSE(peer.isNull());
  auto ours = LoadMetafile(wmf);
  EXPECT_FALSE(ours->Enhanced());
  EXPECT_EQ(ours->Width(), 200);
  EXPECT_EQ(ours->Height(), 100);
  // Played at the peer's size, so that one pixel position means the same place in both pictures.
  const QImage mine = Played(*ours, peer.width(), peer.height());
  vn::test::SavePicture(mine, "metafile-wmf-ours");
  vn::test::SavePicture(peer, "metafile-wmf-peer");
  // Marker points well inside the parts, as fractions of the picture (the
  // peer sizes its picture a little differently): red box, blue squares,
  // green triangle, the empty corner.
  const struct {
    double fx, fy;
  } markers[] = {{0.25, 0.5}, {0.1, 0.1}, {0.667, 0.333}, {0.867, 0.333}, {0.667, 0.94}, {0.95, 0.9}};
  for (const auto& m : markers) {
    const int x = int(m.fx * peer.width()), y = int(m.fy * peer.height());
    EXPECT_TRUE(Near(mine.pixelColor(x, y), peer.pixelColor(x, y)))
        << m.fx << "," << m.fy << " ours " << mine.pixelColor(x, y).name().toStdString() << " peer "
        << peer.pixelColor(x, y).name().toStdString();
  }
}

TEST_F(MetafileTest, AnEmfDrawsAsAnIndependentRendererDrawsIt) {
  if (!RunQuiet("command -v emf2svg-conv")) GTEST_SKIP() << "emf2svg-conv (emf2svg) is not installed";
  Bytes r;
  // The window of 1000 x 500 maps onto 200 x 100 pixels, so five units make a pixel: the ellipse
  // from 100 to 400 lands on pixels 20 to 80.
  r.add(Emr(17, Bytes().u32(8)));                              // SETMAPMODE anisotropic
  r.add(Emr(9, Bytes().i32(1000).i32(500)));                   // window extent
  r.add(Emr(11, Bytes().i32(200).i32(100)));                   // viewport extent
  r.add(Emr(37, Bytes().u32(0x80000008)));                     // stock NULL_PEN
  // An EMF record names its object index itself, unlike WMF, where the slot follows from the
  // order.
  r.add(Emr(39, Bytes().u32(1).u32(0).u32(0x0000FF).u32(0)));  // red brush
  r.add(Emr(37, Bytes().u32(1)));
  r.add(Emr(43, Bytes().i32(0).i32(0).i32(500).i32(500)));     // rectangle
  r.add(Emr(39, Bytes().u32(2).u32(0).u32(0xFF0000).u32(0)));  // blue brush
  r.add(Emr(37, Bytes().u32(2)));
  r.add(Emr(86, Bytes()
                    .i32(0)
                    .i32(0)
                    .i32(0)
                    .i32(0)
                    .u32(3)  // POLYGON16
                    .i16(600)
                    .i16(450)
                    .i16(950)
                    .i16(450)
                    .i16(775)
                    .i16(100)));
  r.add(Emr(39, Bytes().u32(3).u32(0).u32(0x00FF00).u32(0)));  // green brush
  r.add(Emr(37, Bytes().u32(3)));
  r.add(Emr(42, Bytes().i32(100).i32(100).i32(400).i32(400)));  // ellipse
  const std::string emf = EmfFile(200, 100, r);
  const auto dir = TempDir();
  WriteFile(dir / "peer.emf", emf);
  ASSERT_TRUE(RunQuiet("emf2svg-conv -i " + (dir / "peer.emf").string() + " -o " + (dir / "peer.svg").string()));
  QSvgRenderer svg(QString::fromStdString((dir / "peer.svg").string()));
  ASSERT_TRUE(svg.isValid());
  QImage peer(200, 100, QImage::Format_RGB32);
  peer.fill(Qt::white);
  {
    // The painter has to be finished before the image is saved and read.
    QPainter p(&peer);
    svg.render(&p);
  }
  vn::test::SavePicture(peer, "metafile-emf-peer");
  auto ours = LoadMetafile(emf);
  const QImage mine = Played(*ours, 200, 100);
  vn::test::SavePicture(mine, "metafile-emf-ours");
  // (25, 25) lies in the red box but 35 pixels from the ellipse's centre, outside its radius of
  // 30; (120, 20) is beside the blue triangle and stays empty.
  const struct { int x, y; } markers[] = {{5, 5}, {50, 50}, {155, 80}, {120, 20}, {190, 10}, {25, 25}};
  for (const auto& m : markers)
    EXPECT_TRUE(Near(mine.pixelColor(m.x, m.y), peer.pixelColor(m.x, m.y)))
        << m.x << "," << m.y << " ours " << mine.pixelColor(m.x, m.y).name().toStdString() << " peer "
        << peer.pixelColor(m.x, m.y).name().toStdString();
}

TEST_F(MetafileTest, DamagedMetafilesAreRefusedWithAClearError) {
  const Bytes ok = Emr(39, Bytes().u32(1).u32(0).u32(0xFF).u32(0));
  auto withRecord = [](const Bytes& r) { return EmfFile(10, 10, r); };
  Bytes dib;  // a 2 x 2, 24-bit header claiming far more pixels than follow
  // 30000 x 30000 pixels of 3 bytes would need 2.7 billion bytes, more than a signed 32-bit size
  // can hold.
  dib.u32(40).i32(30000).i32(30000).u16(1).u16(24).u32(0).u32(0).i32(0).i32(0).u32(0).u32(0);
  // STRETCHDIBITS of a 2 x 2 source at (0, 0) with the bitmap where the offsets say.
  auto StretchDib = [](uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, const Bytes& tail) {
    Bytes p;
    // With the 8-byte head and 72 bytes of parameters, the tail starts at 80. That is the offset
    // used by the case that carries a bitmap header; offsets count from the start of the record.
    for (int i = 0; i < 8; ++i) p.i32(0);
    p.i32(2).i32(2).u32(offBmi).u32(cbBmi).u32(offBits).u32(cbBits).u32(0).u32(0xCC0020).i32(2).i32(2);
    return Emr(81, p.add(tail));
  };
  // Some cases write type and size by hand, since Emr would put in the right size. A size of zero
  // would leave a reader that trusts it at the same record for ever, and 0x40000000 points of 4
  // bytes come to 2^32, which is 0 in 32-bit arithmetic.
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"header cut short", EmfFile(10, 10, ok).substr(0, 60)},
      {"header size beyond the data",
       [&] {
         std::string s = withRecord(ok);
         s[4] = char(0xF0), s[5] = char(0xFF);
         return s;
       }()},
      {"record of size zero", withRecord(Bytes().u32(39).u32(0).u32(0).u32(0))},
      {"record size not in whole words", withRecord(Bytes().u32(39).u32(10).u32(0).u32(0))},
      {"record beyond the end", withRecord(Bytes().u32(39).u32(0x7FFFFFF0).u32(0).u32(0))},
      {"polygon count beyond the record",
       withRecord(Emr(86, Bytes().i32(0).i32(0).i32(0).i32(0).u32(0x40000000)))},
      {"poly-polygon counts that do not add up",
       withRecord(
           Emr(91, Bytes().i32(0).i32(0).i32(0).i32(0).u32(1).u32(3).u32(4).i16(0).i16(0).i16(1).i16(1).i16(2).i16(
                       2)))},
      {"poly-polygon with more polygons than the record holds",
       withRecord(Emr(91, Bytes().i32(0).i32(0).i32(0).i32(0).u32(0x3FFFFFFF).u32(3)))},
      {"bitmap offsets beyond the record", withRecord(StretchDib(1000, 40, 2000, 16, Bytes()))},
      {"bitmap header claiming more pixels than follow",
       withRecord(StretchDib(80, 40, 120, 16, Bytes(dib).u32(0).u32(0).u32(0).u32(0)))},
      {"text longer than the record", withRecord(Emr(84, Bytes()
                                                             .i32(0)
                                                             .i32(0)
                                                             .i32(0)
                                                             .i32(0)
                                                             .u32(1)
                                                             .u32(0)
                                                             .u32(0)
                                                             .i32(0)
                                                             .i32(0)
                                                             .u32(100000)
                                                             .u32(76)
                                                             .u32(0)
                                                             .i32(0)
                                                             .i32(0)
                                                             .i32(0)
                                                             .i32(0)
                                                             .u32(0)))},
      {"object index out of range", withRecord(Emr(39, Bytes().u32(0x7FFFFFFF).u32(0).u32(0).u32(0)))},
      {"transform that is not a number",
       withRecord(Emr(35, Bytes().u32(0x7FC00000).u32(0).u32(0).u32(0x3F800000).u32(0).u32(0)))},
      {"WMF without its header", std::string(40, '\0')},
      {"WMF record beyond the end",
       WmfFile(100, 100, Bytes().u32(0x7FFF).u16(0x041B).i16(1).i16(1).i16(0).i16(0), 0)},
      {"WMF polygon count beyond the record", WmfFile(100, 100, Wmr(0x0324, Bytes().u16(500).i16(0).i16(0)), 0)},
      {"WMF text longer than the record", WmfFile(100, 100, Wmr(0x0521, Bytes().u16(400).i16(0).i16(0)), 0)},
      {"WMF bitmap cut short",
       WmfFile(100, 100,
               Wmr(0x0F43,
                   Bytes().u32(0xCC0020).u16(0).i16(2).i16(2).i16(0).i16(0).i16(2).i16(2).i16(0).i16(0).u32(40)),
               0)},
  };
  for (const auto& c : cases) {
    TMetafile m;
    TStringStream s(c.data);
    try {
      m.LoadFromStream(s);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_FALSE(std::string(e.Message()).empty()) << c.what;
    } catch (const EReadError&) {
      // cut short before the metafile's own checks: also refused
    }
    // A refused load leaves the object empty, with no part of the picture behind.
    EXPECT_TRUE(m.Empty()) << c.what;
  }
  // Unknown records are skipped by their size.
  auto fine = LoadMetafile(withRecord(Emr(0x1234, Bytes().u32(1).u32(2)).add(ok)));
  EXPECT_FALSE(fine->Empty());
}

TEST_F(MetafileTest, AMetafileOnTheClipboardPastesAsAMetafile) {
  Bytes r;
  r.add(Emr(39, Bytes().u32(1).u32(0).u32(0x0000FF).u32(0)));
  r.add(Emr(37, Bytes().u32(1)));
  r.add(Emr(43, Bytes().i32(0).i32(0).i32(20).i32(10)));
  const std::string emf = EmfFile(20, 10, r);
  // 300 x 150 twips are 20 x 10 pixels, the size of the EMF, so one width check serves both
  // formats.
  const std::string wmf = WmfFile(300, 150, Wmr(0x041B, Bytes().i16(150).i16(300).i16(0).i16(0)), 0);
  const struct {
    const char* mime;
    std::string data;
    bool enhanced;
  } cases[] = {{"image/emf", emf, true},
               {"image/x-emf", emf, true},
               {"image/wmf", wmf, false},
               {"image/x-wmf", wmf, false}};
  for (const auto& c : cases) {
    // setMimeData hands the object over to the clipboard, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(c.mime, QByteArray(c.data.data(), int(c.data.size())));
    // Another program's bitmap rendering beside it: the metafile wins.
    data->setImageData(QImage(2, 2, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(data);
    TPictureEx picture;
    picture.Assign(Clipboard());
    auto* m = dynamic_cast<TMetafile*>(picture.Graphic());
    ASSERT_NE(m, nullptr) << c.mime;
    EXPECT_EQ(m->Enhanced(), c.enhanced) << c.mime;
    EXPECT_EQ(m->Width(), 20) << c.mime;
  }
  // What the program puts there goes out under the outside name too.
  Clipboard()->SetAsBytes(CF_ENHMETAFILE, emf);
  const QByteArray out = QGuiApplication::clipboard()->mimeData()->data("image/emf");
  EXPECT_EQ(std::string(out.constData(), size_t(out.size())), emf);
  // Leaves no data on the clipboard for a test that runs later.
  Clipboard()->Clear();
}

}  // namespace
