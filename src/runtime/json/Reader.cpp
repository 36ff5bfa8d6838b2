/*
 * Looks up members of a parsed JSON value and converts them, falling back to the caller's default.
 * The typed getters share one pattern: member finds the value or gives null, the getter takes the
 * types it can convert, and complain logs the rest. child and items hand out readers that point
 * into the same document and carry a longer path, so a fault deep inside is logged with its full
 * place. The document must therefore stay alive and unchanged while they are in use.
 */
#include "runtime/json/Reader.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>

#include "runtime/core/Log.h"

namespace rt::json {

Reader::Reader(const Json& value, std::string component, std::string path)
    : Reader(&value, std::move(component), std::move(path), false) {}

Reader::Reader(const Json* value, std::string component, std::string path, bool quiet)
    : value_(value), component_(std::move(component)), path_(std::move(path)), quiet_(quiet) {}

std::string Reader::memberPath(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

const Json* Reader::member(std::string_view key) const {
  // A null value_, as held by the reader that child returns for a missing member, acts like an
  // object without members.
  if (!value_ || !value_->is_object()) return nullptr;
  auto it = value_->find(key);
  return it == value_->end() ? nullptr : &*it;
}

// A member holding JSON null counts as present here, though the typed getters refuse it.
bool Reader::has(std::string_view key) const { return member(key) != nullptr; }

void Reader::complain(std::string_view key, const char* expected, const Json* found) const {
  if (quiet_) return;
  std::string line = component_ + " answer member '" + memberPath(key) + "' ";
  if (!found)
    line += "is missing";
  else
    line += std::string("should be ") + expected + " but is " + found->type_name();
  rt::log(line);
}

std::string Reader::text(std::string_view key, std::string_view fallback) const {
  const Json* m = member(key);
  if (m && m->is_string()) return m->get<std::string>();
  complain(key, "text", m);
  return std::string(fallback);
}

namespace {

bool textToReal(const std::string& s, double& out) {
  // strtod would skip leading white space, so it is refused here; trailing characters are caught
  // below, where end must reach the last byte.
  if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return false;
  // strtod reports a range error through errno but does not clear it on success, so an older value
  // has to go first.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool toWhole(double v, int64_t& out) {
  // 2^63 is exactly representable; anything at or past it would overflow.
  if (!std::isfinite(v) || v != std::floor(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
    return false;
  out = static_cast<int64_t>(v);
  return true;
}

}  // namespace

int64_t Reader::integer(std::string_view key, int64_t fallback) const {
  const Json* m = member(key);
  if (m) {
    if (m->is_number_integer()) {
      // The result type ends at INT64_MAX: 9223372036854775807 is returned, 9223372036854775808
      // gives the default.
      if (m->is_number_unsigned() && m->get<uint64_t>() > uint64_t(INT64_MAX)) {
        complain(key, "a whole number in range", m);
        return fallback;
      }
      return m->get<int64_t>();
    }
    int64_t whole;
    double v;
    // Together with the next line this accepts 7.0 and "7" as 7, while toWhole refuses 7.5.
    if (m->is_number_float() && toWhole(m->get<double>(), whole)) return whole;
    if (m->is_string() && textToReal(m->get<std::string>(), v) && toWhole(v, whole)) return whole;
  }
  complain(key, "a whole number", m);
  return fallback;
}

double Reader::real(std::string_view key, double fallback) const {
  const Json* m = member(key);
  if (m) {
    if (m->is_number()) return m->get<double>();
    double v;
    if (m->is_string() && textToReal(m->get<std::string>(), v)) return v;
  }
  complain(key, "a number", m);
  return fallback;
}

bool Reader::boolean(std::string_view key, bool fallback) const {
  const Json* m = member(key);
  if (m && m->is_boolean()) return m->get<bool>();
  complain(key, "true or false", m);
  return fallback;
}

Reader Reader::child(std::string_view key) const {
  const Json* m = member(key);
  if (m && m->is_object()) return Reader(m, component_, memberPath(key), quiet_);
  complain(key, "an object", m);
  // Quiet, because the fault was logged just above; readers taken from this one are quiet too.
  return Reader(nullptr, component_, memberPath(key), true);
}

std::vector<Reader> Reader::items(std::string_view key) const {
  const Json* m = member(key);
  if (!m || !m->is_array()) {
    complain(key, "a list", m);
    return {};
  }
  // A temporary reader on the array supplies the path, so elements are named like games[0] and
  // games[1].
  return Reader(m, component_, memberPath(key), quiet_).elements();
}

std::vector<Reader> Reader::elements() const {
  std::vector<Reader> out;
  if (!value_ || !value_->is_array()) return out;
  out.reserve(value_->size());
  for (size_t i = 0; i < value_->size(); ++i)
    out.push_back(Reader(&(*value_)[i], component_, path_ + "[" + std::to_string(i) + "]", quiet_));
  return out;
}

}  // namespace rt::json
