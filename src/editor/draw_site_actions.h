#pragma once
// Commands over the layout objects of a draw site: copy, cut, clear, paste,
// layer order, select all, lock, undo and redo, the do-not-print mark,
// writing direction, turning by a fixed angle, the property dialog, and
// commands whose per-object work comes from handlers. Each builds its list of
// targets from the site, decides from it whether it can run, and records the
// undo step its type names around every object, all in one named group.
// The clipboard and undo commands work on edit boxes and editable combo boxes
// as well. Also the target-list rules the draw-site operations share.
#include <functional>

#include "layout/site/draw_objects.h"
// The widget layer's command list and the undo list are both TActionList;
// here, and wherever this header comes first, the name is the undo list's.
#define TActionList TWidgetActionList
#include "platform/vcl/actions.h"
#undef TActionList
#include "layout/site/undo.h"
class TDrawSite;

enum TDSAUndoType { atNone, atDelete, atAdd, atChange, atLayer };
extern const TEnumInfo DSAUndoTypeInfo;

// How a command or an operation picks its targets.
struct TDSTargetRules {
  bool MultiSelect = true;
  bool SelectedOnly = true;
  bool FromFront = false;
  AnsiString TargetClassName;
  bool TargetClassOnly = false;

  // The class registered under TargetClassName; none for an empty,
  // misspelt or listed name.
  TPersistentClass TargetClass() const;
  // The site's objects topmost first (the selected ones when SelectedOnly),
  // filtered by TargetClass.
  void MakeList(TDrawSite* Site, TDOList& Targets) const;
  // Exactly one target when SelectedOnly and not MultiSelect, else one or more.
  bool CountHolds(const TDOList& Targets) const;
};

// One object step with the undo step of Type around Work: the order each
// type needs, a change or layer step freed when Work raises.
void RunObjectStep(TDSAUndoType Type, TDrawSite* Site, TDrawObject* Obj, TActionList& Undo,
                   const std::function<void()>& Work);

// Opens the group Name (when not empty) around Work, closed on every path.
void RunInUndoGroup(TActionList& Undo, const AnsiString& Name, const std::function<void()>& Work);

// The published settings commands and operations share.
class TDSTargetSettings {
 public:
  bool MultiSelect() const { return FRules.MultiSelect; }
  void SetMultiSelect(bool Value) { FRules.MultiSelect = Value; }
  bool SelectedOnly() const { return FRules.SelectedOnly; }
  void SetSelectedOnly(bool Value) { FRules.SelectedOnly = Value; }
  bool FromFront() const { return FRules.FromFront; }
  void SetFromFront(bool Value) { FRules.FromFront = Value; }
  const AnsiString& TargetClassName() const { return FRules.TargetClassName; }
  void SetTargetClassName(const AnsiString& Value) { FRules.TargetClassName = Value; }
  bool TargetClassOnly() const { return FRules.TargetClassOnly; }
  void SetTargetClassOnly(bool Value) { FRules.TargetClassOnly = Value; }
  TDSAUndoType ActionType() const { return FActionType; }
  void SetActionType(TDSAUndoType Value) { FActionType = Value; }
  const AnsiString& ActionString() const { return FActionString; }
  void SetActionString(const AnsiString& Value) { FActionString = Value; }
  TPersistentClass TargetClass() const { return FRules.TargetClass(); }
  // The objects of the last list building (not owned).
  TDOList& Targets() { return FTargets; }

 protected:
  // The objects from the last entry to the first, or the reverse with FromFront.
  template <class F>
  void ForEachTarget(F f) {
    const TDOList targets = FTargets;  // a step may take objects off the list
    const int n = targets.Count();
    for (int k = 0; k < n; ++k) f(targets.Items(FRules.FromFront ? k : n - 1 - k));
  }
  TDSTargetRules FRules;
  TDSAUndoType FActionType = atNone;
  AnsiString FActionString;
  TDOList FTargets;
};

class TDrawSiteActionBase : public TCustomAction, public TDSTargetSettings {
  VN_CLASS(TDrawSiteActionBase, TCustomAction)
 public:
  explicit TDrawSiteActionBase(TComponent* AOwner = nullptr);

  virtual void MakeList(TDrawSite* Site);
  virtual bool CanExecute(TDrawSite* Site);
  virtual void ExecuteFirst(TDrawSite* Site) { (void)Site; }
  virtual void EachObject(TDrawSite* Site, TDrawObject* Obj) { (void)Site, (void)Obj; }

  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

using TDSAEachObjectEvent = std::function<void(TObject* Sender, TDrawObject* Target)>;

// The per-object work from handlers; runs only with one of them assigned.
class TDrawSiteAction : public TDrawSiteActionBase {
  VN_CLASS(TDrawSiteAction, TDrawSiteActionBase)
 public:
  using TDrawSiteActionBase::TDrawSiteActionBase;
  void SetOnMakeList(TNotifyEvent Value) { FOnMakeList = std::move(Value); }
  void SetOnExecuteFirst(TNotifyEvent Value) { FOnExecuteFirst = std::move(Value); }
  void SetOnEachObject(TDSAEachObjectEvent Value) { FOnEachObject = std::move(Value); }
  void MakeList(TDrawSite* Site) override;
  void ExecuteFirst(TDrawSite* Site) override;
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;
  void ExecuteTarget(TObject* Target) override;

 private:
  TNotifyEvent FOnMakeList, FOnExecuteFirst;
  TDSAEachObjectEvent FOnEachObject;
};

class TStandardDSA : public TDrawSiteActionBase {
  VN_CLASS(TStandardDSA, TDrawSiteActionBase)
 public:
  using TDrawSiteActionBase::TDrawSiteActionBase;
};

class TDSABringToFront : public TStandardDSA {
  VN_CLASS(TDSABringToFront, TStandardDSA)
 public:
  explicit TDSABringToFront(TComponent* AOwner = nullptr);
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;
};

class TDSASendToBack : public TStandardDSA {
  VN_CLASS(TDSASendToBack, TStandardDSA)
 public:
  explicit TDSASendToBack(TComponent* AOwner = nullptr);
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;
};

// Copy, cut, clear and paste: the program's private clipboard format on a
// site, the selection of an edit box or an editable combo box otherwise.
class TStandardEditDSA : public TStandardDSA {
  VN_CLASS(TStandardEditDSA, TStandardDSA)
 public:
  explicit TStandardEditDSA(TComponent* AOwner = nullptr);
  const AnsiString& ClipboardFormat() const { return FClipboardFormat; }
  // Registers the format name (macros expanded) when it changes.
  void SetClipboardFormat(const AnsiString& Value);
  uint16_t FormatNumber() const { return FFormat; }
  void Loaded() override;

  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;

 protected:
  enum TEditKind { ekCopy, ekCut, ekClear, ekPaste, ekUndo };
  // The edit box's or combo box's own command.
  virtual TEditKind EditKind() const = 0;
  void RegisterFormat();
  AnsiString FClipboardFormat;
  uint16_t FFormat = 0;
};

class TDSACopy : public TStandardEditDSA {
  VN_CLASS(TDSACopy, TStandardEditDSA)
 public:
  using TStandardEditDSA::TStandardEditDSA;
  void ExecuteFirst(TDrawSite* Site) override;

 protected:
  TEditKind EditKind() const override { return ekCopy; }
};

class TDSACut : public TStandardEditDSA {
  VN_CLASS(TDSACut, TStandardEditDSA)
 public:
  explicit TDSACut(TComponent* AOwner = nullptr);
  void ExecuteFirst(TDrawSite* Site) override;
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;

 protected:
  TEditKind EditKind() const override { return ekCut; }
};

class TDSAClear : public TStandardEditDSA {
  VN_CLASS(TDSAClear, TStandardEditDSA)
 public:
  explicit TDSAClear(TComponent* AOwner = nullptr);
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;

 protected:
  TEditKind EditKind() const override { return ekClear; }
};

class TDSAPaste : public TStandardEditDSA {
  VN_CLASS(TDSAPaste, TStandardEditDSA)
 public:
  explicit TDSAPaste(TComponent* AOwner = nullptr);
  ~TDSAPaste() override;
  // Loads the private format's objects (kept inside the label), or inserts
  // the clipboard's text or picture as a new object.
  void MakeList(TDrawSite* Site) override;
  void ExecuteFirst(TDrawSite* Site) override;
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;

 protected:
  TEditKind EditKind() const override { return ekPaste; }

 private:
  void FreeUnplaced();
};

class TDSASelectAll : public TStandardDSA {
  VN_CLASS(TDSASelectAll, TStandardDSA)
 public:
  explicit TDSASelectAll(TComponent* AOwner = nullptr);
  void MakeList(TDrawSite* Site) override;
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;
};

class TDSALock : public TStandardDSA {
  VN_CLASS(TDSALock, TStandardDSA)
 public:
  explicit TDSALock(TComponent* AOwner = nullptr);
  void MakeList(TDrawSite* Site) override;
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;

 protected:
  bool FLock = true;
};

class TDSAUnlock : public TDSALock {
  VN_CLASS(TDSAUnlock, TDSALock)
 public:
  explicit TDSAUnlock(TComponent* AOwner = nullptr);
};

// Undo and redo of the program's undo list on a site; of the control's own
// typing in an edit box.
class TDSAUndo : public TStandardDSA {
  VN_CLASS(TDSAUndo, TStandardDSA)
 public:
  using TStandardDSA::TStandardDSA;
  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

class TDSARedo : public TStandardDSA {
  VN_CLASS(TDSARedo, TStandardDSA)
 public:
  using TStandardDSA::TStandardDSA;
  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

class TDSADontPrint : public TStandardDSA {
  VN_CLASS(TDSADontPrint, TStandardDSA)
 public:
  explicit TDSADontPrint(TComponent* AOwner = nullptr);
  void MakeList(TDrawSite* Site) override;
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;

 protected:
  bool FDontPrint = true;
};

class TDSADoPrint : public TDSADontPrint {
  VN_CLASS(TDSADoPrint, TDSADontPrint)
 public:
  explicit TDSADoPrint(TComponent* AOwner = nullptr);
};

class TDSAVertText : public TStandardDSA {
  VN_CLASS(TDSAVertText, TStandardDSA)
 public:
  explicit TDSAVertText(TComponent* AOwner = nullptr);
  void MakeList(TDrawSite* Site) override;
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;

 protected:
  bool FVertical = true;
};

class TDSAHorzText : public TDSAVertText {
  VN_CLASS(TDSAHorzText, TDSAVertText)
 public:
  explicit TDSAHorzText(TComponent* AOwner = nullptr);
};

class TDSAEditProperty : public TStandardDSA {
  VN_CLASS(TDSAEditProperty, TStandardDSA)
 public:
  explicit TDSAEditProperty(TComponent* AOwner = nullptr);
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;
};

class TDSAOffsetAngle : public TStandardDSA {
  VN_CLASS(TDSAOffsetAngle, TStandardDSA)
 public:
  explicit TDSAOffsetAngle(TComponent* AOwner = nullptr);
  int OffsetAngle() const { return FOffsetAngle; }
  void SetOffsetAngle(int Value) { FOffsetAngle = Value; }
  void MakeList(TDrawSite* Site) override;
  void EachObject(TDrawSite* Site, TDrawObject* Obj) override;

 private:
  int FOffsetAngle = 0;
};
