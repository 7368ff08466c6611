// Array data, integer arrays and the stream array over a compound file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "base/stream_array.h"

namespace {

namespace fs = std::filesystem;

std::vector<int32_t> Ints(TArrayData& a) {
  std::vector<int32_t> v(size_t(a.Count()));
  for (int32_t i = 0; i < a.Count(); ++i) std::memcpy(&v[size_t(i)], a.GetItemAddress(i), 4);
  return v;
}

void Fill(TArrayData& a, std::initializer_list<int32_t> values) {
  a.SetElementSize(4);
  int32_t i = 0;
  for (int32_t v : values) std::memcpy(a.GetItemAddress(i++), &v, 4);
}

TEST(ArrayData, ElementSizeZeroesAndReadingPastTheEndGrows) {
  TArrayData a;
  Fill(a, {1, 2, 3});
  a.SetElementSize(2);
  EXPECT_EQ(a.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*static_cast<int16_t*>(a.GetItemAddress(i)), 0);
  a.SetElementSize(0);  // ignored
  EXPECT_EQ(a.ElementSize(), 2);
  EXPECT_EQ(a.GetItemAddress(-1), nullptr);
  EXPECT_EQ(*static_cast<int16_t*>(a.GetItemAddress(9)), 0);
  EXPECT_EQ(a.Count(), 10);

  TIntArray ints;
  EXPECT_EQ(ints.GetItem(4), 0);
  EXPECT_EQ(ints.GetCount(), 5);
}

TEST(ArrayData, DeleteInsertAndMove) {
  struct Case {
    const char* what;
    std::function<void(TArrayData&)> op;
    std::vector<int32_t> want;
  };
  const std::vector<Case> cases = {
      {"delete first", [](TArrayData& a) { a.Delete(0); }, {2, 3}},
      {"delete last", [](TArrayData& a) { a.Delete(2); }, {1, 2}},
      {"delete negative", [](TArrayData& a) { a.Delete(-1); }, {1, 2, 3}},
      {"insert first", [](TArrayData& a) { a.Insert(0); }, {0, 1, 2, 3}},
      {"insert at end", [](TArrayData& a) { a.Insert(3); }, {1, 2, 3, 0}},
      {"insert past end", [](TArrayData& a) { a.Insert(5); }, {1, 2, 3, 0, 0, 0}},
      {"move forward", [](TArrayData& a) { a.Move(0, 2); }, {2, 3, 1}},
      {"move back", [](TArrayData& a) { a.Move(2, 0); }, {3, 1, 2}},
      {"move same", [](TArrayData& a) { a.Move(1, 1); }, {1, 2, 3}},
      {"clear", [](TArrayData& a) { a.Clear(); }, {}},
      {"count 0", [](TArrayData& a) { a.SetCount(0); }, {}},
  };
  for (const auto& c : cases) {
    TArrayData a;
    Fill(a, {1, 2, 3});
    c.op(a);
    EXPECT_EQ(Ints(a), c.want) << c.what;
  }
}

TEST(ArrayData, StreamFormAndHostileHeaders) {
  TArrayData a;
  Fill(a, {7, -8});
  TMemoryStream m;
  a.SaveToStream(m);
  const int32_t expected[] = {4, 2, 7, -8};
  ASSERT_EQ(m.Size(), 16);
  EXPECT_EQ(std::memcmp(m.Memory(), expected, 16), 0);
  m.SetPosition(0);
  TArrayData b;
  b.LoadFromStream(m);
  EXPECT_EQ(Ints(b), (std::vector<int32_t>{7, -8}));

  struct Case {
    int32_t es, count;
    size_t extra;
    bool ok;
  };
  for (const Case& c : {Case{4, 0, 0, true}, Case{-1, 1, 8, false}, Case{4, -2, 8, false}, Case{4, 3, 8, false},
                        Case{0x40000000, 0x40000000, 8, false}, Case{1, 8, 8, true}}) {
    TMemoryStream s;
    s.WriteBuffer(&c.es, 4);
    s.WriteBuffer(&c.count, 4);
    std::vector<uint8_t> tail(c.extra, 1);
    if (!tail.empty()) s.WriteBuffer(tail.data(), int32_t(tail.size()));
    s.SetPosition(0);
    TArrayData d;
    Fill(d, {5});
    if (c.ok) {
      d.LoadFromStream(s);
      EXPECT_EQ(d.Count(), c.count);
    } else {
      EXPECT_THROW(d.LoadFromStream(s), EReadError) << c.es << " x " << c.count;
    }
  }
  // An integer array takes only 4-byte elements.
  TArrayData bytes;
  bytes.SetElementSize(1);
  bytes.SetCount(3);
  TMemoryStream s;
  bytes.SaveToStream(s);
  s.SetPosition(0);
  TIntArray ints;
  EXPECT_THROW(ints.LoadFromStream(s), EReadError);
  EXPECT_EQ(ints.GetItem(0), 0);
}

class StreamArrayTest : public ::testing::Test {
 protected:
  std::string name = (fs::temp_directory_path() / "records.vkp").string();
  void SetUp() override { fs::remove(name); }

  // Reads a root stream of the closed file.
  std::vector<uint8_t> Stream(const AnsiString& n) {
    auto root = StgOpenStorage(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
    auto s = root->OpenStream(n, STGM_READ | STGM_SHARE_EXCLUSIVE);
    std::vector<uint8_t> v(s->Stat().cbSize);
    if (!v.empty()) s->Read(v.data(), uint32_t(v.size()));
    return v;
  }
  int32_t LastID() {
    auto v = Stream("LastID");
    int32_t x = -1;
    if (v.size() >= 4) std::memcpy(&x, v.data(), 4);
    return x;
  }
  std::vector<AnsiString> Names() {
    auto root = StgOpenStorage(name, STGM_READ | STGM_SHARE_EXCLUSIVE);
    std::vector<AnsiString> out;
    for (auto& e : root->EnumElements()) out.push_back(e.pwcsName);
    return out;
  }
};

TEST_F(StreamArrayTest, NewFileAndGrowing) {
  {
    TStreamArray a;
    a.Open(name);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.NextID(), 0);
    TStream* s = a.GetStream(2);
    s->WriteBuffer("rec2", 4);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.IDs(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(a.GetStreamName(2), "00000002");
    EXPECT_THROW(a.GetStream(-1), EStreamArray);
  }
  EXPECT_EQ(LastID(), 3);
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"Index", "LastID", "00000002"}));
  EXPECT_EQ(Stream("00000002"), (std::vector<uint8_t>{'r', 'e', 'c', '2'}));
}

TEST_F(StreamArrayTest, DeleteMoveClearAndReopen) {
  {
    TStreamArray a;
    a.Open(name);
    for (int i = 0; i < 3; ++i) a.GetStream(i)->WriteBuffer(&i, 4);
    a.Delete(0);
    EXPECT_EQ(a.IDs(), (std::vector<int32_t>{1, 2}));
    // Past the end: an error, and no phantom records.
    EXPECT_THROW(a.Delete(5), EListError);
    EXPECT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.NextID(), 3);
    a.GetStream(2);
    EXPECT_EQ(a.IDs(), (std::vector<int32_t>{1, 2, 3}));
    a.Move(0, 2);
    EXPECT_EQ(a.IDs(), (std::vector<int32_t>{2, 3, 1}));
  }
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"Index", "LastID", "00000001", "00000002", "00000003"}));
  {
    TStreamArray a;
    a.Open(name);
    EXPECT_EQ(a.IDs(), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(a.NextID(), 4);
    int32_t v = 0;
    a.GetStream(2)->ReadBuffer(&v, 4);
    EXPECT_EQ(v, 1);
    a.Clear();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetStreamName(0), "00000000");
  }
  EXPECT_EQ(LastID(), 1);
}

TEST_F(StreamArrayTest, StaleIndexTailIsIgnoredAndNamesAreUpperCaseHex) {
  {
    TStreamArray a;
    a.Open(name);
    for (int i = 0; i < 27; ++i) a.GetStreamName(i);
    EXPECT_EQ(a.GetStreamName(26), "0000001A");
    for (int i = 0; i < 25; ++i) a.Delete(0);
  }
  EXPECT_GT(Stream("Index").size(), 8u + 2 * 4);
  TStreamArray a;
  a.Open(name);
  EXPECT_EQ(a.IDs(), (std::vector<int32_t>{25, 26}));
}

TEST_F(StreamArrayTest, DamagedLastIDAndForeignOrdersNeverShareAnID) {
  {
    TStreamArray a;
    a.Open(name);
    for (int i = 0; i < 3; ++i) a.GetStream(i)->WriteBuffer(&i, 4);
    EXPECT_THROW(a.SetOrder({2, 0}), EStreamArray);
    EXPECT_THROW(a.SetOrder({2, 0, 0}), EStreamArray);
    EXPECT_THROW(a.SetOrder({2, 0, 7}), EStreamArray);
    EXPECT_EQ(a.IDs(), (std::vector<int32_t>{0, 1, 2}));
    a.SetOrder({2, 0, 1});
  }
  {
    // "LastID" behind the ids in use, as a damaged file may have it.
    auto root = StgOpenStorage(name, STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
    const int32_t zero = 0;
    root->OpenStream("LastID", STGM_READWRITE | STGM_SHARE_EXCLUSIVE)->Write(&zero, 4);
    root->Commit();
  }
  TStreamArray a;
  a.Open(name);
  EXPECT_EQ(a.IDs(), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(a.GetStreamName(3), "00000003");
  int32_t v = -1;
  a.GetStream(1)->ReadBuffer(&v, 4);
  EXPECT_EQ(v, 0);
}

TEST_F(StreamArrayTest, SecondOpenOfTheSameFileIsDenied) {
  TStreamArray a;
  a.Open(name);
  TStreamArray b;
  EXPECT_THROW(b.Open(name), EOleSysError);
  TStreamArray none;
  EXPECT_THROW(none.GetStream(0), EStreamArray);
}

}  // namespace
