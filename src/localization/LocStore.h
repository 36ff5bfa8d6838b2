#pragma once
// Where the chosen language is kept between starts: the local-storage record
// "localization". Both text tables (the game's and the promotion library's)
// read and write the same record.
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ovrilla {

class LocStore {
 public:
  virtual ~LocStore() = default;
  // The stored text of a key, nothing when the key was never written.
  virtual std::optional<std::string> get(const std::string& key) const = 0;
  virtual void set(const std::string& key, const std::string& value) = 0;
  // Writes the record to disk now.
  virtual void flush() = 0;
};

// A record that lives in memory only: tests, and the fallback until the
// application binds the real local store.
class MemoryLocStore : public LocStore {
 public:
  std::optional<std::string> get(const std::string& key) const override;
  void set(const std::string& key, const std::string& value) override;
  void flush() override { ++flushes; }

  std::map<std::string, std::string> values;
  int flushes = 0;
};

// The record every table uses unless it is given its own. The application
// binds it once at start; until then it is a MemoryLocStore.
std::shared_ptr<LocStore> sharedLocStore();
void setSharedLocStore(std::shared_ptr<LocStore> store);

}  // namespace ovrilla
