/*
 * Keeps the scenes' makers in a registry sorted by label, and turns a registry into the live
 * scenes of one root. A SceneSet makes each scene and has it declare its steps, sounds and fields
 * into a setup held beside it; attach() later hands over the host and defines the steps. The
 * lookups read those setups, so a set that was never attached can still list its steps and sounds.
 */
#include "scenes/Scene.h"

#include <algorithm>

namespace ovrilla {
void SceneSetup::step(const std::string& name, Step run) { steps_.push_back({name, std::move(run)}); }

void SceneSetup::sound(SoundEffect effect) { sounds_.push_back(std::move(effect)); }

// Function-local, so registrations from other files' static objects find it
// made whatever the order of their start-up.
SceneRegistry& SceneRegistry::game() {
  static SceneRegistry r;
  return r;
}

bool SceneRegistry::add(const std::string& label, SceneMaker make) {
  for (const auto& s : scenes_)
    if (s.label == label) {
      faults_.push_back("scene " + label + " is registered twice");
      return false;
    }
  // Keeps string order whatever order the registrations come in: page3 and then page2 ends as
  // page2, page3. It is not number order, as page10 would stand before page2.
  auto at = std::lower_bound(scenes_.begin(), scenes_.end(), label,
                             [](const SceneRegistration& s, const std::string& l) { return s.label < l; });
  scenes_.insert(at, {label, std::move(make)});
  return true;
}

SceneSet::SceneSet(const SceneRegistry& registry) {
  for (const auto& reg : registry.scenes()) {
    auto e = std::make_unique<Entry>();
    e->scene = reg.make();
    e->scene->label_ = reg.label;
    e->scene->declare(e->setup);
    scenes_.push_back(std::move(e));
  }
}

SceneSet::~SceneSet() = default;

void SceneSet::attach(SceneHost& host) {
  for (auto& e : scenes_) {
    e->scene->host_ = &host;
    // A step declared without a function stays undefined on the root, though stepNames() still
    // lists it.
    for (const auto& s : e->setup.steps())
      if (s.run) host.mechanics().defineStep(e->scene->label(), s.name, s.run);
  }
}

std::vector<std::string> SceneSet::labels() const {
  std::vector<std::string> out;
  for (const auto& e : scenes_) out.push_back(e->scene->label());
  return out;
}

const SceneSet::Entry* SceneSet::entryOf(const std::string& label) const {
  for (const auto& e : scenes_)
    if (e->scene->label() == label) return e.get();
  return nullptr;
}

Scene* SceneSet::find(const std::string& label) const {
  const Entry* e = entryOf(label);
  return e ? e->scene.get() : nullptr;
}

std::vector<std::string> SceneSet::stepNames() const {
  std::vector<std::string> out;
  for (const auto& e : scenes_)
    for (const auto& s : e->setup.steps()) out.push_back(s.name);
  return out;
}

std::vector<SoundEffect> SceneSet::sounds() const {
  std::vector<SoundEffect> out;
  for (const auto& e : scenes_) out.insert(out.end(), e->setup.sounds().begin(), e->setup.sounds().end());
  return out;
}

std::optional<rt::Value> SceneSet::field(const std::string& label, const std::string& name) const {
  if (const Entry* shown = entryOf(label))
    if (auto v = shown->setup.fields().get(name)) return v;
  // An unknown label is no failure: the search falls through to here, and the first scene in label
  // order that has the name answers.
  for (const auto& e : scenes_)
    if (auto v = e->setup.fields().get(name)) return v;
  return std::nullopt;
}

bool SceneSet::setField(const std::string& label, const std::string& name, const rt::Value& v) const {
  if (const Entry* shown = entryOf(label))
    if (shown->setup.fields().set(name, v)) return true;
  for (const auto& e : scenes_)
    if (e->setup.fields().set(name, v)) return true;
  return false;
}

}  // namespace ovrilla
