#pragma once
// The banner widget: an art clip ("Promvista") that reserves a banner area on
// a screen. When it comes on the stage it measures its placed size with its
// button promvista_btn (then hidden), draws the banner there through
// PromVista::show and registers itself under its holder's name; leaving the
// stage removes the banner.
#include <map>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"

namespace ovrilla::banner {

class Promvista : public rt::MovieClip {
 public:
  static constexpr const char* SYMBOL = "Promvista";
  // Design sizes, looked up by the type's first letter ("h" or "v").
  static double designValue(const std::string& name);

  // Makes every instance of the "Promvista" symbol a widget.
  static void registerSymbol();
  // Calls PromVista::hide(), errors ignored.
  static void hide();
  // The widget registered under the name of the clip that holds it.
  static std::shared_ptr<Promvista> getInstance(const rt::Container& holder);

  Promvista();
  // Places the banner again.
  void show();
  bool isVisible() const { return visible(); }
  void setWidgetVisible(bool v);

  rt::Value getProperty(const std::string& name) const override;
  bool setProperty(const std::string& name, const rt::Value& v) override;

 private:
  void onStage();
  void place();
  double w_ = 0, h_ = 0;
  bool measured_ = false;
};

}  // namespace ovrilla::banner
