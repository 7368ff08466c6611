// The component stream reader: the layout objects of labels, the papers,
// sheet settings and records inside documents and paper databases, the
// object lists of the clipboard and of paper images. A ".res" input is a
// component resource, ".tpf" a bare component stream (read both through the
// class registry and through the designers), ".obj" an object list. What
// was read is copied, written back and drawn.
#include <memory>

#include "layout/site/designers.h"
#include "layout/profiles/profile_info.h"
#include "fuzz/replay.h"
#include "fuzz/seed_objects.h"
#include "label/document.h"
#include "label/document_streams.h"
#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"
#include "platform/classes/component_res.h"
#include "platform/classes/filer.h"

namespace {

std::string Bytes(TMemoryStream& S) { return std::string(static_cast<const char*>(S.Memory()), size_t(S.Size())); }

void WriteStream(const std::string& Path, TComponent* C) {
  TMemoryStream s;
  WriteComponentToStream(s, C);
  vn::fuzz::WriteFileBytes(Path, Bytes(s));
}

void WriteSeeds(const std::string& Dir) {
  vn::fuzz::InitializeModules();
  TOwnedDOList objects;
  vn::fuzz::MakeEveryLayoutObject(objects.List());
  for (TDrawObject* o : objects.List()) WriteStream(Dir + o->ClassName() + ".tpf", o);
  {
    TLDObjects root(objects.List());
    TMemoryStream s;
    WriteComponentRes(s, "LabelData", &root);
    vn::fuzz::WriteFileBytes(Dir + "label.res", Bytes(s));
  }
  {
    TMemoryStream s;
    objects.List().SaveToStream(s);
    vn::fuzz::WriteFileBytes(Dir + "clipboard.obj", Bytes(s));
  }
  TMatrixPaperInfo matrix;
  matrix.SetPaperName("Cards");
  matrix.SetWidth(2100), matrix.SetHeight(2970), matrix.SetFaceWidth(910), matrix.SetFaceHeight(550);
  matrix.SetFaceCountX(2), matrix.SetFaceCountY(5), matrix.SetLeftOffset(140), matrix.SetTopOffset(110);
  WriteStream(Dir + "matrix_paper.tpf", &matrix);
  TFreePaperInfo free;
  free.SetPaperName("CD");
  free.SetWidth(2100), free.SetHeight(2970);
  TFaceItem* disc = free.Faces().AddItem();
  disc->SetLeft(300), disc->SetTop(300), disc->SetWidth(1160), disc->SetHeight(1160);
  disc->SetFaceShape(fsDoughnut);
  WriteStream(Dir + "free_paper.tpf", &free);
  TExPaperInfo extra;
  extra.SetPaperName("Cards");
  extra.SetCompany("Maker");
  extra.SetRoundSize(30);
  WriteStream(Dir + "extra_paper.tpf", &extra);
  TLabelData doc;
  doc.SetPaperInfo(&matrix);
  doc.Grid().SetSize(25);
  TMemoryStream info;
  WriteComponentRes(info, "Info", &doc);
  vn::fuzz::WriteFileBytes(Dir + "sheet_info.res", Bytes(info));
  TProfileInfo profile;
  WriteStream(Dir + "profile.tpf", &profile);
}

// Uses what was read as the program would: copies, streams and draws it.
void Use(TComponent* C) {
  TOwnedDOList drawn;
  auto take = [&](TComponent* c) {
    auto* o = dynamic_cast<TDrawObject*>(c);
    if (!o) return;
    std::unique_ptr<TPersistent> made(o->ClassType().Create(nullptr));
    if (auto* copy = dynamic_cast<TDrawObject*>(made.get())) {
      made.release();
      drawn.Add(std::unique_ptr<TDrawObject>(copy));
      copy->Assign(o);
    }
  };
  take(C);
  for (int i = 0; i < C->ComponentCount(); ++i) take(C->Components(i));
  TMemoryStream back;
  WriteComponentToStream(back, C);
  vn::fuzz::DrawObjects(drawn.List());
}

void Read(const std::string& Path) {
  vn::fuzz::InitializeModules();
  const std::string bytes = vn::fuzz::ReadFileBytes(Path);
  const std::string ext = Path.substr(Path.rfind('.') + 1);
  if (ext == "obj") {
    TStringStream s(bytes);
    TOwnedDOList list;
    list.List().LoadFromStream(s);
    TMemoryStream back;
    list.List().SaveToStream(back);
    vn::fuzz::DrawObjects(list.List());
    return;
  }
  if (ext == "res") {
    TStringStream s(bytes);
    ReadResHeader(s);
    std::unique_ptr<TComponent> c(ReadComponentFromStream(s, nullptr));
    if (c) Use(c.get());
    return;
  }
  try {
    TStringStream s(bytes);
    std::unique_ptr<TComponent> c(ReadComponentFromStream(s, nullptr));
    if (c) Use(c.get());
  } catch (const Exception&) {
    // Refused here; the designers' path reads it on its own.
  }
  TStringStream s(bytes);
  std::unique_ptr<TComponent> c(ReadDrawObjectStream(s, nullptr));
  if (c) Use(c.get());
}

bool MutateValue(const std::string& Seed, std::mt19937& Rng, const std::string& Out) {
  std::string bytes = vn::fuzz::ReadFileBytes(Seed);
  if (!vn::fuzz::MutateComponentValue(bytes, Rng)) return false;
  vn::fuzz::WriteFileBytes(Out, bytes);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return vn::fuzz::Main(argc, argv, {"component_stream", WriteSeeds, Read, MutateValue, true});
}
