#include "platform/net/system_proxy.h"

#include <cstdlib>

namespace vn::net {

namespace {

AnsiString Lower(AnsiString s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

AnsiString Trim(const AnsiString& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// A decimal port, 80 when the text is none.
int PortOf(const AnsiString& s) {
  // Five digits at most also keep the sum below from overflowing; "0" and "70000" pass the loop
  // but fall back to 80.
  if (s.empty() || s.size() > 5) return 80;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 80;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 65535 ? n : 80;
}

}  // namespace

bool GetSystemProxy(const AnsiString& Url, AnsiString& Host, int& Port, const TEnvironment& Env) {
  Host.clear();
  Port = 0;
  const TEnvironment env = Env ? Env : TEnvironment([](const char* name) { return std::getenv(name); });
  const size_t schemeEnd = Url.find("://");
  const bool https = schemeEnd != AnsiString::npos && Lower(Url.substr(0, schemeEnd)) == "https";
  const char* const names[] = {https ? "https_proxy" : "http_proxy", https ? "HTTPS_PROXY" : "HTTP_PROXY",
                               "all_proxy", "ALL_PROXY"};
  AnsiString text;
  for (const char* name : names) {
    const char* value = env(name);
    // A variable that is set but blank is passed over, and the next name is tried.
    if (value && !(text = Trim(value)).empty()) break;
  }
  if (text.empty()) return false;
  const size_t sep = text.find("://");
  if (sep != AnsiString::npos) {
    text.erase(0, sep + 3);
  } else {
    // A proxy list "scheme=host:port scheme=host:port": its first entry.
    const size_t eq = text.find('=');
    if (eq != AnsiString::npos) text.erase(0, eq + 1);
    const size_t blank = text.find(' ');
    if (blank != AnsiString::npos) text.erase(blank);
  }
  const size_t end = text.find_first_of("/?#");
  if (end != AnsiString::npos) text.erase(end);
  // An account in the value is never taken over.
  const size_t at = text.rfind('@');
  if (at != AnsiString::npos) text.erase(0, at + 1);
  AnsiString host, port;
  bool hasPort = false;
  // A bracketed IPv6 address has colons of its own, so the port is sought only after the bracket:
  // "[::1]:3128" gives "::1" and 3128.
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    if (close == AnsiString::npos) return false;
    host = text.substr(1, close - 1);
    hasPort = close + 1 < text.size() && text[close + 1] == ':';
    if (hasPort) port = text.substr(close + 2);
  } else {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    hasPort = colon != AnsiString::npos;
    if (hasPort) port = text.substr(colon + 1);
  }
  if (host.empty()) return false;
  Host = host;
  Port = hasPort ? PortOf(port) : 80;
  return true;
}

}  // namespace vn::net
