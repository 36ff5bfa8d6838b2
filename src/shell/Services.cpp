/*
 * Keeps the one registry, built on the first call.
 */
#include "shell/Services.h"

namespace ovrilla {

rt::ext::Registry& extensions() {
  static rt::ext::Registry registry;
  return registry;
}

}  // namespace ovrilla
