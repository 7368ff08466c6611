/*
 * Drives the thumbnail window with generated pictures and checks its grid arithmetic, captions,
 * background loading and details view. A test attaches a MixedPictures to the fixture's source
 * pack, hands that pack to the browser and then asks browser->ImagePack for thumbnails, which come
 * back as placeholders until the loader has delivered. Delivery needs a running event loop, so the
 * waiting helpers pump events instead of sleeping. The handlers set by Attach read the pictures
 * object on each request, so its count and its Broken index can change between requests.
 */
#include "dialogs/pictures/thumbnail_browser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <fstream>

#include "dialogs/dialog_test_support.h"
#include "graphics/formats/jpeg_image.h"
#include "graphics/formats/metafile_canvas.h"
#include "platform/vcl/application.h"
#include "support/widget_test.h"

namespace {

using vn::test::DialogTest;

// Pictures made on whichever thread asks: JPEG data decoded afresh, a
// metafile, a plain bitmap; index Broken raises.
class MixedPictures {
 public:
  // The JPEG is encoded once here and kept as bytes, which Make decodes again for each request.
  // JPEGNeeded has to come before Data, as it produces the compressed bytes from the assigned
  // bitmap.
  explicit MixedPictures(int count) : FCount(count) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(320, 200);
    b.Canvas().Brush().SetColor(clRed);
    b.Canvas().FillRect(Rect(0, 0, 320, 200));
    TJPEGImage j;
    j.Assign(&b);
    j.JPEGNeeded();
    FJpeg = j.Data();
  }
  int Broken = -1;
  // Counts attempts, the raising one included, since Make increments it before anything can fail.
  // It is atomic because Make may run on the loader's thread while a test reads it.
  std::atomic<int> Loads{0};

  void Attach(TCustomImagePack& Pack) {
    Pack.OnGetCount = [this](TObject*, int& Count) { Count = FCount; };
    Pack.OnGetImage = [this](TObject*, TPictureEx* Picture, int No) { Make(*Picture, No); };
  }
  void SetCount(int Value) { FCount = Value; }

  void Make(TPicture& Picture, int No) {
    ++Loads;
    if (No == Broken) throw EInvalidGraphic("broken");
    if (No % 3 == 0) {
      auto j = std::make_unique<TJPEGImage>();
      TMemoryStream s;
      s.WriteBuffer(FJpeg.data(), int(FJpeg.size()));
      // Rewound because writing left the position at the end, where LoadFromStream would find
      // nothing.
      s.SetPosition(0);
      j->LoadFromStream(s);
      Picture.SetGraphicOwned(std::move(j));
    } else if (No % 3 == 1) {
      auto m = std::make_unique<TMetafile>();
      m->SetWidth(100);
      m->SetHeight(200);
      {
        // The inner block ends the canvas before the metafile is handed over: destroying the
        // canvas is what stores the recorded drawing in m.
        TMetafileCanvas c(m.get(), nullptr);
        c.Brush().SetColor(clBlue);
        c.Ellipse(Rect(0, 0, 100, 200));
      }
      Picture.SetGraphicOwned(std::move(m));
    } else {
      Picture.Bitmap().SetPixelFormat(pf24bit);
      Picture.Bitmap().SetSize(50, 50);
      Picture.Bitmap().Canvas().Brush().SetColor(clLime);
      Picture.Bitmap().Canvas().FillRect(Rect(0, 0, 50, 50));
    }
  }

 private:
  int FCount;
  std::vector<uint8_t> FJpeg;
};

// Runs the event loop (idle turns included) until done() or a few seconds.
template <typename F>
bool RunUntil(F done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

COLORREF CentreOf(TPicture& p) { return p.Bitmap().Canvas().Pixels(p.Width() / 2, p.Height() / 2); }

class ThumbnailBrowser : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    browser = new TfrmImageBrowser(nullptr);
    browser->SetBounds(0, 0, 520, 400);
    // The browser owns the pack, which is why TearDown deletes only the browser.
    source = new TCustomImagePack(browser);
    source->SetCacheLimit(1000);
  }
  void TearDown() override {
    delete browser;
    DialogTest::TearDown();
  }
  // Every thumbnail of the pack loaded, or false.
  bool AllLoaded(int count) {
    // Each poll goes through the pack from the start and gives up at the first thumbnail that is
    // missing, empty or still the placeholder.
    return RunUntil([&] {
      for (int i = 0; i < count; ++i) {
        TPicture t;
        browser->ImagePack->GetImage(&t, i);
        if (!t.Graphic() || t.Width() == 0 || Placeholder(t)) return false;
      }
      return true;
    });
  }
  // Makes a thumbnail of the placeholder at the browser's current size and compares by content, so
  // it fits whatever size a test has set. The local source hides the fixture's pack of that name.
  bool Placeholder(TPicture& t) {
    TPicture source, thumbnail;
    source.Assign(&ThumbnailPlaceholder());
    browser->MakeThumbnail(source, thumbnail);
    return t.Graphic() && thumbnail.Graphic()->Equals(t.Graphic());
  }
  TfrmImageBrowser* browser;
  TCustomImagePack* source;
};

// The expected numbers follow from a step of item width plus 10. A client width of 330 holds 330 /
// 110 = 3 columns with a margin of 5; at 109 not even one step fits, yet one column remains and
// the margin drops to 0.
TEST(ThumbnailGridLayout, ColumnsAndCentringMargin) {
  struct Case {
    int itemW, clientW, columns, margin;
  };
  const Case cases[] = {{100, 330, 3, 5}, {100, 110, 1, 5}, {100, 109, 1, 0},
                        {100, 50, 1, 0},  {100, 0, 1, 0},   {40, 200, 4, 5}};
  for (const Case& c : cases) {
    const TThumbnailGrid g = ThumbnailGrid(c.itemW, 60, c.clientW);
    EXPECT_EQ(g.Columns, c.columns) << c.clientW;
    EXPECT_EQ(g.Margin, c.margin) << c.clientW;
    EXPECT_EQ(g.CellH, 70);
  }
  // With 3 columns, item 4 is in column 1 of row 1, hence x = 1 * 110 + 5 and y = 1 * 70.
  const TThumbnailGrid g = ThumbnailGrid(100, 60, 330);
  EXPECT_EQ(g.Position(4, {0, 0}), (TPoint{110 + 5, 70}));
}

TEST_F(ThumbnailBrowser, CaptionsAreCutAtWholeCharactersWithDots) {
  TBitmap b;
  TCanvas& c = b.Canvas();
  const AnsiString text = "あいうえおかきくけこ"_sj;
  EXPECT_EQ(EllipsizeText(c, text, 10000), text);
  const AnsiString cut = EllipsizeText(c, text, c.TextWidth(text) / 2);
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  // The ten characters take two bytes each in Shift-JIS, so what is left before the three dots
  // must be an even number of bytes.
  EXPECT_EQ((cut.size() - 3) % 2, 0u) << "a double-byte character was split";
  EXPECT_LE(c.TextWidth(cut), c.TextWidth(text) / 2);
}

TEST_F(ThumbnailBrowser, NamedItemsShowTheirNameCutToTheCellAndTheWholeNameAsTheirTip) {
  MixedPictures pictures(2);
  pictures.Attach(*source);
  browser->SetImagePack(source);
  browser->SetThumbnailSize(50);
  TStringList names;
  names.Add("a.jpg");
  names.Add("ずいぶん長い名前の写真ファイル.jpg"_sj);
  browser->SetItemNames(&names);
  ASSERT_EQ(browser->ListView1->ItemCount(), 2);
  EXPECT_EQ(browser->ListView1->Items(0)->Caption(), "a.jpg");
  EXPECT_EQ(browser->InfoTip(browser->ListView1->Items(0)), "");
  const AnsiString cut = browser->ListView1->Items(1)->Caption();
  EXPECT_LT(cut.size(), names[1].size());
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_EQ(browser->InfoTip(browser->ListView1->Items(1)), names[1]);
}

TEST_F(ThumbnailBrowser, AnEmptyPackGivesAnEmptyList) {
  MixedPictures pictures(0);
  pictures.Attach(*source);
  browser->SetImagePack(source);
  browser->UpdateItems();
  EXPECT_EQ(browser->ListView1->ItemCount(), 0);
  EXPECT_EQ(browser->GetSelectedIndex(), -1);
}

TEST_F(ThumbnailBrowser, ThumbnailsFirstShowThePlaceholderThenTheirPictures) {
  MixedPictures pictures(6);
  pictures.Attach(*source);
  browser->SetImagePack(source);
  browser->SetThumbnailSize(100);
  browser->UpdateItems();
  browser->Show();
  ASSERT_EQ(browser->ListView1->ItemCount(), 6);
  EXPECT_EQ(browser->ListView1->Items(2)->SubItems()->Strings(0), "No.3");
  TPicture first;
  browser->ImagePack->GetImage(&first, 0);
  EXPECT_TRUE(Placeholder(first));
  ASSERT_TRUE(AllLoaded(6));
  // Fitted into the cell less its frame and label, proportions kept.
  TPicture jpeg, meta, small;
  browser->ImagePack->GetImage(&jpeg, 0);
  browser->ImagePack->GetImage(&meta, 1);
  browser->ImagePack->GetImage(&small, 2);
  // The results fit a box of 98 by 88. The 320 x 200 JPEG is limited by the width: 98 * 200 / 320
  // = 61.25, cut to 61. The 100 x 200 metafile is limited by the height: 88 / 2 = 44.
  EXPECT_EQ(jpeg.Width(), 98);
  EXPECT_EQ(jpeg.Height(), 61);
  EXPECT_EQ(meta.Height(), 88);
  EXPECT_EQ(meta.Width(), 44);
  EXPECT_EQ(small.Width(), 88) << "small pictures are enlarged";
  EXPECT_GT(GetRValue(CentreOf(jpeg)), 200);
  EXPECT_EQ(CentreOf(meta), clBlue);
  EXPECT_EQ(CentreOf(small), clLime);
}

TEST_F(ThumbnailBrowser, AFailedLoadKeepsThePlaceholderUntilRefreshedWithoutThread) {
  MixedPictures pictures(3);
  pictures.Broken = 1;
  pictures.Attach(*source);
  browser->SetImagePack(source);
  browser->UpdateItems();
  browser->Show();
  // An empty request queue could also mean that nothing was asked for yet, so the load count is
  // tested too; it includes the broken attempt and reaches 3 once the pictures were tried.
  RunUntil([&] { return browser->Loader().PendingRequests() == 0 && pictures.Loads >= 3; });
  // Finished loads are taken in by the event loop, so they need a wait of their own.
  RunUntil([&] { return browser->Loader().PendingResults() == 0; });
  TPicture broken;
  browser->ImagePack->GetImage(&broken, 1);
  EXPECT_TRUE(Placeholder(broken));
  // Without the thread the failure shows the error picture at once.
  IPtr<IUnknown> off = DisableBrowserThread(browser);
  EXPECT_FALSE(browser->MultiThread());
  // Index 1 has to be asked for anew: after Refresh the next GetImage loads it, now directly
  // within the call.
  source->Refresh();
  browser->ImagePack->GetImage(&broken, 1);
  EXPECT_FALSE(Placeholder(broken));
  off = nullptr;
  EXPECT_TRUE(browser->MultiThread());
}

TEST_F(ThumbnailBrowser, ASwitchedPackShowsNoStaleThumbnail) {
  MixedPictures pictures(30);
  pictures.Attach(*source);
  browser->SetImagePack(source);
  browser->UpdateItems();
  browser->Show();
  for (int i = 0; i < 30; ++i) {
    TPicture t;
    browser->ImagePack->GetImage(&t, i);
  }
  // The host switches folders while thumbnails are loading: all bitmaps now.
  source->NotifySourceChanging();
  // The change was announced before the count and the handler are touched, as a load in progress
  // may still be using the old ones.
  pictures.SetCount(3);
  source->OnGetImage = [](TObject*, TPictureEx* Picture, int) {
    Picture->Bitmap().SetSize(10, 10);
    Picture->Bitmap().Canvas().Brush().SetColor(clYellow);
    Picture->Bitmap().Canvas().FillRect(Rect(0, 0, 10, 10));
  };
  source->Refresh();
  browser->UpdateItems();
  ASSERT_TRUE(AllLoaded(3));
  for (int i = 0; i < 3; ++i) {
    TPicture t;
    browser->ImagePack->GetImage(&t, i);
    EXPECT_EQ(CentreOf(t), clYellow) << i;
  }
}

TEST_F(ThumbnailBrowser, DetailsSortBySizeTwiceReverses) {
  // The sizes are out of name order, so sorting by size gives an order unlike either name order:
  // b, c, a rising and a, c, b falling.
  for (const auto& [name, bytes] : {std::pair{"a.bmp", 3000}, {"b.bmp", 1000}, {"c.bmp", 2000}}) {
    std::ofstream f(root / name);
    f << std::string(size_t(bytes), 'x');
  }
  MixedPictures pictures(3);
  pictures.Attach(*source);
  browser->SetImagePack(source);
  browser->OnGetImageName = [this](int Index, AnsiString& Name) {
    Name = (root / std::string(1, char('a' + Index))).string() + ".bmp";
  };
  browser->SetReportView(true);
  browser->UpdateItems();
  ASSERT_EQ(browser->ListView1->ItemCount(), 3);
  EXPECT_EQ(browser->ListView1->Items(0)->Caption(), "a.bmp");
  // 3000 / 1024 is 2.93, shown as 3.
  EXPECT_EQ(browser->ListView1->Items(0)->SubItems()->Strings(0), "3KB");
  auto order = [&] {
    std::string s;
    for (int i = 0; i < 3; ++i) s += browser->ListView1->Items(i)->Caption()[0];
    return s;
  };
  browser->ColumnClick(1);
  EXPECT_EQ(order(), "bca");
  browser->ColumnClick(1);
  EXPECT_EQ(order(), "acb");
  browser->ColumnClick(1);
  EXPECT_EQ(order(), "bca");
  browser->SetSelectedIndex(2);
  EXPECT_EQ(browser->GetSelectedIndex(), 2);
}

using ThumbnailBrowserPictures = ThumbnailBrowser;

TEST_F(ThumbnailBrowserPictures, ThumbnailsWithASelectionAndTheDetailsView) {
  MixedPictures pictures(7);
  pictures.Attach(*source);
  browser->SetImagePack(source);
  browser->SetThumbnailSize(100);
  browser->UpdateItems();
  browser->Show();
  ASSERT_TRUE(AllLoaded(7));
  browser->SetSelectedIndex(4);
  vn::test::SaveDialogPicture(browser->Handle(), "ThumbnailBrowser");
  browser->OnGetImageName = [this](int Index, AnsiString& Name) {
    Name = (root / ("picture" + std::to_string(Index) + ".bmp")).string();
  };
  // The sizes run from 0 to 4200 bytes, so the details include an empty file.
  for (int i = 0; i < 7; ++i)
    std::ofstream(root / ("picture" + std::to_string(i) + ".bmp")) << std::string(size_t(i) * 700, 'x');
  browser->SetReportView(true);
  browser->UpdateItems();
  vn::test::SaveDialogPicture(browser->Handle(), "ThumbnailBrowserDetails");
}

}  // namespace
