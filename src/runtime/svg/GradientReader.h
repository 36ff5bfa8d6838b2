#pragma once
// Collects <linearGradient> and <radialGradient> elements as written, then
// merges each href chain (stops and unset attributes come from the gradient
// referred to) into finished Gradients.
#include <pugixml.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/svg/Document.h"

namespace rt::svg {

class GradientReader {
 public:
  // Reads the attribute `name` of `node` with `fn`, reporting bad values.
  using AttrReader =
      std::function<void(pugi::xml_node node, const char* name, const std::function<void(const char*)>& fn)>;

  void read(pugi::xml_node element, bool radial, int line, const AttrReader& attr);
  // `warn` receives "LINE: message" for broken href chains.
  void resolveInto(std::map<std::string, Gradient, std::less<>>& out,
                   const std::function<void(const std::string&)>& warn) const;

 private:
  struct Raw {
    bool radial = false;
    int line = 0;
    std::string href;
    std::optional<bool> userSpace;
    std::optional<Matrix> transform;
    std::optional<Gradient::Spread> spread;
    std::optional<Length> x1, y1, x2, y2, cx, cy, r, fx, fy;
    std::optional<std::vector<GradientStop>> stops;
  };
  std::map<std::string, Raw> raw_;
};

}  // namespace rt::svg
