/*
 * Draws centred text and builds buttons from it with cairo. A label measures its text once, when
 * made, and draws with the same font settings, so its bounds and its drawing agree.
 */
#include "extensions/ui/PanelParts.h"

namespace rt::ext {
namespace {

void selectFont(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

}  // namespace

LabelArt::LabelArt(std::string text, double size, uint32_t rgb, bool bold)
    : text_(std::move(text)), size_(size), rgb_(rgb), bold_(bold) {
  // Text can only be measured through a cairo context, so a one-pixel surface serves as scratch;
  // nothing is drawn on it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  selectFont(cr, size_, bold_);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text_.c_str(), &e);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  bounds_ = {-e.width / 2, -e.height / 2, e.width, e.height};
}

void LabelArt::draw(cairo_t* cr) const {
  cairo_save(cr);
  selectFont(cr, size_, bold_);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text_.c_str(), &e);
  cairo_set_source_rgb(cr, ((rgb_ >> 16) & 255) / 255.0, ((rgb_ >> 8) & 255) / 255.0, (rgb_ & 255) / 255.0);
  // Cairo starts text from a pen point on the baseline, not from a corner. Taking off the bearings
  // puts the inked box exactly on bounds_: with an x bearing of 2 and a width of 40 the pen starts
  // at -22 and the ink at -20.
  cairo_move_to(cr, -e.x_bearing - e.width / 2, -e.y_bearing - e.height / 2);
  cairo_show_text(cr, text_.c_str());
  cairo_restore(cr);
}

std::shared_ptr<rt::Shape> makeLabel(const std::string& text, double size, uint32_t rgb) {
  auto shape = std::make_shared<rt::Shape>(std::make_shared<LabelArt>(text, size, rgb));
  shape->mouseEnabled = false;
  return shape;
}

std::shared_ptr<rt::Container> makeButton(const std::string& name, const std::string& label, double width,
                                          double height, uint32_t fillRgb) {
  auto button = std::make_shared<rt::Container>();
  button->name = name;
  button->buttonMode = true;
  // Clicks then arrive at the button itself, not at its background shape.
  button->mouseChildren = false;
  auto back = std::make_shared<rt::Shape>();
  auto& g = back->graphics();
  g.lineStyle(3, 0xFFFFFF);
  g.beginFill(fillRgb);
  g.drawRoundRect(-width / 2, -height / 2, width, height, height / 2);
  g.endFill();
  button->addChild(back);
  auto text = makeLabel(label, height * 0.45, 0xFFFFFF);
  text->name = "label";
  button->addChild(text);
  return button;
}

std::string labelText(const rt::DisplayObject& object) {
  auto* shape = dynamic_cast<const rt::Shape*>(&object);
  if (!shape) return "";
  auto art = std::dynamic_pointer_cast<const LabelArt>(shape->art());
  return art ? art->text() : "";
}

}  // namespace rt::ext
