#pragma once
// Purposes of label faces: what a face is for and which shapes suit it, the
// purpose list with its stream form, and the validator that retires old IDs.
#include "layout/faces/face_info.h"
#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

class TPurposeInfo : public TCollectionItem {
  VN_CLASS(TPurposeInfo, TCollectionItem)
 public:
  using TCollectionItem::TCollectionItem;

  void Assign(const TPersistent* Source) override;

  // Compared without regard to ASCII case.
  const AnsiString& ID() const { return FID; }
  void SetID(const AnsiString& Value) { FID = Value; }
  AnsiString DisplayName() const override { return FDisplayName; }
  void SetDisplayName(const AnsiString& Value) { FDisplayName = Value; }
  TFaceShapes ShapeMask() const { return FShapeMask; }
  void SetShapeMask(TFaceShapes Value) { FShapeMask = Value; }

  // The current ID for ID through the installed validator, else ID itself.
  static AnsiString NormalizeID(const AnsiString& ID);

 private:
  AnsiString FID;
  AnsiString FDisplayName;
  TFaceShapes FShapeMask;
};

class TPurposeList : public TCollection {
  VN_CLASS(TPurposeList, TCollection)
 public:
  TPurposeList();
  ~TPurposeList() override;

  void Assign(const TPersistent* Source) override;
  TPurposeInfo* GetItem(int Index) const;
  // Searches from the last item; -1 when none.
  int IndexOfID(const AnsiString& ID) const;
  // Appends a copy of Item when no item has its ID.
  bool AddUnique(const TPurposeInfo* Item);
  // True when at least one item of Source was added.
  bool Merge(const TPurposeList* Source);
  void GetDisplayNames(TStrings& Strings) const;
  void LoadDefaults();
  void Validate();
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream);
};

// Carries a purpose list through the component stream; does not own it.
class TPLStreamer : public TComponent {
  VN_CLASS(TPLStreamer, TComponent)
 public:
  using TComponent::TComponent;
  TPurposeList* List() const { return FList; }
  void SetList(TPurposeList* Value) { FList = Value; }

 private:
  TPurposeList* FList = nullptr;
};

class TPurposeValidator {
 public:
  virtual ~TPurposeValidator() = default;
  virtual bool IsObsoleteID(const AnsiString& ID) = 0;
  virtual void MapID(const AnsiString& ID, AnsiString& NewID) = 0;
  virtual void ValidateList(TPurposeList& List) = 0;
};

class TCDLabelPurposeValidator : public TPurposeValidator {
 public:
  bool IsObsoleteID(const AnsiString& ID) override;
  void MapID(const AnsiString& ID, AnsiString& NewID) override;
  void ValidateList(TPurposeList& List) override;
};

// Installs (or with null clears) the global validator; the caller keeps
// ownership and clears it before freeing it.
void SetPurposeValidator(TPurposeValidator* Validator);
TPurposeValidator* PurposeValidator();
