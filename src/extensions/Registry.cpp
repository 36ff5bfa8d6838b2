/*
 * Maps an extension's own name to a shared pointer; adding a second one under that name replaces
 * the first.
 */
#include "extensions/Registry.h"

namespace rt::ext {

void Registry::add(std::shared_ptr<Extension> extension) {
  if (!extension) return;
  // std::move only casts here, so the name is still read from a live pointer before the assignment
  // takes it.
  byName_[extension->extensionName()] = std::move(extension);
}

void Registry::remove(const std::string& name) { byName_.erase(name); }

std::shared_ptr<Extension> Registry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (auto& [name, ext] : byName_) out.push_back(name);
  return out;
}

}  // namespace rt::ext
