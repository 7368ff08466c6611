#pragma once
// Small helpers shared by the tests of papers and of the views that show them.
#include <unistd.h>

#include <memory>

#include "paper/papers.h"
#include "platform/classes/filer.h"
#include "platform/rtl/streams.h"

namespace papertest {

inline void Register() { vn::paper::RegisterPaperClasses(); }

inline AnsiString Bytes(TPersistent& c) {
  TMemoryStream s;
  WriteComponentToStream(s, dynamic_cast<TComponent*>(&c));
  return AnsiString(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// True when the stream holds a property of exactly that name.
inline bool HasProp(const AnsiString& bytes, const AnsiString& name) {
  return bytes.find(AnsiString(1, static_cast<char>(name.size())) + name) != AnsiString::npos;
}

template <class T>
std::unique_ptr<T> RoundTrip(TComponent& c) {
  TMemoryStream s;
  WriteComponentToStream(s, &c);
  s.SetPosition(0);
  std::unique_ptr<TComponent> back(ReadComponentFromStream(s, nullptr));
  auto* typed = dynamic_cast<T*>(back.get());
  if (typed) back.release();
  return std::unique_ptr<T>(typed);
}

// A 2 x 3 grid of 100 x 50 faces with gaps 10 and 5, at (30, 20), on 400 x 300.
inline std::unique_ptr<TMatrixPaperInfo> Grid(const AnsiString& name = "grid") {
  auto m = std::make_unique<TMatrixPaperInfo>();
  m->SetPaperName(name);
  m->SetWidth(400);
  m->SetHeight(300);
  m->SetLeftOffset(30);
  m->SetTopOffset(20);
  m->SetRightMargin(10);
  m->SetBottomMargin(5);
  m->SetFaceWidth(100);
  m->SetFaceHeight(50);
  m->SetFaceCountX(2);
  m->SetFaceCountY(3);
  return m;
}

inline void StoreGrid(TPapers& db, const AnsiString& name, bool system = true) {
  auto p = Grid(name);
  p->SetReadOnly(system);
  db.StorePaper(p.get());
}

inline TFaceItem* AddFace(TFreePaperInfo& p, int l, int t, int w, int h, TFaceShape shape = fsRect,
                          int margin = 0) {
  TFaceItem* f = p.Faces().AddItem();
  f->SetLeft(l);
  f->SetTop(t);
  f->SetWidth(w);
  f->SetHeight(h);
  f->SetFaceShape(shape);
  f->SetFaceMargin(margin);
  return f;
}

}  // namespace papertest

#include <filesystem>
#include <fstream>
#include <sstream>

namespace papertest {

// A fresh folder below the test's temporary folder.
inline std::string TempDir() {
  static int serial = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("papers-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace papertest
