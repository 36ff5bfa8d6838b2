#pragma once
// Typed, forgiving access to the members of a parsed answer. Every getter
// returns the caller's default when the member is missing or has the wrong
// type, and logs which member under which path was at fault, so a malformed
// server answer never stops the game.
//
//   rt::json::Reader r(doc, "[PROMVISTA]");
//   int64_t master = r.integer("master_id", 0);
//   for (auto game : r.child("moreapps").items("games")) game.text("title");
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/json/Json.h"

namespace rt::json {

class Reader {
 public:
  // The reader keeps a pointer to value: value must outlive it.
  Reader(const Json& value, std::string component, std::string path = "");

  bool has(std::string_view key) const;
  bool isObject() const { return value_ && value_->is_object(); }
  bool isArray() const { return value_ && value_->is_array(); }

  // Text members. Numbers and truth values are not converted: wrong type.
  std::string text(std::string_view key, std::string_view fallback = "") const;
  // Whole numbers; a whole-valued real or a text holding only a whole number
  // (servers often quote ids) is accepted.
  int64_t integer(std::string_view key, int64_t fallback = 0) const;
  // Any number; a text holding only a number is accepted.
  double real(std::string_view key, double fallback = 0) const;
  bool boolean(std::string_view key, bool fallback = false) const;

  // A member object; a missing or non-object member gives an empty reader
  // whose getters all return their defaults (and log once, here).
  Reader child(std::string_view key) const;
  // The elements of a member array (empty when missing or not an array).
  std::vector<Reader> items(std::string_view key) const;
  // The elements of this value when it is an array.
  std::vector<Reader> elements() const;

  const Json* raw() const { return value_; }
  const std::string& path() const { return path_; }

 private:
  Reader(const Json* value, std::string component, std::string path, bool quiet);
  const Json* member(std::string_view key) const;
  void complain(std::string_view key, const char* expected, const Json* found) const;
  std::string memberPath(std::string_view key) const;

  const Json* value_;
  std::string component_;
  std::string path_;
  bool quiet_ = false;  // a reader for a missing member: its fault is logged already
};

}  // namespace rt::json
