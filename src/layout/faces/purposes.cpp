/*
 * Keeps the list of face purposes, fills it with defaults, merges it and moves it through the
 * component stream. One global validator decides which IDs are outdated: lists drop such items
 * after an assignment, a merge or a load, while single IDs are translated through NormalizeID.
 * With no validator installed, both steps leave their input as it is.
 */
#include "layout/faces/purposes.h"

#include "platform/classes/filer.h"
#include "platform/rtl/str_utils.h"

namespace {
// Not owned; it must outlive its installation, since every validation and ID lookup calls through
// it.
TPurposeValidator* GPurposeValidator = nullptr;
}

VN_PUBLISHED(TPurposeInfo) {
  p.String("ID", &TPurposeInfo::ID, &TPurposeInfo::SetID);
  p.String("DisplayName", &TPurposeInfo::DisplayName, &TPurposeInfo::SetDisplayName);
  p.Set("ShapeMask", &TPurposeInfo::ShapeMask, &TPurposeInfo::SetShapeMask, vn::layout::FaceShapeInfo);
}

VN_PUBLISHED(TPurposeList) {}

// Published with a getter alone: the streamer has to be given a list before it is read or written.
VN_PUBLISHED(TPLStreamer) { p.Object("List", &TPLStreamer::List); }

void SetPurposeValidator(TPurposeValidator* Validator) { GPurposeValidator = Validator; }
TPurposeValidator* PurposeValidator() { return GPurposeValidator; }

// ---- TPurposeInfo ----

void TPurposeInfo::Assign(const TPersistent* Source) {
  // A source of another class, or null, goes to the base class, which decides how to treat it.
  auto* src = dynamic_cast<const TPurposeInfo*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  FID = src->FID;
  FDisplayName = src->FDisplayName;
  FShapeMask = src->FShapeMask;
}

AnsiString TPurposeInfo::NormalizeID(const AnsiString& ID) {
  if (!GPurposeValidator) return ID;
  AnsiString result;
  GPurposeValidator->MapID(ID, result);
  return result;
}

// ---- TPurposeList ----

TPurposeList::TPurposeList() : TCollection(TPurposeInfo::StaticClass()) {}

TPurposeList::~TPurposeList() { Clear(); }

void TPurposeList::Assign(const TPersistent* Source) {
  TCollection::Assign(Source);
  Validate();
}

TPurposeInfo* TPurposeList::GetItem(int Index) const { return static_cast<TPurposeInfo*>(Items(Index)); }

int TPurposeList::IndexOfID(const AnsiString& ID) const {
  for (int i = Count() - 1; i >= 0; --i)
    if (SameText(GetItem(i)->ID(), ID)) return i;
  return -1;
}

bool TPurposeList::AddUnique(const TPurposeInfo* Item) {
  if (!Item || IndexOfID(Item->ID()) >= 0) return false;
  // The copy takes the ID, name and shapes. Since the lookup ignores case, "cd" is refused once
  // "CD" is present.
  Add()->Assign(Item);
  return true;
}

bool TPurposeList::Merge(const TPurposeList* Source) {
  bool added = false;
  // Merging a list into itself is skipped. AddUnique stands left of the || so that it runs for
  // every item; the other way round, the first success would stop all later additions.
  if (Source && Source != this)
    for (int i = 0; i < Source->Count(); ++i) added = AddUnique(Source->GetItem(i)) || added;
  Validate();
  return added;
}

void TPurposeList::GetDisplayNames(TStrings& Strings) const {
  for (int i = 0; i < Count(); ++i) Strings.Add(GetItem(i)->DisplayName());
}

void TPurposeList::LoadDefaults() {
  static const struct {
    const char* ID;
    TFaceShapes Mask;
  } defaults[] = {{"CD", {fsDoughnut, fsEllipse}},
                  {"CDCover", {fsRect, fsRoundRect}},
                  {"CDCaseTray", {fsRect, fsRoundRect}},
                  {"MOSquare", {fsRect, fsRoundRect}},
                  {"", {}}};
  BeginUpdate();
  try {
    Clear();
    // The ID doubles as the display name until something sets another.
    for (const auto& d : defaults) {
      auto* item = static_cast<TPurposeInfo*>(Add());
      item->SetID(d.ID);
      item->SetDisplayName(d.ID);
      item->SetShapeMask(d.Mask);
    }
  } catch (...) {
    // Each BeginUpdate needs its EndUpdate, also when an addition throws.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TPurposeList::Validate() {
  if (GPurposeValidator) GPurposeValidator->ValidateList(*this);
}

void TPurposeList::LoadFromStream(TStream& Stream) {
  // The streamer is only a temporary root around this list; the items read land in the list
  // itself.
  TPLStreamer streamer;
  streamer.SetList(this);
  ReadComponentFromStream(Stream, &streamer);
  Validate();
}

void TPurposeList::SaveToStream(TStream& Stream) {
  TPLStreamer streamer;
  streamer.SetList(this);
  WriteComponentToStream(Stream, &streamer);
}

// ---- TCDLabelPurposeValidator ----

bool TCDLabelPurposeValidator::IsObsoleteID(const AnsiString& ID) {
  return ID == "MO" || ID == "FD" || ID == "CDCase";
}

void TCDLabelPurposeValidator::MapID(const AnsiString& ID, AnsiString& NewID) {
  if (ID == "MO" || ID == "FD")
    NewID = "MOSquare";
  else if (ID == "CDCase")
    NewID = "CDCaseTray";
  else
    NewID = ID;
}

void TCDLabelPurposeValidator::ValidateList(TPurposeList& List) {
  // Outdated items are deleted, not renamed: a "CDCase" entry disappears and no "CDCaseTray" is
  // added for it. Running backwards keeps the indexes still to be visited valid after a deletion.
  for (int i = List.Count() - 1; i >= 0; --i)
    if (IsObsoleteID(List.GetItem(i)->ID())) List.Delete(i);
}
