#pragma once
// Collections: an owned, ordered list of items of one class, streamed as a
// vaCollection of property lists.
#include <vector>

#include "platform/classes/persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
  VN_CLASS(TCollectionItem, TPersistent)
 public:
  explicit TCollectionItem(TCollection* collection = nullptr);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  // Moves the item into another collection (null: none).
  void SetCollection(TCollection* Value);
  int Index() const;
  void SetIndex(int Value);
  int ID() const { return FID; }
  virtual AnsiString DisplayName() const { return ClassName(); }
  AnsiString GetNamePath() const override;
  TPersistent* GetOwner() const override;

 protected:
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  VN_CLASS(TCollection, TPersistent)
 public:
  explicit TCollection(const TClassInfo& itemClass);
  ~TCollection() override;

  const TClassInfo& ItemClass() const { return *FItemClass; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // Replaces the items by copies of source's (a collection of a compatible class).
  void Assign(const TPersistent* source) override;
  AnsiString GetNamePath() const override;

 protected:
  // A change of item (null: of the whole collection) outside BeginUpdate/EndUpdate.
  virtual void Update(TCollectionItem*) {}
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  const TClassInfo* FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
  int FNextID = 0;
};

// A collection that names its owner (for name paths and editors).
class TOwnedCollection : public TCollection {
  VN_CLASS(TOwnedCollection, TCollection)
 public:
  TOwnedCollection(TPersistent* owner, const TClassInfo& itemClass) : TCollection(itemClass), FOwner(owner) {}
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};
