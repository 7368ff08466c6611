#pragma once
// Shared pieces of the document tests: module start-up, two small layout
// classes of the tests' own (one of them an older version that upgrades to
// the other), papers and file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "layout/objects/back_image.h"
#include "layout/layout_init.h"
#include "layout/objects/label_object.h"
#include "layout/objects/object_group.h"
#include "graphics/formats/picture_registry.h"
#include "label/document.h"
#include "label/label_init.h"
#include "platform/classes/class_registry.h"

// A layout object carrying one number and one text.
class TTestLabelObject : public TLabelObject, public IDOProfileLink {
  VN_CLASS(TTestLabelObject, TLabelObject)
 public:
  using TLabelObject::TLabelObject;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  int32_t Value = 0;
  AnsiString Caption;
  GUID Profile{};
  bool HitTest(TPoint) override { return false; }
  void GetBoundsRect(TRect& R) override { R = TRect{0, 0, 0, 0}; }
  void GetProfileGuid(GUID& G) override { G = Profile; }
  void SetProfileGuid(const GUID& Value) override { Profile = Value; }
  void Assign(const TPersistent* Source) override {
    TLabelObject::Assign(Source);
    if (auto* s = dynamic_cast<const TTestLabelObject*>(Source)) {
      Value = s->Value;
      Caption = s->Caption;
      Profile = s->Profile;
    }
  }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IDOProfileLink>(this, iid, obj) || TLabelObject::GetInterface(iid, obj);
  }
};

// The older version: it upgrades to a TTestLabelObject with Value + 1000.
class TOldTestLabelObject : public TLabelObject, public IDOUpgrade {
  VN_CLASS(TOldTestLabelObject, TLabelObject)
 public:
  using TLabelObject::TLabelObject;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)
  int32_t Value = 0;
  bool HitTest(TPoint) override { return false; }
  void GetBoundsRect(TRect& R) override { R = TRect{0, 0, 0, 0}; }
  void Assign(const TPersistent* Source) override {
    TLabelObject::Assign(Source);
    if (auto* s = dynamic_cast<const TOldTestLabelObject*>(Source)) Value = s->Value;
  }
  TLabelObject* CreateUpgraded() override {
    auto* n = new TTestLabelObject;
    n->Value = Value + 1000;
    return n;
  }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override {
    return Offer<IDOUpgrade>(this, iid, obj) || TLabelObject::GetInterface(iid, obj);
  }
};

// Counts the instances alive, so that a test sees what an error left behind.
class TCountedLabelObject : public TTestLabelObject {
  VN_CLASS(TCountedLabelObject, TTestLabelObject)
 public:
  explicit TCountedLabelObject(TComponent* AOwner = nullptr) : TTestLabelObject(AOwner) { ++Live; }
  ~TCountedLabelObject() override { --Live; }
  static inline int Live = 0;
};

// A background that fails when it is fitted to its face after a read.
class TFailingBackImage : public TLOBackImageV3 {
  VN_CLASS(TFailingBackImage, TLOBackImageV3)
 public:
  explicit TFailingBackImage(TComponent* AOwner = nullptr) : TLOBackImageV3(AOwner) { ++Live; }
  ~TFailingBackImage() override { --Live; }
  void SetFaceInfo(TFaceInfo*) override { throw EReadError("injected"); }
  static inline int Live = 0;
};

inline void InitLabelTests() {
  static bool done = false;
  if (done) return;
  done = true;
  vn::graphics::InitializePictureFormats();
  InitializeLayoutModule();
  InitializeLabelModule();
  RegisterClasses({&TTestLabelObject::StaticClass(), &TOldTestLabelObject::StaticClass(),
                   &TCountedLabelObject::StaticClass(), &TFailingBackImage::StaticClass()});
}

inline TTestLabelObject* NewTestObject(int32_t Value, const char* Caption = "") {
  auto* o = new TTestLabelObject;
  o->Value = Value;
  o->Caption = Caption;
  return o;
}

// A matrix paper of CountX x CountY faces of 910 x 550 on A4.
inline std::unique_ptr<TMatrixPaperInfo> MakePaper(const AnsiString& Name, int CountX, int CountY) {
  auto p = std::make_unique<TMatrixPaperInfo>();
  p->SetPaperName(Name);
  p->SetWidth(2100);
  p->SetHeight(2970);
  p->SetFaceWidth(910);
  p->SetFaceHeight(550);
  p->SetLeftOffset(140);
  p->SetTopOffset(110);
  p->SetFaceCountX(CountX);
  p->SetFaceCountY(CountY);
  return p;
}

inline std::vector<int32_t> Values(const TDOList& List) {
  std::vector<int32_t> v;
  for (TDrawObject* o : List) {
    auto* t = dynamic_cast<TTestLabelObject*>(o);
    v.push_back(t ? t->Value : -1);
  }
  return v;
}

// Reads one label and frees what was read.
inline std::vector<int32_t> LabelValues(TLabelData& Doc, int LabelNo) {
  TDOList list;
  Doc.ReadLabelObjects(LabelNo, list);
  std::vector<int32_t> v = Values(list);
  list.FreeObjects();
  return v;
}

// Writes objects of the given values (topmost first) to a label.
inline void WriteValues(TLabelData& Doc, int LabelNo, std::initializer_list<int32_t> TopFirst) {
  TDOList list;
  for (int32_t v : TopFirst) list.Add(NewTestObject(v));
  Doc.WriteLabelObjects(LabelNo, list);
  list.FreeObjects();
}

inline std::string TempDir() {
  const char* t = std::getenv("TMPDIR");
  return t ? t : "/tmp";
}

inline std::string FileBytes(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// Shift-JIS, as stored.
inline std::vector<std::string> SheetNames(TLabelData& Doc) {
  TStringList names;
  Doc.GetSheetNames(names);
  std::vector<std::string> v;
  for (int i = 0; i < names.Count(); ++i) v.push_back(names[i]);
  return v;
}
