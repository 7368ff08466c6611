// The system proxy as the environment gives it.
#include <gtest/gtest.h>

#include <map>

#include "platform/net/system_proxy.h"

namespace {

// The lookup function is passed in, so each row supplies a whole environment and the variables of
// the real process have no effect.
TEST(SystemProxy, FromTheEnvironment) {
  using Env = std::map<std::string, std::string>;
  // A bad port does not discard the proxy: "h:80a" and "h:70000", which is above 65535, keep the
  // host and fall back to port 80. The scheme's own variable comes before all_proxy, and lower
  // case before upper case. An https URL never takes http_proxy.
  const struct {
    const char* name;
    const char* url;
    Env env;
    bool found;
    const char* host;
    int port;
  } cases[] = {
      {"nothing set", "http://u/x", {}, false, "", 0},
      {"empty value", "http://u/x", {{"http_proxy", "  "}}, false, "", 0},
      {"host and port", "http://u/x", {{"http_proxy", "h:8080"}}, true, "h", 8080},
      {"host alone", "http://u/x", {{"http_proxy", "h"}}, true, "h", 80},
      {"port not a number", "http://u/x", {{"http_proxy", "h:80a"}}, true, "h", 80},
      {"port out of range", "http://u/x", {{"http_proxy", "h:70000"}}, true, "h", 80},
      {"URL with account",
       "http://u/x",
       {{"http_proxy", "http://user:pw@proxy.example:3128/"}},
       true,
       "proxy.example",
       3128},
      {"URL without port", "http://u/x", {{"http_proxy", "http://proxy.example"}}, true, "proxy.example", 80},
      {"IPv6 URL", "http://u/x", {{"http_proxy", "http://[::1]:8888/"}}, true, "::1", 8888},
      {"list of two entries", "http://u/x", {{"http_proxy", "http=a:1 https=b:2"}}, true, "a", 1},
      {"lower case first", "http://u/x", {{"http_proxy", "low:1"}, {"HTTP_PROXY", "up:2"}}, true, "low", 1},
      {"upper case", "http://u/x", {{"HTTP_PROXY", "up:2"}}, true, "up", 2},
      {"https takes its own", "https://u/x", {{"http_proxy", "p:1"}, {"https_proxy", "s:2"}}, true, "s", 2},
      {"https ignores http_proxy", "https://u/x", {{"http_proxy", "p:1"}}, false, "", 0},
      {"all_proxy after", "https://u/x", {{"all_proxy", "socks:9"}}, true, "socks", 9},
      {"ALL_PROXY", "http://u/x", {{"ALL_PROXY", "any:7"}}, true, "any", 7},
      {"scheme first", "http://u/x", {{"http_proxy", "first:1"}, {"all_proxy", "second:2"}}, true, "first", 1},
      {"no_proxy is not used", "http://u/x", {{"http_proxy", "p:1"}, {"no_proxy", "u"}}, true, "p", 1},
      {"account without host", "http://u/x", {{"http_proxy", "http://user@/"}}, false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with values that no row expects, so a search that finds nothing must reset them to an
    // empty host and port 0.
    AnsiString host = "stale";
    int port = -1;
    const bool found = vn::net::GetSystemProxy(c.url, host, port, [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      // A null pointer stands for an unset variable, as with getenv. The returned text belongs to
      // the row's map, which outlives the call.
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
    // No expected host contains "user", so finding it would mean that the account from the URL had
    // leaked into the host.
    EXPECT_EQ(host.find("user"), AnsiString::npos);
  }
}

}  // namespace
