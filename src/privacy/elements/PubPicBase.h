#pragma once
// The pictures the consent popups know by name. Bitmaps are made once, from
// the art symbols of the consent art, and shared by every picture that shows
// them; vector backgrounds are a new clip for every request. Without the art
// (a library that lacks the symbol) a plain drawing of the same size and
// colour stands in, so a popup never goes blank.
//
//   rt::ImagePtr face = PubPicBase::INS().getPic("BmpBtnHoney");
//   auto bg = PubPicBase::INS().getVec("VecBgBlue");   // nullptr for other names
#include <map>
#include <memory>
#include <string>

#include "runtime/core/Image.h"
#include "runtime/display/Container.h"

namespace ovrilla {

class PubPicBase {
 public:
  static PubPicBase& INS();

  // The shared bitmap of that name, or nullptr for a name the library lacks.
  rt::ImagePtr getPic(const std::string& name);
  // A new clip of that vector art, or nullptr for a name the library lacks.
  std::shared_ptr<rt::Container> getVec(const std::string& name);

  // Forgets the bitmaps made so far (tests that change the art).
  void reset() { pics_.clear(); }

 private:
  std::map<std::string, rt::ImagePtr> pics_;
};

}  // namespace ovrilla
