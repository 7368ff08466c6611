#pragma once
// Element names of the document file and the small stream helpers shared by
// the document's source files.
#include <memory>

#include "base/compound_storage.h"
#include "layout/site/draw_objects.h"
#include "platform/classes/component_res.h"

namespace vn::label {

inline const char* const kSheetList = "Sheets\\NameList";
inline const char* const kDataInfo = "DataInfo";
inline const char* const kProfileInfo2 = "ProfileInfo2";
inline const char* const kSeparateInfo = "SeparateInfo";
inline const char* const kInfo = "Info";
inline const char* const kPaperInfo = "PaperInfo";
inline const char* const kPaperExtraInfo = "PaperExtraInfo";
inline const char* const kExtraVardelInfo = "ExtraVardelInfo";
inline const char* const kPaperImageInfo = "PaperImageInfo";
inline const char* const kPaperImages = "PaperImages";
inline const char* const kLabelList = "NameList";
inline const char* const kPreviewList = "Preview";
inline const char* const kLabelData = "LabelData";

// The element (replaced) := component resource Name of Instance.
void WriteResource(TDocStorage& Storage, const AnsiString& Name, TComponent* Instance);
// A component resource holding a T; EInvalidCast for any other class.
std::unique_ptr<TComponent> ReadResourceAny(TDocStorage& Storage, const AnsiString& Name);
template <class T>
std::unique_ptr<T> ReadResource(TDocStorage& Storage, const AnsiString& Name) {
  std::unique_ptr<TComponent> read = ReadResourceAny(Storage, Name);
  auto* typed = dynamic_cast<T*>(read.get());
  if (!typed) throw EInvalidCast("Invalid class typecast");
  read.release();
  return std::unique_ptr<T>(typed);
}
void WriteFlag(TDocStorage& Storage, const AnsiString& Name, bool Value);
bool ReadFlag(TDocStorage& Storage, const AnsiString& Name);
// Names read from a file become element paths: an empty one or one that
// reaches into another storage is damage (EReadError).
void CheckElementNames(const TStrings& Names);

}  // namespace vn::label

// The root of a label stream: the objects of a list it does not own, as its
// children from the last list entry to the first.
class TLDObjects : public TComponent {
  VN_CLASS(TLDObjects, TComponent)
 public:
  explicit TLDObjects(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  explicit TLDObjects(const TDOList& List) : TComponent(nullptr), FList(&List) {}
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 private:
  const TDOList* FList = nullptr;
};
