// Helpers the two stores share: integers as text and pictures decoded later.
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "gallery/IStorageManager.h"
#include "runtime/codec/Picture.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"

namespace ovrilla {

// An empty list gives an empty text, which the file store reads back as nothing.
std::string joinInts(const std::vector<int32_t>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(list[i]);
  }
  return out;
}

int32_t numberToInt32(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod keeps the sign, so a negative rest is lifted into the unsigned range first; casting a
  // negative double to uint32_t is undefined. -1.5 is cut to -1, becomes 4294967295 and ends as
  // -1; 3000000000 ends as -1294967296.
  double wrapped = std::fmod(std::trunc(value), 4294967296.0);
  if (wrapped < 0) wrapped += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

int32_t textToInt32(const std::string& text) {
  static constexpr const char* kBlanks = " \t\n\r\f\v";
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return 0;
  size_t last = text.find_last_not_of(kBlanks);
  std::string body = text.substr(first, last - first + 1);
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(body.c_str(), &end);
  // The whole body must be used up, or "12px" would read as 12. "inf" and "nan" pass here and
  // become 0 in numberToInt32.
  if (end != body.c_str() + body.size()) return 0;
  return numberToInt32(value);
}

void decodeLater(std::vector<uint8_t> bytes, PictureLoaded onLoaded, const std::string& prefix) {
  // The lambda owns bytes, callback and prefix, because the caller's arguments are gone when the
  // timer fires.
  rt::Loop::current().setTimeout(0, [bytes = std::move(bytes), fn = std::move(onLoaded), prefix] {
    std::string why;
    auto image = rt::codec::decodePicture(bytes, &why);
    if (!image) {
      rt::log(prefix + " does not decode: " + why);
      return;
    }
    if (fn) rt::guard("stored picture loaded", [&] { fn(std::make_shared<rt::Image>(std::move(*image))); });
  });
}

}  // namespace ovrilla
