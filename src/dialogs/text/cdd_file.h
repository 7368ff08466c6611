#pragma once
// The distortion file: the preset Coons distortions the transform dialogs
// offer, as streams of one storage of a read-only compound file with a list
// of their names in preset order.
#include <memory>
#include <vector>

#include "graphics/coons_patch.h"
#include "platform/classes/component.h"
#include "platform/rtl/string_list.h"
#include "platform/storage/structured_storage.h"

class TCDDFile : public TComponent {
  VN_CLASS(TCDDFile, TComponent)
 public:
  explicit TCDDFile(TComponent* AOwner = nullptr);
  ~TCDDFile() override;

  // Closes what is open first; storage errors pass through, leaving it closed.
  void Open(const AnsiString& FileName);
  void Close();
  int Count() const { return FNames ? FNames->Count() : 0; }
  // Raises the stream read error for an index outside the list or a short stream.
  void LoadPattern(TCoonsDistortion& Distortion, int Index);
  // -1 for the identity and for a distortion no preset has.
  int IndexOf(const TCoonsDistortion& Distortion);

 private:
  IStoragePtr FRoot;
  std::unique_ptr<TStringList> FNames;
};

namespace vn::dialogs {
constexpr const char* CDDStorageName = "CoonsDistortionData";
constexpr const char* CDDNameList = "CoonsDistortionData\\NameList";
// Writes a distortion file of these presets, named "Pattern00", ... in order
// (the content builder and the tests make theirs with it).
void WriteCDDFile(const AnsiString& FileName, const std::vector<const TCoonsDistortion*>& Presets);
}  // namespace vn::dialogs
