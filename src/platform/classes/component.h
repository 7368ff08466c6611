#pragma once
// Components: an owner frees what it owns; names are unique among the owner's
// components; free notification tells others when a component goes away.
#include <vector>

#include "platform/classes/persistent.h"

VN_DECLARE_EXCEPTION(EComponentError, Exception)

enum TOperation { opInsert, opRemove };

enum TComponentStateFlag {
  csLoading = 1 << 0,
  csReading = 1 << 1,
  csWriting = 1 << 2,
  csDestroying = 1 << 3,
  csDesigning = 1 << 4,
  csAncestor = 1 << 5,
  csUpdating = 1 << 6,
  csFixups = 1 << 7,
  csFreeNotification = 1 << 8,
  csInline = 1 << 9,
  csDesignInstance = 1 << 10,
};
using TComponentState = uint32_t;

enum TComponentStyleFlag {
  csInheritable = 1 << 0,
  csCheckPropAvail = 1 << 1,
  csSubComponent = 1 << 2,
  csTransient = 1 << 3
};
using TComponentStyle = uint32_t;

class TComponent : public TPersistent {
  VN_CLASS(TComponent, TPersistent)
 public:
  explicit TComponent(TComponent* owner = nullptr);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  TPersistent* GetOwner() const override { return FOwner; }
  const AnsiString& Name() const { return FName; }
  // Raises EComponentError for a name that is no identifier or that another
  // component of the same owner has.
  virtual void SetName(const AnsiString& Value);
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // Case-insensitive, among the owned components only; null when absent.
  TComponent* FindComponent(const AnsiString& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DestroyComponents();

  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }
  // A sub-component streams inside its owner's property, like a nested object.
  void SetSubComponent(bool Value);
  void SetInline(bool Value);
  void SetDesigning(bool Value);

  // Both components are told (Notification with opRemove) when the other goes.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  int32_t DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(int32_t Value) { FDesignInfo = Value; }

  AnsiString GetNamePath() const override;
  void DefineProperties(TFiler& filer) override;

  // Streaming hooks: children written after the properties, and the owner and
  // parent that children read from the stream are given.
  using TGetChildProc = std::function<void(TComponent*)>;
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  virtual void SetChildOrder(TComponent* child, int order);
  // After the whole stream is read; the base ends the loading state.
  virtual void Loaded();

  // Used by the reader.
  void SetComponentState(TComponentState Value) { FComponentState = Value; }
  void IncludeState(TComponentState flags) { FComponentState |= flags; }
  void ExcludeState(TComponentState flags) { FComponentState &= ~flags; }

  // True when name is a valid component name.
  static bool IsValidIdent(const AnsiString& name);

 protected:
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName);
  virtual void ValidateInsert(TComponent*) {}
  void SetReference(bool Value);
  void Destroying() { FComponentState |= csDestroying; }

 private:
  void ValidateContainerFor(TComponent* owner);
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  void RemoveNotification(TComponent* component);

  TComponent* FOwner = nullptr;
  AnsiString FName;
  int32_t FTag = 0;
  int32_t FDesignInfo = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState = 0;
  TComponentStyle FComponentStyle = csInheritable;
};
