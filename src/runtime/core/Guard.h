#pragma once
// Every callback the loop runs goes through guard(): an exception is logged
// with the context and swallowed, so one failing handler never stops the game.
#include <exception>
#include <functional>
#include <string>

#include "runtime/core/Log.h"

namespace rt {

template <class F>
void guard(const char* context, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log(std::string("[runtime] error in ") + context + ": " + e.what());
  } catch (...) {
    log(std::string("[runtime] unknown error in ") + context);
  }
}

}  // namespace rt
