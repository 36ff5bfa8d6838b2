// From XML text to a Document: the element tree, shapes as paths, gradients
// with their href chains merged, and a log line for every dangling reference.
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "runtime/core/Log.h"
#include "runtime/svg/Document.h"
#include "runtime/svg/GradientReader.h"
#include "runtime/svg/Properties.h"
#include "runtime/svg/Values.h"

namespace rt::svg {

namespace {

// Builds a Document from SVG text by walking the pugixml tree once, then ties up references. The
// viewport is read first, because percentages in shapes and use elements are taken of its size.
// Elements then become Nodes owned by their parents, while gradients go to gradients_ instead of
// the tree. Chains are merged and ids checked only once the whole tree is read, so a reference may
// point forward. Malformed XML and values that fail to parse throw SvgError with file and line,
// which ends the parse.
constexpr int kMaxDepth = 256;

// Drops an svg: prefix, so svg:rect reads as rect; a name with another prefix keeps it and matches
// no known tag.
std::string_view localName(const char* name) {
  std::string_view n(name);
  if (n.substr(0, 4) == "svg:") n.remove_prefix(4);
  return n;
}

// Made for one file and one run(), which moves doc_ out at the end. The text is held as a view and
// has to outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, const std::string& file) : text_(text), file_(file) {
    lineStarts_.push_back(0);
    // Collects the offsets where lines begin, in ascending order as lineAt() needs for its search:
    // the letter a, a newline and bc give 0 and 2.
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') lineStarts_.push_back(i + 1);
  }

  Document run() {
    pugi::xml_document xml;
    // load_buffer works on its own copy, so text_ stays as given and node offsets can be looked up
    // in it.
    auto res = xml.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!res) fail(lineAt(size_t(std::max<ptrdiff_t>(res.offset, 0))), std::string("XML error: ") + res.description());
    pugi::xml_node root = xml.document_element();
    if (!root || localName(root.name()) != "svg")
      fail(root ? lineOf(root) : 1, "the root element is not <svg>");
    doc_.fileName = file_;
    readViewport(root);
    doc_.root = std::make_unique<Node>();
    doc_.root->tag = "svg";
    doc_.root->line = lineOf(root);
    readCommon(root, *doc_.root);
    doc_.root->transform = Matrix{};  // a transform on the root <svg> is not part of our subset
    readChildren(root, *doc_.root, false, 1);
    gradients_.resolveInto(doc_.gradients, [&](const std::string& msg) { log("[SVG] " + file_ + ":" + msg); });
    checkReferences(*doc_.root);
    return std::move(doc_);
  }

 private:
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw SvgError(file_ + ":" + std::to_string(line) + ": " + what);
  }

  int lineAt(size_t offset) const {
    return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin());
  }
  int lineOf(pugi::xml_node n) const { return lineAt(size_t(std::max<ptrdiff_t>(n.offset_debug(), 0))); }
  // The line of an attribute: found by name inside the element's start tag.
  int lineOf(pugi::xml_node n, const char* attr) const {
    size_t from = size_t(std::max<ptrdiff_t>(n.offset_debug(), 0));
    size_t tagEnd = text_.find('>', from);
    std::string_view tag = text_.substr(from, tagEnd == std::string_view::npos ? std::string_view::npos : tagEnd - from);
    size_t len = std::strlen(attr);
    for (size_t p = tag.find(attr); p != std::string_view::npos; p = tag.find(attr, p + 1)) {
      // A match needs white space before it and an equals sign after it, or r would be found
      // inside circle. When none fits, the element's own line is used.
      bool startOk = p > 0 && std::string_view(" \t\r\n").find(tag[p - 1]) != std::string_view::npos;
      size_t q = p + len;
      while (q < tag.size() && std::string_view(" \t\r\n").find(tag[q]) != std::string_view::npos) ++q;
      if (startOk && q < tag.size() && tag[q] == '=') return lineAt(from + p);
    }
    return lineOf(n);
  }

  // Runs one attribute reader, turning its ValueError into a located SvgError.
  template <class F>
  auto attr(pugi::xml_node n, const char* name, F&& read) {
    try {
      // A missing attribute reaches the reader as an empty string. fail() does not return, so the
      // catch branch needs no value.
      return read(n.attribute(name).value());
    } catch (const ValueError& e) {
      fail(lineOf(n, name), "bad value of attribute '" + std::string(name) + "' of <" +
                                std::string(localName(n.name())) + ">: " + e.what());
    }
  }

  double length(pugi::xml_node n, const char* name, double reference, double fallback = 0) {
    if (!n.attribute(name)) return fallback;
    return attr(n, name, [&](const char* v) { return resolve(parseLength(v), reference); });
  }
  double nonNegative(pugi::xml_node n, const char* name, double reference) {
    double v = length(n, name, reference);
    if (v < 0) fail(lineOf(n, name), "negative value of attribute '" + std::string(name) + "'");
    return v;
  }

  void readViewport(pugi::xml_node root) {
    std::optional<Rect> vb;
    if (root.attribute("viewBox")) {
      auto nums = attr(root, "viewBox", [](const char* v) { return parseNumberList(v); });
      if (nums.size() != 4 || nums[2] <= 0 || nums[3] <= 0)
        fail(lineOf(root, "viewBox"), "attribute 'viewBox' needs four numbers with a positive width and height");
      vb = Rect{nums[0], nums[1], nums[2], nums[3]};
    }
    // A missing or percentage size takes that of the viewBox, or 0 when there is none: a width of
    // 100% with a viewBox 64 wide gives 64.
    auto size = [&](const char* name, double fromBox) {
      if (!root.attribute(name)) return fromBox;
      Length l = attr(root, name, [](const char* v) { return parseLength(v); });
      if (l.value < 0) fail(lineOf(root, name), "negative value of attribute '" + std::string(name) + "'");
      return l.percent ? fromBox : l.value;
    };
    doc_.width = size("width", vb ? vb->width : 0);
    doc_.height = size("height", vb ? vb->height : 0);
    doc_.viewBox = vb.value_or(Rect{0, 0, doc_.width, doc_.height});
    if (vb && doc_.width > 0 && doc_.height > 0) {
      double sx = doc_.width / vb->width, sy = doc_.height / vb->height;
      std::string_view par = trim(root.attribute("preserveAspectRatio").value());
      if (par != "none") sx = sy = std::min(sx, sy);  // xMidYMid meet
      // Centres the scaled box and cancels its origin. A 100 by 50 box at 0,0 in a 200 by 200
      // document scales by min(2, 4) = 2, so tx is 0 and ty is (200 - 100) / 2 = 50.
      double tx = (doc_.width - vb->width * sx) / 2 - vb->x * sx;
      double ty = (doc_.height - vb->height * sy) / 2 - vb->y * sy;
      doc_.viewTransform = {sx, 0, 0, sy, tx, ty};
    }
    vpW_ = doc_.viewBox.width;
    vpH_ = doc_.viewBox.height;
    // The normalised diagonal, SVG's reference for lengths that belong to neither axis, such as a
    // circle's radius: 300 by 400 gives about 353.6.
    vpD_ = std::sqrt((vpW_ * vpW_ + vpH_ * vpH_) / 2);
  }

  void readCommon(pugi::xml_node x, Node& n) {
    n.line = lineOf(x);
    n.id = x.attribute("id").value();
    if (x.attribute("transform"))
      n.transform = attr(x, "transform", [](const char* v) { return parseTransform(v); });
    for (pugi::xml_attribute a : x.attributes()) {
      if (!isPresentationProperty(a.name())) continue;
      attr(x, a.name(), [&](const char* v) {
        applyProperty(n.props, a.name(), v);
        return 0;
      });
    }
    // Comes after the attributes, so that a style declaration overrides the attribute of the same
    // name.
    if (x.attribute("style")) attr(x, "style", [&](const char* v) {
        applyStyle(n.props, v);
        return 0;
      });
  }

  void readChildren(pugi::xml_node x, Node& parent, bool inDefs, int depth) {
    // Bounds this recursion and the one in checkReferences(). The root's children are read at
    // depth 1, so 255 containers may nest inside each other and the 256th fails.
    if (depth > kMaxDepth) fail(lineOf(x), "elements nested too deeply");
    for (pugi::xml_node c : x.children()) {
      if (c.type() != pugi::node_element) continue;
      std::string_view tag = localName(c.name());
      if (tag == "linearGradient" || tag == "radialGradient") {
        // A gradient gets no Node: its id goes to gradients_, not to doc_.ids.
        readGradient(c, tag == "radialGradient");
        continue;
      }
      auto n = std::make_unique<Node>();
      n->tag = std::string(tag);
      n->parent = &parent;
      n->inDefs = inDefs;
      bool ok = true;
      if (tag == "g" || tag == "a") {
        n->kind = Node::Kind::Group;
      } else if (tag == "defs") {
        n->kind = Node::Kind::Group;
        // Passed down through readChildren(), so nodes below are marked too, however deep they
        // sit.
        n->inDefs = true;
      } else if (tag == "clipPath") {
        n->kind = Node::Kind::ClipPath;
        n->inDefs = true;
        n->boxUnits = std::string_view(c.attribute("clipPathUnits").value()) == "objectBoundingBox";
      } else if (tag == "use") {
        n->kind = Node::Kind::Use;
        const char* href = c.attribute("href") ? c.attribute("href").value() : c.attribute("xlink:href").value();
        std::string_view h = trim(href);
        // Another kind of href leaves n->href empty, which keeps checkReferences() from logging it
        // again.
        if (!h.empty() && h[0] == '#') n->href = std::string(h.substr(1));
        else if (!h.empty()) log("[SVG] " + file_ + ":" + std::to_string(lineOf(c)) + ": <use> can only show an element of the same file");
        n->useX = length(c, "x", vpW_);
        n->useY = length(c, "y", vpH_);
      } else {
        ok = readShape(c, tag, *n);
      }
      if (!ok) continue;  // an element we do not draw: skipped with its content
      // Comes after the tag is accepted, so a bad property on a skipped element cannot fail the
      // file, and before the id is used below.
      readCommon(c, *n);
      // emplace keeps the first of duplicate ids. The raw pointer stays good when the unique_ptr
      // moves into children.
      if (!n->id.empty()) doc_.ids.emplace(n->id, n.get());
      if (n->kind == Node::Kind::Group || n->kind == Node::Kind::ClipPath)
        readChildren(c, *n, n->inDefs, depth + 1);
      parent.children.push_back(std::move(n));
    }
  }

  bool readShape(pugi::xml_node c, std::string_view tag, Node& n) {
    n.kind = Node::Kind::Shape;
    PathBuilder b;
    if (tag == "path") {
      // Without d the path parser gets an empty string and the shape an empty path.
      n.path = attr(c, "d", [](const char* v) { return parsePath(v); });
      return true;
    }
    if (tag == "rect") {
      double x = length(c, "x", vpW_), y = length(c, "y", vpH_);
      double w = nonNegative(c, "width", vpW_), h = nonNegative(c, "height", vpH_);
      double rx = nonNegative(c, "rx", vpW_), ry = nonNegative(c, "ry", vpH_);
      // A missing radius copies the other before either is cut to half the side: 10 by 40 with
      // only rx 8 gives ry 8, and then rx becomes 5.
      if (!c.attribute("rx")) rx = ry;
      if (!c.attribute("ry")) ry = rx;
      rx = std::min(rx, w / 2);
      ry = std::min(ry, h / 2);
      // A zero size is accepted and leaves an empty path.
      if (w > 0 && h > 0) {
        b.moveTo({x + rx, y});
        b.lineTo({x + w - rx, y});
        // With zero radii each corner arc starts and ends at the same point, so arcTo() adds
        // nothing.
        b.arcTo(rx, ry, 0, false, true, {x + w, y + ry});
        b.lineTo({x + w, y + h - ry});
        b.arcTo(rx, ry, 0, false, true, {x + w - rx, y + h});
        b.lineTo({x + rx, y + h});
        b.arcTo(rx, ry, 0, false, true, {x, y + h - ry});
        b.lineTo({x, y + ry});
        b.arcTo(rx, ry, 0, false, true, {x + rx, y});
        b.close();
      }
    } else if (tag == "circle" || tag == "ellipse") {
      double cx = length(c, "cx", vpW_), cy = length(c, "cy", vpH_);
      double rx = tag == "circle" ? nonNegative(c, "r", vpD_) : nonNegative(c, "rx", vpW_);
      double ry = tag == "circle" ? rx : nonNegative(c, "ry", vpH_);
      if (rx > 0 && ry > 0) {
        // Four quarter arcs from the rightmost point, because arcTo() draws nothing when an arc
        // ends where it starts.
        b.moveTo({cx + rx, cy});
        b.arcTo(rx, ry, 0, false, true, {cx, cy + ry});
        b.arcTo(rx, ry, 0, false, true, {cx - rx, cy});
        b.arcTo(rx, ry, 0, false, true, {cx, cy - ry});
        b.arcTo(rx, ry, 0, false, true, {cx + rx, cy});
        b.close();
      }
    } else if (tag == "line") {
      b.moveTo({length(c, "x1", vpW_), length(c, "y1", vpH_)});
      b.lineTo({length(c, "x2", vpW_), length(c, "y2", vpH_)});
    } else if (tag == "polyline" || tag == "polygon") {
      auto nums = attr(c, "points", [](const char* v) { return parseNumberList(v); });
      if (nums.size() % 2) fail(lineOf(c, "points"), "attribute 'points' has an odd number of coordinates");
      for (size_t i = 0; i + 1 < nums.size(); i += 2) {
        if (i == 0) b.moveTo({nums[0], nums[1]});
        else b.lineTo({nums[i], nums[i + 1]});
      }
      if (tag == "polygon" && !nums.empty()) b.close();
    } else {
      return false;
    }
    n.path = b.take();
    return true;
  }

  void readGradient(pugi::xml_node c, bool radial) {
    // Wraps attr(), a template, in the std::function that GradientReader takes, so bad gradient
    // values become SvgErrors too.
    gradients_.read(c, radial, lineOf(c), [&](pugi::xml_node n, const char* name, const std::function<void(const char*)>& fn) {
      attr(n, name, [&](const char* v) {
        fn(v);
        return 0;
      });
    });
  }

  void checkReferences(const Node& n) {
    auto missing = [&](const std::string& what, const std::string& id) {
      log("[SVG] " + file_ + ":" + std::to_string(n.line) + ": <" + n.tag + "> " + what + " '" + id +
          "', which is not in the file");
    };
    if (n.kind == Node::Kind::Use && !n.href.empty() && !doc_.find(n.href)) missing("shows", n.href);
    if (!n.props.clipPath.empty()) {
      const Node* clip = doc_.find(n.props.clipPath);
      // An id that exists but belongs to something other than a clipPath is reported in the same
      // way.
      if (!clip || clip->kind != Node::Kind::ClipPath) missing("is clipped by", n.props.clipPath);
    }
    for (const auto* paint : {&n.props.fill, &n.props.stroke})
      if (*paint && (*paint)->type == Paint::Type::Url && !doc_.gradients.count((*paint)->url))
        missing("is painted with", (*paint)->url);
    for (auto& c : n.children) checkReferences(*c);
  }

  std::string_view text_;
  std::string file_;
  std::vector<size_t> lineStarts_;
  Document doc_;
  GradientReader gradients_;
  // Width, height and diagonal that percentages are taken of; 0 until readViewport() has run.
  double vpW_ = 0, vpH_ = 0, vpD_ = 0;
};

}  // namespace

Document parse(std::string_view text, const std::string& fileName) { return Parser(text, fileName).run(); }

}  // namespace rt::svg
