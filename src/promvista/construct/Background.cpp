/*
 * Builds the picture behind a banner: create() takes the file name from the answer, turns it into
 * an address and starts the load, and the object can be placed and sized before the picture
 * arrives.
 */
#include "promvista/construct/Background.h"

#include "promvista/PromVista.h"
#include "promvista/utils/Path.h"
#include "runtime/display/Shape.h"

namespace ovrilla {

std::shared_ptr<Background> Background::create(const std::string& type, const rt::json::Json& answer) {
  auto bg = std::make_shared<Background>();
  const bool horizontal = type == "horizontal";
  bg->name = horizontal ? "backgroundH" : "backgroundV";
  auto outline = std::make_shared<rt::Shape>();
  outline->graphics().lineStyle(1, 0x000000);
  outline->graphics().drawRect(0, 0, horizontal ? 780 : 300, horizontal ? 300 : 780);
  outline->setVisible(false);
  bg->addChild(outline);
  bg->holder_ = std::make_shared<rt::Container>();
  bg->holder_->mouseEnabled = false;
  bg->holder_->mouseChildren = false;
  bg->addChild(bg->holder_);
  const char* field = horizontal ? "image_h" : "image_v";
  std::string file;
  if (auto it = answer.find(field); it != answer.end() && it->is_string()) file = it->get<std::string>();
  std::string address = Path::icon(file);
  // A missing name and a refused one both end here with the outline alone; only the refused one is
  // logged.
  if (address.empty()) {
    if (!file.empty()) PromVista::debugLog(std::string("refused the banner background ") + field + ": no plain file name");
    return bg;
  }
  bg->loader_.load(address, bg->holder_, true, horizontal);
  return bg;
}

}  // namespace ovrilla
