#pragma once
// Building addresses and form bodies from outside input. Every value is
// percent-encoded (RFC 3986 unreserved characters stay as they are), so a
// game title or identifier can never change the shape of a request.
//
//   rt::net::withQuery(base + "/consent.php", {{"application_id", id}, {"os", "AND"}})
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::net {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte except A-Z a-z 0-9 - . _ ~
std::string urlEncode(std::string_view value);
// Reverses urlEncode; "+" reads as a space (form bodies). Malformed escapes stay as written.
std::string urlDecode(std::string_view value);

// name=value pairs joined by "&", names and values encoded.
std::string formEncode(const Fields& fields);

// base followed by "?" (or "&" when base already has a query) and the
// encoded fields; base itself is taken as written.
std::string withQuery(std::string_view base, const Fields& fields);

// The scheme of an address in lower case ("https"), empty when there is none.
std::string schemeOf(std::string_view url);

// The host of an address, lower case, without user, port or (for IPv6) with
// its brackets: "[::1]"; empty when the address has none.
std::string hostOf(std::string_view url);
// True for this machine: localhost, 127.0.0.0/8 and [::1].
bool isLoopbackHost(std::string_view host);

// An address as libcurl's URL parser reads it: scheme and host in lower case
// (an IPv6 host in brackets), the query and fragment without their marks.
struct ParsedUrl {
  std::string scheme, host, query, fragment;
  bool credentials = false;
  bool operator==(const ParsedUrl&) const = default;
};
// None when libcurl cannot read it as an absolute address. A plain address
// is read by parsePlainUrl, any other by libcurl.
std::optional<ParsedUrl> parseUrl(std::string_view url);
// A plain address read without libcurl, exactly as libcurl reads it:
// http or https, "://", a host name (no label starting with a digit) or a
// plainly written dotted quad, a decimal port, no user or password, and only
// printable ASCII without blanks. None for any other address.
std::optional<ParsedUrl> parsePlainUrl(std::string_view url);
// libcurl's own reading (loads libcurl); none when it is missing.
std::optional<ParsedUrl> parseUrlByLibcurl(std::string_view url);

// The one rule for every request the game makes: HTTPS anywhere, plain HTTP
// only to this machine; `thisMachineOnly` (headless runs) allows nothing but
// this machine. Empty when the address may be fetched, else why not.
std::string refusalFor(std::string_view url, bool thisMachineOnly);
// The rule for a redirect: the target must pass refusalFor, and a secure
// request never moves to plain HTTP, not even on this machine.
std::string redirectRefusal(std::string_view from, std::string_view to, bool thisMachineOnly);

// The address with any user name and password removed.
std::string withoutCredentials(std::string_view url);

// True for field names such as "password", "api_key", "secret", "token".
bool looksSecret(std::string_view name);

// The address as logs show it: no credentials, and the values of query
// fields whose names look secret written as "***".
std::string forLog(std::string_view url);

}  // namespace rt::net
