#pragma once
// Secrets kept in the settings in protected form (the proxy password). The
// stored value names its store:
//   "ss:<id>"      an item of the desktop's secret service under our
//                  attributes (application "valdernest", id <id>)
//   "sb:<base64>"  nonce and ciphertext of libsodium's secretbox under a
//                  random per-user key file
//   anything else  the scrambled form of older settings, read and never written
// A secret never appears in clear in the settings, in a message or on stderr.
#include "platform/rtl/ansi_string.h"
#include "platform/rtl/sysutils.h"

namespace vn::secrets {

VN_DECLARE_EXCEPTION(ESecretError, Exception)

enum class TSecretStatus {
  Ok,
  Unavailable,  // the store holding it does not answer, or no longer has it
  Damaged,      // the value does not open under the present key
};

struct TSecretRead {
  AnsiString Value;
  TSecretStatus Status = TSecretStatus::Ok;
};

// The secret service when one answers, otherwise the secretbox. Previous is
// the value stored so far: its service item is reused or removed. An empty
// secret is stored as the empty value. ESecretError when neither store can
// take it (nothing is written then).
AnsiString ProtectSecret(const AnsiString& Secret, const AnsiString& Previous = AnsiString());

// A tagged value that cannot be read now reads as empty with its status; any
// other value is unscrambled with LegacyKey.
TSecretRead UnprotectSecret(const AnsiString& Stored, const AnsiString& LegacyKey);

// Removes the service item a stored value names, if any.
void ForgetSecret(const AnsiString& Stored);

// The older scrambled form: each byte XORed with the key byte of its place
// (the key repeated), a byte kept where the XOR would give zero. Its own inverse.
AnsiString LegacyScramble(const AnsiString& Value, const AnsiString& Key);

}  // namespace vn::secrets
