#pragma once
// Reads the symbol library: a line-based text file (docs/art-format.md) that
// gives each symbol its frames, labels, children, keyframes and frame
// actions, and names the SVG, text and bitmap leaves they are made of.
//
//   try {
//     auto lib = std::make_shared<rt::art::Library>(rt::art::readLibrary("assets/art/library.sym"));
//     rt::SymbolFactory::instance().setLibrary(lib);
//   } catch (const rt::art::ArtError& e) {
//     rt::log(std::string("[art] ") + e.what());  // "assets/art/library.sym:12: ..."
//   }
#include <string>
#include <string_view>

#include "runtime/art/ArtError.h"
#include "runtime/art/FileReader.h"
#include "runtime/art/SymbolModel.h"

namespace rt::art {

// Reads the library file at `path` and every file it includes. Throws
// ArtError ("FILE:LINE: what is wrong") for the first fault found.
Library readLibrary(const std::string& path, const FileReader& read = fileSystemReader());

// Reads library text as if it were the file `fileName`: includes, shape and
// bitmap files are looked up through `read`, relative to fileName's folder.
Library parseLibrary(std::string_view text, const std::string& fileName, const FileReader& read = fileSystemReader());

// The most frames a clip may have.
inline constexpr int kMaxFrames = 10000;

}  // namespace rt::art
