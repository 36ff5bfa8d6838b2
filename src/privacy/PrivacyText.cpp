#include "privacy/PrivacyText.h"

#include <cstdint>
#include <functional>
#include <queue>
#include <string_view>
#include <vector>

namespace ovrilla {

namespace {

constexpr int kCleaningPasses = 500;

// The text under thinning: its characters stay where they are and those
// removed are unlinked, so every edit costs only its own length and the
// places where a piece can newly match are the few characters before it.
// Each piece keeps the start of every match: those of the original text in
// order, and those an edit made on a heap. An entry that no longer matches
// is dropped when it comes first; were it to match again, the edit that
// made it so has put it on the heap anew.
class Thinning {
 public:
  explicit Thinning(std::string text) : s_(std::move(text)) {
    const uint32_t n = uint32_t(s_.size());
    next_.resize(n + 1);
    prev_.resize(n + 1);
    alive_.assign(n + 1, 1);
    for (uint32_t i = 0; i <= n; ++i) {
      next_[i] = i + 1;
      prev_[i] = i == 0 ? kNone : i - 1;
    }
    for (auto& p : pieces_)
      for (size_t at = s_.find(p.text); at != std::string::npos; at = s_.find(p.text, at + 1))
        p.original.push_back(uint32_t(at));
  }

  // Removes the first match of piece k (keeping its first `keep`
  // characters); false when there is none.
  bool removeFirst(int k, size_t keep = 0) {
    Piece& p = pieces_[k];
    uint32_t at;
    if (!first(p, at)) return false;
    uint32_t from = at;
    for (size_t i = 0; i < keep; ++i) from = next_[from];
    remove(from, p.text.size() - keep);
    return true;
  }

  std::string text() const {
    std::string out;
    const uint32_t n = uint32_t(s_.size());
    for (uint32_t i = head(); i < n; i = next_[i]) out += s_[i];
    return out;
  }

  static constexpr int kDoubleSpace = 0, kTab = 1, kBreakPair = 2, kBreak = 3;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr size_t kLongest = 12;  // "<br /><br />"

  struct Piece {
    explicit Piece(std::string_view t) : text(t) {}
    std::string_view text;
    std::vector<uint32_t> original;
    size_t cursor = 0;
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> made;
  };

  uint32_t head() const { return head_; }

  bool matchesAt(uint32_t at, std::string_view piece) const {
    const uint32_t n = uint32_t(s_.size());
    if (at >= n || !alive_[at]) return false;
    for (char c : piece) {
      if (at >= n || s_[at] != c) return false;
      at = next_[at];
    }
    return true;
  }

  bool first(Piece& p, uint32_t& at) {
    while (true) {
      bool fromOriginal = p.cursor < p.original.size();
      bool fromMade = !p.made.empty();
      if (!fromOriginal && !fromMade) return false;
      bool takeOriginal = fromOriginal && (!fromMade || p.original[p.cursor] <= p.made.top());
      uint32_t candidate = takeOriginal ? p.original[p.cursor] : p.made.top();
      if (matchesAt(candidate, p.text)) {
        at = candidate;
        return true;
      }
      if (takeOriginal) ++p.cursor;
      else p.made.pop();
    }
  }

  void remove(uint32_t from, size_t count) {
    const uint32_t n = uint32_t(s_.size());
    uint32_t before = prev_[from], after = from;
    for (size_t i = 0; i < count; ++i) {
      alive_[after] = 0;
      after = next_[after];
    }
    if (before == kNone) head_ = after;
    else next_[before] = after;
    if (after <= n) prev_[after] = before;
    // Only a match that starts shortly before the join can be new.
    uint32_t at = before;
    for (size_t i = 0; i + 1 < kLongest && at != kNone; ++i, at = prev_[at])
      for (auto& p : pieces_)
        if (matchesAt(at, p.text)) p.made.push(at);
  }

  std::string s_;
  std::vector<uint32_t> next_, prev_;
  std::vector<uint8_t> alive_;
  uint32_t head_ = 0;
  Piece pieces_[4] = {Piece("  "), Piece("\t"), Piece("<br /><br />"), Piece("<br />")};
};

}  // namespace

std::string cleanPrivacyText(std::string text) {
  {
    Thinning t(std::move(text));
    for (int pass = 0; pass < kCleaningPasses; ++pass) {
      bool changed = t.removeFirst(Thinning::kDoubleSpace);
      changed |= t.removeFirst(Thinning::kTab);
      changed |= t.removeFirst(Thinning::kBreakPair, /*keep=*/6);  // "<br /><br />" becomes "<br />"
      changed |= t.removeFirst(Thinning::kBreak);
      if (!changed) break;  // nothing removed, nothing can match later
    }
    text = t.text();
  }
  size_t begin = text.find("<body>");
  if (begin == std::string::npos) begin = 0;
  size_t close = text.find("</body>");
  size_t end = close == std::string::npos ? text.size() : close + 7;
  if (end < begin) return {};  // "</body>" before "<body>": nothing lies between
  return text.substr(begin, end - begin);
}

std::string styleLinks(const std::string& html, const std::string& color) {
  const std::string open = "<font color=\"" + color + "\"><b>";
  const std::string close = "</b></font>";
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t a = html.find("<a", pos);
    // Only a real anchor tag: "<a>" or "<a" followed by white space.
    while (a != std::string::npos && a + 2 < html.size() && html[a + 2] != '>' && html[a + 2] != ' ' &&
           html[a + 2] != '\t' && html[a + 2] != '\n' && html[a + 2] != '\r')
      a = html.find("<a", a + 2);
    if (a == std::string::npos) break;
    size_t tagEnd = html.find('>', a);
    if (tagEnd == std::string::npos) break;
    size_t end = html.find("</a>", tagEnd);
    if (end == std::string::npos) break;
    out.append(html, pos, tagEnd + 1 - pos);
    out += open;
    out.append(html, tagEnd + 1, end - tagEnd - 1);
    out += close;
    out += "</a>";
    pos = end + 4;
  }
  out.append(html, pos, std::string::npos);
  return out;
}

}  // namespace ovrilla
