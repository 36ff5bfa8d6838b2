#pragma once
// A banner's background picture, from the authentication answer's image_h
// (horizontal) or image_v (vertical). A hidden outline of the design size
// (780 x 300 or 300 x 780) gives it that size before the picture arrives.
#include <memory>
#include <string>

#include "promvista/utils/LoadThumb.h"
#include "runtime/display/Container.h"
#include "runtime/json/Json.h"

namespace ovrilla {

class Background : public rt::Container {
 public:
  static std::shared_ptr<Background> create(const std::string& type, const rt::json::Json& answer);

 private:
  std::shared_ptr<rt::Container> holder_;
  LoadThumb loader_;
};

}  // namespace ovrilla
