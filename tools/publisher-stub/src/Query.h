#pragma once
// Reading query strings and form bodies the way the game's requests write them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace stub {

// Name/value pairs in the order they were sent; a name may repeat.
using Params = std::vector<std::pair<std::string, std::string>>;

// Decodes %XX escapes (a broken escape is kept as written) and, when asked,
// '+' as a space, as form bodies and query strings do.
std::string percentDecode(std::string_view text, bool plusIsSpace = true);

// "a=1&b=&c" -> (a,1) (b,) (c,). Empty pieces ("?&a=1") are skipped.
Params parseQuery(std::string_view text);

// The first value sent under name, or nullptr.
const std::string* findParam(const Params& params, std::string_view name);

// An object in sending order; a name sent more than once maps to an array.
nlohmann::ordered_json paramsToJson(const Params& params);

}  // namespace stub
