/*
 * Walks a list of names from a start object, one property read per step, and reads or writes the
 * last one. readOne and writeOne choose between ScriptProperties, where an unknown name throws,
 * and plain objects, whose reads are passed on as they come. writePath also turns the last names
 * frameS and frameP into a frame jump on a movie clip.
 */
#include "privacy/script/PropertyPath.h"

#include <cmath>

#include "privacy/script/PopupElement.h"
#include "privacy/script/ScriptError.h"
#include "privacy/ConsentConversions.h"
#include "runtime/display/MovieClip.h"

namespace ovrilla {
namespace {

rt::Value readOne(rt::Object& o, const std::string& name) {
  if (auto* strict = dynamic_cast<ScriptProperties*>(&o)) {
    auto v = strict->readProperty(name);
    if (!v) throw ScriptError("no property '" + name + "' to read");
    return *v;
  }
  return o.getProperty(name);
}

void writeOne(rt::Object& o, const std::string& name, const rt::Value& v) {
  if (auto* strict = dynamic_cast<ScriptProperties*>(&o)) {
    if (!strict->writeProperty(name, v)) throw ScriptError("no property '" + name + "' to write");
    return;
  }
  // A plain object: convert to the type the property holds now.
  rt::Value cur = o.getProperty(name);
  // The value held now decides the type: with a real in place, the text "2" is converted to a real
  // first. When the property holds none of the four types below, v goes in unconverted.
  rt::Value conv = v;
  if (cur.isBool()) conv = consent::toBool(v);
  else if (cur.isReal()) conv = consent::toReal(v);
  else if (cur.isInt()) conv = static_cast<int>(consent::toInt(v));
  else if (cur.isText()) conv = consent::toText(v);
  if (!o.setProperty(name, conv)) throw ScriptError("no property '" + name + "' to write");
}

void goToFrame(rt::MovieClip& clip, const rt::Value& v, bool play) {
  if (v.isNumber() || v.isBool()) {
    int f = consent::toInt(v);
    play ? clip.gotoAndPlay(f) : clip.gotoAndStop(f);
    return;
  }
  // A text is taken as a label even when it consists of digits.
  std::string label = consent::toText(v);
  play ? clip.gotoAndPlay(label) : clip.gotoAndStop(label);
}

}  // namespace

// An empty list reads nothing and gives a none value.
rt::Value readPath(rt::Object& start, const std::vector<std::string>& names) {
  rt::Object* cur = &start;
  std::shared_ptr<rt::Object> hold;
  rt::Value v;
  for (size_t k = 0; k < names.size(); ++k) {
    if (k > 0) {
      // hold keeps the object alive while cur, a bare pointer, is used for the next read. For
      // bg.mc.x the value of bg becomes the object mc is read on, and the value of mc the one for
      // x.
      hold = v.toObject();
      if (!hold) throw ScriptError("'" + names[k - 1] + "' is no object to read '" + names[k] + "' on");
      cur = hold.get();
    }
    v = readOne(*cur, names[k]);
  }
  return v;
}

void writePath(rt::Object& start, const std::vector<std::string>& names, const rt::Value& value) {
  if (names.empty()) throw ScriptError("empty path");
  rt::Object* cur = &start;
  std::shared_ptr<rt::Object> hold;
  for (size_t k = 0; k + 1 < names.size(); ++k) {
    // The old hold is replaced only after readOne has returned, so cur stays valid during the
    // read.
    hold = readOne(*cur, names[k]).toObject();
    if (!hold || !dynamic_cast<rt::Container*>(hold.get()))
      throw ScriptError("'" + names[k] + "' is no clip to write '" + names.back() + "' on");
    cur = hold.get();
  }
  const std::string& last = names.back();
  // On anything but a movie clip these two are ordinary property names and go to writeOne.
  if (last == "frameS" || last == "frameP") {
    if (auto* clip = dynamic_cast<rt::MovieClip*>(cur)) {
      goToFrame(*clip, value, last == "frameP");
      return;
    }
  }
  writeOne(*cur, last, value);
}

}  // namespace ovrilla
