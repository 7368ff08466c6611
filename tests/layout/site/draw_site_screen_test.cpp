// The draw site on a window: it renders into the window's device pixels
// (twice as many at 200 %), while its layout, hit tests and grips stay in
// logical pixels. build/test-output/draw-site.png, and draw-site@2x.png from
// the second run at QT_SCALE_FACTOR=2 (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "layout/test_box.h"
#include "layout/text/text_object.h"
#include "platform/gdi/text_api.h"
#include "platform/vcl/forms.h"
#include "support/widget_test.h"

namespace {

// A box with a cosmetic line (pen width 0: one device pixel at any mapping)
// across its middle.
class TThinLineBox : public TTestBox {
 public:
  TThinLineBox(TComponent* owner, const TRect& r) : TTestBox(owner, r, clWhite) {}

 protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    TRect r;
    GetBoundsRect(r);
    c->Pen().SetColor(clBlack);
    c->Pen().SetWidth(0);
    c->Pen().SetStyle(psSolid);
    const int y = (r.Top + r.Bottom) / 2;
    c->MoveTo(r.Left, y);
    c->LineTo(r.Right, y);
  }
};

bool IsBlack(const QImage& img, int x, int y) { return img.pixelColor(x, y).lightness() < 80; }

// Of the aligned 2 x 2 blocks of device pixels in r that hold ink, the share
// whose four pixels differ: none for a picture scaled up from 1x.
double MixedBlockShare(const QImage& img, const QRect& r) {
  int ink = 0, mixed = 0;
  for (int y = r.top() & ~1; y + 1 <= r.bottom(); y += 2)
    for (int x = r.left() & ~1; x + 1 <= r.right(); x += 2) {
      const QRgb a = img.pixel(x, y), b = img.pixel(x + 1, y), c = img.pixel(x, y + 1),
                 d = img.pixel(x + 1, y + 1);
      if (qGray(a) > 200 && qGray(b) > 200 && qGray(c) > 200 && qGray(d) > 200) continue;
      ++ink;
      if (a != b || a != c || a != d) ++mixed;
    }
  return ink ? double(mixed) / ink : 0.0;
}

TEST(DrawSiteOnScreen, RendersAtDevicePixelsWithLogicalLayout) {
  vn::test::EnsureApp();
  InitializeLayoutModule();
  RegisterTestBox();
  vn::InstallCanvasText();
  for (const bool buffered : {false, true}) {
    SCOPED_TRACE(buffered ? "double-buffered" : "direct");
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetClientSize(260, 164);
    auto* site = new TDrawSite(&form);
    site->SetParent(&form);
    site->SetLeft(10);
    site->SetTop(10);
    site->Scaler()->SetUnitDPI(254);  // document units, as labels have them
    site->SetLogSize(635, 381);       // 240 x 144 logical pixels
    site->SetColor(clWhite);
    site->SetDoubleBuffered(buffered);

    auto* box = new TTestBox(site, Rect(40, 40, 150, 150), clBlue);
    site->AddObject(box);
    auto* line = new TThinLineBox(site, Rect(40, 300, 600, 340));
    site->AddObject(line);
    auto* text = new TLOText(site);
    TStringList lines;
    lines.Add("名刺とラベル Card"_sj);
    text->SetText(lines);
    text->Font().SetName("ＭＳ Ｐゴシック"_sj);
    text->Font().SetSize(13);
    text->SetObjectRect(Rect(200, 40, 600, 200));
    text->SetAutoSize(true);
    site->AddObject(text);

    form.Show();
    const QImage shot = vn::test::Grab(site->Handle());
    const int r = shot.devicePixelRatio() > 1.5 ? 2 : 1;
    if (buffered) vn::test::SavePicture(shot, r == 2 ? "draw-site@2x" : "draw-site");
    ASSERT_EQ(site->BoundsRect(), Rect(10, 10, 250, 154));
    ASSERT_EQ(shot.width(), 240 * r);
    ASSERT_EQ(shot.height(), 144 * r);

    // Objects land at their logical place times r.
    const TRect b = box->BoundsRect();
    EXPECT_EQ(shot.pixelColor((b.Left + b.Right) / 2 * r, (b.Top + b.Bottom) / 2 * r), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor((b.Right + 4) * r, (b.Top + b.Bottom) / 2 * r), QColor(Qt::white));
    // The cosmetic line and the site's frame are one device pixel wide.
    const TRect l = line->BoundsRect();
    int rows = 0;
    for (int y = l.Top * r; y < l.Bottom * r; ++y) rows += IsBlack(shot, (l.Left + l.Right) / 2 * r, y);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(IsBlack(shot, 0, 72 * r));
    EXPECT_FALSE(IsBlack(shot, 1, 72 * r));
    EXPECT_TRUE(IsBlack(shot, 240 * r - 1, 72 * r));
    EXPECT_FALSE(IsBlack(shot, 240 * r - 2, 72 * r));
    // The text has ink, drawn at device resolution rather than scaled up.
    const TRect t = text->BoundsRect();
    const QRect textArea(t.Left * r, t.Top * r, t.Width() * r, t.Height() * r);
    int inked = 0;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y)
      for (int x = textArea.left(); x <= textArea.right(); ++x) inked += IsBlack(shot, x, y);
    EXPECT_GT(inked, 50 * r * r);
    if (r == 2) {
      EXPECT_GT(MixedBlockShare(shot, textArea), 0.3);
    }

    // Hit tests and grips in logical pixels at every ratio.
    QTest::mouseClick(site->Handle(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
    vn::test::Settle();
    EXPECT_TRUE(box->Selected());
    bool gripAtCorner = false;
    for (int i = 0; i < site->ControlCount(); ++i)
      if (auto* p = dynamic_cast<TPivot*>(site->Controls(i))) {
        const TRect g = p->BoundsRect();
        gripAtCorner |= std::abs((g.Left + g.Right) / 2 - b.Left) <= 1 &&
                        std::abs((g.Top + g.Bottom) / 2 - b.Top) <= 1;
      }
    EXPECT_TRUE(gripAtCorner);
  }
}

}  // namespace
