#pragma once
// The loaded form of one SVG file of our art: a tree of groups, shapes (every
// basic shape is turned into path commands at load time) and uses, plus the
// gradients and clip paths they refer to by id. Presentation properties are
// kept as written on each element; the renderer resolves inheritance, so a
// <use> hands its own properties down to what it shows.
//
//   rt::svg::Document doc = rt::svg::parse(text, "art/tent.svg");
//   rt::Rect r = rt::svg::bounds(doc, "flap");
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Geometry.h"

namespace rt::svg {

// A file that cannot be read. what() is "FILE:LINE: what is wrong".
class SvgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PathCommand {
  enum class Op : unsigned char { Move, Line, Curve, Close };
  Op op = Op::Move;
  Point pts[3];  // Move/Line use pts[0]; Curve uses all three; Close none
};
using PathData = std::vector<PathCommand>;

struct Color {
  double r = 0, g = 0, b = 0;  // 0..1
  bool operator==(const Color&) const = default;
};

struct Paint {
  enum class Type { None, Color, CurrentColor, Url };
  Type type = Type::None;
  Color color;
  std::string url;                   // gradient id for Type::Url
  Type fallback = Type::None;        // used when the url names no gradient
  Color fallbackColor;
};

enum class FillRule { NonZero, EvenOdd };
enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

// Properties as specified on one element; unset means "inherit" for the
// inherited ones and "initial" for opacity, display and clip-path.
struct Properties {
  std::optional<Paint> fill, stroke;
  std::optional<double> fillOpacity, strokeOpacity, strokeWidth, miterLimit, dashOffset;
  std::optional<FillRule> fillRule, clipRule;
  std::optional<LineCap> lineCap;
  std::optional<LineJoin> lineJoin;
  std::optional<std::vector<double>> dashArray;  // empty vector: "none"
  std::optional<bool> visible;
  std::optional<Color> color;
  double opacity = 1;
  bool display = true;
  std::string clipPath;  // id of a clipPath, or empty
};

struct Node {
  enum class Kind { Group, Shape, Use, ClipPath };
  Kind kind = Kind::Group;
  std::string tag;  // element name, for messages
  std::string id;
  int line = 0;
  Matrix transform;
  Properties props;
  PathData path;          // Shape
  std::string href;       // Use: id of what it shows
  double useX = 0, useY = 0;
  bool boxUnits = false;  // ClipPath: clipPathUnits="objectBoundingBox"
  bool inDefs = false;    // never drawn on its own (inside defs or clipPath)
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
};

// A coordinate of a gradient: a number, or a percentage of the box or viewport.
struct Length {
  double value = 0;
  bool percent = false;
};

struct GradientStop {
  double offset = 0;  // 0..1, never below the previous stop's
  Color color;
  double opacity = 1;
};

// A gradient with its href chain already merged in.
struct Gradient {
  enum class Spread { Pad, Reflect, Repeat };
  bool radial = false;
  bool userSpace = false;  // gradientUnits="userSpaceOnUse"
  Matrix transform;
  Spread spread = Spread::Pad;
  Length x1{0}, y1{0}, x2{100, true}, y2{0};   // linear
  Length cx{50, true}, cy{50, true}, r{50, true}, fx{50, true}, fy{50, true};  // radial
  std::vector<GradientStop> stops;
};

struct Document {
  std::string fileName;
  double width = 0, height = 0;  // viewport, in stage points
  Matrix viewTransform;          // viewBox to viewport
  Rect viewBox;                  // user-unit area shown (viewport when there is no viewBox)
  std::unique_ptr<Node> root;
  std::map<std::string, const Node*, std::less<>> ids;
  std::map<std::string, Gradient, std::less<>> gradients;

  const Node* find(std::string_view id) const {
    auto it = ids.find(id);
    return it == ids.end() ? nullptr : it->second;
  }
};

// Reads SVG text. Unknown elements are skipped with their content; broken
// XML, a missing <svg> root or a malformed value of a known attribute throw
// SvgError naming the file, line and attribute.
Document parse(std::string_view text, const std::string& fileName);

}  // namespace rt::svg
