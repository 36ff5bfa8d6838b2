// Path data: the number scanner and the full path grammar (M L H V C S Q T A Z,
// absolute and relative, implicit repeats), and arcs turned into curves.
#include <charconv>
#include <cmath>
#include <string>

#include "runtime/svg/Values.h"

namespace rt::svg {

namespace {
// Scans SVG path text and builds move, line, cubic and close commands in absolute coordinates from
// it. parsePath() drives: Scanner takes letters, numbers and flags from the text, while
// PathBuilder stores the segments and keeps the current point that relative commands start from.
// Quadratics and arcs become cubics on the way. The builder also serves callers that draw shapes
// without any path text. Text outside the grammar, or a coordinate that overflows, throws
// ValueError.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Two finite numbers can still overflow when a relative offset is added, as 1e308 + 1e308 does.
Point finite(Point p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw ValueError("coordinates out of range");
  return p;
}
}  // namespace

void Scanner::skipSpace() {
  while (!atEnd() && isSpace(s_[i_])) ++i_;
}

void Scanner::skipCommaSpace() {
  skipSpace();
  if (peek() == ',') {
    ++i_;
    skipSpace();
  }
}

// Looks ahead without moving. It demands a digit, so -.5 passes while a lone minus or dot does
// not, and number() can count on finding one.
bool Scanner::startsNumber() const {
  size_t j = i_;
  if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
  if (j < s_.size() && s_[j] == '.') ++j;
  return j < s_.size() && isDigit(s_[j]);
}

void Scanner::fail(std::string_view what) const {
  std::string near(s_.substr(i_, 12));
  throw ValueError(std::string(what) + (atEnd() ? " at end" : " at \"" + near + "\""));
}

double Scanner::number() {
  if (!startsNumber()) fail("expected a number");
  size_t begin = i_;
  // from_chars takes a minus but no plus, so the plus is left out of the range.
  if (s_[i_] == '+') begin = ++i_;
  else if (s_[i_] == '-') ++i_;
  while (!atEnd() && isDigit(s_[i_])) ++i_;
  if (peek() == '.') {
    ++i_;
    while (!atEnd() && isDigit(s_[i_])) ++i_;
  }
  // An exponent only when digits follow, so "1em" stays a number and a unit.
  if (peek() == 'e' || peek() == 'E') {
    size_t j = i_ + 1;
    if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
    if (j < s_.size() && isDigit(s_[j])) {
      i_ = j;
      while (!atEnd() && isDigit(s_[i_])) ++i_;
    }
  }
  double v = 0;
  auto res = std::from_chars(s_.data() + begin, s_.data() + i_, v);
  if (res.ec != std::errc() || !std::isfinite(v)) {
    i_ = begin;
    fail("number out of range");
  }
  return v;
}

// Takes a single character, so packed flags work: 0110 reads as 0, 1 and then the number 10.
bool Scanner::flag() {
  char c = peek();
  if (c != '0' && c != '1') fail("expected an arc flag 0 or 1");
  ++i_;
  return c == '1';
}

void PathBuilder::moveTo(Point p) {
  path_.push_back({PathCommand::Op::Move, {finite(p)}});
  cur_ = start_ = p;
}

void PathBuilder::lineTo(Point p) {
  // Keeps the rule that a path which is not empty begins with a Move.
  if (path_.empty()) moveTo(cur_);
  path_.push_back({PathCommand::Op::Line, {finite(p)}});
  cur_ = p;
}

void PathBuilder::curveTo(Point c1, Point c2, Point p) {
  if (path_.empty()) moveTo(cur_);
  path_.push_back({PathCommand::Op::Curve, {finite(c1), finite(c2), finite(p)}});
  cur_ = p;
}

void PathBuilder::close() {
  if (path_.empty()) return;
  path_.push_back({PathCommand::Op::Close, {}});
  // Later commands go on from the start of the subpath: M10 10 l5 0 z l0 5 ends at 10,15.
  cur_ = start_;
}

void PathBuilder::arcTo(double rx, double ry, double xAxisDeg, bool large, bool sweep, Point p) {
  Point p0 = cur_;
  if (p0 == p) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0) {
    lineTo(p);
    return;
  }
  // Endpoint to centre parametrisation, with out-of-range radii scaled up.
  double phi = xAxisDeg * M_PI / 180.0, cs = std::cos(phi), sn = std::sin(phi);
  double dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
  double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
  // Above 1 the radii cannot span the two points. From 0,0 to 20,0 with radius 5, lambda is 100 /
  // 25 = 4, so both radii double to 10.
  double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    double k = std::sqrt(lambda);
    rx *= k;
    ry *= k;
  }
  double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  double coef = (den == 0 || num <= 0) ? 0 : std::sqrt(num / den);
  // Two centres fit the end points; the sign picks the one that matches both flags.
  if (large == sweep) coef = -coef;
  double cxp = coef * rx * y1 / ry, cyp = -coef * ry * x1 / rx;
  double cx = cs * cxp - sn * cyp + (p0.x + p.x) / 2, cy = sn * cxp + cs * cyp + (p0.y + p.y) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  double t1 = angle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
  double dt = angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
  // atan2 gives the short way round; a full turn is added or taken off when its direction
  // disagrees with sweep.
  if (!sweep && dt > 0) dt -= 2 * M_PI;
  if (sweep && dt < 0) dt += 2 * M_PI;
  // Has to come before n is worked out, since converting a value that is not finite to int is
  // undefined.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(dt)) {
    lineTo(p);
    return;
  }
  // One cubic per quarter turn at most.
  int n = std::max(1, int(std::ceil(std::fabs(dt) / (M_PI / 2) - 1e-9)));
  // For a quarter turn k is 4/3 * tan(22.5 degrees), about 0.5523.
  double step = dt / n, k = 4.0 / 3.0 * std::tan(step / 4);
  double t = t1;
  for (int i = 0; i < n; ++i) {
    double ta = t, tb = t + step;
    // Control points: endpoint plus k times the tangent, in ellipse space.
    double ax = rx * std::cos(ta), ay = ry * std::sin(ta);
    double bx = rx * std::cos(tb), by = ry * std::sin(tb);
    double c1x = ax - k * rx * std::sin(ta), c1y = ay + k * ry * std::cos(ta);
    double c2x = bx + k * rx * std::sin(tb), c2y = by - k * ry * std::cos(tb);
    auto map = [&](double ex, double ey) { return Point{cx + cs * ex - sn * ey, cy + sn * ex + cs * ey}; };
    // The last end is p itself, so rounding does not shift the point the next command starts from.
    Point end = (i == n - 1) ? p : map(bx, by);
    curveTo(map(c1x, c1y), map(c2x, c2y), end);
    t = tb;
  }
}

PathData parsePath(std::string_view d) {
  Scanner sc(d);
  PathBuilder b;
  char cmd = 0;
  Point lastCtrl;  // second control point of the previous C/S, or control of Q/T
  char lastKind = 0;  // 'C' or 'Q' when lastCtrl is meaningful
  sc.skipSpace();
  // Each turn reads one set of arguments. Without a letter the last command repeats, and a
  // repeated moveto draws lines: M0 0 10 0 10 10 is a move and two lines.
  while (!sc.atEnd()) {
    char c = sc.peek();
    bool explicitCmd = std::string_view("MmLlHhVvCcSsQqTtAaZz").find(c) != std::string_view::npos;
    if (explicitCmd) {
      if (cmd == 0 && c != 'M' && c != 'm') sc.fail("path must start with a moveto");
      cmd = c;
      sc.advance();
      sc.skipSpace();
    } else if (!sc.startsNumber() || cmd == 0 || cmd == 'Z' || cmd == 'z') {
      sc.fail(cmd == 0 ? "path must start with a moveto" : "unexpected character");
    }
    if (!explicitCmd && (cmd == 'M')) cmd = 'L';
    if (!explicitCmd && (cmd == 'm')) cmd = 'l';
    bool rel = (cmd >= 'a' && cmd <= 'z');
    Point o = rel ? b.current() : Point{};
    auto pt = [&] {
      double x = sc.number();
      sc.skipCommaSpace();
      double y = sc.number();
      return Point{o.x + x, o.y + y};
    };
    char kind = 0;
    switch (cmd) {
      case 'M': case 'm': b.moveTo(pt()); break;  // a leading "m" is relative to 0,0
      case 'L': case 'l': b.lineTo(pt()); break;
      case 'H': case 'h': b.lineTo({o.x + sc.number(), b.current().y}); break;
      case 'V': case 'v': b.lineTo({b.current().x, o.y + sc.number()}); break;
      case 'C': case 'c': {
        Point c1 = pt(); sc.skipCommaSpace();
        Point c2 = pt(); sc.skipCommaSpace();
        Point p = pt();
        b.curveTo(c1, c2, p);
        lastCtrl = c2;
        kind = 'C';
        break;
      }
      case 'S': case 's': {
        Point cur = b.current();
        // Mirrors the last control point about the current point: at 10,0 a control of 8,5 becomes
        // 12,-5.
        Point c1 = lastKind == 'C' ? Point{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
        Point c2 = pt(); sc.skipCommaSpace();
        Point p = pt();
        b.curveTo(c1, c2, p);
        lastCtrl = c2;
        kind = 'C';
        break;
      }
      case 'Q': case 'q': case 'T': case 't': {
        Point cur = b.current(), q;
        if (cmd == 'Q' || cmd == 'q') {
          q = pt();
          sc.skipCommaSpace();
        } else {
          q = lastKind == 'Q' ? Point{2 * cur.x - lastCtrl.x, 2 * cur.y - lastCtrl.y} : cur;
        }
        Point p = pt();
        // The cubic's controls lie two thirds of the way from each end to q: from 0,0 over 3,3 to
        // 6,0 they are 2,2 and 4,2.
        b.curveTo({cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y)},
                  {p.x + 2.0 / 3 * (q.x - p.x), p.y + 2.0 / 3 * (q.y - p.y)}, p);
        // Keeps the quadratic's own control, as T has to mirror that and not the cubic's.
        lastCtrl = q;
        kind = 'Q';
        break;
      }
      case 'A': case 'a': {
        double rx = sc.number(); sc.skipCommaSpace();
        double ry = sc.number(); sc.skipCommaSpace();
        double rot = sc.number(); sc.skipCommaSpace();
        bool large = sc.flag(); sc.skipCommaSpace();
        bool sweep = sc.flag(); sc.skipCommaSpace();
        b.arcTo(rx, ry, rot, large, sweep, pt());
        break;
      }
      case 'Z': case 'z': b.close(); break;
    }
    // Anything but C, S, Q or T clears this, so an S or T after it starts its control at the
    // current point.
    lastKind = kind;
    if (cmd == 'Z' || cmd == 'z') sc.skipSpace();
    else sc.skipCommaSpace();
  }
  return b.take();
}

}  // namespace rt::svg
