#pragma once
// What the document does to layout objects around its label streams: the
// blank-label test, the adjustments made right after a read, the upgrade of
// objects of older versions, and the preview picture.
#include "layout/site/draw_objects.h"
#include "layout/faces/face_info.h"
#include "paper/paper_info.h"
#include "platform/com/guid.h"
#include "platform/rtl/date_time.h"

class TBitmap;

namespace vn::label {

struct TDocumentTimes {
  TDateTime Open, Print, Save;
};

// An empty list, or one blank background alone, stores nothing.
bool IsBlankLabel(const TDOList& List);
// Adjusts freshly read objects (bottom-most first) for label position
// LabelNo of Paper (which may be null); may insert objects into List and
// replace (and free) some of them, so List should be an owning one.
void AdjustReadObjects(TDOList& List, const TPaperInfo* Paper, int LabelNo, const TDocumentTimes& Times);
// Keeps the objects inside the bleed rectangle moved to the origin.
void KeepLabelObjectsInside(const TDOList& List, const TRect& Bleed);
// Replaces every object that has an upgrade, also inside groups; true when
// any was replaced.
bool UpgradeObjects(TDOList& List);
// Binds every profile-linked object, also inside groups, to Guid.
void SetProfileGuids(const TDOList& List, const GUID& Guid);
// Bound texts follow the two value lines a short profile record gains.
void RenumberShortProfileFields(const TDOList& List);
// The objects rendered for Face into Image (at most Size x Size pixels);
// the objects are freed and the list emptied.
void RenderPreview(const TFaceInfo& Face, TDOList& Objects, TBitmap& Image, int Size);

}  // namespace vn::label
