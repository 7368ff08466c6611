// The secret service through libsecret. Its synchronous calls run on a
// thread of their own while this thread waits a bounded time, keeping the
// windows painted (no input reaches them meanwhile); a call past its time is
// cancelled.
#include <libsecret/secret.h>
#include <sodium.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/secrets/secret_backends.h"

namespace vn::secrets {

namespace {

// How long a call may take before it is given up; an unlock prompt counts.
constexpr int kTimeoutMs = 60000;

const SecretSchema* Schema() {
  static const SecretSchema schema = {"org.valdernest.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"id", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, {}}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

const char kApplication[] = "valdernest";

struct TCall {
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  GCancellable* Cancel = g_cancellable_new();
  ~TCall() { g_object_unref(Cancel); }
};

// Runs Work(cancellable) on its own thread; false when it did not end in
// time (it is cancelled and waited for then).
bool RunBounded(const std::function<void(GCancellable*)>& Work) {
  auto call = std::make_shared<TCall>();
  std::thread worker([call, Work] {
    Work(call->Cancel);
    std::lock_guard<std::mutex> g(call->Lock);
    call->Finished = true;
    call->Done.notify_all();
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  QCoreApplication* app = QCoreApplication::instance();
  const bool pump = app && QThread::currentThread() == app->thread();
  bool finished = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> g(call->Lock);
      call->Done.wait_for(g, std::chrono::milliseconds(pump ? 20 : 200), [&] { return call->Finished; });
      finished = call->Finished;
    }
    if (finished || std::chrono::steady_clock::now() >= deadline) break;
    if (pump) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (!finished) g_cancellable_cancel(call->Cancel);
  // A cancelled D-Bus call returns at once.
  worker.join();
  return finished;
}

}  // namespace

namespace service {

AnsiString NewId() {
  if (sodium_init() < 0) throw ESecretError("no random source");
  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  return hex;
}

bool IsId(const AnsiString& Id) {
  if (Id.size() != 32) return false;
  for (char c : Id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool Store(const AnsiString& Id, const AnsiString& Secret) {
  const std::string text = vn::SjisToUtf8(Secret);
  bool stored = false;
  const bool answered = RunBounded([&](GCancellable* cancel) {
    GError* error = nullptr;
    stored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Valdernest proxy password",
                                        text.c_str(), cancel, &error, "application", kApplication, "id",
                                        Id.c_str(), nullptr);
    if (error) g_error_free(error);
  });
  return answered && stored;
}

std::optional<std::optional<AnsiString>> Lookup(const AnsiString& Id) {
  bool ok = false;
  std::optional<AnsiString> value;
  const bool answered = RunBounded([&](GCancellable* cancel) {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), cancel, &error, "application", kApplication, "id",
                                               Id.c_str(), nullptr);
    if (error) {
      g_error_free(error);
    } else {
      ok = true;
      if (found) value = vn::Utf8ToSjis(found);
    }
    if (found) secret_password_free(found);
  });
  if (!answered || !ok) return std::nullopt;
  return value;
}

void Clear(const AnsiString& Id) {
  RunBounded([&](GCancellable* cancel) {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), cancel, &error, "application", kApplication, "id", Id.c_str(), nullptr);
    if (error) g_error_free(error);
  });
}

}  // namespace service
}  // namespace vn::secrets
