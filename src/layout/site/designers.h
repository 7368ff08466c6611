#pragma once
// Designers: everything kind-specific that lives outside an object (making
// it for a tool or by class name, its property dialog, grips and ghosts),
// reached through one global list asked newest first. Also the reader that
// makes every component of a stream through that list, and the list that
// owns what was read until its owner takes it.
#include <memory>
#include <vector>

#include "base/interface_base.h"
#include "layout/site/draw_objects.h"
#include "layout/site/lo_interfaces.h"
#include "platform/classes/filer.h"

class TDrawObject;
class TDrawSite;

// Answers nothing; designers override what they handle.
class TDODesigner : public TInterfacedObject, public IDODesigner {
 public:
  // Takes one reference at once, which the list's Add adopts.
  TDODesigner();
  VN_IUNKNOWN_IMPL(TInterfacedObject)

  bool InsertObject(TDrawSite* Site, const AnsiString& ClassName) override;
  TComponent* CreateComponent(const AnsiString& ClassName) override;
  bool EditObject(TDrawObject* Obj, bool& Cancelled) override;
  bool CreatePivots(TDrawObject* Obj) override;
  bool StartGhost(TDrawObject* Obj, int PivotIndex) override;
  // Whether EditObject would open a dialog for the object (the editing
  // windows enable their property and insert commands by it).
  virtual bool CanEdit(TDrawObject* Obj);

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
};

class TDODesignerList : public TObject {
 public:
  TDODesignerList() = default;
  // Releases every designer, first to last.
  ~TDODesignerList() override;
  TDODesignerList(const TDODesignerList&) = delete;
  TDODesignerList& operator=(const TDODesignerList&) = delete;

  // Adopts the designer's initial reference.
  void Add(TDODesigner* Designer);
  // Removes and releases the designer (a module that goes away takes its designers along).
  void Remove(TDODesigner* Designer);
  int Count() const { return static_cast<int>(FList.size()); }

  void InsertObject(TDrawSite* Site, const AnsiString& ClassName);
  // True only when a designer handled it and it was not cancelled; then the
  // object's site rebuilds its grips.
  bool EditObject(TDrawObject* Obj);
  // Some designer of the list edits the object.
  bool CanEdit(TDrawObject* Obj) const;
  bool CreatePivots(TDrawObject* Obj);
  bool StartGhost(TDrawObject* Obj, int PivotIndex);
  TComponent* CreateComponent(const AnsiString& ClassName);

 private:
  // Newest first; a copy, so that designers may register during a request.
  std::vector<IPtr<IDODesigner>> Designers() const;
  std::vector<IPtr<IDODesigner>> FList;  // oldest first
};

TDODesignerList& DODesignerList();

// The component reader with the designer list as component maker.
class TDOReader : public TReader {
 public:
  using TReader::TReader;
};

// One component stream; Root null: the root is made by the designer list
// from the class name as written.
TComponent* ReadDrawObjectStream(TStream& Stream, TComponent* Root);

// Objects read from a stream (or made from older ones) belong to nobody
// until they are handed on. This list owns them meanwhile: whatever it
// still holds when it goes, an error on the way included, is freed with it.
class TOwnedDOList {
 public:
  TOwnedDOList() = default;
  ~TOwnedDOList() { FList.FreeObjects(); }
  TOwnedDOList(const TOwnedDOList&) = delete;
  TOwnedDOList& operator=(const TOwnedDOList&) = delete;

  // For the operations on lists; what they insert or replace is owned too.
  TDOList& List() { return FList; }
  int Count() const { return FList.Count(); }
  void Add(std::unique_ptr<TDrawObject> Obj);
  // Appends every object to Target (which owns nothing), so that the caller
  // of the read owns them from here on; this list is left empty.
  void MoveTo(TDOList& Target);

 private:
  TDOList FList;
};
