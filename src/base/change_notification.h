#pragma once
// Change notification: broadcasters tell their listeners "Sender, Kind"; the
// link is kept on both sides so that either side can end it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/interface_base.h"

class IListener;

class IBroadcaster : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{D945C5B0-29DA-11D3-ACA5-00500463098A}");
  virtual void Broadcast(TObject* Sender, const GUID& Kind) = 0;
  virtual void AddListener(IListener* Listener) = 0;
  virtual void RemoveListener(IListener* Listener) = 0;
};

class IListener : public IUnknown {
 public:
  static constexpr GUID IID = vn::MakeGUID("{D945C5B1-29DA-11D3-ACA5-00500463098A}");
  virtual void Notify(TObject* Sender, const GUID& Kind) = 0;
  virtual void Attach(IBroadcaster* Broadcaster) = 0;
  virtual void Detach(IBroadcaster* Broadcaster) = 0;
};

// Reached through a typed reference only: it has no identifier.
class IChangeNotify : public IUnknown {
 public:
  virtual void Changed() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

constexpr GUID NK_Changed = vn::MakeGUID("{1153AE63-523C-11D3-AD37-00500463098A}");
constexpr GUID NK_Destroying = vn::MakeGUID("{FF0E0940-2D29-11D3-ACCC-00500463098A}");
constexpr GUID NK_ActiveControlChanged = vn::MakeGUID("{1211E69A-468C-11D3-AD18-00500463098A}");
constexpr GUID NK_ActiveFormChanged = vn::MakeGUID("{1211E69B-468C-11D3-AD18-00500463098A}");
constexpr GUID NK_ImagePackChanged = vn::MakeGUID("{FF0E0942-2D29-11D3-ACCC-00500463098A}");
constexpr GUID NK_ImagePackChanging = vn::MakeGUID("{A916FC40-6C6C-11D3-9551-00500463098A}");
constexpr GUID NK_ImageSizeChanged = vn::MakeGUID("{386FA8F1-5C4E-11D3-AD57-00500463098A}");
constexpr GUID NK_PictureChanged = vn::MakeGUID("{3C2CDFD1-5C80-11D3-AD58-00500463098A}");
constexpr GUID NK_SelectionChanged = vn::MakeGUID("{B423E361-44C6-11D3-AD13-00500463098A}");
constexpr GUID NK_MovableChanged = vn::MakeGUID("{B45F6E91-458A-11D3-AD15-00500463098A}");
constexpr GUID NK_DontPrintChanged = vn::MakeGUID("{B45F6E92-458A-11D3-AD15-00500463098A}");

using TListenerCallback = std::function<void(TObject* Sender, const GUID& Kind)>;

class TListener : public TInterfaceImplement, public IListener {
 public:
  explicit TListener(TListenerCallback Callback = {});
  // Detaches from every broadcaster.
  ~TListener() override;
  VN_IUNKNOWN_IMPL(TInterfaceImplement)

  void Notify(TObject* Sender, const GUID& Kind) override;
  void Attach(IBroadcaster* Broadcaster) override;
  void Detach(IBroadcaster* Broadcaster) override;

  void SetCallback(TListenerCallback Value) { FCallback = std::move(Value); }
  const std::vector<IPtr<IBroadcaster>>& Broadcasters() const { return FBroadcasters; }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  std::vector<IPtr<IBroadcaster>> FBroadcasters;
  TListenerCallback FCallback;
};

// The listener list of an owner; the owner (or a subclass) supplies
// IBroadcaster. A broadcast survives listeners that detach themselves or
// others, or free the broadcaster, while it runs.
class TBroadcaster : public TInterfaceImplement {
 public:
  explicit TBroadcaster(TObject* Owner);
  // Announces NK_Destroying (sender: the owner), then detaches every listener.
  ~TBroadcaster() override;

  virtual void Broadcast(TObject* Sender, const GUID& Kind);
  virtual void AddListener(IListener* Listener);
  virtual void RemoveListener(IListener* Listener);
  int ListenerCount() const { return static_cast<int>(FListeners.size()); }

 protected:
  // The destruction work; a subclass that supplies IBroadcaster itself calls
  // it from its own destructor, while that interface can still be obtained.
  void BeforeDestruction();
  // False once destruction began; lets callers notice a listener freeing us.
  std::shared_ptr<const bool> AliveFlag() const { return FAlive; }

 private:
  struct Entry {
    IPtr<IListener> listener;
    uint64_t serial;
  };
  IPtr<IBroadcaster> OwnBroadcaster();
  std::vector<Entry> FListeners;
  uint64_t FNextSerial = 0;
  bool FDestroying = false;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TChangeNotify : public TBroadcaster, public IChangeNotify, public IBroadcaster {
 public:
  explicit TChangeNotify(TObject* Owner) : TBroadcaster(Owner) {}
  ~TChangeNotify() override { BeforeDestruction(); }
  VN_IUNKNOWN_IMPL(TBroadcaster)

  void Broadcast(TObject* Sender, const GUID& Kind) override { TBroadcaster::Broadcast(Sender, Kind); }
  void AddListener(IListener* Listener) override { TBroadcaster::AddListener(Listener); }
  void RemoveListener(IListener* Listener) override { TBroadcaster::RemoveListener(Listener); }

  // NK_Changed (sender: the owner) then OnChange (sender: this), once, when
  // the outermost bracket closes after a change.
  void Changed() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  int UpdateCount() const { return FUpdateCount; }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  IBroadcaster* AsBroadcaster() { return this; }
  IChangeNotify* AsChangeNotify() { return this; }

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;

 private:
  int FUpdateCount = 0;
  bool FChangedFlag = false;
  TNotifyEvent FOnChange;
};

// Carries the screen's active-control and active-form changes to listeners.
// The window layer calls the two handlers when the screen reports them.
class TScreenEventDispatcher : public TObject, public IBroadcaster {
 public:
  TScreenEventDispatcher();
  ~TScreenEventDispatcher() override;
  TScreenEventDispatcher(const TScreenEventDispatcher&) = delete;
  TScreenEventDispatcher& operator=(const TScreenEventDispatcher&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** obj) override;
  // Not counted: the dispatcher lives as long as the program.
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  void Broadcast(TObject* Sender, const GUID& Kind) override { FBroadcaster->Broadcast(Sender, Kind); }
  void AddListener(IListener* Listener) override { FBroadcaster->AddListener(Listener); }
  void RemoveListener(IListener* Listener) override { FBroadcaster->RemoveListener(Listener); }

  void ActiveControlChange() { Broadcast(this, NK_ActiveControlChanged); }
  void ActiveFormChange() { Broadcast(this, NK_ActiveFormChanged); }

 private:
  std::unique_ptr<TBroadcaster> FBroadcaster;
};

// Created on first use; never freed, since listeners of any lifetime may
// still be attached when the program ends.
TScreenEventDispatcher& GetScreenEventDispatcher();
