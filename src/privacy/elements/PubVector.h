#pragma once
// A vector art element ("vec_..."): one art clip of the picture library.
//
//   vec_bg:{ defPic:'VecBgBlue', width:'900', height:'560' }
//
// Properties: defPic (write), color (write, as for pictures), width and
// height (the art's; reading them without art fails; a written size is kept
// and applied to every art shown), scale (write), mc (read, the art).
#include <optional>

#include "privacy/elements/PubEf.h"

namespace ovrilla {

class PubVector : public PubEf {
 public:
  std::shared_ptr<rt::Container> mc;

  void setArt(const std::string& name);

  std::optional<rt::Value> readProperty(const std::string& name) override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;

 private:
  void applySize();
  std::optional<double> width_, height_;
};

}  // namespace ovrilla
