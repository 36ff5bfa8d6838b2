// Every unit test runs without a display or a sound card, whoever starts the
// binary: SDL's dummy drivers unless the caller chose others.
#include <cstdlib>

namespace {
struct HeadlessDrivers {
  HeadlessDrivers() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
} const headlessDrivers;
}  // namespace
