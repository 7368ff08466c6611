#include "base/message_hooks.h"

#include <algorithm>

#include "platform/vcl/application.h"
#include "platform/vcl/event_hooks.h"

TMessageHookList::~TMessageHookList() = default;

void TMessageHookList::AddHandler(const THookMethod& method) {
  if (!FInstalled) Install();
  FHandlers.push_back(std::make_unique<THookMethod>(method));
}

void TMessageHookList::RemoveHandler(const THookMethod& method) {
  for (auto& h : FHandlers)
    if (h && *h == method) {
      h.reset();
      break;
    }
  Compact();
}

int TMessageHookList::HandlerCount() const {
  return static_cast<int>(std::count_if(FHandlers.begin(), FHandlers.end(), [](auto& h) { return h != nullptr; }));
}

// Removed entries are dropped outside delivery, so the list does not grow
// with every component made and freed.
void TMessageHookList::Compact() {
  if (FDelivering == 0) FHandlers.erase(std::remove(FHandlers.begin(), FHandlers.end(), nullptr), FHandlers.end());
}

void TMessageHookList::Deliver(TMsg& msg) {
  ++FDelivering;
  const size_t count = FHandlers.size();
  for (size_t i = 0; i < count && i < FHandlers.size(); ++i) {
    if (!FHandlers[i]) continue;
    const THookMethod m = *FHandlers[i];
    TMsg copy = msg;  // a handler cannot change what the others see
    try {
      m.Code(m.Object, copy);
    } catch (...) {
      Application->HandleCurrentException();
    }
  }
  --FDelivering;
  Compact();
}

TPostMessageHookList::~TPostMessageHookList() { Uninstall(); }

void TPostMessageHookList::Install() {
  vn::vcl::SetPostedMessageSink([this](TMsg& msg) { Deliver(msg); });
  FInstalled = true;
}

void TPostMessageHookList::Uninstall() {
  if (FInstalled) vn::vcl::SetPostedMessageSink(nullptr);
  FInstalled = false;
}

TSendMessageHookList::~TSendMessageHookList() { Uninstall(); }

void TSendMessageHookList::Install() {
  vn::vcl::SetSentMessageSink([this](TMsg& msg) { Deliver(msg); });
  FInstalled = true;
}

void TSendMessageHookList::Uninstall() {
  if (FInstalled) vn::vcl::SetSentMessageSink(nullptr);
  FInstalled = false;
}

// Both lists live for the whole program; they are never destroyed, so
// components freed late still find them.
TMessageHookList& PostMessageHookList() {
  static auto* list = new TPostMessageHookList;
  return *list;
}

TMessageHookList& SendMessageHookList() {
  static auto* list = new TSendMessageHookList;
  return *list;
}

namespace {
THookComponent::TWindowOfOwner gWindowOfOwner = nullptr;
}

void THookComponent::SetWindowOfOwner(TWindowOfOwner Value) { gWindowOfOwner = Value; }

THookComponent::THookComponent(TComponent* owner) : TComponent(owner) {}

THookComponent::~THookComponent() {
  const THookMethod m = HookMethodOf<&THookComponent::HookMessage>(this);
  PostMessageHookList().RemoveHandler(m);
  SendMessageHookList().RemoveHandler(m);
}

void THookComponent::HookMessage(TMsg& msg) {
  if (!FTargetWindow || msg.hwnd != FTargetWindow) return;
  TMessage message;
  message.Msg = msg.message;
  message.WParam = msg.wParam;
  message.LParam = msg.lParam;
  Dispatch(message);
}

void THookComponent::Loaded() {
  TComponent::Loaded();
  if (!(ComponentState() & csDesigning) && FOwnerIsTarget && Owner() && gWindowOfOwner)
    if (HWND h = gWindowOfOwner(Owner())) SetTargetWindow(h);
}

TGetMessageHook::TGetMessageHook(TComponent* owner) : THookComponent(owner) {
  PostMessageHookList().AddHandler(HookMethodOf<&THookComponent::HookMessage>(static_cast<THookComponent*>(this)));
}
