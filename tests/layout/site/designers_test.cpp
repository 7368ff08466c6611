// The designer list and the object-list stream and clipboard.
#include <gtest/gtest.h>

#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "platform/classes/class_registry.h"
#include "platform/vcl/application.h"
#include "platform/vcl/clipboard.h"
#include "layout/test_box.h"

namespace {

// Writes its Id to the shared log whenever it is asked, even if it then declines, so the log shows
// which designers were asked and in what order.
class TProbeDesigner : public TDODesigner {
 public:
  explicit TProbeDesigner(std::vector<int>* log, int id, bool handles) : Log(log), Id(id), Handles(handles) {}
  std::vector<int>* Log;
  int Id;
  bool Handles;
  bool EditObject(TDrawObject*, bool& Cancelled) override {
    Log->push_back(Id);
    if (Handles) Cancelled = false;
    return Handles;
  }
  TComponent* CreateComponent(const AnsiString& ClassName) override {
    Log->push_back(Id);
    if (!Handles || ClassName != "TTestBox") return nullptr;
    auto* b = new TTestBox();
    // The tag tells the tests which designer made the box.
    b->SetTag(Id);
    return b;
  }
};

class DesignersTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestBox(); }
  void TearDown() override {
    // The list outlasts the single test. A probe left in it would answer in later tests and write
    // to a log that went away with its fixture.
    for (TDODesigner* d : added) DODesignerList().Remove(d);
  }
  TProbeDesigner* Add(int id, bool handles) {
    auto* d = new TProbeDesigner(&log, id, handles);
    DODesignerList().Add(d);
    added.push_back(d);
    return d;
  }
  std::vector<int> log;
  std::vector<TDODesigner*> added;
};

TEST_F(DesignersTest, NewestDesignerAnswersFirst) {
  TTestBox box(nullptr, Rect(0, 0, 5, 5), clRed);
  EXPECT_FALSE(DODesignerList().EditObject(&box));  // nobody knows it
  Add(1, true);
  Add(2, true);
  Add(3, false);
  log.clear();
  EXPECT_TRUE(DODesignerList().EditObject(&box));
  // Designer 3 is asked first and declines, 2 accepts, and 1 is not asked any more.
  EXPECT_EQ(log, (std::vector<int>{3, 2}));
  log.clear();
  std::unique_ptr<TComponent> made(DODesignerList().CreateComponent("TTestBox"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Tag(), 2);
  // With each designer declining, the result is null rather than an exception.
  EXPECT_EQ(DODesignerList().CreateComponent("TNothing"), nullptr);
}

TEST_F(DesignersTest, EditWithoutDesignerLeavesTheGripsAlone) {
  TDrawSite site;
  site.Scaler()->SetUnitDPI(96);
  site.SetLogSize(50, 50);
  auto* box = new TTestBox(&site, Rect(0, 0, 10, 10), clRed);
  site.AddObject(box);
  box->SetSelected(true);
  site.UpdatePivots();
  const int controls = site.ControlCount();
  box->SetSelected(true);  // marks the grips stale
  // No designer is registered here, so Edit reports false. It must return before it rebuilds the
  // grips: their number stays the same and they are still marked stale.
  EXPECT_FALSE(box->Edit());
  EXPECT_EQ(site.ControlCount(), controls);
  EXPECT_TRUE(site.PivotsDirty());
}

TEST_F(DesignersTest, StreamRootsComeFromTheDesignerList) {
  Add(7, true);
  TTestBox box(nullptr, Rect(1, 2, 3, 4), clBlue);
  TDOList list;
  list.Add(&box);
  TMemoryStream stream;
  list.SaveToStream(stream);
  stream.SetPosition(0);
  TDOList read;
  read.LoadFromStream(stream);
  ASSERT_EQ(read.Count(), 1);
  // The saved box was given no tag, so the 7 shows that the probe created the object being read.
  EXPECT_EQ(read.Items(0)->Tag(), 7);
  EXPECT_EQ(stream.Position(), stream.Size());
  // A list does not free its objects when it goes, which is why the one above may hold a box on
  // the stack. Loaded objects have to be freed explicitly.
  read.FreeObjects();
}

TEST_F(DesignersTest, ListStreamsSkipForeignRootsAndRejectBadCounts) {
  // An empty list, then a list whose first entry is no draw object.
  TMemoryStream empty;
  TDOList().SaveToStream(empty);
  // The stream starts with a four-byte count, and an empty list is nothing but that.
  EXPECT_EQ(empty.Size(), 4);
  empty.SetPosition(0);
  TDOList read;
  read.LoadFromStream(empty);
  EXPECT_EQ(read.Count(), 0);

  TMemoryStream mixed;
  // The count covers both roots. The menu has to be read to its end, or the box behind it would
  // not be found, and is then left out of the list.
  const int32_t two = 2;
  mixed.WriteBuffer(&two, 4);
  TPopupMenu menu;
  WriteComponentToStream(mixed, &menu);
  TTestBox box(nullptr, Rect(0, 0, 9, 9), clRed);
  WriteComponentToStream(mixed, &box);
  mixed.SetPosition(0);
  read.LoadFromStream(mixed);
  ASSERT_EQ(read.Count(), 1);
  EXPECT_NE(dynamic_cast<TTestBox*>(read.Items(0)), nullptr);
  read.FreeObjects();

  // A negative count and one with no data behind it must both end in a read error.
  for (int32_t n : {-1, 1000000}) {
    TMemoryStream bad;
    bad.WriteBuffer(&n, 4);
    bad.SetPosition(0);
    EXPECT_THROW(read.LoadFromStream(bad), EReadError);
  }
}

TEST_F(DesignersTest, ClipboardCarriesCopiesWithTheirNames) {
  // Qt's clipboard needs an application object to exist first.
  vn::vcl::EnsureQtApplication();
  const uint16_t format = RegisterClipboardFormat("Valdernest test objects");
  Clipboard()->SetAsText("unchanged");
  // Copying an empty list must leave the clipboard's present contents in place.
  TDOList().CopyToClipboard(format);
  EXPECT_FALSE(Clipboard()->HasFormat(format));
  EXPECT_EQ(Clipboard()->AsText(), "unchanged");

  TTestBox box(nullptr, Rect(3, 4, 8, 9), clGreen);
  box.SetName("Box1");
  TDOList list;
  list.Add(&box);
  list.CopyToClipboard(format);
  TDOList pasted;
  pasted.PasteFromClipboard(format);
  ASSERT_EQ(pasted.Count(), 1);
  EXPECT_EQ(pasted.Items(0)->Name(), "Box1");
  TRect r;
  pasted.Items(0)->GetBoundsRect(r);
  EXPECT_EQ(r, Rect(3, 4, 8, 9));
  pasted.FreeObjects();
}

TEST_F(DesignersTest, DamagedListStreamsFailCleanly) {
  Add(5, true);  // the root comes from a designer: it must be freed on failure
  TTestBox a(nullptr, Rect(0, 0, 9, 9), clRed), b(nullptr, Rect(1, 1, 5, 5), clBlue);
  TDOList list;
  list.Add(&a);
  list.Add(&b);
  TMemoryStream whole;
  list.SaveToStream(whole);
  const auto* bytes = static_cast<const uint8_t*>(whole.Memory());
  // Cut inside the first object, inside the second, and just before the end.
  for (int64_t cut : {int64_t(12), whole.Size() / 2, whole.Size() - 1}) {
    SCOPED_TRACE(cut);
    TMemoryStream part;
    part.WriteBuffer(bytes, static_cast<int32_t>(cut));
    part.SetPosition(0);
    TDOList read;
    EXPECT_THROW(read.LoadFromStream(part), EReadError);
    // In the last cut the first box was read whole before the error; it must not stay in the list
    // either.
    EXPECT_EQ(read.Count(), 0);
  }
  // A class nobody knows.
  TMemoryStream unknown;
  const int32_t one = 1;
  unknown.WriteBuffer(&one, 4);
  // The signature, a length of 12 with the class name, then three zeros for an empty name, no
  // properties and no children: 4 + 1 + 12 + 3 = 20 bytes. The size is given outright because the
  // data contains zeros.
  unknown.WriteBuffer("TPF0\x0CTNoSuchClass\x00\x00\x00", 20);
  unknown.SetPosition(0);
  TDOList read;
  EXPECT_THROW(read.LoadFromStream(unknown), EClassNotFound);
}

}  // namespace
