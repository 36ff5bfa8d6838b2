#pragma once
// The art contract: what the game's code relies on in the symbol library
// (frame counts, labels, instance paths, frame actions), one `expect` line
// each, and the check that lists, readably, whatever the art lacks.
//
//   # contract.txt
//   expect Fish frames=20
//   expect Fish label swim frame=5
//   expect Fish child bodyMc.tailMc
//   expect Fish action 12 call fishCaught
//
//   for (auto& f : rt::art::checkContract(lib, text, "contract.txt")) std::cout << f << "\n";
//   // contract.txt:3: Fish: no child bodyMc.tailMc on any frame (bodyMc is a FishBody, which has no child tailMc)
#include <string>
#include <string_view>
#include <vector>

#include "runtime/art/ArtError.h"
#include "runtime/art/SymbolModel.h"

namespace rt::art {

// One line per unmet expectation, "FILE:LINE: SYMBOL: what is missing", in
// the contract's order; empty when the art has everything. A malformed
// contract line throws ArtError.
std::vector<std::string> checkContract(const Library& lib, std::string_view contract,
                                       const std::string& fileName = "contract");

// The failures one per line, for a test's message.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace rt::art
