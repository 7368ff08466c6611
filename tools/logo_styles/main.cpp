// Builds the logo styles from their readable sources:
//   vn_logo_styles SOURCE_DIR DATA_DIR
// SOURCE_DIR/Style.dat is the index (written to DATA_DIR/Logo in Shift-JIS
// with CR LF line ends); every SOURCE_DIR/<folder>/<name>.logo becomes the
// document DATA_DIR/Logo/<folder>/<name>.kdt. A style is a document source
// of the document builder (one logo-sized face, its text) plus lines
//   figure X Y W H PATH [fill=RRGGBB]
// for the figure: the mask DATA_DIR/PATH (drawn by the figure builder) in
// the fill, below the text. Same sources, same bytes.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "doc_content/doc_source.h"
#include "graphics/picture_ex.h"
#include "graphics/picture_files.h"
#include "label/document.h"
#include "layout/objects/alpha_mask.h"
#include "layout/profiles/profile_info.h"
#include "layout/site/draw_site.h"
#include "paper/paper_source.h"

namespace {

namespace fs = std::filesystem;

struct FigureSpec {
  int X = 0, Y = 0, W = 0, H = 0;
  std::string Path;
  TColor Fill = TColor(0x000000);
  int Line = 0;
};

uint64_t SeedOf(const std::string& Text) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : Text) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string ReadText(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + File.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The figure lines taken out; what stays is the document builder's source.
std::string SplitFigures(const std::string& Text, const std::string& Origin, std::vector<FigureSpec>& Figures) {
  std::istringstream lines(Text);
  std::string rest;
  int n = 0;
  for (std::string line; std::getline(lines, line);) {
    ++n;
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind != "figure") {
      rest += line + "\n";
      continue;
    }
    rest += "\n";  // keeps the line numbers of the builder's messages
    FigureSpec f;
    f.Line = n;
    if (!(words >> f.X >> f.Y >> f.W >> f.H >> f.Path) || f.W <= 0 || f.H <= 0)
      throw std::runtime_error(Origin + ":" + std::to_string(n) + ": figure X Y W H PATH [fill=RRGGBB]");
    for (std::string option; words >> option;) {
      if (option.rfind("fill=", 0) != 0 || option.size() != 11)
        throw std::runtime_error(Origin + ":" + std::to_string(n) + ": unknown option " + option);
      const unsigned long rgb = std::stoul(option.substr(5), nullptr, 16);
      f.Fill = TColor((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
    }
    Figures.push_back(f);
  }
  return rest;
}

void BuildStyle(const fs::path& Source, const fs::path& Data, const fs::path& Target, const TPaperSource& Papers,
                const TProfileInfo2& Sample) {
  const std::string origin = Source.filename().string();
  std::vector<FigureSpec> figures;
  const std::string text = SplitFigures(ReadText(Source), origin, figures);
  vn::content::BeginDeterministicBuild(SeedOf(origin));
  const auto src = vn::content::DocumentSource::Parse(text, origin);
  auto doc = vn::content::BuildDocument(src, Papers, Sample);

  // The figures go below what the source laid out.
  TDOList objects;
  doc->ReadLabelObjects(0, objects);
  TDrawSite site;
  site.SetBorder(false);
  for (const FigureSpec& f : figures) {
    auto* mask = new TLOAlphaMask(&site);
    TPictureEx picture;
    std::string path = f.Path;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!LoadPictureFile(nullptr, &picture, (Data / path).string()))
      throw std::runtime_error(origin + ":" + std::to_string(f.Line) + ": cannot load " + path);
    // Stored the way content names it, not by where this build lies.
    std::string id = "\\Data\\" + f.Path;
    std::replace(id.begin(), id.end(), '/', '\\');
    picture.SetImageID(id);
    mask->SetPicture(&picture);
    mask->FillColor().SetColor(f.Fill);
    mask->SetObjectRect(TRect{f.X, f.Y, f.X + f.W, f.Y + f.H});
    site.AddObject(mask);
  }
  for (TDrawObject* o : objects) {
    site.InsertComponent(o);
    site.AddObject(o);
  }
  TDOList list;
  site.GetObjects(list, false);
  doc->WriteLabelObjects(0, list);
  fs::create_directories(Target.parent_path());
  vn::content::WriteDocument(*doc, Target.string());
}

void WriteIndex(const fs::path& From, const fs::path& To) {
  std::istringstream lines(ReadText(From));
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += vn::Utf8ToSjis(line) + "\r\n";
  }
  fs::create_directories(To.parent_path());
  std::ofstream(To, std::ios::binary).write(out.data(), std::streamsize(out.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR DATA_DIR\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path sources = argv[1], data = argv[2];
  try {
    vn::content::InitializeDocumentBuilding();
    TPaperSource papers;
    TProfileInfo2 sample;
    vn::content::FillSampleProfile(sample);
    std::vector<fs::path> styles;
    for (const auto& e : fs::recursive_directory_iterator(sources))
      if (e.is_regular_file() && e.path().extension() == ".logo") styles.push_back(e.path());
    std::sort(styles.begin(), styles.end());
    const fs::path out = data / "Logo";
    fs::remove_all(out / "Style");
    for (const fs::path& s : styles) {
      fs::path rel = fs::relative(s, sources);
      rel.replace_extension(".kdt");
      BuildStyle(s, data, out / rel, papers, sample);
    }
    WriteIndex(sources / "Style.dat", out / "Style.dat");
    std::printf("%s: %zu logo styles\n", argv[2], styles.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
