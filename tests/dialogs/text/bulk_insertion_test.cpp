// The field page's bulk mode: the layout file, the choice of template and
// the insertion after it as one undo step.
#include "dialogs/text/bulk_insertion.h"

#include <fstream>

#include "dialogs/text/text_dialog_test.h"
#include "dialogs/text/text_pages.h"
#include "label/document.h"
#include "layout/profiles/profile_fields.h"
#include "layout/site/undo.h"
#include "paper/paper_info.h"

namespace {

using namespace vn::test;
namespace fs = std::filesystem;

// A sheet of 210 by 297 mm, in tenths of a millimetre, with a single face. The face size is the
// one thing that differs between template and document, and the scaling is worked out from it.
std::unique_ptr<TMatrixPaperInfo> Paper(int FaceW, int FaceH) {
  auto p = std::make_unique<TMatrixPaperInfo>();
  p->SetPaperName("Cards");
  p->SetWidth(2100);
  p->SetHeight(2970);
  p->SetFaceWidth(FaceW);
  p->SetFaceHeight(FaceH);
  p->SetFaceCountX(1);
  p->SetFaceCountY(1);
  return p;
}

// Builds a layout file, a folder of templates and a document in the test's own root folder. The
// template's face is half the document's in both directions, so sizes and positions taken from it
// have to double.
class BulkInsertionTest : public TextDialogTest {
 protected:
  void SetUp() override {
    TextDialogTest::SetUp();
    TStringList names;
    GetPersonalFieldNames(names);
    // Field numbers are looked up through the list of personal names instead of being written
    // down. They count as the profile does; a text's FieldNo is one higher, as 0 there means no
    // field.
    a = ProfileFieldNumberOf(names, 0);
    b = ProfileFieldNumberOf(names, 1);
    c = ProfileFieldNumberOf(names, 2);
    const fs::path tpl = root / "Template" / "Layouts";
    fs::create_directories(tpl);
    // The stream is a temporary, so the file is closed at the end of the statement and complete
    // before Load reads it. The x among the fields is there to be skipped.
    std::ofstream(root / "Template" / "LAYOUT.DAT")
        << "[Private/Japanese]\nFields=" << a << "," << b << ",x," << c << "\n"
        << "[Private/English]\nFields=1,2\n[Company/Japanese]\nFields=1,2\n[Company/English]\nFields=3,4\n"
        << "[Layout]\nDir=Layouts\n";
    // Sixteen names whose order needs case-insensitive sorting: "a0" is first.
    for (int i = 1; i < 16; ++i) std::ofstream(tpl / ("B" + std::to_string(10 + i) + ".kdt")) << "";
    // Of the sixteen templates just a0 gets content, as it is the one the insertion test reaches:
    // group 0 with both flags off is index 0.
    TLabelData layout;
    layout.SetPaperInfo(Paper(900, 500).get());
    TDOList objects;
    auto* t = new TLOTextVardelV3;
    t->SetFieldNo(a + 1);
    TFont font;
    font.Assign(&t->Font());
    font.SetSize(20);
    t->SetFont(font);
    t->SetObjectRect(TRect{100, 50, 400, 120});
    t->SetVertical(false);
    t->SetHanToZen(true);
    objects.Add(t);
    layout.WriteLabelObjects(0, objects);
    // The text is freed only after it has been written into the layout.
    objects.FreeObjects();
    layout.SaveToFile((tpl / "a0.kdt").string());

    // 1800 by 1000 against the template's 900 by 500 gives the factor 2. Field b gets no value in
    // the profile.
    document.SetPaperInfo(Paper(1800, 1000).get());
    document.Profile().SetValue(a, "Yamada");
    document.Profile().SetValue(c, "Tokyo");
    page = std::make_unique<TfrmTextPropField>(nullptr);
    page->Layout.Load((root / "Template" / "LAYOUT.DAT").string());
    UndoList.Clear();
  }
  int Placed() {
    TDOList list;
    site.Site.GetObjects(list, false);
    return list.Count();
  }
  // Item 1 of the first radio group switches the page to bulk mode; the second then chooses the
  // group of fields.
  void Choose(int Group) {
    page->rgSelect->SetItemIndex(1);
    page->rgMltFieldType->SetItemIndex(Group);
  }
  int a = 0, b = 0, c = 0;
  ShapeSite site{1800, 1000};
  TLabelData document;
  std::unique_ptr<TfrmTextPropField> page;
};

TEST_F(BulkInsertionTest, TheLayoutFileListsItsFieldsAndTemplates) {
  EXPECT_TRUE(page->Layout.Offered());
  EXPECT_EQ(page->Layout.Fields[0], (std::vector<int>{a, b, c})) << "what does not parse is left out";
  EXPECT_EQ(fs::path(page->Layout.TemplateFile(0, false, false).c_str()).filename(), "a0.kdt");
  // Group 1 starts at index 4, and the two flags add 1 and 2, which makes 7. In the sorted list a0
  // is 0 and B11 is 1, so index 7 is B17.
  EXPECT_EQ(fs::path(page->Layout.TemplateFile(1, true, true).c_str()).filename(), "B17.kdt");  // 4 + 1 + 2
  TBulkLayout thin;
  std::ofstream(root / "thin.dat") << "[Private/Japanese]\nFields=1\n";
  thin.Load((root / "thin.dat").string());
  EXPECT_FALSE(thin.Offered()) << "every group needs two fields";
}

TEST_F(BulkInsertionTest, CheckedFieldsGoInAfterTheTemplateAsOneStep) {
  Choose(0);
  ASSERT_EQ(page->cbMltFileds->Items()->Count(), 3);
  // Unchecking the middle field shows that the insertion goes by the check marks and not by the
  // first fields of the list: a and c are expected.
  page->cbMltFileds->SetChecked(1, false);
  page->cbAutoSize->SetChecked(true);
  page->cbAutoFont->SetChecked(false);
  page->cbAutoHanToZen->SetChecked(true);
  int saved = 0;
  TBulkTarget target{&site.Site, &document, nullptr};
  // The callback runs once for a text, two times here. The added text it sets is gone afterwards,
  // so the insertion clears that property after the callback has run.
  InsertBulkFields(target, *page, [&](TLOTextVardelV3* t) {
    ++saved;
    t->SetAddedText("dropped");
  });
  EXPECT_EQ(saved, 2);
  TDOList placed;
  site.Site.GetObjects(placed, false);
  ASSERT_EQ(placed.Count(), 2);
  // The list runs from the topmost: the last inserted first.
  auto* first = dynamic_cast<TLOTextVardelV3*>(placed.Items(1));
  auto* second = dynamic_cast<TLOTextVardelV3*>(placed.Items(0));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->FieldNo(), a + 1);
  EXPECT_EQ(first->BaseText(), "Yamada");
  EXPECT_EQ(first->AddedText(), "");
  // The font grows from 20 to 40 by the ratio of the face heights, 1000 / 500. The position
  // doubles too, from (100, 50) to (200, 100).
  EXPECT_EQ(first->Font().Size(), 40) << "the template's size times the taller face";
  EXPECT_EQ(first->ObjectRect().Left, 200);
  EXPECT_EQ(first->ObjectRect().Top, 100);
  EXPECT_TRUE(first->HanToZen());
  EXPECT_TRUE(first->AutoSize());
  EXPECT_EQ(second->FieldNo(), c + 1);
  EXPECT_EQ(second->BaseText(), "Tokyo");
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "一括追加"_sj);
  // No group may stay open, or the next action of the user would be recorded into this one.
  EXPECT_EQ(UndoList.OpenGroup(), nullptr);
  UndoList.Undo();
  EXPECT_EQ(Placed(), 0);
}

TEST_F(BulkInsertionTest, WithoutItsTemplateNothingHappens) {
  Choose(1);
  // Group 1 is chosen first; then the file is replaced by one with neither that group nor a
  // template folder and loaded again.
  std::ofstream(root / "Template" / "LAYOUT.DAT") << "[Private/Japanese]\nFields=1,2\n";
  page->Layout.Load((root / "Template" / "LAYOUT.DAT").string());
  TBulkTarget target{&site.Site, &document, nullptr};
  InsertBulkFields(target, *page, nullptr);
  EXPECT_EQ(Placed(), 0);
  EXPECT_EQ(UndoList.Count(), 0);
  // Giving up early must leave no undo group behind either, not even an empty one.
  EXPECT_EQ(UndoList.OpenGroup(), nullptr);
}

}  // namespace
