#pragma once
// The two stores behind the protected values of secret_store.h.
#include <optional>

#include "platform/rtl/ansi_string.h"
#include "platform/secrets/secret_store.h"

namespace vn::secrets {

// The desktop's secret service through libsecret. Every call is bounded in
// time: no answer counts as no service.
namespace service {
// A new item id (32 hexadecimal digits).
AnsiString NewId();
bool IsId(const AnsiString& Id);
// False when no service took it.
bool Store(const AnsiString& Id, const AnsiString& Secret);
// Empty optional when no service answered; an answer without an item holds
// an empty optional inside.
std::optional<std::optional<AnsiString>> Lookup(const AnsiString& Id);
void Clear(const AnsiString& Id);
}  // namespace service

// libsodium's secretbox under the key file "secretbox.key" of the folder
// $XDG_DATA_HOME/valdernest/secrets (mode 0700; the key file 0600, made once
// with O_EXCL).
namespace box {
AnsiString KeyFile();
// Base64 of nonce and ciphertext; ESecretError when no key can be had.
AnsiString Seal(const AnsiString& Secret);
TSecretRead Open(const AnsiString& Sealed);
}  // namespace box

}  // namespace vn::secrets
