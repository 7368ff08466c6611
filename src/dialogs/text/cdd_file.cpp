/*
 * Reads preset Coons distortions from a compound file and writes such files. Open keeps the
 * storage root and the name list together, and LoadPattern turns a list index into a stream path
 * under that root, so the order of the names is the order of the presets. IndexOf runs LoadPattern
 * on one preset after another until a GUID matches. WriteCDDFile produces the layout Open expects:
 * a 4-byte counter followed by the names as text.
 */
#include "dialogs/text/cdd_file.h"

#include "platform/rtl/format.h"
#include "platform/rtl/little_endian.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/storage/ole_stream.h"

VN_PUBLISHED(TCDDFile) {}

namespace {
constexpr uint32_t kReadMode = STGM_READ | STGM_SHARE_DENY_WRITE;
constexpr uint32_t kStreamRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr uint32_t kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
}  // namespace

TCDDFile::TCDDFile(TComponent* AOwner) : TComponent(AOwner) {}

TCDDFile::~TCDDFile() { Close(); }

void TCDDFile::Open(const AnsiString& FileName) {
  Close();
  IStoragePtr root = StgOpenStorage(FileName, kReadMode);
  TOleStream list(root->OpenStream(vn::dialogs::CDDNameList, kStreamRead));
  int32_t counter = 0;
  list.ReadBuffer(&counter, 4);  // the next generated name's number: only the writer needs it
  auto names = std::make_unique<TStringList>();
  names->LoadFromStream(list);
  // The members are set after both the storage and the list have been read, so an exception above
  // leaves the object closed.
  FRoot = std::move(root);
  FNames = std::move(names);
}

void TCDDFile::Close() {
  FNames.reset();
  FRoot.reset();
}

void TCDDFile::LoadPattern(TCoonsDistortion& Distortion, int Index) {
  if (!FRoot || Index < 0 || Index >= Count()) throw EReadError("Stream read error");
  // The name list sits beside the patterns: a name "Pattern03" opens
  // "CoonsDistortionData\Pattern03".
  TOleStream s(
      FRoot->OpenStream(AnsiString(vn::dialogs::CDDStorageName) + "\\" + FNames->Strings(Index), kStreamRead));
  // The counts must fit what the stream holds before anything is taken.
  const int64_t size = s.Size();
  if (size < 32) throw EReadError("Stream read error");
  uint8_t head[32];
  s.ReadBuffer(head, 32);
  int64_t total = 0;
  for (int side = 0; side < 4; ++side) {
    const int32_t n = int32_t(vn::LoadLE32(head + 16 + 4 * side));
    if (n < 0) throw EReadError("Stream read error");
    total += n;
  }
  // Each counted item takes 21 bytes after the 32-byte head: counts of 2, 0, 1 and 0 need 32 + 21
  // * 3 = 95 bytes. The sum is 64-bit, so four large counts cannot overflow it.
  if (32 + 21 * total > size) throw EReadError("Stream read error");
  // The check consumed the head, and ReadData wants the stream from its start.
  s.SetPosition(0);
  Distortion.ReadData(s);
}

int TCDDFile::IndexOf(const TCoonsDistortion& Distortion) {
  if (Distortion.IsIdentity()) return -1;
  TCoonsDistortion preset;
  // If several presets share a GUID, the lowest index is returned.
  for (int i = 0; i < Count(); ++i) {
    try {
      LoadPattern(preset, i);
    } catch (const EReadError&) {
      continue;  // a damaged preset matches nothing
    }
    if (preset.SameGUID(Distortion)) return i;
  }
  return -1;
}

namespace vn::dialogs {

void WriteCDDFile(const AnsiString& FileName, const std::vector<const TCoonsDistortion*>& Presets) {
  IStoragePtr root = StgCreateDocfile(FileName, kCreate);
  IStoragePtr storage = root->CreateStorage(CDDStorageName, kCreate);
  TStringList names;
  for (size_t i = 0; i < Presets.size(); ++i) {
    // Numbers are padded to two digits and grow when needed: 3 gives "Pattern03", 100 gives
    // "Pattern100".
    const AnsiString name = Format("Pattern%.2d", {int(i)});
    names.Add(name);
    TOleStream s(storage->CreateStream(name, kCreate));
    Presets[i]->WriteData(s);
  }
  TOleStream list(storage->CreateStream("NameList", kCreate));
  const int32_t counter = int32_t(Presets.size());
  list.WriteBuffer(&counter, 4);
  const AnsiString text = names.Text();
  if (!text.empty()) list.WriteBuffer(text.data(), int32_t(text.size()));
  root->Commit();
}

}  // namespace vn::dialogs
