// The paper database: the shipped one, delivered updates and papers files a
// user chooses. Each input is opened on a private copy, as the program
// works on one: every paper, its faces and extra records are read, the
// paper images drawn, the system papers merged into a new database, and
// the copy saved.
#include <algorithm>
#include <filesystem>

#include "layout/site/designers.h"
#include "fuzz/replay.h"
#include "fuzz/seed_objects.h"
#include "layout/objects/rect_objects.h"
#include "paper/extra_paper_info.h"
#include "paper/papers.h"

namespace {

namespace fs = std::filesystem;

void WriteSeeds(const std::string& Dir) {
  vn::fuzz::InitializeModules();
  TPapersV2 db(Dir + "papers.ppr", false);
  // Called before extra records are stored or looked up, here as in Read; many.ppr holds papers
  // alone and goes without it.
  db.AddStandardExtraInfos();
  TMatrixPaperInfo cards;
  cards.SetPaperName("Cards");
  cards.SetGroupName("Business cards");
  cards.SetWidth(2100), cards.SetHeight(2970), cards.SetFaceWidth(910), cards.SetFaceHeight(550);
  cards.SetFaceCountX(2), cards.SetFaceCountY(5), cards.SetLeftOffset(140), cards.SetTopOffset(110);
  cards.SetFaceMargin(15);
  cards.SetReadOnly(true);
  db.StorePaper(&cards);
  TFreePaperInfo cd;
  cd.SetPaperName("CD label");
  cd.SetWidth(2100), cd.SetHeight(2970);
  for (int i = 0; i < 2; ++i) {
    TFaceItem* disc = cd.Faces().AddItem();
    // The discs start at 200 and 1500 and are 1160 high, so they end at 1360 and 2660: apart from
    // each other and inside the 2970 sheet.
    disc->SetLeft(400), disc->SetTop(200 + 1300 * i), disc->SetWidth(1160), disc->SetHeight(1160);
    disc->SetFaceShape(fsDoughnut);
  }
  db.StorePaper(&cd);
  TExPaperInfo extra;
  // Extra records are tied to a paper by its name alone. Read looks them up by PaperName, so this
  // must match the name of a stored paper.
  extra.SetPaperName("Cards");
  extra.SetCompany("Maker");
  extra.SetPurpose("card");
  db.StoreExtraPaperInfo("ExtraInfos", &extra);
  TExVardelInfo vardel;
  vardel.SetPaperName("Cards");
  vardel.SetFrontPaper("Cards");
  vardel.SetPaperMemo("memo");
  db.StoreExtraPaperInfo("ExtraVardelInfo", &vardel);
  TImagePaperInfo images;
  images.SetPaperName("CD label");
  // Two labels are declared but only list 0 is given objects, so the seed also covers a label
  // without any.
  images.SetLabelCount(2);
  TDOList objects;
  auto* rect = new TLORect;
  rect->SetObjectRect({10, 10, 500, 300});
  objects.Add(rect);
  images.SetImages(0, objects);
  db.StoreExtraPaperInfo("PaperImages", &images);
  db.GetCompanyList().Add("Maker");
  db.GetGroupList().Add("Business cards");
  TPaperUpdate update;
  update.SetPPRNo(7);
  db.WriteUpdateInfo(&update);
  db.Save();
  // Enough papers for a directory of many sectors.
  TPapersV2 many(Dir + "many.ppr", false);
  // The same object is changed and stored again, so each paper keeps the group, sizes and margin
  // set above. Only the name and the column count vary, the latter running 1, 2, 3, 4 and round
  // again.
  for (int i = 0; i < 40; ++i) {
    cards.SetPaperName("Grid " + std::to_string(i));
    cards.SetFaceCountX(1 + i % 4);
    many.StorePaper(&cards);
  }
  many.Save();
}

void Read(const std::string& Path) {
  vn::fuzz::InitializeModules();
  const fs::path tmp = fs::temp_directory_path();
  const std::string copy = (tmp / (fs::path(Path).filename().string() + ".work")).string();
  const std::string merged = (tmp / (fs::path(Path).filename().string() + ".merged")).string();
  fs::copy_file(Path, copy, fs::copy_options::overwrite_existing);
  // Declared before the databases, so it runs after they are destroyed. The error code keeps the
  // destructor from throwing when a file is absent, as .merged is if reading fails before the
  // merge.
  struct TRemove {
    std::vector<std::string> Names;
    ~TRemove() {
      std::error_code ec;
      for (const auto& n : Names) fs::remove(n, ec);
    }
  } remove{{copy, merged}};
  TPapersV2 db(copy, false);
  db.AddStandardExtraInfos();
  (void)db.GetUpdateInfo();
  TStringList groups, global;
  db.GetGroupNames(groups);
  db.ReadGlobalInfo("Message", global);
  // The limits of 200 papers, 64 faces and 8 image lists bound the work when an input declares
  // huge counts.
  const int papers = std::min(db.GetCount(), 200);
  for (int i = 0; i < papers; ++i) {
    TPaperInfo* paper = db.GetPaper(i);
    (void)FindFaceOutsidePaper(paper);
    (void)FindOverlappingFace(paper);
    const int faces = std::min(paper->GetFaceCount(), 64);
    for (int f = 0; f < faces; ++f) {
      TFaceInfo face;
      paper->GetFaceInfo(f, face);
      TRect bleed;
      paper->GetFaceBleedRect(f, bleed);
    }
    for (const char* store : {"ExtraInfos", "PaperImages", "ExtraVardelInfo"}) {
      // Each store is queried for each paper, but only a TImagePaperInfo has lists to draw. The
      // cast gives null for other records and for a null result, and both are skipped.
      std::unique_ptr<TExtraPaperInfo> info = db.GetExtraPaperInfo(store, paper->PaperName());
      auto* images = dynamic_cast<TImagePaperInfo*>(info.get());
      if (!images) continue;
      for (int l = 0; l < std::min(images->ImageListCount(), 8); ++l) {
        TOwnedDOList objects;
        images->CopyImages(l, objects.List());
        vn::fuzz::DrawObjects(objects.List());
      }
    }
  }
  {
    // The inner scope destroys the target before db is saved. The merge takes its papers from the
    // copy as it was just read.
    TPapersV2 target(merged, false);
    target.AddStandardExtraInfos();
    MergeSystemPapers(target, db);
    target.Save();
  }
  // The loop above only reads, so the change mark is set by hand before Save. The write goes to
  // the .work copy, not to the input.
  db.MarkChanged();
  db.Save();
}

}  // namespace

int main(int argc, char** argv) {
  return vn::fuzz::Main(argc, argv, {"paper_database", WriteSeeds, Read, vn::fuzz::MutateCompoundStream, true});
}
