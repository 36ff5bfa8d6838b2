#pragma once
// The few drawn parts the desktop stand-ins put on the stage in place of a
// phone's native screens (the test ad, the rating dialog): a centred text
// label and a labelled button, made of plain shapes.
//
//   auto title = makeLabel("Test ad", 48, 0x202020);
//   auto close = makeButton("close", "X", 64, 64, 0xC03030);
//   close->on(rt::events::CLICK, [](rt::Event&) { ... });
#include <memory>
#include <string>

#include "runtime/display/Container.h"
#include "runtime/display/Shape.h"

namespace rt::ext {

// One line of text drawn centred on its origin.
class LabelArt final : public rt::VectorArt {
 public:
  LabelArt(std::string text, double size, uint32_t rgb, bool bold = true);
  rt::Rect bounds() const override { return bounds_; }
  void draw(cairo_t* cr) const override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  double size_;
  uint32_t rgb_;
  bool bold_;
  rt::Rect bounds_;
};

std::shared_ptr<rt::Shape> makeLabel(const std::string& text, double size, uint32_t rgb);

// A rounded button centred on its origin, named `name`, with its label.
std::shared_ptr<rt::Container> makeButton(const std::string& name, const std::string& label, double width,
                                          double height, uint32_t fillRgb);

// The label text of a shape made by makeLabel ("" for other objects).
std::string labelText(const rt::DisplayObject& object);

}  // namespace rt::ext
