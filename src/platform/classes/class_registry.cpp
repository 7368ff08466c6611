#include "platform/classes/class_registry.h"

#include <map>
#include <mutex>

#include "platform/classes/ident_text.h"

namespace {

struct NoCase {
  bool operator()(const AnsiString& a, const AnsiString& b) const {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      char x = vn::AsciiUpper(a[i]), y = vn::AsciiUpper(b[i]);
      if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
  }
};

struct Registry {
  std::mutex Lock;
  std::map<AnsiString, const TClassInfo*, NoCase> Classes;
  std::map<AnsiString, const TClassInfo*, NoCase> Aliases;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every static user
  return *registry;
}

TPersistentClass Lookup(Registry& r, const AnsiString& name) {
  auto it = r.Classes.find(name);
  if (it != r.Classes.end()) return it->second;
  auto alias = r.Aliases.find(name);
  return alias != r.Aliases.end() ? alias->second : nullptr;
}

}  // namespace

void RegisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.Lock);
  for (const TClassInfo* c = &cls; c; c = c->ClassParent()) {
    TPersistentClass known = Lookup(r, c->ClassName());
    if (known == c) break;
    if (known) throw EFilerError("A class named " + c->ClassName() + " already exists");
    r.Classes[c->ClassName()] = c;
    if (c == &TPersistent::StaticClass()) break;
  }
}

void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
  for (const TClassInfo* c : classes) RegisterClass(*c);
}

void UnRegisterClass(const TClassInfo& cls) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.Lock);
  auto it = r.Classes.find(cls.ClassName());
  if (it != r.Classes.end() && it->second == &cls) r.Classes.erase(it);
  for (auto a = r.Aliases.begin(); a != r.Aliases.end();)
    a = a->second == &cls ? r.Aliases.erase(a) : std::next(a);
}

void UnRegisterClasses(std::initializer_list<const TClassInfo*> classes) {
  for (const TClassInfo* c : classes) UnRegisterClass(*c);
}

void RegisterClassAlias(const TClassInfo& cls, const AnsiString& alias) {
  RegisterClass(cls);
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.Lock);
  r.Aliases[alias] = &cls;
}

TPersistentClass GetClass(const AnsiString& name) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.Lock);
  return Lookup(r, name);
}

TPersistentClass FindClass(const AnsiString& name) {
  TPersistentClass cls = GetClass(name);
  if (!cls) throw EClassNotFound("Class " + name + " not found");
  return cls;
}
