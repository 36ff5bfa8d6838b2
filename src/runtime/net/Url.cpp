/*
 * Encodes, takes apart and judges web addresses. parseUrl first tries parsePlainUrl, which accepts
 * a narrow set of http and https forms, and passes the rest to libcurl. refusalFor decides from
 * the parsed scheme and host whether a request may go out, and redirectRefusal applies it to the
 * target of a redirect; in both, an empty string means allowed. forLog prepares an address for the
 * log by removing credentials and hiding query values whose names looksSecret picks out. Nothing
 * here keeps state of its own, but an address left to libcurl may load the library.
 */
#include "runtime/net/Url.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "runtime/net/CurlLibrary.h"

namespace rt::net {

namespace {
bool unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string urlEncode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  // unsigned char keeps c >> 4 between 0 and 15 for bytes from 0x80 up; a signed one could index
  // hex below zero.
  for (unsigned char c : value) {
    if (unreserved(c)) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string urlDecode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 && hexValue(value[i + 2]) >= 0) {
      // Two hex digits make one byte: %2F gives 2 * 16 + 15 = 47, a slash. A % without two such
      // digits after it is copied as it stands.
      out += char(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string formEncode(const Fields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += urlEncode(name);
    out += '=';
    out += urlEncode(value);
  }
  return out;
}

std::string withQuery(std::string_view base, const Fields& fields) {
  std::string out(base);
  if (fields.empty()) return out;
  char joint = out.find('?') == std::string::npos ? '?' : '&';
  // A base already ending in ? or & needs no joint: "a?" with x=1 gives "a?x=1", while "a?b=2"
  // gives "a?b=2&x=1".
  if (!out.empty() && (out.back() == '?' || out.back() == '&')) joint = 0;
  if (joint) out += joint;
  out += formEncode(fields);
  return out;
}

std::string schemeOf(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = url[i];
    // A letter must come first; digits, +, - and . may follow. Another character before the colon
    // means there is no scheme, so "/a:b" gives an empty text.
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme += char(std::tolower(c));
  }
  return scheme;
}

std::string withoutCredentials(std::string_view url) {
  auto start = url.find("://");
  if (start == std::string_view::npos) return std::string(url);
  start += 3;
  auto end = url.find_first_of("/?#", start);
  auto authority = url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  // The last @ ends the credentials, so an @ inside a password goes with them: "u:p@q@h" leaves
  // "h".
  auto at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(url);
  return std::string(url.substr(0, start)) + std::string(url.substr(start + at + 1));
}

std::string hostOf(std::string_view url) {
  auto start = url.find("://");
  if (start == std::string_view::npos) return {};
  start += 3;
  auto end = url.find_first_of("/?#", start);
  std::string host(url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  if (!host.empty() && host.front() == '[') {
    // An IPv6 address has colons of its own, so it is cut at the bracket instead: [::1]:8080 gives
    // [::1], the form isLoopbackHost compares with.
    auto close = host.find(']');
    host = close == std::string::npos ? std::string() : host.substr(0, close + 1);
  } else if (auto colon = host.rfind(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return host;
}

// The comparison is case-sensitive, so the host has to come in lower case, as hostOf and parseUrl
// return it.
bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 written as a dotted quad, nothing after it.
  if (host.substr(0, 4) != "127.") return false;
  int parts = 2, digits = 0;  // "127" and the part being read
  for (char c : host.substr(4)) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 3) {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 4 && digits > 0;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

// A number of 1 to `digits` decimal digits without a leading zero, at most max.
bool plainNumber(std::string_view s, size_t digits, long max) {
  // The length limit also keeps v far from overflow. A leading zero is refused because some
  // readers take 010 as octal 8; a single 0 passes.
  if (s.empty() || s.size() > digits || (s.size() > 1 && s[0] == '0')) return false;
  long v = 0;
  for (char c : s) {
    if (!isDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  return v <= max;
}

// A host name of letters, digits and hyphens in dot-separated labels, none
// of which starts with a digit (libcurl reads numbers in other bases and
// shortened forms as IPv4 addresses), or a dotted quad written plainly.
bool plainHost(std::string_view host) {
  if (host.empty()) return false;
  bool numeric = true;
  int labels = 0;
  size_t start = 0;
  // With <=, a trailing dot yields an empty last label, which is refused: for "a." start reaches
  // 2, the size, and the loop runs once more.
  while (start <= host.size()) {
    size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) dot = host.size();
    std::string_view label = host.substr(start, dot - start);
    if (label.empty() || !std::all_of(label.begin(), label.end(), isHostChar)) return false;
    const bool number = plainNumber(label, 3, 255);
    // Labels such as 0x7f, 256 or 010 are refused here, which leaves their meaning to libcurl.
    if (!number && isDigit(label[0])) return false;
    numeric = numeric && number;
    ++labels;
    start = dot + 1;
  }
  return !numeric || labels == 4;
}

}  // namespace

std::optional<ParsedUrl> parsePlainUrl(std::string_view url) {
  if (url.size() > 4096) return std::nullopt;
  // Bytes from 0x80 up are refused whether char is signed or not: as negative values they are
  // below the space, as positive ones above 0x7f.
  for (char c : url)
    if (c <= ' ' || c >= 0x7f) return std::nullopt;
  const size_t marks = url.find("://");
  if (marks == std::string_view::npos) return std::nullopt;
  std::string scheme = schemeOf(url.substr(0, marks + 1));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  const size_t hostStart = marks + 3;
  const size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
  // An authority with a user name fails the checks below, since @ is neither a host character nor
  // a digit of a port. A bracketed IPv6 host fails on its colons. Both are left to libcurl.
  std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
  std::string_view host = authority;
  if (const size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    if (!plainNumber(authority.substr(colon + 1), 5, 65535)) return std::nullopt;
  }
  if (!plainHost(host)) return std::nullopt;
  ParsedUrl p;
  p.scheme = scheme;
  p.host.assign(host);
  std::transform(p.host.begin(), p.host.end(), p.host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const size_t hash = url.find('#', hostEnd);
  // The search stops at the #, since a ? inside a fragment starts no query: /x?a=1#f?g has the
  // query a=1 and the fragment f?g.
  const size_t question = url.substr(0, hash).find('?', hostEnd);
  if (hash != std::string_view::npos) p.fragment.assign(url.substr(hash + 1));
  if (question != std::string_view::npos)
    p.query.assign(url.substr(question + 1, (hash == std::string_view::npos ? url.size() : hash) - question - 1));
  return p;
}

std::optional<ParsedUrl> parseUrl(std::string_view url) {
  // Most addresses are plain: read without loading libcurl.
  if (auto plain = parsePlainUrl(url)) return plain;
  return parseUrlByLibcurl(url);
}

std::optional<ParsedUrl> parseUrlByLibcurl(std::string_view url) {
  const CurlApi* curl = curlApi();
  if (!curl) return std::nullopt;  // logged; no request can go out either
  std::unique_ptr<CURLU, decltype(curl->url_cleanup)> handle(curl->url(), curl->url_cleanup);
  // c_str() below ends at the first zero byte, so an address holding one would be judged by its
  // front part alone; it is refused instead.
  if (!handle || url.find('\0') != std::string_view::npos) return std::nullopt;
  if (curl->url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto part = [&](CURLUPart which) -> std::optional<std::string> {
    char* value = nullptr;
    if (curl->url_get(handle.get(), which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
    std::string out(value);
    // The text was allocated by libcurl, so it goes back through libcurl's own free once it is
    // copied.
    curl->free(value);
    return out;
  };
  ParsedUrl p;
  p.scheme = part(CURLUPART_SCHEME).value_or("");
  p.host = part(CURLUPART_HOST).value_or("");
  p.query = part(CURLUPART_QUERY).value_or("");
  p.fragment = part(CURLUPART_FRAGMENT).value_or("");
  p.credentials = part(CURLUPART_USER).has_value() || part(CURLUPART_PASSWORD).has_value();
  if (p.scheme.empty() || p.host.empty()) return std::nullopt;
  for (std::string* s : {&p.scheme, &p.host})
    std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return p;
}

std::string refusalFor(std::string_view url, bool thisMachineOnly) {
  auto p = parseUrl(url);
  if (!p || (p->scheme != "http" && p->scheme != "https")) return "not a web address";
  const bool here = isLoopbackHost(p->host);
  if (thisMachineOnly && !here) return "headless runs reach only this machine";
  if (p->scheme == "http" && !here) return "plain HTTP only to this machine";
  return {};
}

std::string redirectRefusal(std::string_view from, std::string_view to, bool thisMachineOnly) {
  std::string why = refusalFor(to, thisMachineOnly);
  if (!why.empty()) return "redirect to " + forLog(to) + " refused: " + why;
  // refusalFor has already turned away plain http to other hosts, so what is left to catch is
  // https redirected to http on this machine.
  auto a = parseUrl(from), b = parseUrl(to);
  if (a && b && a->scheme == "https" && b->scheme == "http")
    return "redirect to " + forLog(to) + " refused: a secure request never moves to plain HTTP";
  return {};
}

bool looksSecret(std::string_view name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* word : {"secret", "password", "passwd", "token", "apikey", "api_key", "private"})
    if (n.find(word) != std::string::npos) return true;
  // Short words count only as whole words of the name: "gameKey", "app-key",
  // "session_id" and "sig" are secret, "monkey" and "keyboard" are not.
  std::string word;
  auto isSecretWord = [](const std::string& w) {
    for (const char* s : {"key", "pass", "pwd", "auth", "sig", "signature", "session"})
      if (w == s) return true;
    return false;
  };
  // Runs one step past the end with c = 0, which acts as a separator and so tests the last word.
  // In "gameKey" the K after a lower-case e closes "game", and the extra step then finds "key".
  for (size_t i = 0; i <= name.size(); ++i) {
    const unsigned char c = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
    const bool camel = std::isupper(c) && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]));
    if (!std::isalnum(c) || camel) {
      if (isSecretWord(word)) return true;
      word.clear();
    }
    if (std::isalnum(c)) word += char(std::tolower(c));
  }
  return false;
}

std::string forLog(std::string_view url) {
  std::string clean = withoutCredentials(url);
  auto q = clean.find('?');
  if (q == std::string::npos) return clean;
  auto hash = clean.find('#', q);
  std::string out = clean.substr(0, q + 1);
  std::string query = clean.substr(q + 1, hash == std::string::npos ? std::string::npos : hash - q - 1);
  size_t start = 0;
  while (start <= query.size()) {
    size_t amp = query.find('&', start);
    if (amp == std::string::npos) amp = query.size();
    std::string part = query.substr(start, amp - start);
    auto eq = part.find('=');
    // The name is decoded for the test only, so "%74oken=1" is recognised as token and written as
    // "%74oken=***".
    if (eq != std::string::npos && looksSecret(urlDecode(part.substr(0, eq)))) part = part.substr(0, eq + 1) + "***";
    out += part;
    if (amp < query.size()) out += '&';
    start = amp + 1;
  }
  if (hash != std::string::npos) out += clean.substr(hash);
  return out;
}

}  // namespace rt::net
