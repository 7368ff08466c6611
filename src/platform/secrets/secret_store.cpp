/*
 * Turns a secret into a tagged string for the settings and back, with the tag choosing the store.
 * Protecting tries the secret service first and falls back to the box; reading does not switch
 * stores, so a tagged value depends on the one that took it. A value with neither tag goes through
 * the XOR scramble.
 */
#include "platform/secrets/secret_store.h"

#include "platform/secrets/secret_backends.h"

namespace vn::secrets {

namespace {
const char kService[] = "ss:";
const char kBox[] = "sb:";

bool HasTag(const AnsiString& s, const char* tag) { return s.compare(0, 3, tag) == 0; }

// The service id a stored value names, empty when none.
AnsiString ServiceId(const AnsiString& Stored) {
  if (!HasTag(Stored, kService)) return AnsiString();
  AnsiString id = Stored.substr(3);
  return service::IsId(id) ? id : AnsiString();
}
}  // namespace

AnsiString ProtectSecret(const AnsiString& Secret, const AnsiString& Previous) {
  const AnsiString previousId = ServiceId(Previous);
  if (Secret.empty()) {
    if (!previousId.empty()) service::Clear(previousId);
    return AnsiString();
  }
  const AnsiString id = previousId.empty() ? service::NewId() : previousId;
  if (service::Store(id, Secret)) return kService + id;
  // Sealed before the old item is cleared: if Seal throws, the item that Previous names is still
  // there.
  AnsiString sealed = kBox + box::Seal(Secret);
  if (!previousId.empty()) service::Clear(previousId);
  return sealed;
}

TSecretRead UnprotectSecret(const AnsiString& Stored, const AnsiString& LegacyKey) {
  TSecretRead result;
  if (Stored.empty()) return result;
  if (HasTag(Stored, kService)) {
    const AnsiString id = ServiceId(Stored);
    // The outer optional tells whether the service answered, the inner one whether it had the
    // item; both must hold a value.
    const auto answer = id.empty() ? std::nullopt : service::Lookup(id);
    if (answer && *answer)
      result.Value = **answer;
    else
      result.Status = id.empty() ? TSecretStatus::Damaged : TSecretStatus::Unavailable;
    return result;
  }
  if (HasTag(Stored, kBox)) return box::Open(Stored.substr(3));
  result.Value = LegacyScramble(Stored, LegacyKey);
  return result;
}

void ForgetSecret(const AnsiString& Stored) {
  const AnsiString id = ServiceId(Stored);
  if (!id.empty()) service::Clear(id);
}

AnsiString LegacyScramble(const AnsiString& Value, const AnsiString& Key) {
  if (Key.empty()) return Value;
  AnsiString out = Value;
  for (size_t i = 0; i < out.size(); ++i) {
    const char x = static_cast<char>(out[i] ^ Key[i % Key.size()]);
    // With key byte 0x61, 0x41 becomes 0x20 and back again, while 0x61 stays as it is both ways,
    // so no zero byte arises.
    if (x != 0) out[i] = x;
  }
  return out;
}

}  // namespace vn::secrets
