// User actions on the profile database: each reaches the file in one
// commit, and an action cut short leaves the file as it was before it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "layout/profiles/profile_db.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/formats/safe_bitmap.h"
#include "platform/gdi/graphics_errors.h"
#include "platform/storage/io_hook.h"
#include "platform/storage/storage_errors.h"

namespace {

namespace fs = std::filesystem;
using vn::storage::IoEvent;
using vn::storage::IoHook;

AnsiString TempName(const char* name) { return (fs::temp_directory_path() / name).string(); }

// A face photo large enough to be a stream of its own sectors, which the
// engine writes ahead of the commit.
void PutPhoto(TPictureEx& picture, int seed) {
  static const bool registered = (vn::graphics::InitializePictureFormats(), true);
  (void)registered;
  TSafetyBitmap& b = picture.GetSafetyBitmap();
  b.SetPixelFormat(pf24bit);
  b.SetSize(50, 40);
  for (int y = 0; y < 40; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < 150; ++x) row[x] = static_cast<uint8_t>(seed * 31 + 7 * x + 13 * y);
  }
  picture.Changed();
}

// A new record (a new GUID) with a name and a photo.
std::unique_ptr<TProfileInfo2> NewRecord(const AnsiString& name, int seed) {
  auto r = std::make_unique<TProfileInfo2>();
  r->InitFields();
  for (int i = 0; i < r->GetValueCount(); ++i) r->SetValue(i, AnsiString());
  r->SetValue(1, name);
  PutPhoto(r->FacePicture(), seed);
  return r;
}

// Everything the database holds: each record in its stored form, in order.
std::vector<AnsiString> Content(const AnsiString& file) {
  TProfileDB2 db;
  db.SetFileName(file);
  db.Open();
  std::vector<AnsiString> records;
  for (int i = 0; i < db.GetCount(); ++i) {
    TProfileInfo2 r;
    db.Read(i, r);
    TStringStream form;
    r.SaveToStream(form);
    records.push_back(form.DataString());
  }
  return records;
}

// How the CSV import drives the database: the whole run is one action; with
// the clearing option it begins by clearing; every line becomes a new record
// appended at the end; a confirmed cancel stops after its row; a picture file
// that cannot be read ends the run with its error.
struct ImportRun {
  int rows = 10;
  bool clearFirst = false;
  int cancelAfter = -1;   // rows imported when the cancel is confirmed
  int badPictureAt = -1;  // the row whose picture cannot be read
  std::function<void(int)> beforeRow;
};

void Import(TProfileDB2& db, const ImportRun& run) {
  TProfileDBUpdate action(db);
  if (run.clearFirst) db.Clear();
  for (int row = 0; row < run.rows; ++row) {
    if (run.beforeRow) run.beforeRow(row);
    if (row == run.badPictureAt) throw EInvalidGraphic("not a picture");
    db.Write(db.GetCount(), *NewRecord("import " + std::to_string(row), row));
    if (row + 1 == run.cancelAfter) break;
  }
}

// A database of three records, and what it holds.
struct Before {
  explicit Before(const char* name) : file(TempName(name)) {
    fs::remove(file);
    {
      TProfileDB2 db;
      db.SetFileName(file);
      db.Open();
      for (int i = 0; i < 3; ++i) db.Write(i, *NewRecord("old " + std::to_string(i), 100 + i));
      db.Delete(1);  // an id that is not in use any more
    }
    content = Content(file);
  }
  AnsiString file;
  std::vector<AnsiString> content;
};

// Runs body in a child process, which ends as body says without any
// destructor running: as a kill would end it. Answers its exit code.
int InAChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

size_t Commits(const std::vector<IoEvent>& events) {
  return std::count_if(events.begin(), events.end(),
                       [](const IoEvent& e) { return e.kind == IoEvent::Kind::Write && e.offset == 0; });
}

void ExpectOpenableAndWritable(const AnsiString& file, size_t count) {
  {
    TProfileDB2 db;
    db.SetFileName(file);
    db.Open();
    ASSERT_EQ(db.GetCount(), static_cast<int>(count));
    db.Write(db.GetCount(), *NewRecord("after", 7));
  }
  EXPECT_EQ(Content(file).size(), count + 1);
}

TEST(ProfileDBAction, AnImportKilledHalfWayLeavesTheDatabaseAsBefore) {
  for (bool clearFirst : {false, true}) {
    Before before("killed.vkp");
    ASSERT_EQ(InAChild([&] {
                TProfileDB2 db;
                db.SetFileName(before.file);
                db.Open();
                ImportRun run;
                run.clearFirst = clearFirst;
                run.beforeRow = [](int row) {
                  if (row == 6) _exit(0);  // half-way
                };
                Import(db, run);
                return 1;
              }),
              0);
    EXPECT_EQ(Content(before.file), before.content) << "clearing first: " << clearFirst;
    ExpectOpenableAndWritable(before.file, before.content.size());
  }
}

// The engine stopped at each of the import's writes in turn, as a kill at
// that moment would: the photos written ahead during the rows, then the
// commit's own writes up to its header.
TEST(ProfileDBAction, AnImportCutAtAnyWriteLeavesTheDatabaseAsBefore) {
  Before before("cut.vkp");
  const std::string saved = [&] {
    std::ifstream f(before.file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  auto restore = [&] { std::ofstream(before.file, std::ios::binary | std::ios::trunc) << saved; };
  ImportRun run;
  run.rows = 8;
  size_t writes = 0;
  {
    TProfileDB2 db;
    db.SetFileName(before.file);
    db.Open();
    IoHook hook(before.file);
    Import(db, run);
    for (const IoEvent& e : hook.Events()) writes += e.kind == IoEvent::Kind::Write;
    ASSERT_EQ(Commits(hook.Events()), 1u);
    const IoEvent* last = nullptr;
    for (const IoEvent& e : hook.Events())
      if (e.kind == IoEvent::Kind::Write) last = &e;
    EXPECT_EQ(last->offset, 0u) << "the header is the import's last write";
  }
  ASSERT_EQ(Content(before.file).size(), before.content.size() + 8);
  ASSERT_GT(writes, 8u) << "the photos are written ahead, row by row";
  for (size_t cut = 0; cut < writes; ++cut) {
    restore();
    {
      TProfileDB2 db;
      db.SetFileName(before.file);
      db.Open();
      IoHook hook(before.file);
      hook.CutAtWrite(cut);
      EXPECT_THROW(Import(db, run), EStgIoError) << cut;
    }
    ASSERT_EQ(Content(before.file), before.content) << "cut at write " << cut << " of " << writes;
  }
  ExpectOpenableAndWritable(before.file, before.content.size());
}

TEST(ProfileDBAction, AnImportEndedEarlyKeepsItsRowsInOneCommit) {
  struct Case {
    const char* what;
    ImportRun run;
    size_t kept;
  } cases[] = {
      {"cancelled after four rows", {10, false, 4, -1, {}}, 4},
      {"a picture that cannot be read at row five", {10, false, -1, 5, {}}, 5},
      {"cleared first, then cancelled", {10, true, 3, -1, {}}, 3},
  };
  for (const Case& c : cases) {
    Before before("ended.vkp");
    std::vector<IoEvent> events;
    {
      TProfileDB2 db;
      db.SetFileName(before.file);
      db.Open();
      IoHook hook(before.file);
      if (c.run.badPictureAt >= 0)
        EXPECT_THROW(Import(db, c.run), EInvalidGraphic);
      else
        Import(db, c.run);
      events = hook.Events();
    }
    EXPECT_EQ(Commits(events), 1u) << c.what;
    std::vector<AnsiString> want = c.run.clearFirst ? std::vector<AnsiString>{} : before.content;
    std::vector<AnsiString> got = Content(before.file);
    ASSERT_EQ(got.size(), want.size() + c.kept) << c.what;
    got.resize(want.size());
    EXPECT_EQ(got, want) << c.what;
    TProfileDB2 db;
    db.SetFileName(before.file);
    db.Open();
    TProfileInfo2 r;
    db.Read(db.GetCount() - 1, r);
    EXPECT_EQ(r.GetValue(1), "import " + std::to_string(c.kept - 1)) << c.what;
  }
}

// Outside an action every change is one: it commits once, reads commit
// nothing, and nested actions commit at the end of the outermost.
TEST(ProfileDBAction, EveryChangeOnItsOwnIsOneCommit) {
  Before before("single.vkp");
  TProfileDB2 db;
  db.SetFileName(before.file);
  db.Open();
  struct Step {
    const char* what;
    std::function<void()> run;
    size_t commits;
  } steps[] = {
      {"write", [&] { db.Write(0, *NewRecord("changed", 1)); }, 1},
      {"append", [&] { db.Write(db.GetCount(), *NewRecord("new", 2)); }, 1},
      {"read",
       [&] {
         TProfileInfo2 r;
         db.Read(1, r);
         db.ReadText(0, r);
         db.IndexOf(r);
       },
       0},
      {"move", [&] { db.Move(0, 2); }, 1},
      {"delete", [&] { db.Delete(1); }, 1},
      {"sort",
       [&] {
         auto key = [](void*, TStrings& keys, TProfileInfo2& r) { keys.Add(r.GetValue(1)); };
         auto compare = [](void*, TStrings& a, TStrings& b) -> int32_t { return a[0].compare(b[0]); };
         SortProfileDB(db, compare, nullptr, key, nullptr);
       },
       1},
      {"nested actions",
       [&] {
         TProfileDBUpdate outer(db);
         for (int i = 0; i < 3; ++i) {
           TProfileDBUpdate inner(db);
           db.Write(db.GetCount(), *NewRecord("paste", i));
         }
         db.Move(0, 1);
       },
       1},
      {"clear", [&] { db.Clear(); }, 1},
  };
  for (const Step& s : steps) {
    IoHook hook(before.file);
    s.run();
    EXPECT_EQ(Commits(hook.Events()), s.commits) << s.what;
    if (s.commits == 0) {
      EXPECT_TRUE(hook.Events().empty()) << s.what;
    }
  }
}

// A copy saved inside an action holds what the action did so far; the action
// goes on in the reopened file and commits at its end.
TEST(ProfileDBAction, ACopySavedInsideAnActionLetsItGoOn) {
  Before before("copied.vkp");
  const AnsiString copy = TempName("copied-copy.vkp");
  {
    TProfileDB2 db;
    db.SetFileName(before.file);
    db.Open();
    IoHook hook(before.file);
    {
      TProfileDBUpdate action(db);
      db.Write(db.GetCount(), *NewRecord("first", 1));
      db.SaveCopyAs(copy);
      db.Write(db.GetCount(), *NewRecord("second", 2));
    }
    EXPECT_EQ(Commits(hook.Events()), 2u);
  }
  EXPECT_EQ(Content(copy).size(), before.content.size() + 1);
  EXPECT_EQ(Content(before.file).size(), before.content.size() + 2);
}

// A sort is in the file when it ends: a crash right after it keeps the order.
TEST(ProfileDBAction, ASortSurvivesACrashRightAfterIt) {
  Before before("sorted.vkp");
  ASSERT_EQ(InAChild([&] {
              TProfileDB2 db;
              db.SetFileName(before.file);
              db.Open();
              auto key = [](void*, TStrings& keys, TProfileInfo2& r) { keys.Add(r.GetValue(1)); };
              auto descending = [](void*, TStrings& a, TStrings& b) -> int32_t { return b[0].compare(a[0]); };
              SortProfileDB(db, descending, nullptr, key, nullptr);
              return 0;
            }),
            0);
  const std::vector<AnsiString> after = Content(before.file);
  EXPECT_EQ(after, (std::vector<AnsiString>{before.content[1], before.content[0]}));
}

}  // namespace
