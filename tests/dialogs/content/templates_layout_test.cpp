// The shipped bulk-insertion layouts: every group, placement and site shape
// finds its template, and the group's fields land inside the site in one
// undo step.
#include <QImage>
#include <QPainter>

#include "dialogs/content/catalogue.h"
#include "dialogs/dialog_test_support.h"
#include "dialogs/text/bulk_insertion.h"
#include "dialogs/text/text_pages.h"
#include "doc_content/doc_source.h"
#include "base/app_frame.h"
#include "label/document.h"
#include "layout/faces/face_info.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/undo.h"
#include "layout/text/profile_text.h"
#include "paper/paper_info.h"
#include "platform/gdi/dib_qt.h"
#include "platform/rtl/file_utils.h"
#include "support/shape_site.h"

namespace {

using namespace vn::test;

// The faces are always given as 910 by 550. For tall cards the paper is turned with SetLandscape,
// and Insert then works with a site of 550 by 910.
std::unique_ptr<TMatrixPaperInfo> CardPaper(bool Tall) {
  auto p = std::make_unique<TMatrixPaperInfo>();
  p->SetPaperName("Cards");
  p->SetWidth(2100);
  p->SetHeight(2970);
  p->SetLeftOffset(140);
  p->SetTopOffset(110);
  p->SetFaceWidth(910);
  p->SetFaceHeight(550);
  p->SetFaceCountX(2);
  p->SetFaceCountY(5);
  p->SetLandscape(Tall);
  return p;
}

class ShippedLayoutsPictures : public DialogTest {
 protected:
  // The bulk insertion of every field of Group on a card site; the site's
  // picture when Picture is given.
  void Insert(int Group, bool Vertical, bool Tall, QImage* Picture = nullptr) {
    SCOPED_TRACE("group " + std::to_string(Group) + (Vertical ? " vertical" : " horizontal") +
                 (Tall ? " tall" : " wide"));
    const int w = Tall ? 550 : 910, h = Tall ? 910 : 550;
    ShapeSite site{w, h};
    TLabelData document;
    // The paper is a temporary that is destroyed at the end of this statement, so the pointer must
    // not be used afterwards. Later code asks the document for its paper instead.
    document.SetPaperInfo(CardPaper(Tall).get());
    TProfileInfo2 profile;
    vn::content::FillSampleProfile(profile);
    document.SetProfileInfo(profile);
    TfrmTextPropField page(nullptr);
    page.Layout.Load(LocateContent("Data\\Template\\LAYOUT.DAT"));
    ASSERT_TRUE(page.Layout.Offered());
    const AnsiString file = page.Layout.TemplateFile(Group, Vertical, Tall);
    ASSERT_TRUE(FileExists(file)) << file;
    // The page is worked through its controls, as a user would, and CheckedFields is read only
    // after they are set.
    page.rgSelect->SetItemIndex(1);
    page.rgMltFieldType->SetItemIndex(Group);
    page.cbAutoVertical->SetChecked(Vertical);
    page.cbAutoSize->SetChecked(true);
    const std::vector<int> fields = page.CheckedFields();
    EXPECT_EQ(fields, page.Layout.Fields[Group]) << "every listed field is a real one, all checked";
    // Emptied so that the single action counted below can only come from this insertion.
    UndoList.Clear();
    InsertBulkFields(TBulkTarget{&site.Site, &document, nullptr}, page, nullptr);

    TDOList placed;
    site.Site.GetObjects(placed, false);
    // Fatal, as the checks that follow would say little about a partial insertion.
    ASSERT_EQ(placed.Count(), int(fields.size()));
    std::set<int> seen;
    for (TDrawObject* o : placed) {
      auto* t = dynamic_cast<TLOTextVardelV3*>(o);
      ASSERT_TRUE(t);
      // The text object counts its fields from 1 and the layout from 0, hence the subtraction: an
      // object with FieldNo 5 stands for field 4 of the list.
      seen.insert(t->FieldNo() - 1);
      EXPECT_EQ(t->Vertical(), Vertical) << "field " << t->FieldNo() - 1 << " follows its template";
      TRect b;
      t->GetBoundsRect(b);
      EXPECT_TRUE(b.Left >= 0 && b.Top >= 0 && b.Right <= w && b.Bottom <= h)
          << "field " << t->FieldNo() - 1 << " at " << b.Left << "," << b.Top << "," << b.Right << "," << b.Bottom;
    }
    // Together with the equal counts above, this shows that each field was placed exactly once: a
    // field placed twice would leave another one missing from the set.
    EXPECT_EQ(seen, std::set<int>(fields.begin(), fields.end()));
    if (Picture) {
      // Drawn as the label would print, at 254 dpi: through the document's own streams.
      document.WriteLabelObjects(0, placed);
      // Reads the objects back from the document, so the picture also shows whether they survive
      // being stored.
      TDOList copy;
      document.ReadLabelObjects(0, copy);
      TFaceInfo face;
      document.GetPaperInfo()->GetFaceInfo(0, face);
      TBitmap bitmap;
      RenderFaceBitmap(face, copy, bitmap, 265);
      *Picture = vn::DibToImage(bitmap.Image());
    }
    // All fields share one action, and OpenGroup being null shows that the group was closed. A
    // group left open would swallow later edits. One Undo therefore has to empty the site.
    ASSERT_EQ(UndoList.Count(), 1);
    EXPECT_EQ(UndoList.Actions(0)->Name(), "一括追加"_sj);
    EXPECT_EQ(UndoList.OpenGroup(), nullptr);
    UndoList.Undo();
    TDOList after;
    site.Site.GetObjects(after, false);
    EXPECT_EQ(after.Count(), 0);
  }
};

TEST_F(ShippedLayoutsPictures, EveryGroupPlacementAndSiteShapeHasItsLayout) {
  QImage wide, tall;
  // Four groups, two directions and two shapes give 16 insertions. Only two of them are drawn.
  for (int group = 0; group < 4; ++group)
    for (bool vertical : {false, true})
      for (bool isTall : {false, true}) {
        QImage* picture = nullptr;
        if (group == 2 && !vertical && !isTall) picture = &wide;
        if (group == 0 && vertical && isTall) picture = &tall;
        Insert(group, vertical, isTall, picture);
      }
  // A fatal failure inside Insert returns to this test without stopping it, so a picture may still
  // be null here.
  ASSERT_FALSE(wide.isNull());
  ASSERT_FALSE(tall.isNull());
  // The extra 30 in width is a margin of 10 on the left, between the two pictures and on the
  // right.
  QImage both(wide.width() + tall.width() + 30, std::max(wide.height(), tall.height()) + 20, QImage::Format_RGB32);
  both.fill(QColor(0xD0, 0xD4, 0xDA));
  QPainter p(&both);
  p.drawImage(10, 10, wide);
  p.drawImage(wide.width() + 20, 10, tall);
  p.end();
  SaveDialogPicture(both, "bulk_insertion_layouts");
}

}  // namespace
