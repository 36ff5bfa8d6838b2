#include "runtime/core/Random.h"

namespace rt {

Random& Random::shared() {
  static Random r;
  return r;
}

Random::Random() {
  std::random_device rd;
  seed((uint64_t(rd()) << 32) ^ rd());
}

void Random::seed(uint64_t s) {
  seed_ = s;
  gen_.seed(s);
}

// The top 53 bits of one draw: the same numbers on every platform, which a
// standard distribution does not promise.
double Random::unit() { return double(gen_() >> 11) * 0x1.0p-53; }

}  // namespace rt
