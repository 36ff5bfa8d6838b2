/*
 * Turns JSON into a table of faults by route and hands out the one that fits a request. parseFault
 * checks a single entry, merge checks a whole table with it before touching the shared map, and
 * take searches from the most specific key to the least. mutex_ guards the map, and take returns a
 * copy, so that a caller can wait out a fault without holding the lock.
 */
#include "Faults.h"

namespace stub {

namespace {

// Accepts low and high themselves; out keeps its default on failure. The comparison is made as
// long long, so 4294967297 is refused instead of being narrowed to 1.
bool readInt(const nlohmann::json& value, const char* name, int low, int high, int& out,
             std::string& error) {
  if (!value.is_number_integer()) {
    error = std::string("\"") + name + "\" must be an integer";
    return false;
  }
  auto v = value.get<long long>();
  if (v < low || v > high) {
    error = std::string("\"") + name + "\" must be between " + std::to_string(low) + " and " +
            std::to_string(high);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

bool readBool(const nlohmann::json& value, const char* name, bool& out, std::string& error) {
  if (!value.is_boolean()) {
    error = std::string("\"") + name + "\" must be true or false";
    return false;
  }
  out = value.get<bool>();
  return true;
}

}  // namespace

// Leaves out fields without effect and uses the names parseFault reads. In the table, times shows
// the uses still left.
nlohmann::ordered_json Fault::toJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (delayMs) out["delay_ms"] = delayMs;
  if (status) out["status"] = status;
  if (garbage) out["garbage"] = true;
  if (noAnswer) {
    out["no_answer"] = true;
    out["hold_ms"] = holdMs;
  }
  if (times) out["times"] = times;
  return out;
}

std::optional<Fault> parseFault(const nlohmann::json& value, std::string& error) {
  if (!value.is_object()) {
    error = "a fault must be a JSON object";
    return std::nullopt;
  }
  constexpr int kLongest = 10 * 60 * 1000;
  Fault f;
  for (const auto& [name, field] : value.items()) {
    bool ok = true;
    if (name == "delay_ms") {
      ok = readInt(field, "delay_ms", 0, kLongest, f.delayMs, error);
    } else if (name == "status") {
      ok = readInt(field, "status", 100, 599, f.status, error);
    } else if (name == "garbage") {
      ok = readBool(field, "garbage", f.garbage, error);
    } else if (name == "no_answer") {
      ok = readBool(field, "no_answer", f.noAnswer, error);
    } else if (name == "hold_ms") {
      ok = readInt(field, "hold_ms", 0, kLongest, f.holdMs, error);
    } else if (name == "times") {
      ok = readInt(field, "times", 1, 1000000, f.times, error);
    } else {
      error = "unknown field \"" + name + "\"";
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  // Rules about combinations wait until every field has been read.
  if (f.noAnswer && (f.status || f.garbage)) {
    error = "\"no_answer\" sends nothing, so it cannot go with \"status\" or \"garbage\"";
    return std::nullopt;
  }
  // Refuses a fault without effect, such as {"times": 3} or {"delay_ms": 0}.
  if (!f.delayMs && !f.replacesAnswer()) {
    error = "a fault needs one of \"delay_ms\", \"status\", \"garbage\" or \"no_answer\"";
    return std::nullopt;
  }
  return f;
}

bool FaultTable::merge(const nlohmann::json& table, std::string& error) {
  if (!table.is_object()) {
    error = "the faults must be a JSON object from route to fault";
    return false;
  }
  // nullopt marks a key to be removed.
  std::map<std::string, std::optional<Fault>> changes;
  for (const auto& [route, value] : table.items()) {
    if (route.empty()) {
      error = "a route name must not be empty";
      return false;
    }
    if (value.is_null()) {
      changes[route] = std::nullopt;
      continue;
    }
    std::string why;
    auto fault = parseFault(value, why);
    if (!fault) {
      error = "route \"" + route + "\": " + why;
      return false;
    }
    changes[route] = *fault;
  }
  std::lock_guard lock(mutex_);
  // Applied under one lock, so that a request meets either the old table or the new one.
  for (auto& [route, fault] : changes) {
    if (fault) {
      faults_[route] = *fault;
    } else {
      faults_.erase(route);
    }
  }
  return true;
}

void FaultTable::clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

std::optional<Fault> FaultTable::take(const std::string& route) {
  std::lock_guard lock(mutex_);
  // "a/b/c", then "a/b/*", "a/*" and "*".
  std::string key = route;
  auto it = faults_.find(key);
  size_t cut = route.size();
  while (it == faults_.end()) {
    if (cut == 0 || cut == std::string::npos) {
      it = faults_.find("*");
      break;
    }
    cut = route.rfind('/', cut - 1);
    if (cut == std::string::npos) {
      it = faults_.find("*");
      break;
    }
    it = faults_.find(route.substr(0, cut) + "/*");
  }
  if (it == faults_.end()) return std::nullopt;
  Fault f = it->second;
  // A limited fault is erased with its last use, which is why it was copied first; 0 means no
  // limit and is not counted down.
  if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
  return f;
}

nlohmann::ordered_json FaultTable::toJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [route, fault] : faults_) out[route] = fault.toJson();
  return out;
}

const std::string& garbageBody() {
  // Starts like a picture, turns into half a page and half a JSON object, and
  // holds bytes that are no UTF-8.
  static const char bytes[] = "\x89PN\x00\xff\xfe<html><body>{\"success\":tru]]'}{\x01\x02";
  // The length is given because the bytes contain a zero, where a plain C string would end; the 1
  // taken off is the literal's terminator.
  static const std::string body(bytes, sizeof bytes - 1);
  return body;
}

}  // namespace stub
