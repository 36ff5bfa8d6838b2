/*
 * Keeps the extra parameters in a small list that is searched before the inherited properties, and
 * logs each write that succeeds as text. The factory keeps its own share of every element it hands
 * out, so they can still be inspected after the interpreter has let them go.
 */
#include "privacy/script/RecordingElements.h"

#include "privacy/ConsentConversions.h"

namespace ovrilla {

// Parameters the element kinds take besides the common ones.
static const char* const OWN_PROPERTIES[] = {"text",  "defPic", "color", "textSize", "font",
                                             "align", "textColor", "scale", "adt"};

RecordingElement::RecordingElement(ElementKind k, std::string n) : kind(k), elementName(std::move(n)) {
  name = elementName;
  art = std::make_shared<rt::MovieClip>(5);
  art->name = "mc";
  art->addLabel("on", 2);
  art->addLabel("off", 4);
  addChild(art);
  // Each name starts with a none value, so reading one before it is written gives none instead of
  // failing.
  for (const char* p : OWN_PROPERTIES) own_.emplace_back(p, rt::Value());
}

std::optional<rt::Value> RecordingElement::readProperty(const std::string& n) {
  for (auto& [k, v] : own_)
    if (k == n) return v;
  return PopupEfElement::readProperty(n);
}

bool RecordingElement::writeProperty(const std::string& n, const rt::Value& v) {
  bool done = false;
  for (auto& [k, val] : own_)
    if (k == n) {
      val = v;
      done = true;
    }
  if (!done) done = PopupEfElement::writeProperty(n, v);
  // Logged after the write: when onStart runs commands that write to this element, their entries
  // come before its own.
  if (done) writes.emplace_back(n, consent::toText(v));
  return done;
}

void RecordingElement::dispose() {
  disposed = true;
  PopupEfElement::dispose();
}

std::shared_ptr<PopupElement> RecordingElementFactory::create(ElementKind kind, const std::string& name) {
  auto e = std::make_shared<RecordingElement>(kind, name);
  made.push_back(e);
  return e;
}

}  // namespace ovrilla
