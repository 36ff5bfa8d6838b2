/*
 * Holds the one sound system in use, creates it on first need, and maps sound names to asset
 * paths.
 */
#include "runtime/sound/SoundSystem.h"

#include <cstdlib>

#include "runtime/core/Loop.h"
#include "runtime/sound/MixerSoundSystem.h"
#include "runtime/sound/SoundLog.h"

namespace rt {

// The system in use.
namespace {
std::unique_ptr<SoundSystem>& slot() {
  static std::unique_ptr<SoundSystem> s;
  return s;
}
}  // namespace

SoundSystem& sound() {
  auto& s = slot();
  if (!s) {
    s = std::make_unique<MixerSoundSystem>(Loop::current().headless() ? MixerSoundSystem::Output::Virtual
                                                                     : MixerSoundSystem::Output::Device);
    if (const char* path = std::getenv("OVRILLA_SOUND_LOG"); path && *path) s->soundLog().setFile(path);
  }
  return *s;
}

// Destroys the former system. After a null one, the next sound() call creates a default system
// again.
void setSoundSystem(std::unique_ptr<SoundSystem> system) { slot() = std::move(system); }

std::string soundAssetPath(const std::string& asset) {
  auto slash = asset.find_last_of('/');
  auto dot = asset.find_last_of('.');
  // Only a dot after the last slash counts: "v1.2/step" has no extension and becomes
  // "assets/sounds/v1.2/step.ogg".
  bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return "assets/sounds/" + asset + (hasExtension ? "" : ".ogg");
}

}  // namespace rt
