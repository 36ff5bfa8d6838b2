#include "promvista/utils/Path.h"

#include "promvista/utils/ServerData.h"
#include "runtime/config/Config.h"

namespace ovrilla {
namespace {
std::string& baseOverride() {
  static std::string base;
  return base;
}
}  // namespace

std::string Path::base() {
  std::string b = baseOverride().empty() ? rt::config::Config::current().promvistaBase : baseOverride();
  if (b.empty() || b.back() != '/') b.push_back('/');
  return b;
}

std::string Path::url(std::string_view route, const rt::net::Fields& fields) {
  // The route is one of the client's own constants; only the values come
  // from outside.
  std::string address = base() + "index.php?r=" + std::string(route);
  return fields.empty() ? address : rt::net::withQuery(address, fields);
}

std::string Path::icon(std::string_view name) {
  if (!isPlainFileName(name)) return {};
  return base() + "images/uploads/" + rt::net::urlEncode(name);
}

void Path::setBaseForTests(std::string base) { baseOverride() = std::move(base); }

}  // namespace ovrilla
