/*
 * Turns a placed art clip into the host of a banner. Coming on the stage leads to onStage(), which
 * registers the widget and calls place() at once or on the next frame event. place() measures the
 * clip the first time, scales the design numbers to that size and passes the result to
 * PromVista::show. Leaving the stage hides the banner through PromVista, whose state is
 * class-wide.
 */
#include "promvista/banner/Promvista.h"

#include <cmath>

#include "promvista/PromVista.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/SymbolFactory.h"

namespace ovrilla::banner {
namespace {
// Weak entries do not keep widgets alive: for a dead one getInstance() returns null, and a new
// widget under the same holder name replaces the former.
std::map<std::string, std::weak_ptr<Promvista>>& registry() {
  static std::map<std::string, std::weak_ptr<Promvista>> r;
  return r;
}
}  // namespace

double Promvista::designValue(const std::string& name) {
  static const std::map<std::string, double> values = {
      {"v_b_w", 300}, {"v_b_h", 780}, {"v_c_x", 18}, {"v_c_y", 28}, {"v_c_w", 264}, {"v_c_h", 742}, {"v_t_s", 242},
      {"h_b_w", 780}, {"h_b_h", 300}, {"h_c_x", 20}, {"h_c_y", 20}, {"h_c_w", 742}, {"h_c_h", 264}, {"h_t_s", 242}};
  auto it = values.find(name);
  return it == values.end() ? 0 : it->second;
}

void Promvista::registerSymbol() { rt::SymbolFactory::instance().registerClass<Promvista>(SYMBOL); }

void Promvista::hide() {
  rt::guard("promvista widget", [] { PromVista::hide(); });
}

std::shared_ptr<Promvista> Promvista::getInstance(const rt::Container& holder) {
  auto it = registry().find(holder.name);
  return it == registry().end() ? nullptr : it->second.lock();
}

Promvista::Promvista() {
  on(rt::events::ADDED_TO_STAGE, [this](rt::Event& e) {
    if (e.target() == this) onStage();
  });
  on(rt::events::REMOVED_FROM_STAGE, [this](rt::Event& e) {
    if (e.target() == this) hide();
  });
}

void Promvista::onStage() {
  if (parent()) registry()[parent()->name] = std::static_pointer_cast<Promvista>(self());
  if (getChildByName("promvista_btn")) {
    place();
    return;
  }
  // The timeline makes the button with the clip's first frame, after the
  // clip has come on the stage.
  auto once = std::make_shared<rt::Listener>();
  *once = on(rt::events::ENTER_FRAME, [this, once](rt::Event&) {
    // Removed before placing, so that placing is tried only once even if place() throws.
    removeEventListener(rt::events::ENTER_FRAME, *once);
    rt::guard("promvista widget", [this] { place(); });
  });
}

void Promvista::show() { place(); }

void Promvista::place() {
  auto btn = getChildByName("promvista_btn");
  if (!btn) {
    rt::log("[promvista] the widget has no promvista_btn");
    return;
  }
  // The placed size, scale included, measured once: the widget then stands
  // at scale 1 with its button stretched to that size.
  if (!measured_) {
    // Read before the scale is reset and before the banner becomes a child, as both would change
    // the measure.
    w_ = width();
    h_ = height();
    measured_ = true;
    setScaleX(1);
    setScaleY(1);
  }
  btn->setWidth(w_);
  btn->setHeight(h_);
  btn->setVisible(false);
  const std::string type = w_ > h_ ? "horizontal" : "vertical";
  const std::string p = type.substr(0, 1);
  // A 390 x 150 widget is horizontal with both ratios 0.5: the content area becomes 371 x 132 at
  // (10, 10) and the tile size 121. Equal sides count as vertical.
  const double rx = btn->width() / designValue(p + "_b_w");
  const double ry = btn->height() / designValue(p + "_b_h");
  PromVista::show(type, 0, 0, w_, h_, std::static_pointer_cast<rt::Container>(self()),
                  std::floor(designValue(p + "_c_x") * rx), std::floor(designValue(p + "_c_y") * ry),
                  std::floor(designValue(p + "_c_w") * rx), std::floor(designValue(p + "_c_h") * ry),
                  std::floor(designValue(p + "_t_s") * ry));
}

void Promvista::setWidgetVisible(bool v) {
  rt::log(std::string("[promvista] set visible ") + (v ? "true" : "false"));
  setVisible(v);
}

rt::Value Promvista::getProperty(const std::string& n) const {
  if (n == "visible") return visible();
  return MovieClip::getProperty(n);
}

bool Promvista::setProperty(const std::string& n, const rt::Value& v) {
  // Generic writes to "visible" take the logged setter; they only show or hide the clip and do not
  // remove the banner.
  if (n == "visible") {
    setWidgetVisible(v.toBool());
    return true;
  }
  return MovieClip::setProperty(n, v);
}

}  // namespace ovrilla::banner
