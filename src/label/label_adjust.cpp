/*
 * Fits objects that come out of a label stream to the document they now belong to, replaces old
 * objects by upgraded ones and draws the preview picture. The read adjustments run on a flat list
 * and may swap or insert entries, so they work from a snapshot of it. Upgrades and profile changes
 * also go down into groups by recursion. Replaced objects are deleted here, so callers must not
 * keep pointers to them.
 */
#include "label/label_adjust.h"

#include <algorithm>
#include <memory>

#include "base/interface_base.h"
#include "layout/objects/alpha_mask.h"
#include "layout/objects/back_image.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/label_object.h"
#include "layout/objects/object_group.h"
#include "layout/objects/photo_objects.h"
#include "platform/gdi/graphic.h"

#include "layout/objects/object_list_utils.h"
#include "layout/text/profile_text.h"

namespace vn::label {

bool IsBlankLabel(const TDOList& List) {
  return List.Count() == 0 || (List.Count() == 1 && IsBlankBackground(List.Items(0)));
}

void AdjustReadObjects(TDOList& List, const TPaperInfo* Paper, int LabelNo, const TDocumentTimes& Times) {
  const bool onFace = Paper && LabelNo >= 0 && LabelNo < Paper->GetFaceCount();
  // The loop inserts and replaces entries of List, so it walks a copy. Inserted masks are thus not
  // visited themselves, and a deleted image's stale pointer is not touched again.
  const std::vector<TDrawObject*> read(List.begin(), List.end());
  for (TDrawObject* obj : read) {
    if (auto* back = dynamic_cast<TLOBackImage*>(obj)) {
      // A background covers the face it is read for, in the face's shape.
      if (onFace) {
        TRect bleed;
        Paper->GetFaceBleedRect(LabelNo, bleed);
        back->SetSize(bleed.Right - bleed.Left, bleed.Bottom - bleed.Top);
        TFaceInfo face;
        Paper->GetFaceInfo(LabelNo, face);
        back->SetFaceInfo(&face);
      }
      auto* v3 = dynamic_cast<TLOBackImageV3*>(back);
      if (v3 && v3->HasFigure()) {
        auto mask = std::make_unique<TLOAlphaMask>();
        v3->ExtractFigure(mask.get());
        // Index 1 puts the mask directly above a background at index 0. The pointer is released
        // after the insertion, so a failing insertion still frees the mask.
        List.Insert(std::min(1, List.Count()), mask.get());
        mask.release();
      }
      continue;
    }
    if (auto* image = dynamic_cast<TLOImageV3*>(obj); image && IsOneColorFigure(image)) {
      auto mask = std::make_unique<TLOAlphaMask>();
      ConvertImageToAlphaMask(image, mask.get());
      // The mask takes the image's own index, which keeps the stacking order. The image is deleted
      // after it has left the list.
      List.SetItems(List.IndexOf(image), mask.release());
      delete image;
      continue;
    }
    if (auto* photo = dynamic_cast<TLOProfilePhoto*>(obj)) {
      photo->SaveClipState();
      continue;
    }
    if (auto* date = dynamic_cast<TLODate*>(obj)) {
      switch (date->UpdateFlag()) {
        case dufOpen: date->SetDate(Times.Open); break;
        case dufPrint: date->SetDate(Times.Print); break;
        case dufSave: date->SetDate(Times.Save); break;
        default: break;
      }
    }
  }
}

void KeepLabelObjectsInside(const TDOList& List, const TRect& Bleed) {
  // An empty rectangle means no face is known; moving objects into it would pile them up at the
  // origin.
  if (Bleed.Right - Bleed.Left <= 0 || Bleed.Bottom - Bleed.Top <= 0) return;
  KeepObjectsInside(List, TRect{0, 0, Bleed.Right - Bleed.Left, Bleed.Bottom - Bleed.Top});
}

namespace {

// The upgraded object, or null when Obj has no upgrade.
TLabelObject* Upgraded(TDrawObject* Obj) {
  IPtr<IDOUpgrade> up;
  if (!QueryObjectInterface(Obj, up)) return nullptr;
  return up->CreateUpgraded();
}

bool UpgradeGroup(TDOGroup* Group) {
  bool any = false;
  TDOList members;
  Group->GetMembers(members);
  for (int i = members.Count() - 1; i >= 0; --i) {
    TDrawObject* m = members.Items(i);
    // Inner members are upgraded before their group, so a group that is itself replaced already
    // holds current objects.
    if (auto* inner = dynamic_cast<TDOGroup*>(m)) any |= UpgradeGroup(inner);
    if (std::unique_ptr<TLabelObject> n{Upgraded(m)}) {
      // The replacement becomes the group's last member.
      Group->InsertComponent(n.get());
      n.release();
      delete m;
      any = true;
    }
  }
  return any;
}

template <class F>
void ForEachObject(const TDOList& List, const F& Fn) {
  // Calls Fn for a group before its members. Fn must not change the list, since the loop holds
  // iterators into it.
  for (TDrawObject* o : List) {
    Fn(o);
    if (auto* g = dynamic_cast<TDOGroup*>(o)) {
      TDOList members;
      g->GetMembers(members);
      ForEachObject(members, Fn);
    }
  }
}

}  // namespace

bool UpgradeObjects(TDOList& List) {
  bool any = false;
  for (int i = 0; i < List.Count(); ++i) {
    TDrawObject* obj = List.Items(i);
    // The recursive call stands on the right of |=, so it runs even when an earlier object was
    // already replaced.
    if (auto* g = dynamic_cast<TDOGroup*>(obj)) any |= UpgradeGroup(g);
    if (TLabelObject* n = Upgraded(obj)) {
      List.SetItems(i, n);
      delete obj;
      any = true;
    }
  }
  return any;
}

void SetProfileGuids(const TDOList& List, const GUID& Guid) {
  ForEachObject(List, [&](TDrawObject* o) {
    IPtr<IDOProfileLink> link;
    if (QueryObjectInterface(o, link)) link->SetProfileGuid(Guid);
  });
}

// Not repeatable: field 1 becomes 2, and a second run would make that 4. Call it once per list.
void RenumberShortProfileFields(const TDOList& List) {
  ForEachObject(List, [](TDrawObject* o) {
    auto* text = dynamic_cast<TLOTextVardelV3*>(o);
    if (!text) return;
    // 1 becomes 2, 2 becomes 4 and 3 becomes 5, while 0 and negative numbers stay as they are.
    const int32_t no = text->FieldNo();
    if (no == 1)
      text->SetFieldNo(2);
    else if (no > 1)
      text->SetFieldNo(no + 2);
  });
}

void RenderPreview(const TFaceInfo& Face, TDOList& Objects, TBitmap& Image, int Size) {
  RenderFaceThumbnail(Face, Objects, Image, Size, Size, 100);
}

}  // namespace vn::label
