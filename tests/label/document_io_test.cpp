/*
 * Saves whole documents to real files, loads them again and compares the two by content. Every
 * test works in a directory of its own: Fill builds a two-sheet document, Describe turns a
 * document into text, and Elements reads a file's streams so that two files can be compared piece
 * by piece. Other tests damage a file, stop a save half-way or lower the stored version, then
 * check what became of the open document, the old file or the upgraded objects. Labels are read
 * and written on the current sheet, so that has to be chosen first.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

#include "base/zlib_container.h"
#include "layout/objects/alpha_mask.h"
#include "layout/objects/back_image.h"
#include "layout/objects/deco_line.h"
#include "layout/text/deco_string.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/logo_object.h"
#include "layout/objects/photo_objects.h"
#include "layout/symbols/jan_code.h"
#include "layout/objects/line_objects.h"
#include "layout/text/profile_text.h"
#include "layout/symbols/qr_objects.h"
#include "layout/objects/rect_objects.h"
#include "label/document_streams.h"
#include "support/every_layout_object.h"
#include "label/label_fixture.h"
#include "platform/classes/component_res.h"
#include "platform/rtl/file_utils.h"

namespace {

namespace fs = std::filesystem;
using V = std::vector<int32_t>;

class DocumentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    InitLabelTests();
    // Named after the running test, so tests do not meet in one directory.
    dir = fs::path(TempDir()) /
          ("doc-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was broken off may have left files here, and one of the tests counts what the
    // directory holds.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

// Two sheets on different papers, designs on both (a group among them),
// extra paper data, a profile value and sheet settings of their own.
void Fill(TLabelData& doc) {
  doc.SetPaperInfo(MakePaper("Cards", 2, 5).get());
  doc.GetExPaperInfo()->SetCompany("Maker");
  doc.Grid().SetSize(25);
  doc.SetSheetName("Front side");
  doc.Profile().SetValue(1, "Yamada");
  WriteValues(doc, 0, {1, 2, 3});
  {
    TDOList list;
    auto* group = new TDOGroup;
    TDOList members;
    members.Add(NewTestObject(10));
    members.Add(NewTestObject(11));
    group->AddObjects(members);
    members.FreeObjects();
    list.Add(NewTestObject(4));
    list.Add(group);
    doc.WriteLabelObjects(9, list);
    list.FreeObjects();
  }
  {
    // Every layout class there is, one of each, on label 5.
    TDOList list;
    vn::test::AddEveryLayoutObject(list);
    doc.WriteLabelObjects(5, list);
    list.FreeObjects();
  }
  // From here to the switch back everything goes to the second sheet.
  doc.SetCurrentSheetNo(1);
  doc.SetPaperInfo(MakePaper("Labels", 3, 7).get());
  doc.SetSeparatelyDesign(false);
  doc.GetExVardelInfo()->SetFrontPaper("front");
  WriteValues(doc, 0, {5});
  doc.SetCurrentSheetNo(0);
}

// Everything a sheet shows, as text.
std::string Describe(TLabelData& doc) {
  std::string out;
  // The sheets are visited by making each one current, so the caller's choice is kept and put back
  // at the end.
  const int current = doc.CurrentSheetNo();
  for (int s = 0; s < doc.GetSheetCount(); ++s) {
    doc.SetCurrentSheetNo(s);
    out += "[" + vn::SjisToUtf8(doc.SheetName()) +
           " paper=" + (doc.GetPaperInfo() ? doc.GetPaperInfo()->PaperName() : "") +
           " sep=" + std::to_string(doc.SeparatelyDesign()) + " grid=" + std::to_string(doc.Grid().Size()) +
           " company=" + doc.GetExPaperInfo()->Company() + " front=" + doc.GetExVardelInfo()->FrontPaper() + "]";
    // A sheet without paper has no faces and adds only its settings.
    const int faces = doc.GetPaperInfo() ? doc.GetPaperInfo()->GetFaceCount() : 0;
    for (int p = 0; p < faces; ++p) {
      TDOList list;
      doc.ReadLabelObjects(p, list);
      for (TDrawObject* o : list) {
        // The streamed form of the object goes into the text, so a difference in any stored
        // property shows, not just one in class or label number.
        TMemoryStream bytes;
        WriteComponentToStream(bytes, o);
        out += " " + std::to_string(p) + ":" + o->ClassName() + "/" +
               std::string(static_cast<const char*>(bytes.Memory()), size_t(bytes.Size()));
      }
      list.FreeObjects();
      // No stream means no preview; the label then adds nothing to the text.
      if (std::unique_ptr<TStream> preview = doc.OpenPreviewStream(p, false)) {
        TMemoryStream copy;
        // A count of 0 copies the whole stream from its beginning.
        copy.CopyFrom(*preview, 0);
        out += " preview" + std::to_string(p) + "/" +
               std::string(static_cast<const char*>(copy.Memory()), size_t(copy.Size()));
      }
    }
  }
  doc.SetCurrentSheetNo(current);
  out += " profile=" + doc.Profile().GetValue(1);
  return out;
}

// Every stream of a compound file by its path, with its bytes.
void CollectElements(TDocStorage& Storage, const std::string& Prefix, std::map<std::string, std::string>& Out) {
  // Takes the streams of this storage first, then goes into each sub-storage with its name added
  // to the prefix, as in Sheets\NameList0\Info. The map sorts by path, so the order inside the
  // file does not matter.
  TStringList names;
  Storage.GetStreamNames(names);
  for (int i = 0; i < names.Count(); ++i) {
    TDocStream s(&Storage, fmOpenRead, names[i]);
    TMemoryStream copy;
    copy.CopyFrom(s, 0);
    Out[Prefix + names[i]] = std::string(static_cast<const char*>(copy.Memory()), size_t(copy.Size()));
  }
  names.Clear();
  Storage.GetStorageNames(names);
  for (int i = 0; i < names.Count(); ++i) {
    TDocStorage sub(&Storage, false, names[i]);
    CollectElements(sub, Prefix + names[i] + "\\", Out);
  }
}

std::map<std::string, std::string> Elements(const std::string& Path) {
  TFileStorage file(Path, fmOpenRead | fmShareDenyWrite);
  std::map<std::string, std::string> out;
  CollectElements(file, "", out);
  return out;
}

// Two passes: the first finds paths that B lacks or holds with other bytes, the second those only
// B has. No path is listed twice, and equal files give an empty list.
std::vector<std::string> DifferingElements(const std::map<std::string, std::string>& A,
                                           const std::map<std::string, std::string>& B) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : A)
    if (!B.count(name) || B.at(name) != bytes) names.push_back(name);
  for (const auto& [name, bytes] : B)
    if (!A.count(name)) names.push_back(name);
  return names;
}

// Counts the entries of d itself, directories included, without going into them.
int CountFiles(const fs::path& d) {
  int n = 0;
  for (auto& e : fs::directory_iterator(d)) (void)e, ++n;
  return n;
}

}  // namespace

TEST_F(DocumentFiles, SavedDocumentsReopenEqualPlainAndPacked) {
  TLabelData doc;
  Fill(doc);
  doc.SaveToFile(Path("a.vnd"));
  EXPECT_FALSE(doc.Modified());
  const std::string expected = Describe(doc);
  // Describe leaves out absent previews, so without this check two documents with none at all
  // would still compare equal.
  EXPECT_NE(expected.find("preview0/"), std::string::npos);

  // The packed form: the zlib container around the whole file.
  {
    // The braces close both streams, so the packed file is complete on disk before it is loaded.
    TFileStream in(Path("a.vnd"), fmOpenRead);
    TFileStream out(Path("packed.vnd"), fmCreate);
    ZLIBCompressStream(in, out, 3);
  }
  // Taken before the loads, so that a file left behind in TempDir() by unpacking shows as a
  // difference.
  const int tempFiles = CountFiles(TempDir());
  for (const char* name : {"a.vnd", "packed.vnd"}) {
    SCOPED_TRACE(name);
    TLabelData back;
    back.LoadFromFile(Path(name));
    EXPECT_EQ(Describe(back), expected);
    EXPECT_FALSE(back.Modified());
    EXPECT_EQ(back.CurrentSheetNo(), 0);
    back.SetCurrentSheetNo(0);
    // The bottom-most object is read first, so 1, 2, 3 come back reversed.
    EXPECT_EQ(LabelValues(back, 0), (V{3, 2, 1}));
    TPicture preview;
    EXPECT_TRUE(TLabelData::ReadPreviewFromFile(preview, Path("a.vnd"), 1, 0));
    EXPECT_GT(preview.Width(), 0);
  }
  EXPECT_EQ(CountFiles(TempDir()), tempFiles) << "unpacking leaves no file behind";
  TPicture preview;
  // The last two arguments are sheet and label. A packed file and a sheet that does not exist
  // throw (the sheets are 0 and 1), while a label without a design only answers false.
  EXPECT_THROW(TLabelData::ReadPreviewFromFile(preview, Path("packed.vnd"), 0, 0), Exception);
  EXPECT_THROW(TLabelData::ReadPreviewFromFile(preview, Path("a.vnd"), 2, 0), Exception);
  EXPECT_FALSE(TLabelData::ReadPreviewFromFile(preview, Path("a.vnd"), 0, 3)) << "no design, no preview";
}

// The older profile in "DataInfo" is the document's own from save to save
// and across closing and reopening: saves of an unchanged document differ
// in nothing but the save time.
TEST_F(DocumentFiles, UnchangedDocumentsSaveTheSameContent) {
  TLabelData doc;
  Fill(doc);
  // A fixed save time for the first two files, so it cannot be what makes their DataInfo differ.
  doc.SetLastSave(EncodeDate(2024, 5, 1));
  doc.SaveToFile(Path("a.vnd"));
  doc.SaveToFile(Path("b.vnd"));
  const auto first = Elements(Path("a.vnd"));
  ASSERT_TRUE(first.count("DataInfo"));
  EXPECT_EQ(DifferingElements(first, Elements(Path("b.vnd"))), std::vector<std::string>{});
  doc.SetLastSave(EncodeDate(2024, 5, 2));
  doc.SaveToFile(Path("c.vnd"));
  EXPECT_EQ(DifferingElements(first, Elements(Path("c.vnd"))), std::vector<std::string>{"DataInfo"});

  // The reopened document takes its save time from the file, so here even DataInfo has to match.
  TLabelData back;
  back.LoadFromFile(Path("a.vnd"));
  back.SaveToFile(Path("d.vnd"));
  EXPECT_EQ(DifferingElements(first, Elements(Path("d.vnd"))), std::vector<std::string>{});
}

TEST_F(DocumentFiles, ADamagedPreviewInAFileIsNoPreview) {
  TLabelData doc;
  Fill(doc);
  {
    std::unique_ptr<TStream> s = doc.OpenPreviewStream(0, true);
    // Emptied first, so that no bytes of the old preview follow the short new ones.
    s->SetSize(0);
    // A length byte of 9, the class name TPNGImage and the first four bytes of the PNG signature:
    // 1 + 9 + 4 = 14. The class name is whole, but the image ends inside its signature.
    s->WriteBuffer("\x09TPNGImage\x89PNG", 14);
  }
  doc.SaveToFile(Path("a.vnd"));
  TPicture preview;
  EXPECT_FALSE(TLabelData::ReadPreviewFromFile(preview, Path("a.vnd"), 0, 0));
  // A failed read leaves the picture empty, and the same picture can take the next preview.
  EXPECT_EQ(preview.Graphic(), nullptr);
  EXPECT_TRUE(TLabelData::ReadPreviewFromFile(preview, Path("a.vnd"), 1, 0)) << "the other sheet's is whole";
}

TEST_F(DocumentFiles, SheetOrientationComesFromTheStoredPaper) {
  TLabelData doc;
  auto paper = MakePaper("Turned", 2, 5);
  paper->SetLandscape(true);
  doc.SetPaperInfo(paper.get());
  EXPECT_FALSE(doc.IsSheetLandscape(0)) << "not written yet";
  // The orientation is read from what the sheet has stored, so the paper set above counts only
  // from here on.
  doc.WriteSheetSettings();
  EXPECT_TRUE(doc.IsSheetLandscape(0));
  // Sheet 1 exists but was given no turned paper; 2 is past the last sheet and throws.
  EXPECT_FALSE(doc.IsSheetLandscape(1));
  EXPECT_THROW(doc.IsSheetLandscape(2), Exception);
}

TEST_F(DocumentFiles, SecondSaveRebuildsOnlyTheSharedDesignsPreview) {
  TLabelData doc;
  Fill(doc);
  doc.SaveToFile(Path("a.vnd"));
  doc.SaveToFile(Path("a.vnd"));
  // Nothing is packed twice; the files hold the same content.
  TLabelData back;
  back.LoadFromFile(Path("a.vnd"));
  EXPECT_EQ(Describe(back), Describe(doc));
  doc.SetCurrentSheetNo(1);
  EXPECT_TRUE(doc.HasPreview(0));
  // The last argument of OpenLabelStream chooses between the stored bytes, which begin with a zlib
  // header, and the unpacked ones. Had the second save packed the design again, a header would
  // still be there after unpacking once.
  int32_t size = 0;
  std::unique_ptr<TStream> s = doc.OpenLabelStream(0, false, false);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(ReadZLIBHeader(*s, size));
  // Closed by hand because the assignment below would open the new stream before it destroyed the
  // old one.
  s.reset();
  s = doc.OpenLabelStream(0, false, true);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(ReadZLIBHeader(*s, size));
}

TEST_F(DocumentFiles, AFailedSaveLeavesTheOldFileAndModified) {
  TLabelData doc;
  Fill(doc);
  doc.SaveToFile(Path("a.vnd"));
  const std::string before = FileBytes(Path("a.vnd"));
  // The file has to be well above the limit of 2048 bytes set below, or the save could fit and
  // succeed.
  ASSERT_GT(before.size(), 4096u);
  // A change after the good save, so that Modified() has something to keep.
  WriteValues(doc, 1, {42});
  // Writes stop half-way: files may not grow past 2 KB.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Crossing the limit raises SIGXFSZ, which ends the process by default. With the signal ignored
  // the write fails instead, and the save can report it.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft one
  // again without special rights.
  small.rlim_cur = 2048;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The outcome goes into a flag, so that limit and handler are restored before the checks run.
  bool failed = false;
  try {
    doc.SaveToFile(Path("a.vnd"));
  } catch (const Exception&) {
    failed = true;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(FileBytes(Path("a.vnd")), before);
  EXPECT_EQ(CountFiles(dir), 1) << "the half-written file is gone";
}

TEST_F(DocumentFiles, ADamagedFileLeavesTheOpenDocumentAndReportsItsOwnError) {
  TLabelData saved;
  Fill(saved);
  saved.SaveToFile(Path("a.vnd"));
  std::string bytes = FileBytes(Path("a.vnd"));
  // The directory sectors are overwritten: still a compound file by its signature.
  for (size_t i = 512; i < bytes.size(); ++i) bytes[i] = char(0xEE);
  // Three ways to fail: bad.vnd has the right signature but nothing readable after its first 512
  // bytes, junk.vnd has no signature, and missing.vnd below does not exist.
  WriteBytes(Path("bad.vnd"), bytes);
  WriteBytes(Path("junk.vnd"), "not a document at all");

  TLabelData doc;
  Fill(doc);
  // Set by hand, so that a failed load which cleared the flag would be noticed.
  doc.SetModified(true);
  const std::string before = Describe(doc);
  try {
    doc.LoadFromFile(Path("bad.vnd"));
    FAIL() << "loaded a damaged file";
  } catch (const Exception& e) {
    // A damaged compound file has to report its own error; this text would mean that it was taken
    // for a stream of the wrong format.
    EXPECT_EQ(e.Message().find("Invalid stream format"), AnsiString::npos) << e.Message();
  }
  EXPECT_THROW(doc.LoadFromFile(Path("junk.vnd")), Exception);
  EXPECT_THROW(doc.LoadFromFile(Path("missing.vnd")), Exception);
  EXPECT_EQ(Describe(doc), before);
  EXPECT_TRUE(doc.Modified());
}

TEST_F(DocumentFiles, FrontNameRuleAndTheSecondSheet) {
  // A current document keeps its stored front name.
  {
    TLabelData doc;
    Fill(doc);
    doc.SaveToFile(Path("a.vnd"));
    TLabelData back;
    back.LoadFromFile(Path("a.vnd"));
    EXPECT_EQ(back.SheetName(), "Front side");
  }
  // One sheet: the back is added; an empty front name becomes the front.
  {
    TLabelData doc;
    doc.SetSheetName("");
    // Sheet numbers start at 0, so this removes the second sheet and leaves one with an empty
    // name.
    doc.DeleteSheet(1);
    doc.SaveToFile(Path("one.vnd"));
    TLabelData back;
    back.LoadFromFile(Path("one.vnd"));
    // The two names mean front side and back side.
    EXPECT_EQ(SheetNames(back), (std::vector<std::string>{"表面"_sj, "裏面"_sj}));
  }
}

namespace {

// Rewrites the stored version of a saved document.
void SetStoredVersion(const std::string& File, int32_t Version) {
  // Changes one stream in place and leaves the others alone. The inner braces close the reading
  // stream before the same element is written again.
  TFileStorage file(File, fmOpenReadWrite);
  TDataInfo info;
  {
    TDocStream s(&file, fmOpenRead, vn::label::kDataInfo);
    // The component lies behind a resource header, which has to be read past first.
    ReadResHeader(s);
    ReadComponentFromStream(s, &info);
  }
  info.DataVersion = Version;
  vn::label::WriteResource(file, vn::label::kDataInfo, &info);
  file.Storage()->Commit();
}

}  // namespace

TEST_F(DocumentFiles, OlderDocumentsAreUpgradedOnEverySheet) {
  TLabelData doc;
  doc.SetPaperInfo(MakePaper("Cards", 2, 5).get());
  doc.SetSheetName("Old front");
  // An object of the old class with value v. The load has to put a TTestLabelObject with 1000 + v
  // in its place, so 21 becomes 1021.
  auto old = [](int32_t v) {
    auto* o = new TOldTestLabelObject;
    o->Value = v;
    return o;
  };
  for (int sheet : {0, 1}) {
    doc.SetCurrentSheetNo(sheet);
    TDOList list;
    auto* group = new TDOGroup;
    TDOList members;
    // One old object sits inside a group and one beside it, on both sheets, so the upgrade has to
    // reach group members too.
    members.Add(old(20 + sheet));
    members.Add(NewTestObject(30));
    group->AddObjects(members);
    members.FreeObjects();
    list.Add(old(sheet));
    list.Add(group);
    doc.WriteLabelObjects(0, list);
    list.FreeObjects();
    WriteValues(doc, 1, {77});
  }
  doc.SetCurrentSheetNo(0);
  doc.SaveToFile(Path("old.vnd"));
  // The save wrote the current version; this number alone makes the load treat the file as an
  // older document.
  SetStoredVersion(Path("old.vnd"), 250);

  TLabelData back;
  back.LoadFromFile(Path("old.vnd"));
  // Upgrading while loading does not count as a change to the document.
  EXPECT_FALSE(back.Modified());
  // In an older document the stored "Old front" gives way to the standard front name, unlike in a
  // current one.
  EXPECT_EQ(back.SheetName(), "表面"_sj);
  const GUID profile = back.Profile().Guid();
  for (int sheet : {0, 1}) {
    SCOPED_TRACE(sheet);
    back.SetCurrentSheetNo(sheet);
    EXPECT_FALSE(back.SeparatelyDesign());
    TDOList list;
    back.ReadLabelObjects(0, list);
    ASSERT_EQ(list.Count(), 2);
    // The group was added last and lies at the bottom, so it is read first.
    auto* group = dynamic_cast<TDOGroup*>(list.Items(0));
    auto* top = dynamic_cast<TTestLabelObject*>(list.Items(1));
    ASSERT_TRUE(group && top);
    EXPECT_EQ(top->Value, 1000 + sheet);
    // The replacement is tied to the profile of the document it was loaded into.
    EXPECT_TRUE(top->Profile == profile);
    TDOList members;
    group->GetMembers(members);
    ASSERT_EQ(members.Count(), 2);
    // The replacement becomes the group's last member.
    EXPECT_EQ(Values(members), (V{30, 1020 + sheet}));
    list.FreeObjects();
  }
}

TEST_F(DocumentFiles, SavedLayoutMatchesTheFileFormatForOlefile) {
  // The system's interpreter is the one the Debian package serves.
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // Without olefile the test is skipped, not failed.
  if (std::system((python + " -c 'import olefile' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-olefile missing";
  TLabelData doc;
  Fill(doc);
  doc.SaveToFile(Path("a.vnd"));
  const std::string out = Path("list.txt");
  // The script prints the path of every stream and storage, sorted, one to a line, with a slash
  // between the levels. The shell sends that to list.txt in the test's own directory.
  const std::string cmd =
      python +
      " -c \"import olefile,sys; f=olefile.OleFileIO(sys.argv[1]); "
      "print('\\n'.join(sorted('/'.join(e) for e in f.listdir(streams=True, storages=True))))\" " +
      Path("a.vnd") + " > " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string listing = FileBytes(out);
  // The newline ends each name, so Sheets/NameList is not found merely because Sheets/NameList0 is
  // there.
  for (const char* element :
       {"DataInfo\n", "ProfileInfo2\n", "SeparateInfo\n", "Sheets/NameList\n", "Sheets/NameList0/Info\n",
        "Sheets/NameList0/SeparateInfo\n", "Sheets/NameList0/PaperInfo\n", "Sheets/NameList0/PaperExtraInfo\n",
        "Sheets/NameList0/NameList\n", "Sheets/NameList0/NameList0\n", "Sheets/NameList0/Preview\n",
        "Sheets/NameList0/Preview0\n", "Sheets/NameList1/ExtraVardelInfo\n", "Sheets/NameList1/PaperInfo\n"})
    EXPECT_NE(listing.find(element), std::string::npos) << element << " in\n" << listing;
  // Fill gave only the first sheet a company, so the second has no extra paper data to store.
  EXPECT_EQ(listing.find("NameList1/PaperExtraInfo"), std::string::npos);
}

TEST_F(DocumentFiles, AShortProfileRenumbersTheBoundTextsOfEverySheet) {
  TLabelData doc;
  doc.SetPaperInfo(MakePaper("Cards", 2, 5).get());
  for (int sheet : {0, 1}) {
    doc.SetCurrentSheetNo(sheet);
    TDOList list;
    // Both sheets get the same three numbers, so a renumbering that stopped at the current sheet
    // would show.
    for (int32_t no : {0, 1, 5}) {
      auto* text = new TLOTextVardelV3;
      text->SetFieldNo(no);
      list.Add(text);
    }
    doc.WriteLabelObjects(0, list);
    list.FreeObjects();
  }
  doc.SetCurrentSheetNo(0);
  // The older record form: two value lines fewer.
  TStringList& values = doc.Profile().GetValues();
  while (values.Count() > 54) values.Delete(values.Count() - 1);
  // The profile goes out with 54 value lines instead of 56, and the load has to recognise the
  // older form by that.
  doc.SaveToFile(Path("short.vnd"));
  TLabelData back;
  back.LoadFromFile(Path("short.vnd"));
  EXPECT_EQ(back.Profile().GetValueCount(), 56);
  for (int sheet : {0, 1}) {
    SCOPED_TRACE(sheet);
    back.SetCurrentSheetNo(sheet);
    TDOList list;
    back.ReadLabelObjects(0, list);
    std::vector<int32_t> numbers;
    // The cast is to a reference, so an object of another class throws and fails the test.
    for (TDrawObject* o : list) numbers.push_back(dynamic_cast<TLOTextVardelV3&>(*o).FieldNo());
    // Read bottom-most first: written as 0, 1, 5 from the top.
    EXPECT_EQ(numbers, (V{7, 2, 0}));
    list.FreeObjects();
  }
}
