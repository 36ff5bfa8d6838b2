// Gradient elements and their stops, and the merge along href chains.
#include <algorithm>
#include <set>

#include "runtime/svg/GradientReader.h"
#include "runtime/svg/Values.h"

namespace rt::svg {

namespace {

// Turns gradient elements into finished Gradients in two passes. read() takes one element at a
// time and files what was written under its id in raw_, leaving unset attributes as empty
// optionals; resolveInto() then walks the href chain of every entry and fills those gaps. Resolve
// only after all elements have been read, since an href may name a gradient further down. Numbers
// and colours are parsed inside the caller's attr callback, so a bad one can be reported with its
// place.
double unitInterval(std::string_view v) {
  v = trim(v);
  bool percent = !v.empty() && v.back() == '%';
  double d = parseNumber(percent ? v.substr(0, v.size() - 1) : v);
  return std::clamp(percent ? d / 100 : d, 0.0, 1.0);
}

// stop-color and stop-opacity may also sit in the stop's style="".
std::string stopProperty(pugi::xml_node stop, std::string_view name) {
  std::string_view style = stop.attribute("style").value();
  // The attribute is taken first, so a matching style declaration replaces it, and of several
  // declarations the last one wins.
  std::string found = stop.attribute(std::string(name).c_str()).value();
  size_t pos = 0;
  while (pos < style.size()) {
    size_t end = std::min(style.find(';', pos), style.size());
    std::string_view decl = style.substr(pos, end - pos);
    size_t colon = decl.find(':');
    if (colon != std::string_view::npos && trim(decl.substr(0, colon)) == name)
      found = std::string(trim(decl.substr(colon + 1)));
    pos = end + 1;
  }
  return found;
}

}  // namespace

void GradientReader::read(pugi::xml_node g, bool radial, int line, const AttrReader& attr) {
  Raw r;
  r.radial = radial;
  r.line = line;
  std::string_view href = trim(g.attribute("href") ? g.attribute("href").value() : g.attribute("xlink:href").value());
  if (!href.empty() && href[0] == '#') r.href = std::string(href.substr(1));
  auto length = [&](const char* name, std::optional<Length>& out) {
    if (g.attribute(name)) attr(g, name, [&](const char* v) { out = parseLength(v); });
  };
  if (g.attribute("gradientUnits")) {
    std::string_view u = trim(g.attribute("gradientUnits").value());
    // Any other value counts as set to false, so it still blocks a value from the href chain.
    r.userSpace = (u == "userSpaceOnUse");
  }
  if (g.attribute("gradientTransform"))
    attr(g, "gradientTransform", [&](const char* v) { r.transform = parseTransform(v); });
  if (g.attribute("spreadMethod")) {
    std::string_view s = trim(g.attribute("spreadMethod").value());
    r.spread = s == "reflect" ? Gradient::Spread::Reflect : s == "repeat" ? Gradient::Spread::Repeat : Gradient::Spread::Pad;
  }
  length("x1", r.x1); length("y1", r.y1); length("x2", r.x2); length("y2", r.y2);
  length("cx", r.cx); length("cy", r.cy); length("r", r.r); length("fx", r.fx); length("fy", r.fy);
  if (r.r && r.r->value < 0) attr(g, "r", [](const char*) { throw ValueError("negative radius"); });
  std::vector<GradientStop> stops;
  for (pugi::xml_node s : g.children("stop")) {
    GradientStop stop;
    if (s.attribute("offset")) attr(s, "offset", [&](const char* v) { stop.offset = unitInterval(v); });
    std::string color = stopProperty(s, "stop-color"), opacity = stopProperty(s, "stop-opacity");
    if (!color.empty() && color != "currentColor" && color != "inherit")
      attr(s, s.attribute("stop-color") ? "stop-color" : "style", [&](const char*) { stop.color = parseColor(color); });
    if (!opacity.empty() && opacity != "inherit")
      attr(s, s.attribute("stop-opacity") ? "stop-opacity" : "style", [&](const char*) { stop.opacity = unitInterval(opacity); });
    // Offsets may not go back: stops at 0.5 and 0.2 become 0.5 and 0.5.
    if (!stops.empty()) stop.offset = std::max(stop.offset, stops.back().offset);
    stops.push_back(stop);
  }
  // Stays unset without stops, which lets the chain supply them as one list.
  if (!stops.empty()) r.stops = std::move(stops);
  std::string id = g.attribute("id").value();
  // The first element with an id wins; one without an id cannot be referred to and is dropped
  // after its values were checked.
  if (!id.empty()) raw_.emplace(id, std::move(r));
}

void GradientReader::resolveInto(std::map<std::string, Gradient, std::less<>>& out,
                                 const std::function<void(const std::string&)>& warn) const {
  for (auto& [id, first] : raw_) {
    Raw m = first;
    // Holds the ids already visited, starting with the gradient's own, so a chain from a to b and
    // back stops at the second a.
    std::set<std::string> seen{id};
    for (std::string next = first.href; !next.empty();) {
      auto it = raw_.find(next);
      if (it == raw_.end()) {
        warn(std::to_string(first.line) + ": gradient '" + id + "' refers to missing '" + next + "'");
        break;
      }
      if (!seen.insert(next).second) {
        warn(std::to_string(first.line) + ": gradient '" + id + "' has a reference loop");
        break;
      }
      const Raw& a = it->second;
      auto take = [](auto& mine, const auto& theirs) {
        // Tests presence, not value, so an explicit false or 0 stays. The walk leads away from the
        // gradient, so the nearest setting wins.
        if (!mine && theirs) mine = theirs;
      };
      take(m.userSpace, a.userSpace); take(m.transform, a.transform); take(m.spread, a.spread);
      take(m.stops, a.stops);
      // Geometry passes only between gradients of the same type, but the walk goes on: linear a
      // still gets x1 from linear c through radial b.
      if (a.radial == m.radial) {
        take(m.x1, a.x1); take(m.y1, a.y1); take(m.x2, a.x2); take(m.y2, a.y2);
        take(m.cx, a.cx); take(m.cy, a.cy); take(m.r, a.r); take(m.fx, a.fx); take(m.fy, a.fy);
      }
      next = a.href;
    }
    Gradient g;
    g.radial = m.radial;
    g.userSpace = m.userSpace.value_or(false);
    g.transform = m.transform.value_or(Matrix{});
    g.spread = m.spread.value_or(Gradient::Spread::Pad);
    g.x1 = m.x1.value_or(g.x1); g.y1 = m.y1.value_or(g.y1);
    g.x2 = m.x2.value_or(g.x2); g.y2 = m.y2.value_or(g.y2);
    g.cx = m.cx.value_or(g.cx); g.cy = m.cy.value_or(g.cy); g.r = m.r.value_or(g.r);
    // The focus falls back to the merged centre, so cx and cy must be settled first: cx of 30%
    // without fx gives fx of 30%.
    g.fx = m.fx.value_or(g.cx); g.fy = m.fy.value_or(g.cy);
    g.stops = m.stops.value_or(std::vector<GradientStop>{});
    out.emplace(id, std::move(g));
  }
}

}  // namespace rt::svg
