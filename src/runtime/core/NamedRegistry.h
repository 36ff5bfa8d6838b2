#pragma once
// Objects of one kind found by name; a name nobody registered gives
// nothing, which callers treat as "absent on this device". The registry of
// native extensions (ext::Registry) and of native facilities
// (device::NativeRegistry) are both this one map.
//
//   NamedRegistry<Extension> reg;
//   reg.add("com.promvista.Plugin", plugin);      // a null object removes the name
//   auto p = reg.get<PromotionPlugin>("com.promvista.Plugin");
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rt {

template <class Base>
class NamedRegistry {
 public:
  // Replaces an earlier entry of that name; a null object removes it.
  void add(const std::string& name, std::shared_ptr<Base> object) {
    if (!object) {
      remove(name);
      return;
    }
    byName_[name] = std::move(object);
  }
  void remove(const std::string& name) { byName_.erase(name); }

  std::shared_ptr<Base> find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }
  // The entry of that name as T, or null when absent or of another kind.
  template <class T>
  std::shared_ptr<T> get(const std::string& name) const {
    return std::dynamic_pointer_cast<T>(find(name));
  }
  bool has(const std::string& name) const { return find(name) != nullptr; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : byName_) out.push_back(entry.first);
    return out;
  }

 private:
  std::map<std::string, std::shared_ptr<Base>> byName_;
};

}  // namespace rt
