#pragma once
// The one error the art readers throw: "FILE:LINE: what is wrong" (just
// "FILE: ..." for a file that cannot be read at all). Loading code catches
// it, logs the message and carries on without the broken art.
#include <stdexcept>
#include <string>

#include "runtime/art/SymbolModel.h"

namespace rt::art {

class ArtError : public std::runtime_error {
 public:
  ArtError(const SourcePos& pos, const std::string& what)
      : std::runtime_error((pos.line > 0 ? pos.str() : pos.file) + ": " + what), pos_(pos), detail_(what) {}
  const SourcePos& pos() const { return pos_; }
  // The message without the "FILE:LINE: " prefix.
  const std::string& detail() const { return detail_; }

 private:
  SourcePos pos_;
  std::string detail_;
};

}  // namespace rt::art
