#pragma once
// The proxy settings that the paper update reads and the environment dialog
// edits, the stored proxy password, and the update's own settings.
#include <cstdint>

#include "platform/rtl/ansi_string.h"

namespace vn::paper {

struct TProxySettings {
  bool Direct = true;       // "ProxyUse": True means no proxy at all
  AnsiString Address;       // "ProxyAddress"
  AnsiString PortText;      // "ProxyPort", as stored
  bool UseAccount = false;  // "ProxyUseAccount"
  AnsiString Account;       // "ProxyAccount"
  // "ProxyPort" as a number; 80 when it is none.
  int Port() const;
};

TProxySettings ReadProxySettings();

struct TProxyPassword {
  AnsiString Value;
  // Set when a stored password could not be read now (it reads empty then).
  AnsiString Message;
};

// "ProxyPassword" read back from its protected form (or the older scrambled one).
TProxyPassword ReadProxyPassword();
// Stores Password protected; raises when no store can take it (the stored
// value is unchanged then).
void WriteProxyPassword(const AnsiString& Password);

// "PPRUpdaterURL", with its default.
AnsiString ReadUpdaterURL();
extern const char kDefaultUpdaterURL[];
// "PPRUpdaterTimeout": seconds without progress before a request fails.
int ReadUpdateTimeoutMs();
// "PPRUpdaterMaxSize": the largest update file, in megabytes.
int64_t ReadUpdateMaxBytes();

// The proxy a request takes from the settings: no host when "ProxyUse" is
// True, no account unless "ProxyUseAccount".
struct TProxyChoice {
  AnsiString Host;
  int Port = 0;
  AnsiString User, Password;
  AnsiString Message;  // of a password that could not be read
};
TProxyChoice ReadProxyChoice();

}  // namespace vn::paper
