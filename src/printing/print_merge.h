#pragma once
// Profile records into layout objects: the profile-bound texts, photos and
// QR codes of a list filled from one record, and the list of records a
// merge print runs through (all of them, or those marked for merging).
#include <functional>
#include <vector>

class TDrawObject;
class TDOList;
class TPicture;
class TProfileDB2;
class TProfileInfo2;

// One object (a group's members first, then the group itself).
void FillProfileFields(TDrawObject* Object, const TProfileInfo2& Profile, bool UsePlaceholders, bool LinkObjects);
void FillObjectsFromProfile(const TDOList& List, const TProfileInfo2& Profile, bool UsePlaceholders,
                            bool LinkObjects);

// The picture a photo shows for a profile without one (Face: the face
// photo, else the mark); false when there is none. Installed by the main
// window; returns the previous source.
using TProfilePlaceholderSource = std::function<bool(TPicture& Picture, bool Face)>;
TProfilePlaceholderSource SetProfilePlaceholderSource(TProfilePlaceholderSource Source);

// The records marked for merging (their field 0 not empty).
int CountMarkedProfiles(TProfileDB2& DB);

// The records of one print run or preview.
class TMergeProfileList {
 public:
  explicit TMergeProfileList(TProfileDB2& DB) : FDB(DB) {}

  // Reads every record's text once; OnlySelected keeps the marked ones.
  void Build(bool OnlySelected);
  void Clear();
  bool OnlySelected() const { return FOnlySelected; }
  // The number of marked records found by Build.
  int Count() const { return int(FIndexes.size()); }
  // The record of merge step Index: the Index-th marked one (-1 outside the
  // list) when only marked ones merge, else Index itself.
  int Index(int Index) const;
  // Fills List from the record of merge step Index, with its pictures; a
  // step without a record leaves List as it is.
  void FillObjects(TDOList& List, int Index);

 private:
  TProfileDB2& FDB;
  bool FOnlySelected = false;
  std::vector<int> FIndexes;
};
