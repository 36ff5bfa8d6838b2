// Any bytes as a server answer: parse, read members the way the game's answer
// readers do, write the document back and read that again. Refusals are
// expected; crashes, exceptions and undefined behaviour are not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/Log.h"
#include "runtime/json/Json.h"
#include "runtime/json/Reader.h"

namespace {

void walk(const rt::json::Reader& r, int depth) {
  if (depth > 8) return;
  for (const char* key : {"success", "master_id", "total", "games", "title", "banners", "moreapps", "ans"}) {
    r.text(key);
    r.integer(key);
    r.real(key);
    r.boolean(key);
  }
  walk(r.child("moreapps"), depth + 1);
  for (const auto& game : r.items("games")) walk(game, depth + 1);
  for (const auto& element : r.elements()) walk(element, depth + 1);
  if (const auto* raw = r.raw(); raw && raw->is_object())
    for (auto it = raw->begin(); it != raw->end(); ++it) {
      r.integer(it.key());
      r.text(it.key());
      if (it->is_object()) walk(r.child(it.key()), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  rt::json::ParseError error;
  auto doc = rt::json::parse(text, "[fuzz]", &error);
  if (!doc) {
    if (error.line < 1 || error.column < 1 || error.offset > size) __builtin_trap();
    return 0;
  }
  walk(rt::json::Reader(*doc, "[fuzz]"), 0);
  // What we write we must be able to read again, unchanged.
  std::string written = rt::json::write(*doc);
  auto again = rt::json::parse(written, "[fuzz]");
  if (!again) __builtin_trap();
  if (rt::json::write(*again) != written) __builtin_trap();
  rt::json::parseObject(text, "[fuzz]");
  return 0;
}
