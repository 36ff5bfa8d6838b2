/*
 * Cleans proposed file names and stands in for a save dialog. Each save records the offer under
 * its cleaned name, takes the next scripted step or a default one, and leaves the answer to a
 * timer on the current loop, so the caller hears of it later.
 */
#include "extensions/savedialog/SaveFileDialog.h"

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

namespace rt::ext {

const char* toText(SaveOutcome outcome) {
  switch (outcome) {
    case SaveOutcome::Saved: return "saved";
    case SaveOutcome::Cancelled: return "cancelled";
    case SaveOutcome::Failed: return "failed";
  }
  return "?";
}

std::string sanitizeFileName(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) continue;
    out += char(c);
  }
  // Leading dots and spaces go in one run, so ". .a.jpg " ends as "a.jpg"; a name of nothing else
  // falls through to "picture".
  size_t start = out.find_first_not_of(". ");
  out = start == std::string::npos ? "" : out.substr(start);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out.empty() ? "picture" : out;
}

void FakeSaveFileDialog::save(std::vector<uint8_t> bytes, const std::string& proposedName, SaveCallback onAnswer) {
  std::string name = sanitizeFileName(proposedName);
  offers_.push_back({name, std::move(bytes)});
  Step step{SaveOutcome::Saved, 100};
  if (!script_.empty()) {
    step = script_.front();
    script_.pop_front();
  }
  rt::log("[SaveDialog] offered " + name + ", answer: " + toText(step.outcome));
  SaveAnswer answer{step.outcome, step.outcome == SaveOutcome::Saved ? "/fake/" + name : ""};
  rt::Loop::current().setTimeout(step.delayMs, [answer, fn = std::move(onAnswer)] {
    if (fn) rt::guard("save dialog answer", [&] { fn(answer); });
  });
}

}  // namespace rt::ext
