/*
 * Checks grouping of drawing objects: a group holds copies of the objects it is given and acts for
 * them in moving, scaling, hit testing, painting and streaming. Lists name the topmost object
 * first, while the group keeps its members from the bottom up, so indexes run the other way round.
 * Adding, grouping and ungrouping are tied to the undo list, and a command made of several actions
 * must be bracketed to undo as one step. Comparing object pointers, not just contents, shows
 * whether undo brings back the same objects.
 */
#include "layout/objects/object_group.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "layout/objects/label_object.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/rect_objects.h"
#include "graphics/canvas_helpers.h"
#include "platform/classes/filer.h"
#include "platform/gdi/graphic.h"
#include "layout/undo_fixture.h"

namespace {

// Adds the commands as the user would run them. Ungroup itself neither removes the group nor joins
// its undo steps; the command around it does both.
class GroupTest : public UndoSiteTest {
 protected:
  // A group on the site of copies of a blue box at (40, 10) and a red one at
  // (10, 10) below it.
  TDOGroup* BlueOverRed() {
    auto* g = new TDOGroup(site.get());
    TDOList list;
    list.Add(Box(Rect(40, 10, 50, 20), clBlue));
    list.Add(Box(Rect(10, 10, 20, 20), clRed));
    g->AddObjects(list);
    // The group works on copies, so the originals can go. Left on the site they would hide behind
    // the group and upset the order checks.
    for (TDrawObject* o : list) delete o;
    site->AddObject(g);
    return g;
  }
  // The grouping command: the selection replaced by a group of copies.
  TDOGroup* GroupSelection() {
    TDOList selected;
    // True limits the list to selected objects.
    site->GetObjects(selected, true);
    UndoList.BeginGroup("group");
    auto* g = new TDOGroup(site.get());
    g->AddObjects(selected);
    site->AddObject(g);
    UndoList.Add(new TDOAddAction(g));
    for (TDrawObject* o : selected) {
      // The action is made while the object still has its parent and its place in the order, which
      // undo has to bring back.
      UndoList.Add(new TDODelAction(o));
      o->SetParent(nullptr);
    }
    UndoList.EndGroup();
    return g;
  }
  // The ungroup command: copies of the members, then the group deleted.
  void UngroupCommand(TDOGroup* g) {
    UndoList.BeginGroup("ungroup");
    // Clears the old selection, so that it does not mix with the members put back on the site.
    site->SelectAll(false);
    g->Ungroup();
    UndoList.Add(new TDODelAction(g));
    g->SetParent(nullptr);
    UndoList.EndGroup();
  }
};

// Nothing is filled in here: the tests count on a newly sized bitmap being white.
std::unique_ptr<TBitmap> WhiteBitmap(int w, int h) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(w, h);
  return bmp;
}

// The object named under is not selected; it stays outside the group and shows that stacking is
// kept. The group's bounds are the union of the three boxes: left and top 10, right 40 from the
// yellow box, bottom 25 from the blue one.
TEST_F(GroupTest, GroupAndUngroupKeepTheOrderAndUndo) {
  TTestBox* under = Box(Rect(0, 0, 5, 5), clGreen);
  TTestBox* a = Box(Rect(10, 10, 20, 20), clRed);
  TTestBox* b = Box(Rect(15, 15, 25, 25), clBlue);
  TTestBox* c = Box(Rect(30, 10, 40, 20), clYellow);
  for (TTestBox* o : {a, b, c}) o->SetSelected(true);
  TDOGroup* g = GroupSelection();

  ASSERT_EQ(g->MemberCount(), 3);
  const std::vector<TColor> colors{clRed, clBlue, clYellow};
  for (int i = 0; i < 3; ++i) {
    auto* m = dynamic_cast<TTestBox*>(g->Members(i));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->BoxColor(), colors[i]) << "bottom-most member first";
    EXPECT_EQ(m->Owner(), g);
    EXPECT_EQ(m->Parent(), nullptr) << "members are no controls";
  }
  EXPECT_EQ(Order(), (std::vector<TControl*>{under, g}));
  EXPECT_EQ(RectOf(g), Rect(10, 10, 40, 25));

  UngroupCommand(g);
  auto order = Order();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], under);
  for (int i = 0; i < 3; ++i) {
    auto* o = dynamic_cast<TTestBox*>(order[static_cast<size_t>(i) + 1]);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->BoxColor(), colors[static_cast<size_t>(i)]);
    EXPECT_TRUE(o->Selected());
    EXPECT_EQ(o->Owner(), site.get());
  }
  // Overlap makes the order of these two visible, so position is checked along with colour.
  EXPECT_EQ(RectOf(static_cast<TDrawObject*>(order[2])), Rect(15, 15, 25, 25));

  UndoList.Undo();
  EXPECT_EQ(Order(), (std::vector<TControl*>{under, g})) << "ungroup undone in one step";
  UndoList.Undo();
  // These are the original objects, not copies, so the undo list has kept them alive after they
  // left the site.
  EXPECT_EQ(Order(), (std::vector<TControl*>{under, a, b, c})) << "grouping undone";
  UndoList.Redo();
  UndoList.Redo();
  EXPECT_EQ(Order().size(), 4u);
  EXPECT_EQ(Order()[0], under);
}

// Called without the command around it, Ungroup leaves two separate steps. Members go onto the
// site from the bottom up, so the first undo takes away blue, the last one added.
TEST_F(GroupTest, UngroupRecordsOneAddStepPerMember) {
  TDOGroup* g = BlueOverRed();
  g->Ungroup();
  ASSERT_EQ(UndoList.Count(), 2);
  auto order = Order();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], g) << "the group stays for the command to delete";
  EXPECT_EQ(dynamic_cast<TTestBox*>(order[1])->BoxColor(), clRed);
  EXPECT_EQ(dynamic_cast<TTestBox*>(order[2])->BoxColor(), clBlue);
  UndoList.Undo();
  EXPECT_EQ(Order(), (std::vector<TControl*>{g, order[1]}));
  UndoList.Undo();
  EXPECT_EQ(Order(), (std::vector<TControl*>{g}));
  UndoList.Redo();
  UndoList.Redo();
  // Redo has to bring back the very objects that undo removed.
  EXPECT_EQ(Order(), order);
}

// Scaling works from the group's top left corner. Box a was added first, so it is the upper one,
// Members(1); doubling the width takes its left edge from 50 to 100 and its right edge from 70 to
// 140.
TEST_F(GroupTest, MoveAndResizeMapTheMembers) {
  auto* g = new TDOGroup(site.get());
  TDOList list;
  TTestBox* a = Box(Rect(50, 10, 70, 30));
  TTestBox* b = Box(Rect(0, 0, 10, 100));
  list.Add(a);
  list.Add(b);
  g->AddObjects(list);
  site->AddObject(g);
  ASSERT_EQ(RectOf(g), Rect(0, 0, 70, 100));

  // Double width: offsets from the left edge and widths double.
  g->SetSize(140, 100);
  EXPECT_EQ(RectOf(g->Members(1)), Rect(100, 10, 140, 30));
  EXPECT_EQ(RectOf(g->Members(0)), Rect(0, 0, 20, 100));
  EXPECT_EQ(g->GetWidth(), 140);

  g->MoveBy(5, -3);
  EXPECT_EQ(RectOf(g), Rect(5, -3, 145, 97));
  g->SetLeft(0);
  g->SetTop(10);
  EXPECT_EQ(RectOf(g), Rect(0, 10, 140, 110));
  g->SetHeight(50);
  // With the group's top at 10, the member's offsets of 10 and 30 are halved to 5 and 15, giving
  // 15 and 25.
  EXPECT_EQ(RectOf(g->Members(1)), Rect(100, 15, 140, 25));
  EXPECT_EQ(g->BoundsRect(), Rect(0, 10, 141, 61)) << "the control follows the group's bounds";
  EXPECT_FALSE(g->KeepsAspectRatio());

  // A group without extent on an axis cannot scale: it stays as it is.
  auto* flat = new TDOGroup(site.get());
  TDOList one;
  one.Add(Box(Rect(10, 10, 10, 40)));
  flat->AddObjects(one);
  // The width is zero, so no factor can lead to 50. The height could be scaled, but it is left
  // alone too.
  flat->SetSize(50, 50);
  EXPECT_EQ(RectOf(flat), Rect(10, 10, 10, 40));
}

TEST_F(GroupTest, EmptyGroupIsHarmless) {
  auto* g = new TDOGroup(site.get());
  site->AddObject(g);
  // Starts with other values to prove that an empty group really writes a zero rectangle.
  TRect r{1, 2, 3, 4};
  g->GetBoundsRect(r);
  EXPECT_EQ(r, (TRect{}));
  g->MoveBy(3, 3);
  g->SetSize(10, 10);
  EXPECT_FALSE(g->HitTest(Point(0, 0)));
  EXPECT_EQ(g->MemberCount(), 0);
  auto bmp = WhiteBitmap(50, 50);
  site->DrawTo(&bmp->Canvas(), Point(0, 0), 100);
  g->Ungroup();
  EXPECT_EQ(UndoList.Count(), 0);
  g->SetParent(nullptr);
  // Off the site there is nowhere to put the members. That is an error even when there are none,
  // while the same call on the site above did nothing.
  EXPECT_THROW(g->Ungroup(), EInvalidOperation);
}

TEST_F(GroupTest, HitTestAndPaintGoThroughTheMembers) {
  TDOGroup* g = BlueOverRed();
  EXPECT_TRUE(g->HitTest(Point(15, 15)));
  EXPECT_TRUE(g->HitTest(Point(45, 15)));
  EXPECT_FALSE(g->HitTest(Point(30, 15))) << "the space between members is no hit";
  // Clicks between the members fall through to whatever lies below, here nothing. A click on a
  // member finds the group, because members are not controls of the site.
  EXPECT_EQ(site->ObjectAt(Point(30, 15)), nullptr);
  EXPECT_EQ(site->ObjectAt(Point(15, 15)), g);

  for (int scale : {100, 200}) {
    SCOPED_TRACE(scale);
    auto bmp = WhiteBitmap(120, 60);
    TCanvas* c = &bmp->Canvas();
    // Ties one unit to one pixel of this canvas at scale 100, so sample points need only the
    // factor f.
    site->Scaler()->SetUnitDPI(GetCanvasPixelsPerInch(c));
    const int f = scale / 100;
    site->DrawTo(c, Point(0, 0), scale);
    EXPECT_EQ(c->Pixels(15 * f, 15 * f), clRed);
    EXPECT_EQ(c->Pixels(45 * f, 15 * f), clBlue);
    EXPECT_EQ(c->Pixels(30 * f, 15 * f), clWhite);
  }

  // Do-not-print on the group leaves all members out when printing.
  g->SetDontPrint(true);
  // The flag is set on the group alone; the members do not carry it, so it is the group that has
  // to hold them back.
  for (bool printing : {false, true}) {
    PrintRenderMode = printing;
    auto bmp = WhiteBitmap(120, 60);
    site->DrawTo(&bmp->Canvas(), Point(0, 0), 100);
    EXPECT_EQ(bmp->Canvas().Pixels(15, 15), printing ? clWhite : clRed);
    EXPECT_EQ(bmp->Canvas().Pixels(45, 15), printing ? clWhite : clBlue);
  }
  // Put back for the tests that follow, since the flag is shared.
  PrintRenderMode = false;
}

// The target starts with a green member, so a count of two shows that it was replaced and not
// added to. The source boxes have no owner and are freed by the test, which works because
// AddObjects copies them.
TEST_F(GroupTest, AssignReplacesAllMembersByCopies) {
  TDOGroup src(nullptr), dst(nullptr);
  TDOList s, d;
  std::unique_ptr<TTestBox> a(new TTestBox(nullptr, Rect(0, 0, 5, 5), clRed));
  std::unique_ptr<TTestBox> b(new TTestBox(nullptr, Rect(5, 5, 9, 9), clBlue));
  std::unique_ptr<TTestBox> x(new TTestBox(nullptr, Rect(1, 1, 2, 2), clGreen));
  s.Add(b.get());
  s.Add(a.get());
  src.AddObjects(s);
  d.Add(x.get());
  dst.AddObjects(d);

  int changes = 0;
  TListener counter([&](TObject*, const GUID& kind) { changes += kind == NK_Changed; });
  counter.Attach(dst.GetBroadcaster());
  dst.Assign(&src);
  EXPECT_EQ(changes, 1) << "one notification for the whole assignment";
  ASSERT_EQ(dst.MemberCount(), 2);
  EXPECT_EQ(dynamic_cast<TTestBox*>(dst.Members(0))->BoxColor(), clRed);
  EXPECT_EQ(dynamic_cast<TTestBox*>(dst.Members(1))->BoxColor(), clBlue);
  // Different addresses mean that the two groups do not share members.
  EXPECT_NE(dst.Members(0), src.Members(0));
  EXPECT_EQ(src.MemberCount(), 2);
}

std::vector<uint8_t> Bytes(TMemoryStream& s) {
  const auto* p = static_cast<const uint8_t*>(s.Memory());
  // Copies the whole buffer whatever the stream's position, so the result stays valid when the
  // stream is used again.
  return {p, p + s.Size()};
}

TEST_F(GroupTest, StreamsMembersAsChildComponents) {
  TDOGroup* g = BlueOverRed();
  g->SetBlendRatio(60);

  TMemoryStream first;
  WriteComponentToStream(first, g);
  const std::vector<uint8_t> bytes = Bytes(first);
  // The group's own part: signature, class, empty name, its properties (the
  // pixel bounds first), then the members as two child components.
  const char head[] = "TPF0\x08TDOGroup\x00\x04Left\x02\x0a\x03Top\x02\x0a\x06Height\x02\x0b\x05Width\x02\x29";
  // The text holds zero bytes, so its length comes from sizeof, less one for the closing zero. The
  // values in it fit the bounds: left and top 10, height 10 + 1 = 11 (0x0b), width 40 + 1 = 41
  // (0x29).
  ASSERT_GE(bytes.size(), sizeof head - 1);
  EXPECT_EQ(0, memcmp(bytes.data(), head, sizeof head - 1));
  auto count = [&](const char* text) {
    int n = 0;
    const size_t len = strlen(text);
    // Tries every start position at which the text still fits. The text itself must not hold a
    // zero byte, as its length comes from strlen.
    for (size_t i = 0; i + len <= bytes.size(); ++i) n += memcmp(bytes.data() + i, text, len) == 0;
    return n;
  };
  EXPECT_EQ(count("\x08TTestBox"), 2);
  // Ten letters, then a one-byte 60 (0x3c). The literal is split because the B would otherwise be
  // read as part of the escape.
  EXPECT_EQ(count("\x0a"
                  "BlendRatio\x02\x3c"),
            1)
      << "the group's own blend";
  ASSERT_GE(bytes.size(), 3u);
  // The first of the three zeros closes the last member's property list.
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 3, bytes.end()), (std::vector<uint8_t>{0, 0, 0}))
      << "the last member's children, then the group's";

  // Writing leaves the position at the end, and reading starts from where it stands.
  first.SetPosition(0);
  std::unique_ptr<TComponent> read(ReadComponentFromStream(first, nullptr));
  auto* back = dynamic_cast<TDOGroup*>(read.get());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->MemberCount(), 2);
  EXPECT_EQ(back->Members(0)->Owner(), back);
  EXPECT_EQ(back->Members(0)->Parent(), nullptr);
  EXPECT_EQ(RectOf(back->Members(0)), Rect(10, 10, 20, 20)) << "the order is kept";
  EXPECT_EQ(RectOf(back->Members(1)), Rect(40, 10, 50, 20));
  EXPECT_EQ(back->BlendRatio(), 60);
  TMemoryStream second;
  WriteComponentToStream(second, back);
  EXPECT_EQ(Bytes(second), bytes);

  // Through an object-list stream (the clipboard form).
  TDOList one;
  one.Add(g);
  TMemoryStream listStream;
  one.SaveToStream(listStream);
  listStream.SetPosition(0);
  TDOList loaded;
  loaded.LoadFromStream(listStream);
  ASSERT_EQ(loaded.Count(), 1);
  auto* lg = dynamic_cast<TDOGroup*>(loaded.Items(0));
  ASSERT_TRUE(lg);
  EXPECT_EQ(lg->MemberCount(), 2);
  TMemoryStream again;
  loaded.SaveToStream(again);
  EXPECT_EQ(Bytes(again), Bytes(listStream));
  // Loaded objects belong to nobody, so they are freed here. The list named one is not treated
  // this way, because its group is on the site.
  loaded.FreeObjects();
}

// Rectangles and lines as members: painted at scale, mapped, streamed, and a
// move of the whole group undone.
TEST_F(GroupTest, ShapesAsMembers) {
  // Both shapes can live on the stack, since the group keeps copies.
  TLORect rect;
  rect.SetObjectRect({10, 10, 40, 30});
  rect.SetFrameWidth(0);
  rect.SetFillInside(true);
  rect.FillColor().SetColor(clBlue);
  TLOLine line;
  line.SetStartPoint({60, 20});
  line.SetEndPoint({90, 20});
  line.SetLineWidth(4);
  line.GetFrameColor()->SetColor(clRed);
  TDOList list;
  // The line is listed first and so lies on top; the rectangle becomes Members(0).
  list.Add(&line);
  list.Add(&rect);
  auto* g = new TDOGroup(site.get());
  g->AddObjects(list);
  site->AddObject(g);
  ASSERT_EQ(g->MemberCount(), 2);
  EXPECT_NE(dynamic_cast<TLORect*>(g->Members(0)), nullptr) << "the rectangle lies lowest";

  for (int scale : {100, 200}) {
    SCOPED_TRACE(scale);
    auto bmp = WhiteBitmap(200 * scale / 100, 100 * scale / 100);
    TCanvas* c = &bmp->Canvas();
    site->Scaler()->SetUnitDPI(GetCanvasPixelsPerInch(c));
    const int f = scale / 100;
    site->DrawTo(c, Point(0, 0), scale);
    EXPECT_EQ(c->Pixels(25 * f, 20 * f), clBlue);
    EXPECT_EQ(c->Pixels(75 * f, 20 * f), clRed);
    // The rectangle ends at 40 and the line starts near 58, so 50 is in the gap.
    EXPECT_EQ(c->Pixels(50 * f, 20 * f), clWhite);
  }

  // Made before the move, so that it holds the old state; Commit then adds the finished step to
  // the undo list.
  auto* step = new TDOChangeAction(g);
  g->MoveBy(0, 40);
  step->Commit(UndoList);
  EXPECT_EQ(dynamic_cast<TLORect*>(g->Members(0))->ObjectRect(), Rect(10, 50, 40, 70));
  UndoList.Undo();
  ASSERT_EQ(g->MemberCount(), 2);
  // The member is fetched from the group again, not kept from before the undo, which may have
  // rebuilt it.
  EXPECT_EQ(dynamic_cast<TLORect*>(g->Members(0))->ObjectRect(), Rect(10, 10, 40, 30));

  TRect b;
  g->GetBoundsRect(b);
  g->SetSize(b.Width() * 2, b.Height());
  const TRect r = dynamic_cast<TLORect*>(g->Members(0))->ObjectRect();
  // The rectangle is the leftmost member, so its left edge is the fixed point of the scaling, and
  // its width goes from 30 to 60.
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Width(), 60);

  TDOList one;
  one.Add(g);
  TMemoryStream first;
  one.SaveToStream(first);
  first.SetPosition(0);
  TDOList read;
  read.LoadFromStream(first);
  ASSERT_EQ(read.Count(), 1);
  TMemoryStream second;
  read.SaveToStream(second);
  EXPECT_EQ(Bytes(second), Bytes(first));
  read.FreeObjects();
}

}  // namespace
