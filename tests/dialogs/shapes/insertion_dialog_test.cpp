// "プロフィール項目の新規作成" through the designer list and the object creator.
#include "dialogs/shapes/insertion_dialog.h"

#include "dialogs/dialog_test_support.h"
#include "layout/object_creator.h"
#include "layout/profiles/profile_fields.h"
#include "layout/site/undo.h"
#include "layout/text/profile_text.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/list_controls.h"
#include "support/shape_site.h"

namespace vn::test {
namespace {

// Keeps one placeholder on the site with field number 7. That number serves as a marker: choices
// that name no profile field must leave it untouched.
class InsertionDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    item = &site.Add(std::make_unique<TLOInsertionCreator>());
    item->SetFieldNumber(7);
  }
  // The group is set before the index because the entries of the list belong to the group: index 0
  // is a photo in group 6 but a QR code in group 7.
  static void Choose(TCustomForm* f, int Group, int Index) {
    auto* d = dynamic_cast<TfrmInsertionCreator*>(f);
    ASSERT_TRUE(d);
    d->rgGroup->SetItemIndex(Group);
    d->lstField->SetItemIndex(Index);
  }
  ShapeSite site{1000, 1000};
  TLOInsertionCreator* item = nullptr;
};

// Lets Get fill a list with field names and translates a position in it into the profile's field
// number, so the expectations follow the field tables instead of repeating numbers.
int FieldOf(void (*Get)(TStrings&), int Index) {
  TStringList list;
  Get(list);
  return ProfileFieldNumberOf(list, Index);
}

TEST_F(InsertionDialog, TheChoiceSetsKindAndField) {
  // Group 0 expects list position 1 for the dialog's index 0, because the merge mark ahead of it
  // is not offered. The other field groups match directly, such as index 2 for position 2.
  struct Case {
    int Group, Index;
    TInsertionKind Kind;
    int Field;
  } cases[] = {
      {0, 0, ikString, FieldOf(GetNameFieldNames, 1)},  // after the merge mark
      {3, 2, ikString, FieldOf(GetCompanyFieldNames, 2)},
      {5, 0, ikString, FieldOf(GetFreeFieldNames, 0)},
      {6, 0, ikPhoto, 7},
      {6, 1, ikMark, 7},
      {7, 0, ikQRDocomo, 7},
      {7, 1, ikQRVodafone, 7},
      {7, 2, ikQRURLVodafone, 7},
  };
  for (const Case& c : cases) {
    // Each round starts from the same kind and number, so a choice that writes nothing cannot pass
    // with the result of the round before.
    item->SetInsertionKind(ikString);
    item->SetFieldNumber(7);
    AnswerModal(TDialogExit::Ok, [&](TCustomForm* f) { Choose(f, c.Group, c.Index); });
    EXPECT_TRUE(DODesignerList().EditObject(item)) << c.Group << "/" << c.Index;
    EXPECT_EQ(item->InsertionKind(), c.Kind) << c.Group << "/" << c.Index;
    EXPECT_EQ(item->FieldNumber(), c.Field) << c.Group << "/" << c.Index;
  }
}

TEST_F(InsertionDialog, TheLastChoiceReturnsAndCancelChangesNothing) {
  // This first OK only stores group 4, index 3 as the last choice; the second dialog must open
  // with it.
  AnswerModal(TDialogExit::Ok, [](TCustomForm* f) { Choose(f, 4, 3); });
  DODesignerList().EditObject(item);
  const AnsiString before = StreamBytes(item);
  AnswerModal(TDialogExit::Cancel, [](TCustomForm* f) {
    auto* d = dynamic_cast<TfrmInsertionCreator*>(f);
    EXPECT_EQ(d->rgGroup->ItemIndex(), 4);
    EXPECT_EQ(d->lstField->ItemIndex(), 3);
    // A different choice given up with Cancel: it must reach neither the object nor the remembered
    // pair.
    Choose(f, 7, 1);
  });
  EXPECT_FALSE(DODesignerList().EditObject(item));
  EXPECT_EQ(StreamBytes(item), before);
  int group, index;
  GetRememberedInsertion(group, index);
  EXPECT_EQ(group, 4) << "only OK remembers";
  EXPECT_EQ(index, 3);
}

TEST_F(InsertionDialog, ANewPlaceholderBecomesTheChosenObjectWithOneStep) {
  AnswerModal(TDialogExit::Ok, [](TCustomForm* f) { Choose(f, 1, 0); });
  ASSERT_TRUE(InsertNewObject(&site.Site, new TLOInsertionCreator, true, false));
  ASSERT_EQ(UndoList.Count(), 1);
  EXPECT_EQ(UndoList.Actions(0)->Name(), "追加"_sj);
  TDOList objects;
  site.Site.GetObjects(objects, false);
  // The fixture's placeholder is on the site as well; the new object is expected ahead of it at
  // index 0.
  auto* text = dynamic_cast<TLOTextVardelV3*>(objects.Items(0));
  ASSERT_TRUE(text) << "the placeholder gave way to a field text";
  // The text's number is one higher than the placeholder's: a profile field 0 would be 1 here.
  EXPECT_EQ(text->FieldNo(), FieldOf(GetPersonalFieldNames, 0) + 1);
}

TEST_F(InsertionDialog, ItsHelpPageShips) {
  TfrmInsertionCreator d(nullptr);
  EXPECT_FALSE(HelpPageOf(d.HelpContext()).empty());
}

class InsertionPictures : public InsertionDialog {};

TEST_F(InsertionPictures, TheInsertionDialog) {
  AnswerModal(TDialogExit::Cancel, [](TCustomForm* f) {
    Choose(f, 1, 2);
    SaveDialogPicture(f->Handle()->window(), "insertion_creator");
  });
  DODesignerList().EditObject(item);
}

}  // namespace
}  // namespace vn::test
