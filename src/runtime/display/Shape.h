#pragma once
// A vector drawing: art from the library (SVG) and/or drawing commands made
// in code through graphics() (fills, lines, rectangles, circles, curves).
#include <memory>
#include <vector>

#include "runtime/display/Graphic.h"

namespace rt {

// Vector art that can report its bounds and draw itself (an SVG element).
class VectorArt {
 public:
  virtual ~VectorArt() = default;
  virtual Rect bounds() const = 0;
  virtual void draw(cairo_t* cr) const = 0;
  // The same pixels as draw, on a target that is transparent wherever the
  // art reaches (a new raster); some art is drawn there for less work.
  virtual void drawOnClear(cairo_t* cr) const { draw(cr); }
};

class Graphics {
 public:
  void clear();
  void beginFill(uint32_t rgb, double alpha = 1);
  void endFill();
  void lineStyle(double thickness, uint32_t rgb = 0, double alpha = 1);
  void noLine();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double cx, double cy, double x, double y);
  void drawRect(double x, double y, double w, double h);
  void drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH = -1);
  void drawCircle(double x, double y, double r);
  void drawEllipse(double x, double y, double w, double h);

  bool empty() const { return ops_.empty(); }
  Rect bounds() const;
  void paint(cairo_t* cr) const;
  uint64_t version() const { return version_; }

 private:
  struct Op {
    enum Kind { Fill, EndFill, Line, NoLine, Move, LineTo, Curve, RectOp, RoundRect, Ellipse } kind;
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    uint32_t color = 0;
  };
  void add(Op op);
  std::vector<Op> ops_;
  uint64_t version_ = 0;
};

class Shape : public Graphic {
 public:
  Shape() = default;
  explicit Shape(std::shared_ptr<const VectorArt> art) : art_(std::move(art)) {}

  Graphics& graphics() {
    invalidateContent();
    return graphics_;
  }
  void setArt(std::shared_ptr<const VectorArt> art) {
    art_ = std::move(art);
    invalidateContent();
  }
  const std::shared_ptr<const VectorArt>& art() const { return art_; }

  Rect localBounds() const override;
  void paint(cairo_t* cr) const override;

 protected:
  std::shared_ptr<const VectorArt> sharedArt() const override { return graphics_.empty() ? art_ : nullptr; }

 private:
  std::shared_ptr<const VectorArt> art_;
  Graphics graphics_;
};

using ShapePtr = std::shared_ptr<Shape>;

}  // namespace rt
