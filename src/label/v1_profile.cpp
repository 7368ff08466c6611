// The person of a first-version document becomes the document's profile.
// (Apart from the rest of the converter: the profile database's headers and
// the text objects' headers cannot meet in one source file.)
#include "layout/profiles/profile_db.h"
#include "layout/profiles/profile_fields.h"
#include "label/document.h"
#include "label/v1_converter.h"

void ConvertProfile(TLabelData& Doc, const TPersonalVer1& Old) {
  TProfileInfo2 record;
  TStringList& values = record.GetValues();
  values.Clear();
  for (int i = 0; i < kProfileFieldCount; ++i) values.Add("");
  for (int i = 0; i < TPersonalVer1::FieldCount; ++i)
    record.SetValue(TPersonalVer1::FieldNumbers[i], Old.Values[i]);
  CopyVersion1Picture(record.FacePicture(), *Old.Face);
  TProfileDB2& db = GlobalProfileDB();
  if (!db.FileName().empty()) {
    TProfileInfo2 stored;
    for (int r = db.GetCount() - 1; r >= 0; --r) {
      db.Read(r, stored);
      bool same = stored.GetValueCount() >= kProfileFieldCount;
      for (int i = 0; same && i < TPersonalVer1::FieldCount; ++i)
        same = stored.GetValue(TPersonalVer1::FieldNumbers[i]) == Old.Values[i];
      if (same) {
        Doc.SetProfileInfo(stored);
        return;
      }
    }
  }
  Doc.SetProfileInfo(record);
}
