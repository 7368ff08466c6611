/*
 * Passes requests about draw objects to the registered designers until one of them answers, and
 * reads, writes and copies draw objects as component streams. ReadDrawObjectStream asks the same
 * designers to make the components, so a designer has to be registered before its classes are
 * read. A stored list is a 32-bit count followed by one component stream per object, and the
 * clipboard carries that same form. TDOList holds bare pointers, so each function here settles who
 * frees the objects when something fails.
 */
#include "layout/site/designers.h"

#include <algorithm>

#include "layout/site/draw_site.h"
#include "platform/classes/class_registry.h"
#include "platform/vcl/clipboard.h"

// --- TDODesigner -------------------------------------------------------------

TDODesigner::TDODesigner() { _AddRef(); }

bool TDODesigner::GetInterface(const GUID& iid, void** obj) {
  return Offer<IDODesigner>(this, iid, obj) || TInterfacedObject::GetInterface(iid, obj);
}

bool TDODesigner::InsertObject(TDrawSite*, const AnsiString&) { return false; }
TComponent* TDODesigner::CreateComponent(const AnsiString&) { return nullptr; }
bool TDODesigner::EditObject(TDrawObject*, bool&) { return false; }
bool TDODesigner::CanEdit(TDrawObject*) { return false; }
bool TDODesigner::CreatePivots(TDrawObject*) { return false; }
bool TDODesigner::StartGhost(TDrawObject*, int) { return false; }

// --- TDODesignerList ---------------------------------------------------------

TDODesignerList::~TDODesignerList() {
  for (auto& d : FList) d.reset();
}

void TDODesignerList::Add(TDODesigner* Designer) {
  if (!Designer) return;
  FList.push_back(IPtr<IDODesigner>::Attach(static_cast<IDODesigner*>(Designer)));
}

void TDODesignerList::Remove(TDODesigner* Designer) {
  auto* key = static_cast<IDODesigner*>(Designer);
  auto it = std::find_if(FList.begin(), FList.end(), [&](const IPtr<IDODesigner>& d) { return d.get() == key; });
  if (it == FList.end()) return;
  // The reference is moved out before the erase, so the designer is released only on return, when
  // the list is already in order again.
  IPtr<IDODesigner> held = std::move(*it);
  FList.erase(it);
}

// Each pointer in the copy holds its own reference, so a designer removed during a request lives
// until the loop over the copy ends.
std::vector<IPtr<IDODesigner>> TDODesignerList::Designers() const { return {FList.rbegin(), FList.rend()}; }

void TDODesignerList::InsertObject(TDrawSite* Site, const AnsiString& ClassName) {
  for (auto& d : Designers())
    if (d->InsertObject(Site, ClassName)) return;
}

bool TDODesignerList::EditObject(TDrawObject* Obj) {
  for (auto& d : Designers()) {
    // Starting from true means that a designer which handles the object without setting the flag
    // counts as cancelled.
    bool cancelled = true;
    if (!d->EditObject(Obj, cancelled)) continue;
    // The grips are rebuilt once a designer has handled the object, even when the dialog was
    // cancelled. The object must therefore still exist after the edit.
    if (auto* site = dynamic_cast<TDrawSite*>(Obj->Parent())) site->UpdatePivots();
    return !cancelled;
  }
  return false;
}

bool TDODesignerList::CanEdit(TDrawObject* Obj) const {
  if (!Obj) return false;
  for (auto& d : Designers())
    if (auto* designer = dynamic_cast<TDODesigner*>(d.get()); designer && designer->CanEdit(Obj)) return true;
  return false;
}

bool TDODesignerList::CreatePivots(TDrawObject* Obj) {
  for (auto& d : Designers())
    if (d->CreatePivots(Obj)) return true;
  return false;
}

bool TDODesignerList::StartGhost(TDrawObject* Obj, int PivotIndex) {
  for (auto& d : Designers())
    if (d->StartGhost(Obj, PivotIndex)) return true;
  return false;
}

TComponent* TDODesignerList::CreateComponent(const AnsiString& ClassName) {
  for (auto& d : Designers())
    if (TComponent* c = d->CreateComponent(ClassName)) return c;
  return nullptr;
}

TDODesignerList& DODesignerList() {
  // Made on first use, so designers can register during program start whatever the order in which
  // modules are initialised.
  static TDODesignerList list;
  return list;
}

// --- reading -----------------------------------------------------------------

TComponent* ReadDrawObjectStream(TStream& Stream, TComponent* Root) {
  TDOReader reader(Stream, 4096);
  // Owns a root made here until reading succeeds, so an exception frees it. It stays empty when
  // the caller passed a root.
  std::unique_ptr<TComponent> made;
  if (!Root) {
    // Looks ahead to the class name to make the root, then returns to the start, because
    // ReadRootComponent reads the signature and prefix itself. If no designer knows the class,
    // Root stays null.
    const int64_t start = reader.Position();
    reader.ReadSignature();
    TFilerFlags flags;
    int childPos = 0;
    reader.ReadPrefix(flags, childPos);
    const AnsiString className = reader.ReadStr();
    made.reset(DODesignerList().CreateComponent(className));
    reader.SetPosition(start);
    Root = made.get();
  }
  // Children come from the designer list too; a class no designer makes
  // falls back to the class registry.
  reader.SetOnCreateComponent([](TReader& r, TComponentClass cls, TComponent*& component) {
    component = DODesignerList().CreateComponent(cls->ClassName());
    // A component made without an owner is given to the reader's owner, which then frees it.
    if (component && r.Owner() && !component->Owner()) r.Owner()->InsertComponent(component);
  });
  TComponent* result = reader.ReadRootComponent(Root);
  made.release();
  return result;
}

// --- TOwnedDOList ------------------------------------------------------------

void TOwnedDOList::Add(std::unique_ptr<TDrawObject> Obj) {
  if (!Obj) return;
  FList.Add(Obj.get());
  // Ownership is given up only after the append, so a failing append still frees the object.
  Obj.release();
}

void TOwnedDOList::MoveTo(TDOList& Target) {
  // One at a time: a failing append leaves each object on exactly one list.
  for (int i = 0; i < FList.Count(); ++i) {
    Target.Add(FList.Items(i));
    // The emptied slot keeps the destructor from freeing an object that Target now holds.
    FList.SetItems(i, nullptr);
  }
  FList.Clear();
}

// --- TDOList streams ---------------------------------------------------------

void TDOList::SaveToStream(TStream& Stream) const {
  const int32_t n = Count();
  Stream.WriteBuffer(&n, sizeof n);
  for (TDrawObject* o : FItems) WriteComponentToStream(Stream, o);
}

void TDOList::LoadFromStream(TStream& Stream) {
  // Emptying the list first means that FreeObjects after an error meets only objects read by this
  // call.
  Clear();
  int32_t n = 0;
  // The check that follows multiplies in 64 bits, so a large count cannot wrap: with 20 bytes left
  // a count of 5 passes, while 6 would need 24 and is refused.
  Stream.ReadBuffer(&n, sizeof n);
  // Each entry needs at least its signature: a count beyond what the stream
  // can hold is damage, not a reason to loop.
  if (n < 0 || int64_t(n) * 4 > Stream.Size() - Stream.Position())
    throw EReadError("Invalid object count in object list stream");
  try {
    for (int32_t i = 0; i < n; ++i) {
      TComponent* c = ReadDrawObjectStream(Stream, nullptr);
      // A component that is not a draw object is dropped, so the list can end up shorter than n.
      if (auto* o = dynamic_cast<TDrawObject*>(c))
        Add(o);
      else
        delete c;
    }
  } catch (...) {
    FreeObjects();
    throw;
  }
}

void TDOList::CopyToClipboard(uint16_t Format) const {
  if (FItems.empty()) return;
  TDOList copies;
  try {
    for (TDrawObject* o : FItems) {
      auto* copy = dynamic_cast<TDrawObject*>(o->ClassType().Create(nullptr));
      if (!copy) throw EConvertError("Cannot copy " + o->ClassName());
      // Listed before Assign, so that the handler below frees the copy if Assign raises.
      copies.Add(copy);
      copy->Assign(o);
      copy->SetName(o->Name());
    }
    TMemoryStream stream;
    copies.SaveToStream(stream);
    std::string bytes(static_cast<size_t>(stream.Size()), '\0');
    stream.SetPosition(0);
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
    // The bytes are complete by now, so the clipboard is held open for a single call.
    Clipboard()->Open();
    try {
      Clipboard()->SetAsBytes(Format, bytes);
    } catch (...) {
      Clipboard()->Close();
      throw;
    }
    Clipboard()->Close();
  } catch (...) {
    copies.FreeObjects();
    throw;
  }
  copies.FreeObjects();
}

void TDOList::PasteFromClipboard(uint16_t Format) {
  Clipboard()->Open();
  try {
    // Without the format the list stays as it was and no error is raised; with it, the pasted
    // objects replace the contents.
    if (Clipboard()->HasFormat(Format)) {
      const std::string bytes = Clipboard()->GetAsBytes(Format);
      TMemoryStream stream;
      if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
      stream.SetPosition(0);
      LoadFromStream(stream);
    }
  } catch (...) {
    Clipboard()->Close();
    throw;
  }
  Clipboard()->Close();
}
