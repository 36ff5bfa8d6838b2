// Any bytes as a symbol library: read it, and when it reads, check a contract
// against it and build every clip frame by frame. Art errors are expected;
// crashes, hangs, leaks and undefined behaviour are not.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/art/Contract.h"
#include "runtime/art/LibraryReader.h"
#include "runtime/core/Log.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/SymbolFactory.h"

namespace {

// Includes resolve to one small fixed file; drawings exist and hold one id.
std::optional<std::string> fuzzFiles(const std::string& path) {
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".sym") == 0) {
    if (path.find("missing") != std::string::npos) return std::nullopt;
    return std::string("shape Included file=inc.svg id=part\n");
  }
  return std::string("<svg id=\"part\"/>");
}

const char* kContract =
    "expect A frames=3\n"
    "expect A label go frame=2\n"
    "expect A child b.c\n"
    "expect A child b frame=2\n"
    "expect A action 1 stop\n"
    "expect A action go call step x\n"
    "expect B kind=shape\n";

// How many objects one instance of the symbol makes at most, capped: a short
// file can nest clips into more instances than a fuzz run has time for.
long instances(const rt::art::Library& lib, const std::string& name, std::map<std::string, long>& memo) {
  constexpr long kCap = 1000;
  if (auto it = memo.find(name); it != memo.end()) return it->second;
  memo[name] = kCap;  // the reader refuses cycles; this only guards the walk
  long n = 1;
  if (const auto* s = lib.find(name))
    for (const auto& p : s->children) n = std::min(kCap, n + instances(lib, p.symbol, memo));
  return memo[name] = n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (rt::setLogToStderr(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<rt::art::Library> lib;
  try {
    lib = std::make_shared<rt::art::Library>(rt::art::parseLibrary(text, "fuzz/lib.sym", fuzzFiles));
  } catch (const rt::art::ArtError&) {
    return 0;
  }
  rt::art::checkContract(*lib, kContract, "contract.txt");
  // Also read the input as a contract against what it defined.
  try {
    rt::art::checkContract(*lib, text, "fuzz/contract.txt");
  } catch (const rt::art::ArtError&) {
  }
  // A library that reads must build: every clip, every frame.
  auto& factory = rt::SymbolFactory::instance();
  std::map<std::string, long> memo;
  for (const auto& [name, sym] : lib->symbols) {
    if (sym.kind != rt::art::SymbolKind::Clip || instances(*lib, name, memo) >= 1000) continue;
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(factory.create(lib, name));
    if (!clip) __builtin_trap();
    for (int f = 1; f <= clip->totalFrames() && f <= 64; ++f) clip->gotoAndStop(f);
  }
  return 0;
}
