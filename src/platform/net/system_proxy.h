#pragma once
// The system's proxy as the environment names it: the variable of the URL's
// scheme (http_proxy or https_proxy, lower case first), then all_proxy.
#include <functional>

#include "platform/rtl/ansi_string.h"

namespace vn::net {

// Looks a variable up; null when it is not set.
using TEnvironment = std::function<const char*(const char* Name)>;

// Host and port of the proxy for Url; false when none is set. A URL value
// ("http://user:pw@host:8080/") gives its host and port, its credentials are
// dropped; any other value is read as a proxy list: "scheme=host:port ..."
// keeps its first entry. A missing or unreadable port is 80.
bool GetSystemProxy(const AnsiString& Url, AnsiString& Host, int& Port, const TEnvironment& Env = nullptr);

}  // namespace vn::net
