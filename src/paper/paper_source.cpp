/*
 * Turns the text form of papers into paper objects, stores those in a paper database, and puts a
 * shipped database in place for first use. TPaperSource::Parse feeds numbered lines to TParser,
 * which gathers one paper at a time in its state F; Finish checks that state, builds the paper and
 * its extra record, and appends both to the source. StorePaperSource then relies on Papers and
 * Extras running in parallel. Parse errors leave as exceptions that name the origin and line.
 * InstallPaperDatabase works on whole files and shares nothing with the parser.
 */
#include "paper/paper_source.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "paper/papers.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"

namespace {

// Strips the carriage return too: files are read in binary and split at the line feed, so CRLF
// text leaves one on each line.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  // Blank input has to leave here, since substr with npos as its start would throw.
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The face fields a grid and an item share.
struct TFaceFields {
  TFaceShape Shape = fsRect;
  AnsiString Purpose;
  int32_t Bleed = 0;
  // These defaults match those of TMatrixPaperInfo and TFaceItem, because Finish copies the fields
  // over whether or not the text gave them.
  int32_t Round = 100;
  int32_t HoleWidth = 410;
  int32_t HoleHeight = 410;
  TCenterShape Center = csEllipse;
};

class TParser {
 public:
  TParser(TPaperSource& Out, const AnsiString& Origin) : FOut(Out), FOrigin(Origin) {}

  void Line(int Number, const std::string& Raw) {
    FLine = Number;
    // Cuts at the first "#" wherever it stands, so a value cannot contain one. Without a "#" the
    // find gives npos and the whole line is kept.
    std::string s = Raw.substr(0, Raw.find('#'));
    s = Trim(s);
    if (s.empty()) return;
    // Splits at the first colon only, so a value may hold further colons.
    const size_t colon = s.find(':');
    if (colon == std::string::npos) Fail("expected \"key: value\"");
    const std::string key = Trim(s.substr(0, colon));
    const std::string value = Trim(s.substr(colon + 1));
    if (key == "paper") {
      // Finish clears F, so it must run before the new name is stored. FLine already points at
      // this line, so a fault in the finished paper is reported with the line of the next "paper"
      // key; the message names the paper for that reason.
      Finish();
      F.Name = Text(value);
      FStarted = true;
      return;
    }
    if (!FStarted) Fail("\"" + key + "\" before the first paper");
    if (key == "group") {
      F.Group = Text(value);
    } else if (key == "maker") {
      F.Maker = Text(value);
    } else if (key == "category") {
      F.Category = Text(value);
    } else if (key == "size") {
      Pair(value, F.Width, F.Height);
    } else if (key == "grid") {
      Pair(value, F.Columns, F.Rows);
      F.Grid = true;
    } else if (key == "face") {
      Pair(value, F.FaceWidth, F.FaceHeight);
    } else if (key == "offset") {
      Pair(value, F.Left, F.Top);
    } else if (key == "gap") {
      Pair(value, F.GapX, F.GapY);
    } else if (key == "item") {
      std::vector<int32_t> v = Numbers(value, 4);
      // The text gives a corner and a size, the rect holds edges: "100 200 500 300" becomes left
      // 100, top 200, right 600, bottom 500.
      F.Items.push_back({TRect{v[0], v[1], v[0] + v[2], v[1] + v[3]}, TFaceFields{}});
    } else {
      // Attributes go to the latest item, or to the grid face while there is no item, so in a free
      // paper they must follow the item they describe.
      FaceKey(key, value, F.Items.empty() ? F.GridFace : F.Items.back().second);
    }
  }

  // Closes the current paper; does nothing before the first one. FStarted stays true afterwards
  // while F is empty, so a second call without a new "paper" line would fail on the missing name.
  void Finish() {
    if (!FStarted) return;
    if (F.Name.empty()) Fail("a paper without a name");
    if (F.Width <= 0 || F.Height <= 0) Fail("paper \"" + Utf8(F.Name) + "\" has no size");
    // Looks through the papers already in the output, so a name must be unique across all texts
    // parsed into the same source, not just within one.
    if (FOut.Find(F.Name)) Fail("paper \"" + Utf8(F.Name) + "\" is defined twice");
    // True when both or neither are present: grid and items give true == true, no grid and no
    // items give false == false. Exactly one of them passes.
    if (F.Grid == !F.Items.empty()) Fail("paper \"" + Utf8(F.Name) + "\" needs either a grid or items");
    std::unique_ptr<TPaperInfo> paper;
    if (F.Grid) {
      // Number accepts 0, and a missing face key leaves 0 as well, so both cases are caught here.
      if (F.Columns <= 0 || F.Rows <= 0 || F.FaceWidth <= 0 || F.FaceHeight <= 0)
        Fail("paper \"" + Utf8(F.Name) + "\" has an empty grid");
      auto m = std::make_unique<TMatrixPaperInfo>();
      m->SetFaceCountX(F.Columns);
      m->SetFaceCountY(F.Rows);
      m->SetFaceWidth(F.FaceWidth);
      m->SetFaceHeight(F.FaceHeight);
      m->SetLeftOffset(F.Left);
      m->SetTopOffset(F.Top);
      m->SetRightMargin(F.GapX);
      m->SetBottomMargin(F.GapY);
      m->SetFaceShape(F.GridFace.Shape);
      m->SetFacePurpose(F.GridFace.Purpose);
      m->SetFaceMargin(F.GridFace.Bleed);
      m->SetRoundSize(F.GridFace.Round);
      m->SetCutCenterWidth(F.GridFace.HoleWidth);
      m->SetCutCenterHeight(F.GridFace.HoleHeight);
      m->SetCenterShape(F.GridFace.Center);
      paper = std::move(m);
    } else {
      auto f = std::make_unique<TFreePaperInfo>();
      for (const auto& [r, face] : F.Items) {
        TFaceItem* item = f->Faces().AddItem();
        // Left and top go before width and height, which are measured from them.
        item->SetLeft(r.Left);
        item->SetTop(r.Top);
        item->SetWidth(r.Right - r.Left);
        item->SetHeight(r.Bottom - r.Top);
        item->SetFaceShape(face.Shape);
        item->SetFacePurpose(face.Purpose);
        item->SetFaceMargin(face.Bleed);
        item->SetRoundSize(face.Round);
        item->SetCutCenterWidth(face.HoleWidth);
        item->SetCutCenterHeight(face.HoleHeight);
        item->SetCenterShape(face.Center);
      }
      paper = std::move(f);
    }
    paper->SetPaperName(F.Name);
    paper->SetGroupName(F.Group);
    // A new paper is portrait, so these write the portrait size. Both geometry checks below need
    // the faces and the sheet size in place.
    paper->SetWidth(F.Width);
    paper->SetHeight(F.Height);
    paper->SetReadOnly(true);
    if (FindFaceOutsidePaper(paper.get()) >= 0) Fail("paper \"" + Utf8(F.Name) + "\" has a face off the sheet");
    if (FindOverlappingFace(paper.get()) >= 0) Fail("paper \"" + Utf8(F.Name) + "\" has overlapping faces");
    auto extra = std::make_unique<TExPaperInfo>();
    extra->SetPaperName(F.Name);
    extra->SetCompany(F.Maker);
    extra->SetPurpose(F.Category);
    // Paper and extra record are appended as a pair after the last check, so a rejected paper
    // leaves neither behind and equal indexes keep belonging together.
    FOut.Papers.push_back(std::move(paper));
    FOut.Extras.push_back(std::move(extra));
    F = TState{};
  }

 private:
  [[noreturn]] void Fail(const std::string& Message) const {
    // Converts only the message; FOrigin is already in the program's own encoding. Messages are
    // therefore put together in UTF-8, with paper names passed through Utf8 first.
    throw Exception(FOrigin + ":" + std::to_string(FLine) + ": " + vn::Utf8ToSjis(Message));
  }
  static std::string Utf8(const AnsiString& s) { return vn::SjisToUtf8(s); }
  AnsiString Text(const std::string& Value) const {
    if (Value.empty()) Fail("empty value");
    return vn::Utf8ToSjis(Value);
  }
  std::vector<int32_t> Numbers(const std::string& Value, size_t Count) const {
    std::vector<std::string> w = Words(Value);
    if (w.size() != Count) Fail("expected " + std::to_string(Count) + " numbers");
    std::vector<int32_t> out;
    for (const std::string& s : w) out.push_back(Number(s));
    return out;
  }
  // Accepts a whole decimal number from 0 to 100000. "12mm" fails because parsing stops at the
  // "m", and an empty string needs its own test because it would otherwise read as 0. The upper
  // limit also keeps left plus width within 200000, far inside int32_t.
  int32_t Number(const std::string& s) const {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end || errno || v < 0 || v > 100000) Fail("not a length: " + s);
    return static_cast<int32_t>(v);
  }
  void Pair(const std::string& Value, int32_t& A, int32_t& B) const {
    std::vector<int32_t> v = Numbers(Value, 2);
    A = v[0];
    B = v[1];
  }
  void FaceKey(const std::string& Key, const std::string& Value, TFaceFields& Face) const {
    if (Key == "shape") {
      // The text leaves out the enum prefix, so "rect" is looked up as "fsrect"; a negative result
      // means no such shape.
      const int32_t v = vn::layout::FaceShapeInfo.ValueOf("fs" + Value);
      if (v < 0) Fail("unknown shape " + Value);
      Face.Shape = static_cast<TFaceShape>(v);
    } else if (Key == "purpose") {
      Face.Purpose = Text(Value);
    } else if (Key == "bleed") {
      Face.Bleed = Number(Value);
    } else if (Key == "round") {
      Face.Round = Number(Value);
    } else if (Key == "hole") {
      std::vector<std::string> w = Words(Value);
      // Two words mean an elliptic centre, three are allowed only with "barrel" last. The centre
      // is set either way, so a later hole line without the word turns a barrel back into an
      // ellipse.
      const bool barrel = w.size() == 3 && w[2] == "barrel";
      if (w.size() != 2 && !barrel) Fail("expected \"hole: W H [barrel]\"");
      Face.HoleWidth = Number(w[0]);
      Face.HoleHeight = Number(w[1]);
      Face.Center = barrel ? csBarrel : csEllipse;
    } else {
      Fail("unknown key " + Key);
    }
  }

  TPaperSource& FOut;
  AnsiString FOrigin;
  int FLine = 0;
  bool FStarted = false;
  // What the current paper has said so far.
  struct TState {
    AnsiString Name, Group, Maker, Category;
    int32_t Width = 0, Height = 0;
    bool Grid = false;
    int32_t Columns = 0, Rows = 0, FaceWidth = 0, FaceHeight = 0, Left = 0, Top = 0, GapX = 0, GapY = 0;
    TFaceFields GridFace;
    std::vector<std::pair<TRect, TFaceFields>> Items;
  } F;
};

}  // namespace

// An error ends the parse by exception, but papers finished before it stay in the source.
void TPaperSource::Parse(const std::string& Text, const AnsiString& Origin) {
  TParser parser(*this, Origin);
  std::istringstream in(Text);
  int number = 0;
  for (std::string line; std::getline(in, line);) parser.Line(++number, line);
  // No "paper" line follows the last paper, so it has to be closed here.
  parser.Finish();
}

void TPaperSource::ParseFile(const AnsiString& FileName) {
  std::ifstream in(vn::SysPath(FileName), std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + FileName + "\"");
  std::ostringstream text;
  text << in.rdbuf();
  Parse(text.str(), FileName);
}

// Compares names exactly, in file order. The source keeps ownership; the pointer survives later
// additions, since the vector moves only the owning pointers.
const TPaperInfo* TPaperSource::Find(const AnsiString& PaperName) const {
  for (const auto& p : Papers)
    if (p->PaperName() == PaperName) return p.get();
  return nullptr;
}

void StorePaperSource(const TPaperSource& Source, TPapersV2& Papers) {
  // The file carries its purpose list rather than relying on the defaults.
  TPurposeList purposes;
  // Defaults come first, then the database's own entries are merged in, and the result replaces
  // its list.
  purposes.LoadDefaults();
  purposes.Merge(&Papers.PurposeList());
  Papers.SetPurposeList(&purposes);
  TStringList makers, groups;
  for (size_t i = 0; i < Source.Papers.size(); ++i) {
    Papers.StorePaper(Source.Papers[i].get());
    // Indexed without a check: Extras must be at least as long as Papers, which Parse ensures.
    const TExPaperInfo& extra = *Source.Extras[i];
    Papers.StoreExtraPaperInfo("ExtraInfos", &extra);
    const AnsiString& group = Source.Papers[i]->GroupName();
    // Empty names are skipped and repeats dropped, so the order of first appearance remains.
    if (!extra.Company().empty() && makers.IndexOf(extra.Company()) < 0) makers.Add(extra.Company());
    if (!group.empty() && groups.IndexOf(group) < 0) groups.Add(group);
  }
  Papers.GetCompanyList().Assign(makers);
  Papers.GetGroupList().Assign(groups);
}

namespace vn::paper {

bool InstallPaperDatabase(const AnsiString& Shipped, const AnsiString& Working) {
  // An existing working database is left alone, and a missing shipped one is no error; both return
  // false.
  if (FileExists(Working) || !FileExists(Shipped)) return false;
  const AnsiString dir = ExtractFilePath(Working);
  if (!dir.empty()) ForceDirectories(dir);
  const AnsiString temp = Working + ".new";
  {
    std::ifstream in(vn::SysPath(Shipped), std::ios::binary);
    std::ofstream out(vn::SysPath(temp), std::ios::binary | std::ios::trunc);
    // Inserting an empty buffer sets the fail bit on the output, so an empty shipped file ends in
    // the exception below.
    out << in.rdbuf();
    // Forces the data out now, so that a full disk shows in the test below and not after the
    // rename.
    out.flush();
    if (!in || !out) {
      // Windows does not delete an open file, so the stream is closed before the remove.
      out.close();
      std::remove(vn::SysPath(temp).c_str());
      throw EFCreateError("Cannot create file \"" + Working + "\"");
    }
  }
  // Both streams were closed by the end of the block above. Until the rename succeeds the target
  // name does not exist, so an interrupted copy leaves only the ".new" file, which the next run
  // truncates.
  if (!RenameFile(temp, Working)) {
    std::remove(vn::SysPath(temp).c_str());
    throw EFCreateError("Cannot create file \"" + Working + "\"");
  }
  return true;
}

}  // namespace vn::paper
