/*
 * Evaluates one Condition by querying the host and pairs the verdict with a description of what
 * was found. It keeps no state: the start of the period for sounds and requests comes in from the
 * caller. A path that leads nowhere gives a failed Outcome, not an exception, so a caller that is
 * waiting can simply ask again.
 */
#include "runtime/autopilot/Conditions.h"

#include "runtime/autopilot/Lexer.h"

namespace rt::autopilot {
namespace {

// nullopt when the two values have no order (a number against a text).
std::optional<int> order(const rt::Value& a, const rt::Value& b) {
  if (a.isNumber() && b.isNumber()) {
    double x = a.toReal(), y = b.toReal();
    // NaN is the one value unequal to itself; it has no order, so each of the four ordering
    // operators fails on it.
    if (x != x || y != y) return std::nullopt;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.isText() && b.isText()) {
    int c = a.toText().compare(b.toText());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return std::nullopt;
}

Outcome compare(const Condition& c, Host& host) {
  auto v = host.get(c.subject);
  // This comes before the operator is looked at, so != also fails when the path does not resolve.
  if (!v) return {false, "nothing at " + c.subject};
  std::string found = describeValue(*v);
  // Equality is settled first because it needs no order between the values; only the other four
  // operators go on to order().
  switch (c.op) {
    case CompareOp::Equal: return {*v == c.value, found};
    case CompareOp::NotEqual: return {!(*v == c.value), found};
    default: break;
  }
  auto o = order(*v, c.value);
  if (!o) return {false, found + ", which does not compare with " + describeValue(c.value)};
  bool holds = false;
  switch (c.op) {
    case CompareOp::Less: holds = *o < 0; break;
    case CompareOp::LessEqual: holds = *o <= 0; break;
    case CompareOp::Greater: holds = *o > 0; break;
    case CompareOp::GreaterEqual: holds = *o >= 0; break;
    default: break;
  }
  return {holds, found};
}

}  // namespace

std::string describeValue(const rt::Value& v) {
  if (v.isText()) return quoted(v.toText());
  return v.toText();
}

Outcome check(const Condition& c, Host& host, double sinceMs, const std::string& sinceWhat) {
  using K = Condition::Kind;
  switch (c.kind) {
    case K::Compare: return compare(c, host);
    case K::Label: {
      auto label = host.currentLabel(c.subject);
      if (!label) return {false, "no clip at " + (c.subject.empty() ? std::string("the root") : c.subject)};
      return {*label == c.label, quoted(*label)};
    }
    // The text fits only the failing case, which is enough because the Runner reads it only when
    // the condition does not hold.
    case K::Exists: return {host.get(c.subject).has_value(), "nothing at " + c.subject};
    case K::Missing: {
      auto v = host.get(c.subject);
      return {!v, v ? c.subject + " present (" + describeValue(*v) + ")" : ""};
    }
    case K::SoundPlayed: {
      bool played = host.soundPlayedSince(c.subject, sinceMs);
      // Comparing with negated flips the verdict for "not played": a sound that did play gives
      // true != true, which is false.
      return {played != c.negated, (played ? "played " : "not played ") + sinceWhat};
    }
    case K::SoundPlaying: {
      bool playing = host.soundPlaying(c.subject);
      return {playing != c.negated, playing ? "playing" : "not playing"};
    }
    case K::Request: {
      bool made = host.webRequestSince(c.subject, sinceMs);
      return {made != c.negated,
              (made ? "a request containing " : "no request containing ") + quoted(c.subject) + " " + sinceWhat};
    }
  }
  return {false, "an unknown condition"};
}

}  // namespace rt::autopilot
