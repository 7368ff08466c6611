// The template catalogue: which labels of which documents fit a face, the
// favourites file, and the collection index.
#include "dialogs/content/template_info.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>

#include "content_fixture.h"
#include "dialogs/dialogs_init.h"
#include "graphics/formats/picture_registry.h"
#include "label/document.h"
#include "layout/faces/face_info.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/designers.h"
#include "paper/paper_info.h"

namespace {

// Every face of the 2 by 3 grid gets the same size and purpose, so one call describes the whole
// sheet, and label numbers 0 to 5 exist on it.
std::unique_ptr<TMatrixPaperInfo> Cards(int FaceWidth, int FaceHeight, const AnsiString& Purpose) {
  auto m = std::make_unique<TMatrixPaperInfo>();
  m->SetPaperName("cards");
  m->SetWidth(2100);
  m->SetHeight(2970);
  m->SetLeftOffset(100);
  m->SetTopOffset(100);
  m->SetFaceWidth(FaceWidth);
  m->SetFaceHeight(FaceHeight);
  m->SetFaceCountX(2);
  m->SetFaceCountY(3);
  m->SetFacePurpose(Purpose);
  return m;
}

// The face a template is wanted for. With W and H of 0 the rectangle is empty, which the tests use
// to ask for a purpose without asking for a shape.
std::shared_ptr<TFaceInfo> Face(const AnsiString& Purpose, int W, int H) {
  auto f = std::make_shared<TFaceInfo>();
  f->SetFacePurpose(Purpose);
  f->SetRect({0, 0, W, H});
  return f;
}

// Read in binary, so that the \r\n line ends of the favourites file reach the comparison
// unchanged.
std::string FileText(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TemplateInfoTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    InitializeDialogsModule();
    vn::graphics::InitializePictureFormats();
    docs = root / "docs";
    std::filesystem::create_directories(docs);
  }
  // A document on Paper with a rectangle on each label of Labels (sheet 0).
  std::string Document(const std::string& Name, const TPaperInfo& Paper, std::initializer_list<int> Labels) {
    TLabelData doc;
    doc.SetPaperInfo(&Paper);
    // With the labels designed separately, a rectangle written to label 2 stays on label 2. That
    // is why a.kd6, written with {0, 2}, is expected to give entries for those two labels and none
    // for label 1.
    doc.SetSeparatelyDesign(true);
    for (int l : Labels) {
      // The list owns its rectangle and ends with the iteration, so a label's objects have to be
      // written before the closing brace.
      TOwnedDOList list;
      auto r = std::make_unique<TLORect>();
      r->SetObjectRect({10, 10, 100, 100});
      list.Add(std::move(r));
      doc.WriteLabelObjects(l, list.List());
    }
    const std::string file = (docs / Name).string();
    // The program takes file names in Shift-JIS, while the tests keep theirs in UTF-8. Only the
    // call converts; the returned path is still UTF-8.
    doc.SaveToFile(vn::Utf8ToSjis(file));
    return file;
  }
  // Puts each entry into one comparable string, file:sheet:label with ":whole" added for a whole
  // file, such as "a.kd6:0:2". Only the file name is kept, so the expectations do not depend on
  // where the test folder lies.
  std::vector<std::string> Entries(const TTemplateList& List) {
    std::vector<std::string> out;
    for (int i = 0; i < List.GetCount(); ++i) {
      const TTemplateInfo* e = List.GetItem(i);
      out.push_back(std::filesystem::path(vn::SjisToUtf8(e->FileName)).filename().string() + ":" +
                    std::to_string(e->SheetNo) + ":" + std::to_string(e->LabelNo) +
                    (e->WholeFile ? ":whole" : ""));
    }
    return out;
  }
  std::filesystem::path docs;
};

// The shape is judged by width over height and not by size: 950x1000 fits a 500x500 face. 910x550
// is 1.65 and landscape, 550x910 is 0.60 and portrait. The purpose has to match as well, unless
// the face asks for "*".
TEST_F(TemplateInfoTest, ALabelFitsByPurposeAndShapeClass) {
  struct Case {
    int W, H;
    const char* Purpose;
    std::shared_ptr<TFaceInfo> Wanted;
    bool Fits;
  };
  const Case cases[] = {
      {950, 1000, "Vardel", Face("Vardel", 500, 500), true},   // 0.95: square
      {950, 1000, "Vardel", Face("Vardel", 550, 910), false},  // square is not portrait
      {910, 550, "Vardel", Face("Vardel", 910, 550), true},
      {910, 550, "Vardel", Face("Vardel", 550, 910), false},
      {910, 550, "Vardel", Face("CDLabel", 910, 550), false},
      {910, 550, "Vardel", Face("*", 910, 550), true},
      {910, 550, "Vardel", Face("Vardel", 0, 0), true},        // no rectangle: any shape
      {1000, 900, "Vardel", Face("Vardel", 500, 500), false},  // 1.11: landscape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " " + vn::SjisToUtf8(c.Wanted->FacePurpose()));
    auto paper = Cards(c.W, c.H, c.Purpose);
    EXPECT_EQ(LabelFitsFace(*paper, 0, c.Wanted.get()), c.Fits);
  }
  // No face at all asks for nothing, so the label fits.
  EXPECT_TRUE(LabelFitsFace(*Cards(910, 550, "Vardel"), 0, nullptr));
}

// With a purpose and a shape given, only labels that hold objects and fit are listed. With "*" and
// no rectangle, files with no such label appear too: the blank b.kd6 and the unreadable
// damaged.kd6 stand as whole files, and the .knb is listed without that mark. The .txt never
// appears.
TEST_F(TemplateInfoTest, AFolderListsTheLabelsThatFitAndWholeFilesForAnyPurpose) {
  Document("a.kd6", *Cards(910, 550, "Vardel"), {0, 2});
  Document("b.kd6", *Cards(910, 550, "Vardel"), {});
  Document("c.kd6", *Cards(550, 910, "Vardel"), {1});
  std::ofstream(docs / "damaged.kd6") << "not a compound file";
  std::ofstream(docs / "old.knb") << "binder";
  std::ofstream(docs / "notes.txt") << "text";
  // A folder whose name ends like a document's must not be listed as one.
  std::filesystem::create_directories(docs / "sub.kd6");

  TTemplateList list;
  const auto card = Face("Vardel", 910, 550);
  list.LoadFolder(vn::Utf8ToSjis(docs.string()), card.get());
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"a.kd6:0:0", "a.kd6:0:2"}));
  const auto any = Face("*", 0, 0);
  // The same list is loaded a second time. The entries of a.kd6 are still expected once each, so a
  // load replaces what the list held.
  list.LoadFolder(vn::Utf8ToSjis(docs.string()), any.get());
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"a.kd6:0:0", "a.kd6:0:2", "b.kd6:0:0:whole", "c.kd6:0:1",
                                                     "damaged.kd6:0:0:whole", "old.knb:0:0"}));
}

// A saved line holds the file, sheet, label, whole-file flag and in-collection flag, with -1 for
// true. A file below the base folder is stored relative to it, so a.kd6 ends in -1; the one
// elsewhere keeps its full path and ends in 0. A name with a comma is quoted, or it would read
// back as two values.
TEST_F(TemplateInfoTest, FavouritesKeepOneOfEachAndFollowTheirCollection) {
  const std::string a = Document("a.kd6", *Cards(910, 550, "Vardel"), {0, 2});
  const AnsiString base = vn::Utf8ToSjis(docs.string() + "/");
  TTemplateList favourites;
  favourites.SetBaseFolder(base);
  TTemplateInfo first;
  first.FileName = vn::Utf8ToSjis(a);
  first.LabelNo = 2;
  EXPECT_TRUE(favourites.Add(first));
  TTemplateInfo again = first;
  // Upper-casing the whole path makes a name that differs only in case, which Add has to take for
  // the same file.
  for (char& c : again.FileName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(favourites.Add(again)) << "the same label once";
  TTemplateInfo elsewhere;
  elsewhere.FileName = "/somewhere/else, with a comma.kd6";
  elsewhere.WholeFile = true;
  favourites.Add(elsewhere);
  const AnsiString file = vn::Utf8ToSjis((root / "Favorite.dat").string());
  favourites.SaveToFile(file);
  EXPECT_EQ(FileText(vn::SjisToUtf8(file)),
            "a.kd6,0,2,0,-1\r\n\"/somewhere/else, with a comma.kd6\",0,0,-1,0\r\n");

  // The collection moved: its favourite follows it.
  std::filesystem::rename(docs, root / "moved");
  // The relative name is joined to the base folder set here, which is why the base comes before
  // LoadFromFile. The absolute entry is not touched by the move.
  TTemplateList read;
  read.SetBaseFolder(vn::Utf8ToSjis((root / "moved").string() + "/"));
  read.LoadFromFile(file);
  ASSERT_EQ(read.GetCount(), 2);
  EXPECT_EQ(vn::SjisToUtf8(read.GetItem(0)->FileName), (root / "moved" / "a.kd6").string());
  EXPECT_TRUE(read.GetItem(1)->WholeFile);
  // A favourite whose file is gone drops out of the list, not out of the file.
  const auto card = Face("Vardel", 910, 550);
  // Loading kept both entries, although one file does not exist. Refresh is what drops it, and it
  // keeps label 2 of a.kd6 because that label fits the card.
  read.Refresh(card.get());
  EXPECT_EQ(Entries(read), (std::vector<std::string>{"a.kd6:0:2"}));
  TTemplateList none;
  none.LoadFromFile(vn::Utf8ToSjis((root / "missing.dat").string()));
  EXPECT_EQ(none.GetCount(), 0);
}

// Without a base folder the relative name cannot be resolved. It must then go back to the file as
// it was read, with its flag of -1, or one save made while the collection is away would cut the
// favourite off from it for good. The entry added meanwhile is absolute and gets 0.
TEST_F(TemplateInfoTest, FavouritesSavedWhileTheCollectionIsMissingKeepTheirForm) {
  const std::string text = "cards/a.kd6,0,2,0,-1\r\n/home/b.kd6,1,0,0,0\r\n";
  const std::string file = (root / "Favorite.dat").string();
  std::ofstream(file, std::ios::binary) << text;
  TTemplateList missing;  // no collection folder: no base
  missing.LoadFromFile(vn::Utf8ToSjis(file));
  TTemplateInfo added;
  added.FileName = "/home/c.kd6";
  missing.Add(added);
  missing.SaveToFile(vn::Utf8ToSjis(file));
  EXPECT_EQ(FileText(file), text + "/home/c.kd6,0,0,0,0\r\n");

  // With a base again, "cards/a.kd6" becomes "/cd/cards/a.kd6", while "/home/b.kd6" stays as it
  // is.
  TTemplateList back;
  back.SetBaseFolder("/cd/");
  back.LoadFromFile(vn::Utf8ToSjis(file));
  ASSERT_EQ(back.GetCount(), 3);
  EXPECT_EQ(back.GetItem(0)->FileName, "/cd/cards/a.kd6");
  EXPECT_EQ(back.GetItem(1)->FileName, "/home/b.kd6");
}

// Dir and Name of a section are parallel comma lists: entry 1 of Name belongs to folder 1 of Dir.
// Nothing is listed until a section is chosen.
TEST_F(TemplateInfoTest, TheCollectionIndexNamesItsFoldersPerPurpose) {
  Put("Template/Template.dat",
      "[Vardel]\r\nDir=01 biz,02 pop\\cards\r\nName=ビジネス/シンプル|H,カジュアル|V\r\n"_sj);
  TTemplateGroup group("Data\\Template\\Template.dat");
  ASSERT_FALSE(group.NotFound());
  TStringList names;
  group.GetNames(names);
  EXPECT_EQ(names.Count(), 0) << "no section yet";
  group.SetSection("Vardel");
  group.GetNames(names);
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Strings(0), "ビジネス/シンプル|H"_sj);
  AnsiString dir;
  // The folder comes back as a full path below the index's own folder, with the backslash of the
  // entry turned into a separator.
  group.GetDir(1, dir);
  EXPECT_EQ(vn::SjisToUtf8(dir), (data / "Template" / "02 pop" / "cards").string());
  group.Delete(0);
  group.GetNames(names);
  EXPECT_EQ(names.Count(), 1);
  TTemplateGroup missing("Data\\Template\\Nothing.dat");
  EXPECT_TRUE(missing.NotFound());
  missing.SetSection("Vardel");
  // The list still holds a name from the group above, so the count of 0 also shows that GetNames
  // empties the list it is given.
  missing.GetNames(names);
  EXPECT_EQ(names.Count(), 0);
}

}  // namespace
