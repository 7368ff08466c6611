// Builds the document content from its readable sources:
//   vn_doc_content [--pictures DIR] SOURCE_DIR OUTPUT_DIR PAPER_SOURCE...
// Every SOURCE_DIR/<path>.tpl becomes the document OUTPUT_DIR/<path>.kdt
// (checked: its content inside a 3 mm safe margin, off a disc's hub), and
// every other file (the INI indexes) is copied in Shift-JIS with CR LF line
// ends. Documents no longer made are removed from the folders written. Same
// sources, same bytes. With --pictures each design is also drawn as a PNG
// into DIR at 254 dpi, for the designer to look at.
#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "doc_content/doc_source.h"
#include "label/document.h"
#include "layout/objects/object_list_utils.h"
#include "platform/gdi/dib_qt.h"
#include "layout/profiles/profile_info.h"
#include "paper/paper_source.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSafeMargin = 30;

uint64_t SeedOf(const std::string& Text) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : Text) h = (h ^ c) * 1099511628211ull;
  return h;
}

void WriteIndex(const fs::path& From, const fs::path& To) {
  std::ifstream in(From, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string out;
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += vn::Utf8ToSjis(line) + "\r\n";
  }
  fs::create_directories(To.parent_path());
  const fs::path temp = To.string() + ".new";
  std::ofstream(temp, std::ios::binary).write(out.data(), std::streamsize(out.size()));
  fs::rename(temp, To);
}

void DrawDesign(TLabelData& Document, const fs::path& To) {
  TFaceInfo face;
  Document.GetPaperInfo()->GetFaceInfo(0, face);
  TDOList objects;
  Document.ReadLabelObjects(0, objects);
  TBitmap bitmap;
  RenderFaceBitmap(face, objects, bitmap, 265);  // 96 dpi screens: 265 % is 254 dpi
  fs::create_directories(To.parent_path());
  vn::DibToImage(bitmap.Image()).save(QString::fromStdString(To.string()));
}

}  // namespace

int main(int argc, char** argv) {
  std::string pictures;
  if (argc > 2 && std::string(argv[1]) == "--pictures") {
    pictures = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <source folder> <output folder> <paper source>...\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path sources = argv[1], output = argv[2];
  try {
    vn::content::InitializeDocumentBuilding();
    TPaperSource papers;
    for (int i = 3; i < argc; ++i) papers.ParseFile(argv[i]);
    TProfileInfo2 sample;
    vn::content::BeginDeterministicBuild(SeedOf("sample"));
    vn::content::FillSampleProfile(sample);

    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(sources))
      if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::set<fs::path> written, folders;
    int failures = 0;
    for (const fs::path& file : files) {
      const fs::path rel = fs::relative(file, sources);
      if (rel.filename().string().front() == '.' || rel.filename() == "README.md") continue;
      if (file.extension() != ".tpl") {
        WriteIndex(file, output / rel);
        continue;
      }
      fs::path target = output / rel;
      target.replace_extension(".kdt");
      // Each document from its own seed: one source's change moves no other's bytes.
      vn::content::BeginDeterministicBuild(SeedOf(rel.generic_string()));
      const auto source = vn::content::DocumentSource::Load(file.string());
      auto doc = vn::content::BuildDocument(source, papers, sample);
      if (!pictures.empty())
        DrawDesign(*doc, fs::path(pictures) / (rel.parent_path().string() + "_" + rel.stem().string() + ".png"));
      const auto problems = vn::content::CheckDesign(*doc, sample, kSafeMargin);
      for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", file.c_str(), p.c_str());
      if (!problems.empty()) {
        ++failures;
        continue;
      }
      fs::create_directories(target.parent_path());
      vn::content::WriteDocument(*doc, target.string());
      written.insert(target);
      folders.insert(target.parent_path());
    }
    for (const fs::path& folder : folders)
      for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".kdt" && !written.count(e.path())) fs::remove(e.path());
    if (failures) {
      std::fprintf(stderr, "%d designs fail their checks\n", failures);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
