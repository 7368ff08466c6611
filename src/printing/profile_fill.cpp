#include "printing/print_merge.h"

#include "layout/objects/object_group.h"
#include "layout/objects/photo_objects.h"
#include "layout/profiles/profile_info.h"
#include "layout/site/lo_interfaces.h"
#include "layout/symbols/qr_objects.h"
#include "layout/text/profile_text.h"
#include "base/picture_utils.h"
#include "platform/gdi/graphic.h"

namespace {
TProfilePlaceholderSource& Placeholders() {
  static TProfilePlaceholderSource source;
  return source;
}
}  // namespace

TProfilePlaceholderSource SetProfilePlaceholderSource(TProfilePlaceholderSource Source) {
  return std::exchange(Placeholders(), std::move(Source));
}

void FillProfileFields(TDrawObject* Object, const TProfileInfo2& Profile, bool UsePlaceholders, bool LinkObjects) {
  if (!Object) return;
  if (auto* group = dynamic_cast<TDOGroup*>(Object))
    for (int i = 0; i < group->MemberCount(); ++i)
      FillProfileFields(group->Members(i), Profile, UsePlaceholders, LinkObjects);
  if (auto* text = dynamic_cast<TLOTextVardelV3*>(Object)) {
    // A field number from a file names a line the record may not have.
    const int field = text->FieldNo() - 1;
    if (field >= 0 && field < Profile.GetValueCount()) text->SetBaseText(Profile.GetValue(field));
  } else if (auto* photo = dynamic_cast<TLOProfilePhoto*>(Object)) {
    const bool face = photo->PhotoType() == ptFace;
    const TPicture& picture = face ? Profile.FacePicture() : Profile.MarkPicture();
    TPicture placeholder;
    if (IsPictureEmpty(&picture) && UsePlaceholders && Placeholders() && Placeholders()(placeholder, face))
      photo->ApplyProfilePicture(placeholder);
    else
      photo->ApplyProfilePicture(picture);
  } else if (auto* qr = dynamic_cast<TLOProfileQR*>(Object)) {
    qr->ApplyProfile(Profile);
  }
  if (LinkObjects) {
    void* p = nullptr;
    if (Object->QueryInterface(IDOProfileLink::IID, &p) == S_OK)
      static_cast<IDOProfileLink*>(p)->SetProfileGuid(Profile.Guid());
  }
}

void FillObjectsFromProfile(const TDOList& List, const TProfileInfo2& Profile, bool UsePlaceholders,
                            bool LinkObjects) {
  for (TDrawObject* o : List) FillProfileFields(o, Profile, UsePlaceholders, LinkObjects);
}
