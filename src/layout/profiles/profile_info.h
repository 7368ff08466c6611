#pragma once
// One profile (address record): a GUID, one value line per field number and
// the face and mark pictures, with its stored record form.
#include <cstdint>
#include <memory>

#include "platform/classes/collection.h"
#include "platform/classes/component.h"
#include "graphics/picture_ex.h"
#include "platform/classes/persistent.h"
#include "platform/com/guid.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

class TProfileInfo2 : public TPersistent {
  VN_CLASS(TProfileInfo2, TPersistent)
 public:
  TProfileInfo2();
  ~TProfileInfo2() override;

  const GUID& Guid() const { return FGuid; }
  void SetGuid(const GUID& Value) { FGuid = Value; }
  bool SameGUID(const TProfileInfo2& Other) const { return FGuid == Other.FGuid; }

  // Values := the plain field names, each line holding its field's name.
  void InitFields();
  // A number outside the lines raises EStringListError.
  AnsiString GetValue(int FieldNo) const { return FValues.Strings(FieldNo); }
  void SetValue(int FieldNo, const AnsiString& Value);
  TStringList& GetValues() { return FValues; }
  const TStringList& GetValues() const { return FValues; }
  int GetValueCount() const { return FValues.Count(); }

  // Photo objects of the face kind show the first, of the mark kind the second.
  TPictureEx& FacePicture() const { return *FFacePicture; }
  TPictureEx& MarkPicture() const { return *FMarkPicture; }
  void SetFacePicture(const TPicture* Value) { FFacePicture->Assign(Value); }
  void SetMarkPicture(const TPicture* Value) { FMarkPicture->Assign(Value); }

  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool CompressPictures() const { return FCompressPictures; }
  void SetCompressPictures(bool Value) { FCompressPictures = Value; }

  // Copies GUID, values, pictures and Modified from another record; any
  // other source is ignored.
  void Assign(const TPersistent* Source) override;
  // The same without the GUID.
  void AssignContents(const TProfileInfo2& Source);

  void SaveToStream(TStream& Stream) const;
  // Both answer false for a record in the older short form (two fields
  // fewer), which is read into the current numbering.
  bool LoadFromStream(TStream& Stream);
  // GUID and values only: the pictures stay as they were and the stream
  // stands behind the value text.
  bool LoadTextFromStream(TStream& Stream);

 private:
  bool ReadText(TStream& Stream, bool& HasFace, bool& HasMark);
  void CopyContents(const TProfileInfo2& Source);
  void WritePicture(TStream& Stream, const TPictureEx& Picture) const;

  GUID FGuid;
  TStringList FValues;
  std::unique_ptr<TPictureEx> FFacePicture, FMarkPicture;
  bool FModified = false;
  bool FCompressPictures = false;
};

// The older component form that documents still carry: one item per field
// with its name and its value as the first line of Info.
class TProfileItem : public TCollectionItem {
  VN_CLASS(TProfileItem, TCollectionItem)
 public:
  explicit TProfileItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
  const AnsiString& FieldName() const { return FFieldName; }
  void SetFieldName(const AnsiString& Value) { FFieldName = Value; }
  TStringList& Info() { return FInfo; }
  const TStringList& Info() const { return FInfo; }
  void SetInfo(const TStrings& Value) { FInfo.Assign(Value); }
  void Assign(const TPersistent* Source) override;

 private:
  AnsiString FFieldName;
  TStringList FInfo;
};

class TProfileInfo : public TComponent {
  VN_CLASS(TProfileInfo, TComponent)
 public:
  // A new GUID and one item per field, named by the plain names.
  explicit TProfileInfo(TComponent* Owner = nullptr);
  ~TProfileInfo() override;

  TCollection& Items() { return FItems; }
  const TCollection& Items() const { return FItems; }
  TProfileItem& Item(int Index) const { return static_cast<TProfileItem&>(*FItems.Items(Index)); }
  const GUID& Guid() const { return FGuid; }
  void SetGuid(const GUID& Value) { FGuid = Value; }
  // Appends one item per field after the items already there.
  void EnsureFieldItems();
  void DefineProperties(TFiler& Filer) override;

 private:
  TOwnedCollection FItems;
  GUID FGuid;
};

// Legacy's items become one per field (value i as the only line of item i,
// none when empty); Legacy keeps its own GUID.
void ProfileToLegacy(const TProfileInfo2& Record, TProfileInfo& Legacy);
// Record gets the plain names, then value i from item i (empty without one)
// and Legacy's GUID. Legacy must hold an item for every value line.
void ProfileFromLegacy(const TProfileInfo& Legacy, TProfileInfo2& Record);
