#pragma once
// Finds native extensions by name. The game asks for "com.promvista.Plugin"
// and the other stand-ins by the names their interfaces declare; a lookup of
// a name nobody registered gives nothing, which callers treat as "absent on
// this device". The map is the runtime's NamedRegistry.
//
//   Registry reg;
//   reg.add(std::make_shared<FakeWallpaperSetter>());
//   auto wall = reg.get<WallpaperSetter>(WallpaperSetter::kName);
#include <memory>
#include <string>

#include "runtime/core/NamedRegistry.h"

namespace rt::ext {

// Base of every extension: it names itself for the registry.
class Extension {
 public:
  virtual ~Extension() = default;
  virtual std::string extensionName() const = 0;
};

class Registry : public NamedRegistry<Extension> {
 public:
  using NamedRegistry<Extension>::add;
  // Registers under the extension's own name, replacing an earlier one of
  // that name (a test swaps a desktop implementation for a fake this way).
  void add(std::shared_ptr<Extension> extension) {
    if (!extension) return;
    const std::string name = extension->extensionName();
    add(name, std::move(extension));
  }
};

}  // namespace rt::ext
