#pragma once
// The native extensions the game was started with: the desktop stand-ins in a
// window, fakes under test. main() fills the registry before the root is
// made; the shell looks extensions up by name and carries on without the
// ones a device lacks.
#include "extensions/Registry.h"

namespace ovrilla {

rt::ext::Registry& extensions();

}  // namespace ovrilla
