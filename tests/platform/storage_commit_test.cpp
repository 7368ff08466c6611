// Commits of files changed in place: what a power loss or a kill leaves,
// what a commit costs, and the sibling trees they leave behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "platform/storage/compound_file.h"
#include "platform/storage/io_hook.h"
#include "platform/storage/sibling_tree.h"
#include "platform/storage/structured_storage.h"
#include "storage_test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace vn::test;
using vn::storage::IoEvent;
using vn::storage::IoHook;

std::vector<uint8_t> Apply(std::vector<uint8_t> image, const std::vector<const IoEvent*>& events) {
  for (const IoEvent* e : events) {
    if (e->kind == IoEvent::Kind::Resize) {
      image.resize(size_t(e->offset));
      continue;
    }
    if (image.size() < e->offset + e->bytes.size()) image.resize(size_t(e->offset + e->bytes.size()), 0);
    std::copy(e->bytes.begin(), e->bytes.end(), image.begin() + ptrdiff_t(e->offset));
  }
  return image;
}

// The files a power loss may leave: the bytes as of each flush, plus any of
// the writes made since. Tried here: none of them, all, all but the last,
// each one alone, and all but the header. Without the first flush the
// writes before and after it fall into one span. Answers what did not open
// as the old or the new state.
std::vector<std::string> UnsoundLeftovers(const std::vector<uint8_t>& before, const std::vector<IoEvent>& events,
                                          bool withoutFirstFlush, const Content& old, const Content& now) {
  std::vector<std::vector<const IoEvent*>> spans(1);
  int flushes = 0;
  for (const IoEvent& e : events) {
    if (e.kind == IoEvent::Kind::Flush) {
      if (!(withoutFirstFlush && flushes++ == 0)) spans.emplace_back();
      continue;
    }
    spans.back().push_back(&e);
  }
  std::vector<std::string> bad;
  const std::string name = TempName("leftover.cfb");
  auto check = [&](const std::string& what, const std::vector<uint8_t>& bytes) {
    WriteFile(name, bytes);
    try {
      Content c = ContentOf(name);
      if (c != old && c != now) bad.push_back(what + ": neither state");
    } catch (const EOleSysError& e) {
      bad.push_back(what + ": " + e.Message());
    }
  };
  std::vector<uint8_t> flushed = before;
  for (size_t k = 0; k < spans.size(); ++k) {
    const auto& span = spans[k];
    const std::string at = "after flush " + std::to_string(k) + ": ";
    check(at + "none", flushed);
    check(at + "all", Apply(flushed, span));
    if (span.size() > 1) check(at + "all but the last", Apply(flushed, {span.begin(), span.end() - 1}));
    std::vector<const IoEvent*> noHeader;
    for (size_t i = 0; i < span.size(); ++i) {
      check(at + "write " + std::to_string(i) + " alone", Apply(flushed, {span[i]}));
      if (span[i]->kind != IoEvent::Kind::Write || span[i]->offset != 0) noHeader.push_back(span[i]);
    }
    if (noHeader.size() != span.size()) check(at + "all but the header", Apply(flushed, noHeader));
    flushed = Apply(flushed, span);
  }
  return bad;
}

struct Scenario {
  const char* what;
  std::function<void(IStorage&)> build;   // the old state
  std::function<void(IStorage&)> change;  // made in place, then committed
};

std::vector<Scenario> Scenarios() {
  return {
      {"small streams",
       [](IStorage& r) {
         for (int i = 0; i < 30; ++i) Put(r, "R" + std::to_string(i), Pattern(uint32_t(i), 40 + 7 * size_t(i)));
       },
       [](IStorage& r) {
         Put(r, "R3", Pattern(100, 90));
         Put(r, "R7", Pattern(101, 300));
         r.DestroyElement("R11");
         Put(r, "New", Pattern(102, 2000));
       }},
      {"large streams and storages",
       [](IStorage& r) {
         Put(r, "Big", Pattern(1, 60000));
         Put(r, "Other", Pattern(2, 9000));
         r.CreateStorage("Sub", kStgCreate);
         Put(r, "Sub\\Inner", Pattern(3, 5000));
       },
       [](IStorage& r) {
         Put(r, "Big", Pattern(4, 70000));
         r.DestroyElement("Other");
         r.CreateStorage("Sub\\Deeper", kStgCreate);
         Put(r, "Sub\\Deeper\\X", Pattern(5, 20000));
         Put(r, "Sub\\Inner", Pattern(6, 100));  // leaves the main sectors for the mini stream
         r.RenameElement("Sub", "Renamed");
       }},
      {"a FAT that outgrows the header",  // more than 109 FAT sectors: the DIFAT grows
       [](IStorage& r) { Put(r, "Base", Pattern(7, 7000000)); },
       [](IStorage& r) {
         Put(r, "More", Pattern(8, 600 * 1024));
         Put(r, "Tiny", Pattern(9, 10));
       }},
      {"a file that shrinks",
       [](IStorage& r) {
         Put(r, "Keep", Pattern(10, 5000));
         Put(r, "Last", Pattern(11, 300000));
       },
       [](IStorage& r) { r.DestroyElement("Last"); }},
  };
}

TEST(StorageCommit, APowerLossAtAnyMomentLeavesTheOldOrTheNewState) {
  const std::string name = TempName("power.cfb");
  for (const Scenario& s : Scenarios()) {
    StgCreateDocfile(name, kStgCreate);
    s.build(*StgOpenStorage(name, kStgRW));
    const std::vector<uint8_t> before = ReadFile(name);
    const Content old = ContentOf(name);
    std::vector<IoEvent> events;
    {
      IoHook hook(name);
      auto root = StgOpenStorage(name, kStgRW);
      s.change(*root);
      root->Commit();
      events = hook.Events();
    }
    const Content now = ContentOf(name);
    ASSERT_NE(old, now) << s.what;
    ASSERT_EQ(std::count_if(events.begin(), events.end(),
                            [](const IoEvent& e) { return e.kind == IoEvent::Kind::Flush; }),
              2)
        << s.what;
    ASSERT_EQ(Apply(before,
                    [&] {
                      std::vector<const IoEvent*> all;
                      for (auto& e : events) all.push_back(&e);
                      return all;
                    }()),
              ReadFile(name))
        << s.what << ": the hook missed a write";

    EXPECT_EQ(UnsoundLeftovers(before, events, false, old, now), std::vector<std::string>{}) << s.what;
    // The same writes without the flush between the data and the header
    // leave files that are neither.
    EXPECT_FALSE(UnsoundLeftovers(before, events, true, old, now).empty()) << s.what;
  }
}

TEST(StorageCommit, AKillAtAnyWriteLeavesTheOldOrTheNewState) {
  const std::string name = TempName("kill.cfb");
  const Scenario s = Scenarios()[1];
  auto fresh = [&] {
    StgCreateDocfile(name, kStgCreate);
    s.build(*StgOpenStorage(name, kStgRW));
  };
  fresh();
  const Content old = ContentOf(name);
  size_t writes = 0, header = 0;
  {
    IoHook hook(name);
    auto root = StgOpenStorage(name, kStgRW);
    s.change(*root);
    root->Commit();
    for (const IoEvent& e : hook.Events())
      if (e.kind == IoEvent::Kind::Write) {
        if (e.offset == 0) header = writes;
        ++writes;
      }
  }
  const Content now = ContentOf(name);
  ASSERT_GT(writes, 3u);
  for (size_t cut = 0; cut < writes; ++cut) {
    fresh();
    {
      IoHook hook(name);
      hook.CutAtWrite(cut);
      auto root = StgOpenStorage(name, kStgRW);
      EXPECT_THROW(
          {
            s.change(*root);
            root->Commit();
          },
          EStgIoError)
          << cut;
      EXPECT_TRUE(hook.WasCut());
      const size_t seen = hook.Events().size();
      EXPECT_THROW(root->Commit(), EStgIoError);
      root.reset();
      EXPECT_EQ(hook.Events().size(), seen) << "nothing is written after the cut";
    }
    EXPECT_EQ(ContentOf(name), cut <= header ? old : now) << "cut at write " << cut;
  }
}

// A cache commit leaves the file safe against a crash of the program only,
// but what the last flush made durable is never overwritten before the next
// one: a power loss that keeps none of the headers since then finds it
// intact.
TEST(StorageCommit, CacheCommitsNeverOverwriteTheStateOnDisk) {
  const std::string name = TempName("cache.cfb");
  StgCreateDocfile(name, kStgCreate);
  auto root = StgOpenStorage(name, kStgRW);
  auto change = [&](uint32_t round) {
    for (int i = 0; i < 6; ++i) Put(*root, "S" + std::to_string(i), Pattern(10 * round + uint32_t(i), 6000));
    Put(*root, "Small", Pattern(60 + round, 100));
  };
  change(0);
  root->Commit();
  const std::vector<uint8_t> before = ReadFile(name);
  IoHook hook(name);
  for (uint32_t round = 1; round <= 3; ++round) {
    change(round);
    root->Commit(STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE);
  }
  // The state of the last flush (a slow machine may have flushed on the way).
  std::vector<const IoEvent*> flushed, data;
  for (const IoEvent& e : hook.Events()) {
    if (e.kind == IoEvent::Kind::Flush) {
      flushed.insert(flushed.end(), data.begin(), data.end());
      data.clear();
    } else {
      data.push_back(&e);
    }
  }
  const std::vector<uint8_t> durable = Apply(before, flushed);
  const std::string copy = TempName("cache-durable.cfb");
  WriteFile(copy, durable);
  const Content state = ContentOf(copy);
  std::erase_if(data, [](const IoEvent* e) { return e->kind != IoEvent::Kind::Write || e->offset == 0; });
  ASSERT_GT(data.size(), 10u);
  auto opensAsDurable = [&](const std::vector<const IoEvent*>& writes) {
    WriteFile(copy, Apply(durable, writes));
    return ContentOf(copy) == state;
  };
  EXPECT_TRUE(opensAsDurable(data)) << "every write but the headers";
  for (size_t i = 0; i < data.size(); ++i) EXPECT_TRUE(opensAsDurable({data[i]})) << "write " << i;
  root->Commit();
  root.reset();
  EXPECT_EQ(Get(*StgOpenStorage(name, kStgR), "S5"), Pattern(35, 6000));
}

// ---- what a commit costs ----

struct Written {
  size_t writes = 0, bytes = 0, flushes = 0;
  bool headerLast = false;
  std::vector<std::vector<uint8_t>> sectors;
};
Written Summary(const std::vector<IoEvent>& events) {
  Written w;
  for (const IoEvent& e : events) {
    if (e.kind == IoEvent::Kind::Flush) ++w.flushes;
    if (e.kind != IoEvent::Kind::Write) continue;
    ++w.writes;
    w.bytes += e.bytes.size();
    w.headerLast = e.offset == 0;
    w.sectors.push_back(e.bytes);
  }
  return w;
}

TEST(StorageCommit, ChangingOneSmallStreamOfTenThousandWritesOnlyItsSectors) {
  const std::string name = TempName("ten-thousand.cfb");
  auto record = [](int i, uint32_t seed) { return Pattern(seed * 100000 + uint32_t(i), 100); };
  {
    auto root = StgCreateDocfile(name, kStgCreate);
    root->CreateStorage("Folder", kStgCreate);
    for (int i = 0; i < 10000; ++i) Put(*root, "Record" + std::to_string(i), record(i, 1));
    for (int i = 0; i < 50; ++i) Put(*root, "Folder\\Item" + std::to_string(i), record(i, 2));
  }
  const auto size = fs::file_size(name);
  struct Case {
    const char* what;
    std::function<void(IStorage&)> change;
    size_t maxWrites;
    std::vector<uint8_t> written;  // content one of the writes must hold
  };
  const std::vector<Case> cases = {
      // The new content (one sector of the mini stream), the root's entry
      // (its time), and the few FAT sectors that describe the moves.
      {"one record rewritten",
       [&](IStorage& r) {
         auto st = r.OpenStream("Record4321", kStgRW);
         st->Write(record(4321, 3).data(), 100);
       },
       8, record(4321, 3)},
      {"one record replaced", [&](IStorage& r) { Put(r, "Record4322", record(4322, 3)); }, 8, record(4322, 3)},
      {"one record through its storage's commit",
       [&](IStorage& r) {
         auto folder = r.OpenStorage("Folder", kStgRW);
         Put(*folder, "Item7", record(7, 4));
         folder->Commit();
       },
       8, record(7, 4)},
      // A new entry takes a free slot and rebalances a path of the tree.
      {"one record added", [&](IStorage& r) { Put(r, "Record10000", record(10000, 5)); }, 40, record(10000, 5)},
      {"one record removed", [&](IStorage& r) { r.DestroyElement("Record17"); }, 40, {}},
  };
  for (const Case& c : cases) {
    IoHook hook(name);
    {
      auto root = StgOpenStorage(name, kStgRW);
      c.change(*root);
      root->Commit();
      const Written w = Summary(hook.Events());
      EXPECT_LE(w.writes, c.maxWrites) << c.what;
      EXPECT_EQ(w.bytes, w.writes * 512) << c.what << ": whole sectors only";
      EXPECT_TRUE(w.headerLast) << c.what;
      EXPECT_EQ(w.flushes, 2u) << c.what;
      const bool found = c.written.empty() ||
                         std::any_of(w.sectors.begin(), w.sectors.end(), [&](const std::vector<uint8_t>& b) {
                           return std::search(b.begin(), b.end(), c.written.begin(), c.written.end()) != b.end();
                         });
      EXPECT_TRUE(found) << c.what << ": the new content is not among the writes";
      hook.Clear();
    }
    EXPECT_TRUE(hook.Events().empty()) << c.what << ": the commit left something to do";
  }
  EXPECT_LE(fs::file_size(name), size + 64 * 512) << "a commit of one change grows the file by a few sectors";
  auto root = StgOpenStorage(name, kStgR);
  EXPECT_EQ(Get(*root, "Record4321"), record(4321, 3));
  EXPECT_EQ(Get(*root, "Record4322"), record(4322, 3));
  EXPECT_EQ(Get(*root, "Record10000"), record(10000, 5));
  EXPECT_EQ(Get(*root, "Folder\\Item7"), record(7, 4));
  EXPECT_EQ(Get(*root, "Record9999"), record(9999, 1));
  EXPECT_THROW(root->OpenStream("Record17", kStgR), EStgFileNotFound);
  EXPECT_EQ(root->EnumElements().size(), 10001u);
}

// ---- sibling trees ----

// Reads the directory of a file as written and checks every storage's tree:
// the format's order, a black root, no red node under a red one, and the
// same count of black nodes on every path. Test files use ASCII names.
void ExpectValidTrees(const std::vector<uint8_t>& f) {
  const uint32_t ss = 1u << (f[0x1E] | f[0x1F] << 8);
  auto sector = [&](uint32_t s) { return size_t(s + 1) * ss; };
  std::vector<uint32_t> fat;
  for (uint32_t i = 0; i < Get32(f, 0x2C) && i < 109; ++i) {
    const size_t at = sector(Get32(f, 0x4C + 4 * i));
    for (uint32_t k = 0; k < ss / 4; ++k) fat.push_back(Get32(f, at + 4 * k));
  }
  std::vector<size_t> entries;
  for (uint32_t s = Get32(f, 0x30); s != 0xFFFFFFFE; s = fat[s])
    for (uint32_t k = 0; k < ss / 128; ++k) entries.push_back(sector(s) + 128 * k);
  auto name = [&](uint32_t id) {
    std::string n;
    for (size_t k = entries[id]; f[k]; k += 2) n.push_back(char(std::toupper(f[k])));
    return n;
  };
  auto less = [&](uint32_t a, uint32_t b) {
    std::string x = name(a), y = name(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  };
  std::function<int(uint32_t, bool)> check = [&](uint32_t id, bool parentRed) -> int {
    if (id == 0xFFFFFFFF) return 1;
    const size_t e = entries[id];
    const bool red = f[e + 0x43] == 0;
    EXPECT_FALSE(red && parentRed) << name(id) << " is red under a red node";
    const uint32_t l = Get32(f, e + 0x44), r = Get32(f, e + 0x48);
    EXPECT_TRUE(l == 0xFFFFFFFF || less(l, id)) << name(l) << " left of " << name(id);
    EXPECT_TRUE(r == 0xFFFFFFFF || less(id, r)) << name(r) << " right of " << name(id);
    const int hl = check(l, red), hr = check(r, red);
    EXPECT_EQ(hl, hr) << "black heights differ below " << name(id);
    if (f[e + 0x42] != 2) {
      const uint32_t child = Get32(f, e + 0x4C);
      if (child != 0xFFFFFFFF) {
        EXPECT_EQ(f[entries[child] + 0x43], 1) << "the tree below " << name(id) << " has a red root";
        check(child, false);
      }
    }
    return hl + (red ? 0 : 1);
  };
  check(0, false);
}

TEST(StorageCommit, RandomChangesMatchAModelAndKeepRedBlackTrees) {
  const std::string name = TempName("trees.cfb");
  StgCreateDocfile(name, kStgCreate);
  Content model;
  std::mt19937 rng(7);
  for (int round = 0; round < 15; ++round) {
    {
      auto root = StgOpenStorage(name, kStgRW);
      for (int k = 0; k < 60; ++k) {
        const bool sub = rng() % 3 == 0;
        if (sub && !model.count("Sub")) {
          root->CreateStorage("Sub", kStgCreate);
          model["Sub"] = {'<', 's', 't', 'o', 'r', 'a', 'g', 'e', '>'};
        }
        const AnsiString key = (sub ? AnsiString("Sub\\") : AnsiString()) + "N" + std::to_string(rng() % 80);
        if (rng() % 3 == 0) {
          if (model.erase(key)) root->DestroyElement(key);
        } else {
          // Now and then a large one, written ahead once closed.
          model[key] = Pattern(rng(), rng() % 5 ? rng() % 700 : 4096 + rng() % 6000);
          Put(*root, key, model[key]);
        }
        if (k % 20 == 19) root->Commit(rng() % 2 ? STGC_DEFAULT : STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE);
      }
      if (round % 4 == 3) root->RenameElement("Sub", "Sub");  // same name: a no-op move
    }
    ExpectValidTrees(ReadFile(name));
    EXPECT_EQ(ContentOf(name), model) << round;
  }
}

TEST(SiblingTree, InsertAndEraseKeepARedBlackTree) {
  using namespace vn::storage;
  Node storage;
  storage.type = STGTY_STORAGE;
  std::vector<std::shared_ptr<Node>> pool;
  std::mt19937 rng(3);
  std::set<Node*> touched;
  auto mark = [&](Node* n) { touched.insert(n); };
  for (int step = 0; step < 3000; ++step) {
    const bool add = storage.children.size() < 20 || rng() % 2;
    touched.clear();
    if (add) {
      auto n = std::make_shared<Node>();
      for (uint32_t len = 1 + rng() % 6; len > 0; --len) n->name.push_back(char16_t(u'A' + rng() % 26));
      size_t pos = 0;
      if (storage.Find(n->name, &pos) >= 0) continue;
      storage.children.insert(storage.children.begin() + ptrdiff_t(pos), n);
      sibling_tree::Insert(storage, n.get(), mark);
      EXPECT_LE(touched.size(), 40u);
    } else {
      size_t i = rng() % storage.children.size();
      Node* n = storage.children[i].get();
      sibling_tree::Erase(storage, n, mark);
      storage.children.erase(storage.children.begin() + ptrdiff_t(i));
      EXPECT_LE(touched.size(), 40u);
    }
    ASSERT_TRUE(sibling_tree::IsValid(storage)) << "step " << step;
  }
  sibling_tree::Rebuild(storage, mark);
  EXPECT_TRUE(sibling_tree::IsValid(storage));
  for (size_t k : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(100)}) {
    storage.children.resize(std::min(k, storage.children.size()));
    sibling_tree::Rebuild(storage, mark);
    EXPECT_TRUE(sibling_tree::IsValid(storage)) << k;
  }
}

// ---- whole-file saves ----

TEST(StorageCommit, AReplacedFileKeepsItsPermissionsAndIsFlushedBeforeTheRename) {
  const std::string folder = TempName("perm");
  fs::create_directories(folder);
  const std::string name = folder + "/doc.cfb";
  StgCreateDocfile(name, kStgCreate);
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  {
    IoHook hook;
    {
      auto root = StgCreateDocfile(name, kStgCreate);
      Put(*root, "New", Pattern(1, 9000));
    }
    ASSERT_FALSE(hook.Events().empty());
    EXPECT_EQ(hook.Events().back().kind, IoEvent::Kind::Flush);
    EXPECT_NE(hook.Events().back().file, name) << "written beside the old file";
  }
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Get(*StgOpenStorage(name, kStgR), "New"), Pattern(1, 9000));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
