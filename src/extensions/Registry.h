#pragma once
// Finds native extensions by name. The game asks for "com.promvista.Plugin"
// and the other stand-ins by the names their interfaces declare; a lookup of
// a name nobody registered gives nothing, which callers treat as "absent on
// this device". Knows nothing of the runtime.
//
//   Registry reg;
//   reg.add(std::make_shared<FakeWallpaperSetter>());
//   auto wall = reg.get<WallpaperSetter>(WallpaperSetter::kName);
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt::ext {

// Base of every extension: it names itself for the registry.
class Extension {
 public:
  virtual ~Extension() = default;
  virtual std::string extensionName() const = 0;
};

class Registry {
 public:
  // Registers under the extension's own name, replacing an earlier one of
  // that name (a test swaps a desktop implementation for a fake this way).
  void add(std::shared_ptr<Extension> extension);
  void remove(const std::string& name);

  std::shared_ptr<Extension> find(const std::string& name) const;
  // The extension of that name as T, or null when absent or of another kind.
  template <class T>
  std::shared_ptr<T> get(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(find(name));
  }
  bool has(const std::string& name) const { return find(name) != nullptr; }
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::shared_ptr<Extension>> byName_;
};

}  // namespace rt::ext
