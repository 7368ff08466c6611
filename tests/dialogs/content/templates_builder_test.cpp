// The document builder: the same source and seed write the same bytes, and a
// bad source names its file and line.
#include <fstream>
#include <sstream>

#include "dialogs/dialog_test_support.h"
#include "doc_content/doc_source.h"
#include "label/document.h"
#include "layout/profiles/profile_info.h"
#include "paper/paper_source.h"
#include "platform/com/guid.h"
#include "platform/storage/structured_storage.h"

namespace {

using namespace vn::test;

// Sources are UTF-8 text.
std::string Source() {
  // A small design with one line for each kind of object: a filled rectangle, a text bound to a
  // profile field, a QR code and a photo. The field and font names are Shift-JIS literals in the
  // test, so they are converted before they join the UTF-8 text.
  return "face: 910 550 15\n"
         "name: Test\n"
         "rect 0 0 910 120 fill=1F3A5F\n"
         "text 60 200 700 80 field=" +
         vn::SjisToUtf8("氏名"_sj) + " font=\"" + vn::SjisToUtf8("ＭＳ Ｐ明朝"_sj) +
         "\" size=16\n"
         "qr 700 300 150 150\n"
         "photo 60 330 120 160\n";
}

class DocumentBuilder : public DialogTest {
 protected:
  // The seed is set before the profile and the document are made and stays until the file is
  // written, so that everything created on the way draws on it. Afterwards the GUID seed and the
  // fixed file time are cleared, because they would otherwise carry over into later tests.
  std::string Build(uint64_t Seed, const std::string& Name) {
    vn::content::InitializeDocumentBuilding();
    TPaperSource papers;
    TProfileInfo2 sample;
    vn::content::BeginDeterministicBuild(Seed);
    vn::content::FillSampleProfile(sample);
    auto doc =
        vn::content::BuildDocument(vn::content::DocumentSource::Parse(Source(), "test.tpl"), papers, sample);
    const std::string file = (root / Name).string();
    vn::content::WriteDocument(*doc, file);
    vn::ClearGUIDSeed();
    vn::storage::SetFixedFileTime(0);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(DocumentBuilder, TheSameSourceAndSeedWriteTheSameBytes) {
  const std::string first = Build(42, "a.kdt"), second = Build(42, "b.kdt"), other = Build(43, "c.kdt");
  // Two empty or failed reads would compare equal too, so the size is checked first.
  ASSERT_GT(first.size(), 1000u);
  EXPECT_TRUE(first == second);
  EXPECT_FALSE(first == other) << "another seed gives other GUIDs";
}

TEST_F(DocumentBuilder, ABadSourceNamesItsFileAndLine) {
  for (const auto& [text, what] : std::vector<std::pair<std::string, std::string>>{
           {"face: 910 550\nrect 0 0 10\n", "test.tpl:2: rect takes 4 numbers"},
           {"face: 910 550\ntext 0 0 10 10 field=NoSuchField\n", "test.tpl:2: no profile field NoSuchField"},
           {"face: 910 550\ntext 0 0 10 10 \"x\" font=Arial\n", "test.tpl:2: the font layer maps no face Arial"},
           {"face: 910 550\nrect 0 0 10 10 fill=blue\n", "test.tpl:2: fill: colour RRGGBB expected"},
           {"name: x\n", "test.tpl:1: a document names a paper or a face"},
       }) {
    try {
      TPaperSource papers;
      TProfileInfo2 sample;
      vn::content::FillSampleProfile(sample);
      vn::content::BuildDocument(vn::content::DocumentSource::Parse(text, "test.tpl"), papers, sample);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const vn::content::SourceError& e) {
      // The whole message is compared, so a wrong line number fails as surely as wrong wording.
      EXPECT_EQ(std::string(e.what()), what);
    }
  }
}

}  // namespace
