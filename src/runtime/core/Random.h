#pragma once
// The one source of chance of a run. By default it starts from a random
// seed; `--seed N` on the command line starts it from N, so a scripted run
// draws the same numbers every time.
//
//   rt::Random::shared().seed(7);
//   double r = rt::Random::shared().unit();      // in [0, 1)
#include <cstdint>
#include <random>

namespace rt {

class Random {
 public:
  static Random& shared();

  // Starts the sequence again from this seed.
  void seed(uint64_t s);
  // The seed the sequence last started from.
  uint64_t seedValue() const { return seed_; }
  // A number drawn uniformly from [0, 1).
  double unit();

 private:
  Random();
  std::mt19937_64 gen_;
  uint64_t seed_ = 0;
};

}  // namespace rt
