#pragma once
#include <string>

namespace ovrilla {

// One row of the language table. `short` and `long` are C++ keywords, hence
// the trailing underscores.
struct LocLanguage {
  std::string strFile;    // the whole data file, decoded as UTF-8
  std::string iconLabel;  // frame label of the flag in the picker; unique per row
  std::string short_;     // the code that choice and storage use ("EN", "AR"); not unique
  std::string long_;      // the language's own name
};

}  // namespace ovrilla
