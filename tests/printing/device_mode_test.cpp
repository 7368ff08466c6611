// Device-mode objects: the ANSI and wide layouts, conversions both ways with
// the private bytes, loads from blocks and records, and handles.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/printing/devmode.h"
#include "printing/device_mode.h"
#include "printing/status.h"

using namespace vn::printing;

namespace {

uint16_t At16(const uint8_t* p, int offset) { return uint16_t(p[offset] | p[offset + 1] << 8); }

// An ANSI record named "Label", form "A4", with private bytes 1, 2, 3 ...
std::vector<uint8_t> Record(int extra, const AnsiString& device = "Label") {
  std::vector<uint8_t> bytes = EmptyDevModeA();
  DevModeA dm(bytes);
  dm.SetName(dmoDeviceName, device);
  dm.SetName(dmoFormName, "A4");
  dm.SetFields(DM_PAPERSIZE | DM_ORIENTATION);
  dm.SetShort(dmoPaperSize, 9);
  dm.SetShort(dmoOrientation, 2);
  dm.SetDWord(dmoMediaType, 257);
  std::vector<uint8_t> priv(extra);
  for (int i = 0; i < extra; ++i) priv[i] = uint8_t(i + 1);
  dm.SetDriverBytes(priv);
  return bytes;
}

TEST(DeviceMode, ANewObjectHoldsAnEmptyAnsiRecord) {
  IPtr<IqDeviceMode> mode;
  CreateDeviceMode(mode);
  uint8_t* record = nullptr;
  ASSERT_EQ(mode->GetDevModeA(record), S_OK);
  auto* own = dynamic_cast<TqDeviceMode*>(mode.get());
  ASSERT_EQ(own->Bytes().size(), 156u);
  EXPECT_EQ(At16(record, dmoSize), 156);
  for (std::size_t i = 0; i < 156; ++i)
    if (i != std::size_t(dmoSize) && i != std::size_t(dmoSize) + 1) {
      EXPECT_EQ(record[i], 0) << i;
    }
}

TEST(DeviceMode, ConvertingThereAndBackKeepsTheRecordAndItsPrivateBytes) {
  const std::vector<uint8_t> ansi = Record(40, "ラベル機"_sj);
  IPtr<IqDeviceMode> mode;
  CreateDeviceMode(mode);
  ASSERT_EQ(mode->LoadFromDevMode(ansi.data()), S_OK);
  uint8_t* wide = nullptr;
  ASSERT_EQ(mode->GetDevModeW(wide), S_OK);
  auto* own = dynamic_cast<TqDeviceMode*>(mode.get());
  EXPECT_FALSE(own->IsAnsi());
  EXPECT_EQ(own->Bytes().size(), 260u);
  EXPECT_EQ(At16(wide, 68), 220);  // wide dmSize
  EXPECT_EQ(At16(wide, 70), 40);   // wide dmDriverExtra
  EXPECT_EQ(At16(wide, 0), u'ラ');
  EXPECT_EQ(At16(wide, 102), u'A');
  EXPECT_EQ(At16(wide, 46 + 32), 9);  // dmPaperSize moved with its block
  EXPECT_EQ(wide[220], 1);
  EXPECT_EQ(wide[259], 40);
  // Asking twice converts once.
  uint8_t* again = nullptr;
  ASSERT_EQ(mode->GetDevModeW(again), S_OK);
  EXPECT_EQ(again, wide);
  uint8_t* back = nullptr;
  ASSERT_EQ(mode->GetDevModeA(back), S_OK);
  EXPECT_EQ(own->Bytes(), ansi);
}

TEST(DeviceMode, LongNamesAreCutSafelyOnTheWayToAnsi) {
  IPtr<IqDeviceMode> mode;
  CreateDeviceMode(mode);
  uint8_t* wide = nullptr;
  ASSERT_EQ(mode->GetDevModeW(wide), S_OK);
  // 31 double-byte characters: 62 bytes of Shift-JIS for a field of 32.
  for (int i = 0; i < 31; ++i) {
    wide[2 * i] = 0x42;  // U+3042 あ
    wide[2 * i + 1] = 0x30;
  }
  wide[64] = 0x01;  // dmSpecVersion
  uint8_t* ansi = nullptr;
  ASSERT_EQ(mode->GetDevModeA(ansi), S_OK);
  std::vector<uint8_t> copy(ansi, ansi + 156);
  const DevModeA dm(copy);
  EXPECT_EQ(dm.Name(dmoDeviceName).size(), 30u);
  EXPECT_EQ(ansi[31], 0);
  EXPECT_EQ(ansi[dmoSpecVersion], 0x01) << "the name ran over the fixed block";
}

TEST(DeviceMode, LoadsFromBlocksAndRecordsWithAZeroSize) {
  IPtr<IqDeviceMode> mode;
  CreateDeviceMode(mode);
  auto* own = dynamic_cast<TqDeviceMode*>(mode.get());
  // A block of 300 bytes whose record says dmSize 0 keeps its length.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 300);
  std::memset(GlobalLock(block), 0, 300);
  GlobalUnlock(block);
  ASSERT_EQ(mode->LoadFromHandle(block), S_OK);
  EXPECT_EQ(own->Bytes().size(), 300u);
  EXPECT_EQ(At16(own->Bytes().data(), dmoSize), 156);
  GlobalFree(block);
  // Without a block: 156 bytes.
  ASSERT_EQ(mode->LoadFromHandle(nullptr), S_OK);
  EXPECT_EQ(own->Bytes().size(), 156u);
  // A record with dmSize 0 is read as one of 156 bytes and its private ones.
  std::vector<uint8_t> r = Record(8);
  r[dmoSize] = r[dmoSize + 1] = 0;
  ASSERT_EQ(mode->LoadFromDevMode(r.data()), S_OK);
  EXPECT_EQ(own->Bytes().size(), 164u);
  EXPECT_EQ(At16(own->Bytes().data(), dmoSize), 156);
  EXPECT_EQ(own->Bytes()[163], 8);
  // A block that claims more private bytes than it holds is read no further than it goes.
  std::vector<uint8_t> claim = Record(0);
  claim[dmoDriverExtra] = 0xFF;
  HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, claim.size());
  std::memcpy(GlobalLock(small), claim.data(), claim.size());
  GlobalUnlock(small);
  ASSERT_EQ(mode->LoadFromHandle(small), S_OK);
  GlobalFree(small);
  uint8_t* wide = nullptr;
  ASSERT_EQ(mode->GetDevModeW(wide), S_OK);
  EXPECT_EQ(own->Bytes().size(), 220u + 255u);
}

TEST(DeviceMode, HandlesAndAssignGoThroughTheAnsiRecord) {
  IPtr<IqDeviceMode> source, copy;
  CreateDeviceMode(source);
  CreateDeviceMode(copy);
  const std::vector<uint8_t> ansi = Record(12);
  ASSERT_EQ(source->LoadFromDevMode(ansi.data()), S_OK);
  uint8_t* wide = nullptr;
  ASSERT_EQ(source->GetDevModeW(wide), S_OK);
  HGLOBAL handle = nullptr;
  ASSERT_EQ(source->CreateHandle(handle), S_OK);
  EXPECT_TRUE(dynamic_cast<TqDeviceMode*>(source.get())->IsAnsi()) << "converted to ANSI first";
  ASSERT_EQ(GlobalSize(handle), 168u);
  EXPECT_EQ(std::memcmp(GlobalLock(handle), ansi.data(), ansi.size()), 0);
  GlobalUnlock(handle);
  GlobalFree(handle);
  ASSERT_EQ(source->GetDevModeW(wide), S_OK);
  ASSERT_EQ(copy->Assign(source.get()), S_OK);
  EXPECT_EQ(DevModeBytes(copy.get()), ansi);
  EXPECT_TRUE(FAILED(copy->Assign(nullptr)));
  EXPECT_THROW(CheckStatus(copy->LoadFromDevMode(nullptr)), EOleSysError);
}

}  // namespace
