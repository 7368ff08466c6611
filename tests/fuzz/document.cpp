// Documents: current files (".vnd", also packed whole in the zlib
// container) and first-version files (".knb"). Each input is loaded, every
// label of every sheet read and drawn, the previews read, and the document
// saved again, which renders the previews and packs the labels.
#include <algorithm>
#include <filesystem>

#include "base/zlib_container.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/objects/rect_objects.h"
#include "fuzz/replay.h"
#include "fuzz/seed_objects.h"
#include "graphics/picture_ex.h"
#include "label/document.h"
#include "label/v1_converter.h"
#include "platform/classes/component_res.h"

namespace {

namespace fs = std::filesystem;

// Lengths are ten times those of the first-version label in WriteVersion1: 2100 here against 210
// there. Two columns fill the width exactly when set edge to edge: 140 + 2 * 910 + 140 = 2100.
std::unique_ptr<TMatrixPaperInfo> Cards(int X, int Y) {
  auto p = std::make_unique<TMatrixPaperInfo>();
  p->SetPaperName("Cards");
  p->SetWidth(2100), p->SetHeight(2970), p->SetFaceWidth(910), p->SetFaceHeight(550);
  p->SetFaceCountX(X), p->SetFaceCountY(Y), p->SetLeftOffset(140), p->SetTopOffset(110), p->SetFaceMargin(15);
  return p;
}

// A first-version card document: the old paper, a person, two sites.
void WriteVersion1(const std::string& Path, bool Packed) {
  // Builds the old component tree in memory, streams it as a component resource and writes it
  // either plain or compressed, so both files hold the same document.
  TVardelNestDataVer1 root;
  TLPLabelVer1& s = root.Sheet();
  s.PaperName = "Old cards";
  s.PaperWidth = 210, s.PaperHeight = 297, s.LabelWidth = 91, s.LabelHeight = 55;
  s.LeftMargin = 14, s.TopMargin = 11, s.ImgLeft = 1.5f, s.ColCount = 2, s.RowCount = 5;
  root.Profile().Values[1] = "Full Name";
  for (const char* name : {"DsFront", "DsBack"}) {
    // Each site is created with root as its owner and each object with its site, and nothing here
    // deletes them.
    auto* site = new TDrawSite(&root);
    site->SetName(name);
    site->SetBounds(0, 0, 910, 550);
    auto* field = new TMOFieldVer1(site);
    // Points at the profile value 1 set above.
    field->FieldNum = 1;
    field->Text().Add("value");
    auto* rect = new TDOExRectVer1(site);
    rect->RRight = 300, rect->RBottom = 200;
    auto* line = new TDOLineVer1(site);
    line->EndX = 400, line->LineWidth = 3;
    auto* photo = new TMOPhotoVer1(site);
    photo->RRight = 100, photo->RBottom = 120, photo->TrimAuto = false, photo->TrimRight = 0.5f,
    photo->TrimBottom = 1;
    for (TDrawObject* o : std::initializer_list<TDrawObject*>{field, rect, line, photo}) site->AddObject(o);
  }
  // The lookup goes by the names set in the loop, and the casts hold because both components were
  // created there as TDrawSite.
  root.DsFront = static_cast<TDrawSite*>(root.FindComponent("DsFront"));
  root.DsBack = static_cast<TDrawSite*>(root.FindComponent("DsBack"));
  TMemoryStream plain;
  WriteComponentRes(plain, "TVardelNestData", &root);
  // Writing left the position at the end; without the rewind the compressor would find nothing
  // left to read.
  plain.SetPosition(0);
  TMemoryStream out;
  if (Packed)
    ZLIBCompressStream(plain, out, 3);
  else
    out.CopyFrom(plain, 0);
  vn::fuzz::WriteFileBytes(Path, std::string(static_cast<const char*>(out.Memory()), size_t(out.Size())));
}

void WriteSeeds(const std::string& Dir) {
  vn::fuzz::InitializeModules();
  {
    TLabelData doc;
    // The paper is a temporary that dies at the end of this statement, so the pointer is good for
    // this call only.
    doc.SetPaperInfo(Cards(2, 5).get());
    doc.GetExPaperInfo()->SetCompany("Maker");
    doc.Profile().SetValue(1, "Yamada");
    TOwnedDOList objects;
    vn::fuzz::MakeEveryLayoutObject(objects.List());
    doc.WriteLabelObjects(0, objects.List());
    // The paper, design flag, extra record and label calls that follow work on the current sheet,
    // so the order matters: label 0 below belongs to sheet 1, not to the sheet filled above.
    doc.SetCurrentSheetNo(1);
    doc.SetPaperInfo(Cards(3, 7).get());
    doc.SetSeparatelyDesign(false);
    doc.GetExVardelInfo()->SetFrontPaper("front");
    TOwnedDOList one;
    auto rect = std::make_unique<TLORect>();
    rect->SetObjectRect({10, 10, 400, 200});
    one.Add(std::move(rect));
    doc.WriteLabelObjects(0, one.List());
    doc.SetCurrentSheetNo(0);
    doc.SaveToFile(Dir + "card.vnd");
  }
  {
    // Reads card.vnd back from disk, so this must follow the save above.
    TFileStream in(Dir + "card.vnd", fmOpenRead);
    TFileStream out(Dir + "packed.vnd", fmCreate);
    ZLIBCompressStream(in, out, 3);
  }
  WriteVersion1(Dir + "old.knb", false);
  WriteVersion1(Dir + "oldpacked.knb", true);
}

void Read(const std::string& Path) {
  vn::fuzz::InitializeModules();
  TLabelData doc;
  doc.LoadFromFile(Path);
  // The caps of 16 sheets and 40 faces keep one input to at most 640 labels, whatever counts it
  // declares.
  const int sheets = std::min(doc.GetSheetCount(), 16);
  for (int i = 0; i < sheets; ++i) {
    doc.SetCurrentSheetNo(i);
    (void)doc.IsSheetLandscape(i);
    // A sheet without a paper has no faces to read and is passed over.
    const int faces = doc.GetPaperInfo() ? std::min(doc.GetPaperInfo()->GetFaceCount(), 40) : 0;
    // A damaged label or preview is refused alone, as the windows show it;
    // the others are read on.
    for (int p = 0; p < faces; ++p) {
      // Label and preview have a try block each, so a refused label does not keep the preview of
      // the same face from being read. Errors from loading, switching sheets or saving are not
      // caught in Read.
      try {
        TOwnedDOList objects;
        doc.ReadLabelObjects(p, objects.List());
        vn::fuzz::DrawObjects(objects.List());
      } catch (const Exception&) {
      }
      try {
        TPictureEx preview;
        // The read can succeed and still leave no graphic, so both are checked before drawing.
        if (doc.ReadPreview(p, preview) && preview.Graphic()) {
          TBitmap target;
          target.SetSize(32, 32);
          target.Canvas().StretchDraw({0, 0, 32, 32}, preview.Graphic());
        }
      } catch (const Exception&) {
      }
    }
  }
  try {
    TPictureEx preview;
    // Goes to the input file itself and not through doc, which is a separate way of reading a
    // preview.
    TLabelData::ReadPreviewFromFile(preview, Path, 0, 0);
  } catch (const Exception&) {
    // A packed or first-version file has no previews to read in place.
  }
  // The result goes to the temporary folder, card.vnd becoming card.vnd.saved, so the input stays
  // as it was.
  doc.SaveToFile((fs::temp_directory_path() / (fs::path(Path).filename().string() + ".saved")).string());
}

}  // namespace

int main(int argc, char** argv) {
  return vn::fuzz::Main(argc, argv, {"document", WriteSeeds, Read, vn::fuzz::MutateCompoundStream, true});
}
