#pragma once
// Process-wide lists of message handlers: components see the messages of
// windows they do not own without taking them over. Handlers only observe;
// they cannot swallow or change a message.
#include <memory>
#include <vector>

#include "platform/classes/component.h"
#include "platform/vcl/messages.h"

// A handler is a method bound to an object; two handlers are the same when
// both the code and the object are.
struct THookMethod {
  void (*Code)(void* object, TMsg& msg) = nullptr;
  void* Object = nullptr;
  bool operator==(const THookMethod&) const = default;
};

// HookMethodOf<&T::Method>(obj): the handler that calls obj->Method(msg).
template <auto Method, class T>
THookMethod HookMethodOf(T* object) {
  return {[](void* o, TMsg& msg) { (static_cast<T*>(o)->*Method)(msg); }, object};
}

class TMessageHookList {
 public:
  virtual ~TMessageHookList();
  TMessageHookList(const TMessageHookList&) = delete;
  TMessageHookList& operator=(const TMessageHookList&) = delete;

  // The first handler installs the hook; it stays installed while the list lives.
  void AddHandler(const THookMethod& method);
  // Removes the first entry equal to method; the others keep their order.
  void RemoveHandler(const THookMethod& method);
  bool Installed() const { return FInstalled; }
  int HandlerCount() const;

  // Calls every handler in list order; a handler added meanwhile waits for the
  // next message, one removed meanwhile is not called. Exceptions go to the
  // application's handler and do not stop the others.
  void Deliver(TMsg& msg);

 protected:
  TMessageHookList() = default;
  virtual void Install() = 0;
  virtual void Uninstall() = 0;
  bool FInstalled = false;

 private:
  void Compact();
  std::vector<std::unique_ptr<THookMethod>> FHandlers;  // removed ones are null
  int FDelivering = 0;
};

// Messages taken from the queue: input from the window system.
class TPostMessageHookList : public TMessageHookList {
 public:
  ~TPostMessageHookList() override;

 protected:
  void Install() override;
  void Uninstall() override;
};

// Messages the program sends to a window itself.
class TSendMessageHookList : public TMessageHookList {
 public:
  ~TSendMessageHookList() override;

 protected:
  void Install() override;
  void Uninstall() override;
};

TMessageHookList& PostMessageHookList();
TMessageHookList& SendMessageHookList();

// Receives the messages of one target window, by default its owner's window,
// through Dispatch (subclasses override it and switch on the number).
class THookComponent : public TComponent {
 public:
  explicit THookComponent(TComponent* owner = nullptr);
  ~THookComponent() override;

  HWND TargetWindow() const { return FTargetWindow; }
  virtual void SetTargetWindow(HWND Value) { FTargetWindow = Value; }
  bool OwnerIsTarget() const { return FOwnerIsTarget; }
  void SetOwnerIsTarget(bool Value) { FOwnerIsTarget = Value; }

  virtual void HookMessage(TMsg& msg);
  void Loaded() override;

  // How a windowed owner tells its window; installed by the controls layer.
  using TWindowOfOwner = HWND (*)(TComponent* owner);
  static void SetWindowOfOwner(TWindowOfOwner query);

 protected:
  virtual void Dispatch(TMessage& message) { DefaultHandler(message); }
  virtual void DefaultHandler(TMessage&) {}

 private:
  HWND FTargetWindow = nullptr;
  bool FOwnerIsTarget = true;
};

// A hook component on the posted-message list.
class TGetMessageHook : public THookComponent {
 public:
  explicit TGetMessageHook(TComponent* owner = nullptr);
};
