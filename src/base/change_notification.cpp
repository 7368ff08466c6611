/*
 * Keeps two-sided links between broadcasters and listeners and carries notices of a sender and a
 * kind over them. Either side may make or end a link: it changes its own list first and then calls
 * the other side, whose call back finds the work done and stops there. Destruction on either side
 * ends the links one by one through the same calls. TChangeNotify adds nested update brackets that
 * merge several changes into one notice, and the screen dispatcher passes the screen's events to a
 * broadcaster of its own.
 */
#include "base/change_notification.h"

#include <algorithm>

#include "platform/vcl/screen.h"

namespace {
// Any result other than S_OK gives null, so callers test the returned pointer; self must not be
// null.
template <class T>
IPtr<T> Query(IUnknown* self) {
  IPtr<T> result;
  if (self->QueryInterface(T::IID, result.put()) != S_OK) result = nullptr;
  return result;
}
}  // namespace

// --- TListener ---------------------------------------------------------------

TListener::TListener(TListenerCallback Callback) : TInterfaceImplement(nullptr), FCallback(std::move(Callback)) {}

TListener::~TListener() {
  if (IPtr<IListener> self = Query<IListener>(AsUnknown())) {
    // RemoveListener is expected to call back into Detach, which shrinks FBroadcasters. An
    // unchanged size means no progress, so the entry is dropped by hand and the loop still ends.
    while (!FBroadcasters.empty()) {
      const size_t before = FBroadcasters.size();
      IPtr<IBroadcaster> b = FBroadcasters.front();
      b->RemoveListener(self.get());
      if (FBroadcasters.size() >= before) {
        // The partner did not let go: drop it here so destruction completes.
        vn::base::ReportLifetimeFault("fall into infinity loop.");
        FBroadcasters.erase(FBroadcasters.begin());
      }
    }
  }
  FBroadcasters.clear();
}

bool TListener::GetInterface(const GUID& iid, void** obj) {
  return Offer<IListener>(this, iid, obj) || TInterfaceImplement::GetInterface(iid, obj);
}

void TListener::Notify(TObject* Sender, const GUID& Kind) {
  if (FCallback) FCallback(Sender, Kind);
}

void TListener::Attach(IBroadcaster* Broadcaster) {
  if (!Broadcaster || std::find(FBroadcasters.begin(), FBroadcasters.end(), Broadcaster) != FBroadcasters.end())
    return;
  // Stored before AddListener, because the broadcaster answers with Attach on this listener; the
  // duplicate test above then ends the exchange, which would otherwise recurse.
  FBroadcasters.emplace_back(Broadcaster);
  if (IPtr<IListener> self = Query<IListener>(AsUnknown())) Broadcaster->AddListener(self.get());
}

void TListener::Detach(IBroadcaster* Broadcaster) {
  auto it = std::find(FBroadcasters.begin(), FBroadcasters.end(), Broadcaster);
  if (it == FBroadcasters.end()) return;
  // The erased entry may hold the last reference, so this copy keeps the broadcaster valid through
  // RemoveListener.
  IPtr<IBroadcaster> keep = *it;
  FBroadcasters.erase(it);
  if (IPtr<IListener> self = Query<IListener>(AsUnknown())) keep->RemoveListener(self.get());
}

// --- TBroadcaster ------------------------------------------------------------

TBroadcaster::TBroadcaster(TObject* Owner) : TInterfaceImplement(Owner) {}

IPtr<IBroadcaster> TBroadcaster::OwnBroadcaster() {
  if (IPtr<IBroadcaster> b = Query<IBroadcaster>(AsUnknown())) return b;
  // An owner that is no interface object (a plain part of a picture or a
  // fill): the notifier answers for itself, as listeners know it.
  if (auto* self = dynamic_cast<IBroadcaster*>(this)) return IPtr<IBroadcaster>(self);
  return nullptr;
}

TBroadcaster::~TBroadcaster() { BeforeDestruction(); }

void TBroadcaster::BeforeDestruction() {
  // The destructor of TChangeNotify gets here before the one of TBroadcaster does; the second call
  // must do nothing.
  if (FDestroying) return;
  FDestroying = true;
  // FAlive must still be true here, since Broadcast stops at once on a false flag. Clearing it
  // afterwards ends any outer broadcast still running on this object.
  Broadcast(Owner(), NK_Destroying);
  *FAlive = false;
  if (IPtr<IBroadcaster> self = OwnBroadcaster()) {
    while (!FListeners.empty()) {
      const size_t before = FListeners.size();
      IPtr<IListener> l = FListeners.front().listener;
      l->Detach(self.get());
      if (FListeners.size() >= before) {
        vn::base::ReportLifetimeFault("fall into infinity loop.");
        FListeners.erase(FListeners.begin());
      }
    }
  }
  FListeners.clear();
}

void TBroadcaster::Broadcast(TObject* Sender, const GUID& Kind) {
  // Listeners present when the broadcast starts are called in order; one
  // removed meanwhile (possibly freed) is skipped, one added is not called.
  std::vector<uint64_t> serials;
  serials.reserve(FListeners.size());
  for (const Entry& e : FListeners) serials.push_back(e.serial);
  // This shared copy outlives the broadcaster, so the loop can still test the flag after a
  // listener has freed the object.
  const std::shared_ptr<bool> alive = FAlive;
  size_t hint = 0;
  for (uint64_t serial : serials) {
    if (!*alive) return;
    // With serials 0, 1, 2, if listener 0 removes itself, hint 1 now points at serial 2 while 1 is
    // wanted; the search from the start finds it at index 0.
    if (hint >= FListeners.size() || FListeners[hint].serial != serial) {
      hint = 0;
      while (hint < FListeners.size() && FListeners[hint].serial != serial) ++hint;
      if (hint == FListeners.size()) continue;
    }
    IListener* l = FListeners[hint].listener.get();  // not held: it may free itself
    ++hint;
    l->Notify(Sender, Kind);
  }
}

void TBroadcaster::AddListener(IListener* Listener) {
  if (!Listener) return;
  for (const Entry& e : FListeners)
    if (e.listener.get() == Listener) return;
  // A listener removed and added again gets a new serial, so a broadcast already running treats it
  // as a newcomer.
  FListeners.push_back({IPtr<IListener>(Listener), FNextSerial++});
  if (IPtr<IBroadcaster> self = OwnBroadcaster()) Listener->Attach(self.get());
}

void TBroadcaster::RemoveListener(IListener* Listener) {
  auto it = std::find_if(FListeners.begin(), FListeners.end(),
                         [&](const Entry& e) { return e.listener.get() == Listener; });
  if (it == FListeners.end()) return;
  IPtr<IListener> keep = std::move(it->listener);
  FListeners.erase(it);
  if (IPtr<IBroadcaster> self = OwnBroadcaster()) keep->Detach(self.get());
}

// --- TChangeNotify -----------------------------------------------------------

bool TChangeNotify::GetInterface(const GUID& iid, void** obj) {
  return Offer<IBroadcaster>(this, iid, obj) || TBroadcaster::GetInterface(iid, obj);
}

void TChangeNotify::BeginUpdate() {
  // Only the outermost bracket resets the flag; an inner one would lose a change already recorded.
  if (FUpdateCount == 0) FChangedFlag = false;
  ++FUpdateCount;
}

void TChangeNotify::EndUpdate() {
  if (FUpdateCount == 0) return;  // an unbalanced close changes nothing
  if (--FUpdateCount == 0 && FChangedFlag) {
    FChangedFlag = false;
    const auto alive = AliveFlag();
    Broadcast(Owner(), NK_Changed);
    // A listener may have freed this object during the broadcast, so the flag is tested before
    // FOnChange is touched.
    if (*alive && FOnChange) FOnChange(this);
  }
}

// With no bracket open the count goes 0, 1, 0 and the notice leaves at once; inside one it goes 1,
// 2, 1 and the flag waits for the outer EndUpdate.
void TChangeNotify::Changed() {
  BeginUpdate();
  FChangedFlag = true;
  EndUpdate();
}

// --- TScreenEventDispatcher --------------------------------------------------

TScreenEventDispatcher::TScreenEventDispatcher() : FBroadcaster(std::make_unique<TBroadcaster>(this)) {}

TScreenEventDispatcher::~TScreenEventDispatcher() = default;

HRESULT TScreenEventDispatcher::QueryInterface(const GUID& iid, void** obj) {
  if (!obj) return E_POINTER;
  if (iid == IBroadcaster::IID || iid == IUnknown::IID) {
    *obj = static_cast<IBroadcaster*>(this);
    // No _AddRef is needed before handing out the pointer, as the dispatcher is not counted.
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

TScreenEventDispatcher& GetScreenEventDispatcher() {
  // The initializer of a static local runs once, so the screen handlers are set once; the captured
  // pointer stays valid because the dispatcher is never deleted.
  static TScreenEventDispatcher* dispatcher = [] {
    auto* d = new TScreenEventDispatcher;
    // The screen reports its active-control and active-form changes here.
    Screen->SetOnActiveControlChange([d](TObject*) { d->ActiveControlChange(); });
    Screen->SetOnActiveFormChange([d](TObject*) { d->ActiveFormChange(); });
    return d;
  }();
  return *dispatcher;
}
