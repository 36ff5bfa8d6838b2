#pragma once
// The little local storage the extensions keep their counters and
// identifiers in: integers and texts by key. The game wires it to its SQLite
// store; MemoryKeyValueStore serves tests and runs without storage.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rt::ext {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  // Nothing when the key is unset or holds the other kind.
  virtual std::optional<int64_t> getInt(const std::string& key) const = 0;
  virtual std::optional<std::string> getText(const std::string& key) const = 0;
  // False when the value could not be kept (a full disk); the earlier value
  // then stays as it was.
  virtual bool setInt(const std::string& key, int64_t value) = 0;
  virtual bool setText(const std::string& key, const std::string& value) = 0;
  // Several values in one write: all kept or, when that fails, none.
  using Value = std::variant<int64_t, std::string>;
  virtual bool setMany(const std::vector<std::pair<std::string, Value>>& values) = 0;
  virtual void erase(const std::string& key) = 0;
};

class MemoryKeyValueStore final : public KeyValueStore {
 public:
  std::optional<int64_t> getInt(const std::string& key) const override;
  std::optional<std::string> getText(const std::string& key) const override;
  bool setInt(const std::string& key, int64_t value) override;
  bool setText(const std::string& key, const std::string& value) override;
  bool setMany(const std::vector<std::pair<std::string, Value>>& values) override;
  void erase(const std::string& key) override;

  // Tests: make every later write fail, as on a full disk.
  void setFailWrites(bool on) { failWrites_ = on; }

 private:
  std::map<std::string, int64_t> ints_;
  std::map<std::string, std::string> texts_;
  bool failWrites_ = false;
};

}  // namespace rt::ext
