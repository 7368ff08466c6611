/*
 * Drives TChangeNotify broadcasters and TListener objects through linking, update brackets,
 * broadcasting and teardown. A link is known to both partners, so the tests join or part them from
 * one side and then check the other. Recorder listeners append what they hear to a log local to
 * the test, and its order and length are the main evidence. Teardown tests also swap in a lifetime
 * fault handler that fills a shared list, which has to be cleared before use and the old handler
 * put back afterwards. The last tests go up a layer, to the screen event dispatcher and a
 * TGlobalNotify fed by it and by the application.
 */
#include "base/change_notification.h"
#include "base/global_notify.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QGuiApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace {

// An object that owns a notifier and hands out its IBroadcaster as its own.
class TModel : public TObject, public IUnknown {
 public:
  TModel() : Notifier(std::make_unique<TChangeNotify>(this)) {}
  // The pointer handed out is the notifier's, so the reference is counted on the notifier and not
  // on the model. A caller that releases through that pointer therefore balances the right count.
  // An unknown interface clears the output before it fails.
  HRESULT QueryInterface(const GUID& iid, void** obj) override {
    if (iid == IBroadcaster::IID) {
      *obj = Notifier->AsBroadcaster();
      Notifier->_AddRef();
      return S_OK;
    }
    *obj = nullptr;
    return E_NOINTERFACE;
  }
  // Constant counts: the model's life is governed by its unique_ptr or its scope, so a release
  // must not free it.
  int32_t _AddRef() override { return 1; }
  int32_t _Release() override { return 1; }
  std::unique_ptr<TChangeNotify> Notifier;
};

// The sender is kept for comparing addresses and must not be dereferenced, since it may be gone by
// the time the log is read.
struct Heard {
  TObject* sender;
  GUID kind;
  int who;
};

// A listener that records what it hears into a shared log.
std::unique_ptr<TListener> Recorder(std::vector<Heard>& log, int who) {
  // The log is captured by reference and has to outlive the listener, which can still hear
  // NK_Destroying during teardown. The number tells apart several listeners that share one log.
  return std::make_unique<TListener>([&log, who](TObject* s, const GUID& k) { log.push_back({s, k, who}); });
}

std::vector<int> Who(const std::vector<Heard>& log) {
  std::vector<int> w;
  for (const Heard& h : log) w.push_back(h.who);
  return w;
}

std::vector<std::string> g_faults;
void CaptureFault(const char* m) { g_faults.emplace_back(m); }

}  // namespace

TEST(ChangeNotification, LinksAreKeptOnceOnBothSides) {
  TChangeNotify n(nullptr);
  std::vector<Heard> log;
  auto a = Recorder(log, 1), b = Recorder(log, 2);
  // Listener a is linked first by the notifier and then by itself, b the other way round. The
  // second call for a pair must find the existing link, so four calls leave two listeners and one
  // broadcaster in each listener.
  n.AddListener(a.get());
  a->Attach(n.AsBroadcaster());
  b->Attach(n.AsBroadcaster());
  n.AddListener(b.get());
  // Null partners are ignored from both sides and do not change the counts checked below.
  n.AddListener(nullptr);
  a->Attach(nullptr);
  EXPECT_EQ(n.ListenerCount(), 2);
  EXPECT_EQ(a->Broadcasters().size(), 1u);
  EXPECT_EQ(b->Broadcasters().size(), 1u);

  // Unlinking from the notifier's side must also clear the listener's list, or the listener would
  // keep a pointer to a partner that has forgotten it. The Detach below checks the opposite
  // direction.
  n.RemoveListener(a.get());
  EXPECT_TRUE(a->Broadcasters().empty());
  b->Detach(n.AsBroadcaster());
  EXPECT_EQ(n.ListenerCount(), 0);
  b->Detach(n.AsBroadcaster());  // unknown partner: nothing
  n.Broadcast(nullptr, NK_Changed);
  EXPECT_TRUE(log.empty());
}

TEST(ChangeNotification, UpdateBracketsNotifyOnce) {
  TModel model;
  TChangeNotify& n = *model.Notifier;
  std::vector<Heard> log;
  auto l = Recorder(log, 1);
  n.AddListener(l.get());
  EXPECT_EQ(l->Broadcasters().size(), 1u);  // linked back through the owner
  std::vector<TObject*> changes;
  // The two outputs name different senders: listeners are told the owner, here the model, while
  // OnChange gets the notifier itself.
  n.SetOnChange([&](TObject* s) { changes.push_back(s); });

  // The bracket depth runs 1, 2, 1, 0, with a change at the first three depths. The inner
  // EndUpdate reaches 1 and stays silent; the outer one reaches 0 and sends a single notification
  // for the three changes.
  n.BeginUpdate();
  n.Changed();
  n.BeginUpdate();
  n.Changed();
  n.EndUpdate();
  n.Changed();
  EXPECT_TRUE(log.empty());
  n.EndUpdate();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].sender, &model);
  EXPECT_EQ(log[0].kind, NK_Changed);
  EXPECT_EQ(changes, std::vector<TObject*>{&n});

  // No change was made inside this bracket, so closing it announces nothing.
  n.BeginUpdate();
  n.EndUpdate();
  n.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(log.size(), 1u);
  // The surplus EndUpdate left the depth at 0 and not at -1, so a change outside a bracket is
  // still announced at once.
  n.Changed();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(n.UpdateCount(), 0);
}

TEST(ChangeNotification, DestroyingEitherSideUnlinks) {
  std::vector<Heard> log;
  auto a = Recorder(log, 1), b = Recorder(log, 2);
  auto model = std::make_unique<TModel>();
  // The address is saved before the model dies, to compare with the sender in the log afterwards.
  TModel* owner = model.get();
  model->Notifier->AddListener(a.get());
  b->Attach(model->Notifier->AsBroadcaster());
  TChangeNotify other(nullptr);
  a->Attach(other.AsBroadcaster());

  // Freeing the model frees its notifier, which announces NK_Destroying to both listeners and
  // unlinks them. Listener a keeps its link to the other notifier, so unlinking has to be done per
  // partner.
  model.reset();
  ASSERT_EQ(log.size(), 2u);
  for (const Heard& h : log) {
    EXPECT_EQ(h.sender, owner);
    EXPECT_EQ(h.kind, NK_Destroying);
  }
  EXPECT_EQ(a->Broadcasters().size(), 1u);  // only the other one is left
  EXPECT_TRUE(b->Broadcasters().empty());
  a.reset();
  EXPECT_EQ(other.ListenerCount(), 0);
}

TEST(ChangeNotification, BroadcastSurvivesListenersLeavingMidway) {
  TChangeNotify n(nullptr);
  std::vector<Heard> log;
  std::unique_ptr<TListener> l[5];
  for (int i = 0; i < 5; ++i) l[i] = Recorder(log, i);
  std::unique_ptr<TListener> late = Recorder(log, 9);
  // 0 detaches itself, 1 frees 3 (after it), 2 adds a new listener.
  l[0]->SetCallback([&](TObject*, const GUID&) {
    log.push_back({nullptr, NK_Changed, 0});
    l[0]->Detach(n.AsBroadcaster());
  });
  // Listener 3 is still waiting for its turn when it is freed here, so the running broadcast must
  // notice and not call through a stale pointer.
  l[1]->SetCallback([&](TObject*, const GUID&) {
    log.push_back({nullptr, NK_Changed, 1});
    l[3].reset();
  });
  l[2]->SetCallback([&](TObject*, const GUID&) {
    log.push_back({nullptr, NK_Changed, 2});
    n.AddListener(late.get());
  });
  for (auto& x : l) n.AddListener(x.get());
  // The loop has to cope with its list changing: 0 leaves without making 1 lose its turn, 3 is
  // gone before it is reached, and the newcomer 9 waits for the next round.
  n.Broadcast(nullptr, NK_Changed);
  EXPECT_EQ(Who(log), (std::vector<int>{0, 1, 2, 4}));
  log.clear();
  // In this round 1 resets a pointer that is already null, and 2 adds the late listener again,
  // which is kept once. The late listener comes last because it was added last.
  n.Broadcast(nullptr, NK_Changed);
  EXPECT_EQ(Who(log), (std::vector<int>{1, 2, 4, 9}));
}

TEST(ChangeNotification, BroadcastSurvivesTheBroadcasterBeingFreed) {
  auto n = std::make_unique<TChangeNotify>(nullptr);
  std::vector<Heard> log;
  auto first = std::make_unique<TListener>([&](TObject*, const GUID& k) {
    log.push_back({nullptr, k, 1});
    // Freeing the notifier calls this same callback again with NK_Destroying. The check on the
    // kind keeps that nested call from asking for another reset.
    if (k == NK_Changed) n.reset();
  });
  auto second = Recorder(log, 2);
  n->AddListener(first.get());
  n->AddListener(second.get());
  bool onChange = false;
  n->SetOnChange([&](TObject*) { onChange = true; });
  // The log grows as NK_Changed for 1, then NK_Destroying for 1 and for 2. Back in the outer
  // broadcast the notifier no longer exists, so neither the second listener's change nor OnChange
  // may follow.
  n->Changed();
  EXPECT_FALSE(onChange);
  // The destroying announcement reached both; the change went no further.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].kind, NK_Destroying);
  EXPECT_EQ(log[2].kind, NK_Destroying);
  EXPECT_EQ(log[2].who, 2);
  EXPECT_TRUE(first->Broadcasters().empty());
  EXPECT_TRUE(second->Broadcasters().empty());
}

namespace {
// A broadcaster that never lets a listener go.
class TStubborn : public TInterfaceImplement, public IBroadcaster {
 public:
  TStubborn() : TInterfaceImplement(nullptr) {}
  VN_IUNKNOWN_IMPL(TInterfaceImplement)
  void Broadcast(TObject*, const GUID&) override {}
  void AddListener(IListener*) override {}
  // Ignoring the request leaves the listener's link in place, which is what the listener's
  // destructor has to get past.
  void RemoveListener(IListener*) override {}
};
}  // namespace

TEST(ChangeNotification, APartnerThatWillNotLeaveIsReportedNotFatal) {
  auto previous = vn::base::SetLifetimeFaultHandler(CaptureFault);
  g_faults.clear();
  TStubborn stubborn;
  {
    // The attached listener holds one counted reference. Its destructor asks the partner to remove
    // it, sees the link still there, reports one fault and gives up, yet still drops the
    // reference, so the count returns to 0.
    TListener l;
    l.Attach(&stubborn);
    EXPECT_EQ(stubborn.RefCount(), 1);
  }
  EXPECT_EQ(g_faults, std::vector<std::string>{"fall into infinity loop."});
  EXPECT_EQ(stubborn.RefCount(), 0);
  vn::base::SetLifetimeFaultHandler(previous);
}

TEST(ChangeNotification, NotifierOfAPlainOwnerUnlinksCleanly) {
  // The owner is no interface object, so the notifier must answer for itself.
  auto previous = vn::base::SetLifetimeFaultHandler(CaptureFault);
  g_faults.clear();
  TObject owner;
  {
    auto n = std::make_unique<TChangeNotify>(&owner);
    auto l = std::make_unique<TListener>();
    l->Attach(n->AsBroadcaster());
    EXPECT_EQ(n->ListenerCount(), 1);
    l.reset();  // the listener leaves first
    EXPECT_EQ(n->ListenerCount(), 0);
  }
  {
    auto n = std::make_unique<TChangeNotify>(&owner);
    TListener l;
    l.Attach(n->AsBroadcaster());
    n.reset();  // the notifier goes first
    EXPECT_TRUE(l.Broadcasters().empty());
  }
  EXPECT_EQ(g_faults, std::vector<std::string>{});
  vn::base::SetLifetimeFaultHandler(previous);
}

TEST(ChangeNotification, ScreenEventDispatcher) {
  // The dispatcher is one shared instance, so a listener left attached would carry over into later
  // tests.
  TScreenEventDispatcher& d = GetScreenEventDispatcher();
  EXPECT_EQ(&d, &GetScreenEventDispatcher());
  std::vector<Heard> log;
  {
    auto l = Recorder(log, 1);
    l->Attach(&d);
    d.ActiveControlChange();
    d.ActiveFormChange();
  }
  d.ActiveFormChange();  // the listener has gone
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].kind, NK_ActiveControlChanged);
  EXPECT_EQ(log[1].kind, NK_ActiveFormChanged);
  EXPECT_EQ(log[0].sender, &d);
}

TEST(ChangeNotification, GlobalNotifyRelaysScreenEventsAndIdle) {
  int controls = 0, forms = 0, idles = 0;
  {
    TGlobalNotify g;
    // The component passes itself on as the sender, not the dispatcher it heard the event from.
    g.SetOnActiveControlChange([&](TObject* s) {
      EXPECT_EQ(s, &g);
      ++controls;
    });
    g.SetOnActiveFormChange([&](TObject*) { ++forms; });
    g.SetOnIdle([&](TObject* s) {
      EXPECT_EQ(s, &g);
      ++idles;
    });
    GetScreenEventDispatcher().ActiveControlChange();
    GetScreenEventDispatcher().ActiveFormChange();
    GetScreenEventDispatcher().Broadcast(nullptr, NK_Changed);  // other kinds are ignored
    Application->DoIdle();
  }
  GetScreenEventDispatcher().ActiveControlChange();  // gone with the component
  Application->DoIdle();
  EXPECT_EQ(controls, 1);
  EXPECT_EQ(forms, 1);
  EXPECT_EQ(idles, 1);
}

// The application's own state, from Qt: a window shown and activated makes
// the application active; minimizing every shown window minimizes it.
TEST(ChangeNotification, GlobalNotifyHearsActivationAndMinimizing) {
  // Qt needs its application object before a QWidget may be built.
  vn::vcl::EnsureQtApplication();
  std::vector<std::string> heard;
  TGlobalNotify g;
  g.SetOnActivate([&](TObject* s) {
    EXPECT_EQ(s, &g);
    heard.push_back("activate");
  });
  g.SetOnDeactivate([&](TObject*) { heard.push_back("deactivate"); });
  g.SetOnMinimize([&](TObject*) { heard.push_back("minimize"); });
  g.SetOnRestore([&](TObject*) { heard.push_back("restore"); });
  auto spin = [] {
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  };
  // An earlier test of this process may have shown a window already.
  std::vector<std::string> expected;
  // The first "activate" is expected only when the application is not active yet, which depends on
  // the tests that ran before.
  if (!Application->Active()) expected.push_back("activate");
  // These come in turn from minimizing the second window, showing the first again, and the two
  // state events sent by hand.
  for (const char* e : {"minimize", "restore", "deactivate", "activate"}) expected.push_back(e);
  {
    QWidget first, second;
    first.resize(200, 100);
    second.resize(200, 100);
    first.show();
    second.show();
    first.activateWindow();
    spin();
    EXPECT_TRUE(Application->Active());
    first.showMinimized();
    spin();
    EXPECT_FALSE(Application->Minimized());  // the second window is still shown
    second.showMinimized();
    spin();
    EXPECT_TRUE(Application->Minimized());
    first.showNormal();
    spin();
    EXPECT_FALSE(Application->Minimized());
    // Another program's window takes the focus: the offscreen platform has
    // none, so its report is sent the way Qt delivers it.
    QApplicationStateChangeEvent away(Qt::ApplicationInactive);
    // sendEvent delivers before it returns, so no spin is needed before checking the state.
    QCoreApplication::sendEvent(qApp, &away);
    EXPECT_FALSE(Application->Active());
    // The event sent by hand did not alter Qt's own application state, so asking for it yields the
    // real one and brings the application back.
    QApplicationStateChangeEvent back(QGuiApplication::applicationState());
    QCoreApplication::sendEvent(qApp, &back);
  }
  EXPECT_EQ(heard, expected);
}
