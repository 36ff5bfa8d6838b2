#pragma once
// A play scene as a unit: one class per scene (src/scenes/pageN/), which
// says what the scene offers the art (its steps), which effects of its own it
// adds to the sound table, which of its fields read as properties of the
// root, and how its visit starts. It reaches the game only through its
// SceneHost. docs/scenes.md shows how to add one.
//
//   class TentScene : public Scene {
//    public:
//     static constexpr const char* kLabel = "page3";
//     void declare(SceneSetup& s) override {
//       s.step("funS5", [this](const rt::Args&) { poleUp(); });   // action .. call under page3 funS5
//       s.sound({"hammersound", "hammer"});
//       s.field("countR", countR_);                               // root.countR
//     }
//     void enter(SceneEntry& e) override {
//       e.reset = [this] { countR_ = 0; };
//       e.opening = [this] { host().effect("doorsound"); };
//     }
//    private:
//     int countR_ = 0;
//   };
//   OVRILLA_REGISTER_SCENE(TentScene);
//
// declare() is called once on a scene not yet attached to a host (to check
// the art before the root exists) and once on the root's own scene, so it
// only describes: it does not reach the host.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Value.h"
#include "scenes/SceneHost.h"
#include "scenes/SoundEffect.h"
#include "scenes/mechanics/SceneMechanics.h"

namespace ovrilla {

class SceneSetup {
 public:
  using Step = std::function<void(const rt::Args&)>;
  // A step the art calls by name (`call STEP`, `call under LABEL STEP`). It
  // runs only while a visit of the scene goes on; the calling clip comes
  // first in its arguments (SceneMechanics::defineStep). Without a function
  // the name is accepted in the art but the root offers no such step yet.
  void step(const std::string& name, Step run = {});
  // An effect of the scene's own, one row of the sound table.
  void sound(SoundEffect effect);
  // A field that reads and writes as a property of the root while the scene
  // is shown (and while no other shown scene has one of that name).
  template <class T>
  void field(const std::string& name, T& f) {
    fields_.bind(name, f);
  }
  // A value worked out when read (read only).
  void property(const std::string& name, rt::PropertyBindings::Getter get) { fields_.bind(name, std::move(get)); }

  struct NamedStep {
    std::string name;
    Step run;
  };
  const std::vector<NamedStep>& steps() const { return steps_; }
  const std::vector<SoundEffect>& sounds() const { return sounds_; }
  const rt::PropertyBindings& fields() const { return fields_; }

 private:
  std::vector<NamedStep> steps_;
  std::vector<SoundEffect> sounds_;
  rt::PropertyBindings fields_;
};

class Scene {
 public:
  virtual ~Scene() = default;
  // The root's label of the scene ("page2").
  const std::string& label() const { return label_; }

  virtual void declare(SceneSetup& setup) {}
  // Fills in the scene's part of its entry on every arrival: its reset,
  // opening, listeners and buttons (SceneEntry). The label is set already.
  virtual void enter(SceneEntry& entry) {}

 protected:
  // Only once attached, which the root does before any step or entry runs.
  SceneHost& host() const { return *host_; }
  SceneMechanics& mechanics() const { return host_->mechanics(); }

 private:
  friend class SceneSet;
  std::string label_;
  SceneHost* host_ = nullptr;
};

// The scenes by label, in label order. Each scene's file adds itself to the
// game's registry with OVRILLA_REGISTER_SCENE; tests make registries of
// their own.
using SceneMaker = std::function<std::unique_ptr<Scene>()>;
struct SceneRegistration {
  std::string label;
  SceneMaker make;
};
class SceneRegistry {
 public:
  static SceneRegistry& game();
  // False when the label has a scene already: the first one stays, and
  // faults() names the second.
  bool add(const std::string& label, SceneMaker make);
  const std::vector<SceneRegistration>& scenes() const { return scenes_; }
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  std::vector<SceneRegistration> scenes_;
  std::vector<std::string> faults_;
};

// The scenes of one root, made from the registry and attached to its host.
class SceneSet {
 public:
  // Makes every scene of the registry and reads its setup; nothing is
  // attached yet (enough to list the steps and sounds).
  explicit SceneSet(const SceneRegistry& registry = SceneRegistry::game());
  ~SceneSet();
  SceneSet(const SceneSet&) = delete;
  SceneSet& operator=(const SceneSet&) = delete;

  // Defines every scene's steps on the host's mechanics and lets the scenes
  // reach the host.
  void attach(SceneHost& host);

  std::vector<std::string> labels() const;
  Scene* find(const std::string& label) const;
  // Every step name the scenes offer the art, and their effects.
  std::vector<std::string> stepNames() const;
  std::vector<SoundEffect> sounds() const;
  // A scene field by name: the scene of `label` first, then the others.
  std::optional<rt::Value> field(const std::string& label, const std::string& name) const;
  bool setField(const std::string& label, const std::string& name, const rt::Value& v) const;

 private:
  struct Entry {
    std::unique_ptr<Scene> scene;
    SceneSetup setup;
  };
  const Entry* entryOf(const std::string& label) const;
  std::vector<std::unique_ptr<Entry>> scenes_;
};

}  // namespace ovrilla

// The scene's registration line, in its own .cpp file: the class needs a
// default constructor and a `static constexpr const char* kLabel`.
#define OVRILLA_REGISTER_SCENE(Class) OVRILLA_REGISTER_SCENE_IN(::ovrilla::SceneRegistry::game(), Class)
// The same with a registry of its own (a test program's scenes).
#define OVRILLA_REGISTER_SCENE_IN(registry, Class)                    \
  [[maybe_unused]] static const bool ovrillaSceneRegistered_##Class = \
      (registry).add(Class::kLabel, [] { return std::make_unique<Class>(); })
