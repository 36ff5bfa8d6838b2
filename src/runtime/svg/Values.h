#pragma once
// Readers of the small value languages inside SVG attributes: numbers and
// lengths, number lists, path data, transform lists, colours and paints.
// Each throws ValueError with a short description of what is wrong; the
// parser adds the file, line and attribute.
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "runtime/svg/Document.h"

namespace rt::svg {

class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Walks a value text: numbers in every compact form ("1.5.5", "-1-2", "1e-3").
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}
  void skipSpace();
  void skipCommaSpace();  // optional whitespace, one optional comma, whitespace
  bool atEnd() const { return i_ >= s_.size(); }
  char peek() const { return atEnd() ? '\0' : s_[i_]; }
  void advance() { ++i_; }
  size_t pos() const { return i_; }
  bool startsNumber() const;
  double number();  // throws when no number starts here
  bool flag();      // an arc flag: a single '0' or '1'
  std::string_view rest() const { return s_.substr(i_); }
  [[noreturn]] void fail(std::string_view what) const;

 private:
  std::string_view s_;
  size_t i_ = 0;
};

std::string_view trim(std::string_view s);

// A whole attribute that must be one number (no unit).
double parseNumber(std::string_view s);
// A length with an optional unit; a percentage is returned as is with
// percent set, so the caller picks its reference.
Length parseLength(std::string_view s);
// Resolve a length against a reference size (for percentages).
inline double resolve(const Length& l, double reference) {
  return l.percent ? l.value / 100.0 * reference : l.value;
}
std::vector<double> parseNumberList(std::string_view s);

PathData parsePath(std::string_view d);
Matrix parseTransform(std::string_view s);
Color parseColor(std::string_view s);
std::optional<Color> namedColor(std::string_view lowerName);
Paint parsePaint(std::string_view s);

// Path building shared by the path reader and the basic shapes.
class PathBuilder {
 public:
  void moveTo(Point p);
  void lineTo(Point p);
  void curveTo(Point c1, Point c2, Point p);
  // The endpoint form of an elliptical arc from the current point.
  void arcTo(double rx, double ry, double xAxisDeg, bool large, bool sweep, Point p);
  void close();
  Point current() const { return cur_; }
  PathData take() { return std::move(path_); }

 private:
  PathData path_;
  Point cur_, start_;
};

}  // namespace rt::svg
