#pragma once
// Addresses of the promotion service. Every address is built here, with the
// values percent-encoded, so nothing read from the device or from an answer
// can change the shape of a request.
//
//   auto address = Path::url("campaign/view", {{"key", key}, {"installed_games", list}});
#include <string>
#include <string_view>

#include "runtime/net/Url.h"

namespace ovrilla {

class Path {
 public:
  // The service's base address (always ends with "/").
  static std::string base();
  // base + "index.php?r=" + route, then "&name=value" for each field.
  static std::string url(std::string_view route, const rt::net::Fields& fields = {});
  // base + "images/uploads/" + the picture's file name (encoded); empty when
  // the name is no plain file name.
  static std::string icon(std::string_view name);
  // Replaces the configured base (tests).
  static void setBaseForTests(std::string base);
};

}  // namespace ovrilla
