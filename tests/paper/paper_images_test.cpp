/*
 * Tests how a paper's image record holds live drawing objects, using a numbered mark object so
 * that lists can be compared as plain integers. SetImages takes objects over, GetImages lends the
 * record's own objects, and CopyImages makes new ones that the caller must free. The class is
 * published and registered so that marks survive being written to a database and read back. The
 * second test builds such records through a reader callback, as is done when images come from a
 * document.
 */
#include <gtest/gtest.h>

#include "layout/layout_init.h"
#include "layout/objects/label_object.h"
#include "paper/papers.h"
#include "support/paper_test_util.h"
#include "platform/classes/class_registry.h"

using namespace papertest;

namespace {

// A paper image of the simplest kind: a mark with a number.
class TPaperTestMark : public TLabelObject {
  VN_CLASS(TPaperTestMark, TLabelObject)
 public:
  explicit TPaperTestMark(TComponent* AOwner = nullptr) : TLabelObject(AOwner) {}
  bool HitTest(TPoint) override { return false; }
  void GetBoundsRect(TRect& R) override { R = {0, 0, 10, 10}; }
  int32_t Mark() const { return FMark; }
  void SetMark(int32_t Value) { FMark = Value; }

 private:
  int32_t FMark = 0;
};

}  // namespace

// Publishing the number makes it part of the stream; the marks compared after the database round
// trip depend on it.
VN_PUBLISHED(TPaperTestMark) { p.Integer("Mark", &TPaperTestMark::Mark, &TPaperTestMark::SetMark); }

namespace {

struct PaperImagesTest : ::testing::Test {
  void SetUp() override {
    Register();
    InitializeLayoutModule();
    // SetUp runs before each test but the class registry outlives them, so the class is registered
    // only the first time. Reading needs it there to create the object from its class name.
    if (!GetClass("TPaperTestMark")) RegisterClass(TPaperTestMark::StaticClass());
  }
};

// The new objects have no owner. They must be handed on with SetImages or released with
// FreeObjects, because Clear only forgets the pointers.
void AddMarks(TDOList& list, std::initializer_list<int> marks) {
  for (int m : marks) {
    auto* o = new TPaperTestMark;
    o->SetMark(m);
    list.Add(o);
  }
}

// Works only for lists made of TPaperTestMark objects, as the result of the cast is used at once.
std::vector<int> Marks(const TDOList& list) {
  std::vector<int> r;
  for (TDrawObject* o : list) r.push_back(dynamic_cast<TPaperTestMark*>(o)->Mark());
  return r;
}

TEST_F(PaperImagesTest, ObjectsGoInAndComeBackPerPosition) {
  TImagePaperInfo info;
  info.SetPaperName("cards");
  TDOList list;
  AddMarks(list, {1, 2});
  info.SetImages(0, list);
  EXPECT_EQ(list.Count(), 0);  // taken over
  AddMarks(list, {3});
  info.SetImages(2, list);
  EXPECT_EQ(info.ImageListCount(), 3);

  TDOList own;
  info.GetImages(0, own);
  EXPECT_EQ(Marks(own), (std::vector<int>{1, 2}));
  TDOList again;
  info.GetImages(0, again);
  EXPECT_EQ(own.Items(0), again.Items(0));  // the record's own objects
  info.SetImages(0, again);                 // handing its own objects back keeps them alive
  info.GetImages(0, own);
  EXPECT_EQ(Marks(own), (std::vector<int>{1, 2}));

  TDOList copy;
  AddMarks(copy, {99});  // freed first
  // The target's old objects are freed before the copies go in, so a list filled by GetImages must
  // not be passed here: its objects belong to the record.
  info.CopyImages(2, copy);
  EXPECT_EQ(Marks(copy), (std::vector<int>{3}));
  info.GetImages(2, own);
  EXPECT_NE(copy.Items(0), own.Items(0));
  copy.FreeObjects();
  // A position past the end gives an empty list, not an error.
  info.CopyImages(5, copy);
  EXPECT_EQ(copy.Count(), 0);
  info.GetImages(1, own);
  EXPECT_EQ(own.Count(), 0);
  own.Clear();

  const std::string file = TempDir() + "papers.ppr";
  {
    TPapersV2 db(file, false);
    db.AddStandardExtraInfos();
    db.StoreExtraPaperInfo("PaperImages", &info);
  }
  TPapersV2 db(file, true);
  db.AddStandardExtraInfos();
  auto back = db.GetExtraPaperInfo("PaperImages", "cards");
  auto* images = dynamic_cast<TImagePaperInfo*>(back.get());
  ASSERT_TRUE(images);
  EXPECT_TRUE(images->SameAs(&info));
  images->CopyImages(0, copy);
  EXPECT_EQ(Marks(copy), (std::vector<int>{1, 2}));
  copy.FreeObjects();
  images->SetSeparatelyDesign(false);
  // With separate designs off, position 2 answers with the list of position 0, marks 1 and 2,
  // instead of its own mark 3.
  images->GetImages(2, own);
  EXPECT_EQ(Marks(own), (std::vector<int>{1, 2}));
  // The objects belong to back, which was declared later than own and is destroyed before it, so
  // own lets go of them first.
  own.Clear();
}

}  // namespace

namespace {

TEST_F(PaperImagesTest, DocumentObjectsBecomeFixedPaperImages) {
  TImagePaperInfo info;
  TDOList stale;
  AddMarks(stale, {7});
  // Leaves the record with five positions, so that the count of 3 below proves the old lists were
  // dropped and not merely overwritten.
  info.SetImages(4, stale);
  std::vector<int> asked;
  auto read = [&](int position, TDOList& list) {
    asked.push_back(position);
    AddMarks(list, {position * 10, position * 10 + 1});
  };
  MakePaperImages(info, true, 3, read);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(info.ImageListCount(), 3);
  EXPECT_EQ(info.LabelCount(), 3);
  TDOList own;
  info.GetImages(2, own);
  EXPECT_EQ(Marks(own), (std::vector<int>{20, 21}));
  // Paper images are background: whatever the reader delivers is put in layer group -50 and can be
  // neither selected nor used.
  for (TDrawObject* o : own) {
    EXPECT_EQ(o->LayerGroup(), -50);
    EXPECT_EQ(o->Cursor(), crDefault);
    EXPECT_FALSE(o->Selectable());
    EXPECT_FALSE(o->Enabled());
  }
  // The next MakePaperImages replaces the record's lists, so the borrowed pointers are dropped
  // beforehand.
  own.Clear();

  asked.clear();
  // One shared design needs only position 0 from the reader, yet the label count is still recorded
  // as 10.
  MakePaperImages(info, false, 10, read);
  EXPECT_EQ(asked, (std::vector<int>{0}));
  EXPECT_FALSE(info.SeparatelyDesign());
  EXPECT_EQ(info.LabelCount(), 10);

  TImagePaperInfo* none = nullptr;
  // Without a record to fill the call does nothing, even though no reader is set yet; with a
  // record the missing reader raises.
  LoadPaperImagesFromDocument("doc.vnd", none);
  EXPECT_THROW(LoadPaperImagesFromDocument("doc.vnd", &info), Exception);
  std::vector<AnsiString> files;
  SetPaperImagesFromDocument([&](const AnsiString& file, TImagePaperInfo& into) {
    files.push_back(file);
    MakePaperImages(into, true, 2, read);
  });
  LoadPaperImagesFromDocument("doc.vnd", &info);
  // The callback refers to local variables of this test, so it must not stay installed after them.
  SetPaperImagesFromDocument(nullptr);
  EXPECT_EQ(files, (std::vector<AnsiString>{"doc.vnd"}));
  EXPECT_EQ(info.ImageListCount(), 2);

  auto failing = [](int position, TDOList& list) {
    // The object is added before the error is thrown, so the failure at position 1 comes with a
    // list already in use; the error must still reach the caller.
    AddMarks(list, {position});
    if (position == 1) throw EReadError("damaged");
  };
  EXPECT_THROW(MakePaperImages(info, true, 2, failing), EReadError);
}

}  // namespace
