#include "platform/classes/component.h"

#include <algorithm>

#include "platform/classes/filer.h"
#include "platform/classes/ident_text.h"

VN_PUBLISHED(TComponent) {
  p.String("Name", &TComponent::Name, &TComponent::SetName).Stored(false);  // written in the header
  p.Integer("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Tell those that asked, then free what we own (last first).
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    auto& theirs = other->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

bool TComponent::IsValidIdent(const AnsiString& name) {
  if (name.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

void TComponent::SetName(const AnsiString& Value) {
  if (FName == Value) return;
  if (!Value.empty() && !IsValidIdent(Value))
    throw EComponentError("'" + Value + "' is not a valid component name");
  if (FOwner)
    FOwner->ValidateRename(this, FName, Value);
  else
    ValidateRename(nullptr, FName, Value);
  SetReference(false);
  FName = Value;
  SetReference(true);
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& curName, const AnsiString& newName) {
  if (component && !vn::SameIdent(curName, newName) && component->FOwner == this && FindComponent(newName))
    throw EComponentError("A component named " + newName + " already exists");
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (vn::SameIdent(c->FName, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (!component) return;
  component->ValidateContainerFor(this);
  ValidateRename(component, AnsiString(), component->FName);
  Insert(component);
  component->SetReference(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  if (!component || component->FOwner != this) return;
  Notification(component, opRemove);
  component->SetReference(false);
  Remove(component);
}

void TComponent::Insert(TComponent* component) {
  FComponents.push_back(component);
  component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
  FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component), FComponents.end());
  component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* instance = FComponents.back();
    RemoveComponent(instance);
    delete instance;
  }
}

void TComponent::ValidateContainerFor(TComponent* owner) {
  for (TComponent* o = owner; o; o = o->FOwner)
    if (o == this) throw EComponentError("A component cannot own itself or its owners");
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Owned components hear it too; one of them may go away meanwhile.
  for (std::size_t i = FComponents.size(); i-- > 0;) {
    if (i >= FComponents.size()) continue;
    FComponents[i]->Notification(component, operation);
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (FOwner == nullptr || component->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(component);
      component->FreeNotification(this);
    }
  }
  FComponentState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  RemoveNotification(component);
  if (component) component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component), FFreeNotifies.end());
}

void TComponent::SetReference(bool Value) {
  if (!FOwner || FName.empty()) return;
  if (const TFieldInfo* field = FOwner->ClassType().FindField(FName)) field->Set(*FOwner, Value ? this : nullptr);
}

void TComponent::SetSubComponent(bool Value) {
  if (Value)
    FComponentStyle |= csSubComponent;
  else
    FComponentStyle &= ~static_cast<TComponentStyle>(csSubComponent);
}

void TComponent::SetInline(bool Value) {
  if (Value)
    FComponentState |= csInline;
  else
    FComponentState &= ~static_cast<TComponentState>(csInline);
}

void TComponent::SetDesigning(bool Value) {
  if (Value)
    FComponentState |= csDesigning;
  else
    FComponentState &= ~static_cast<TComponentState>(csDesigning);
  for (TComponent* c : FComponents) c->SetDesigning(Value);
}

AnsiString TComponent::GetNamePath() const { return FName; }

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void TComponent::SetChildOrder(TComponent*, int) {}

void TComponent::Loaded() { ExcludeState(csLoading); }

void TComponent::DefineProperties(TFiler& filer) {
  // The position of a non-visual component on a design surface.
  filer.DefineProperty(
      "Left", [this](TReader& r) { FDesignInfo = (FDesignInfo & ~0xFFFF) | (r.ReadInteger() & 0xFFFF); },
      [this](TWriter& w) { w.WriteInteger(static_cast<int16_t>(FDesignInfo & 0xFFFF)); },
      (FDesignInfo & 0xFFFF) != 0);
  filer.DefineProperty(
      "Top",
      [this](TReader& r) {
        FDesignInfo = static_cast<int32_t>((static_cast<uint32_t>(FDesignInfo) & 0xFFFFu) |
                                           (static_cast<uint32_t>(r.ReadInteger()) << 16));
      },
      [this](TWriter& w) { w.WriteInteger(static_cast<int16_t>(static_cast<uint32_t>(FDesignInfo) >> 16)); },
      (static_cast<uint32_t>(FDesignInfo) >> 16) != 0);
}
