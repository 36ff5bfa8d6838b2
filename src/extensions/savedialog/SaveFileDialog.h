#pragma once
// Offers bytes to the player as a file to save, under a proposed name (the
// final picture on a desktop computer). The answer comes later, from the
// loop, once per offer; the game does not need it, tests and logs do.
//
//   dialog->save(jpegBytes, "Ovrilla_3.jpg", [](const SaveAnswer& a) { ... });
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "extensions/Registry.h"

namespace rt::ext {

enum class SaveOutcome { Saved, Cancelled, Failed };
const char* toText(SaveOutcome outcome);  // "saved", "cancelled", "failed"

struct SaveAnswer {
  SaveOutcome outcome = SaveOutcome::Failed;
  std::string path;  // where the file went, when saved
};

using SaveCallback = std::function<void(const SaveAnswer&)>;

class SaveFileDialog : public Extension {
 public:
  static constexpr const char* kName = "ovrilla.SaveFileDialog";
  std::string extensionName() const override { return kName; }

  virtual void save(std::vector<uint8_t> bytes, const std::string& proposedName, SaveCallback onAnswer = {}) = 0;
};

// The proposed name made safe to use as a file name: no path separators,
// no control characters, no leading dots; "picture" when nothing is left.
std::string sanitizeFileName(const std::string& name);

// For tests and the autopilot: records every offer and answers as scripted
// (by default Saved, to "/fake/<name>", 100 ms later).
class FakeSaveFileDialog final : public SaveFileDialog {
 public:
  struct Offer {
    std::string name;  // sanitised
    std::vector<uint8_t> bytes;
  };
  void save(std::vector<uint8_t> bytes, const std::string& proposedName, SaveCallback onAnswer = {}) override;

  // The answers of the next offers, in order.
  void queue(SaveOutcome outcome, double delayMs = 100) { script_.push_back({outcome, delayMs}); }
  const std::vector<Offer>& offers() const { return offers_; }

 private:
  struct Step {
    SaveOutcome outcome;
    double delayMs;
  };
  std::deque<Step> script_;
  std::vector<Offer> offers_;
};

}  // namespace rt::ext
