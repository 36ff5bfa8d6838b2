#pragma once
// The scanning rules of consent definitions documents and command texts.
// Documents written for the interpreter rely on every quirk of these rules,
// so they are kept exactly as the popups' authors know them:
//
//   scanParameters("a: 'x', b:c:'y'")  -> {("a","x"), ("b","y")}
//   parseObj("p1:{ .. } p2:{ .. }")    -> {("p1"," .. "), ("p2"," .. ")}
//   cutPieces("a=1; b=2;")            -> {"a=1;", " b=2;"}
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ovrilla {

using NamedTexts = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* POPUP_GROUP_MARK = "popup_group";

// A document cut at the first "popup_group": the header before it and the
// group part from it on (empty when the mark is missing).
struct DocumentCut {
  std::string header;
  std::string group;
};
DocumentCut cutDocument(const std::string& document);

// The name in front of the opening quote or brace at `open`: walking left,
// characters before the first ":" are skipped; every further ":" moves the
// end of the name there; the walk stops at a space, tab or comma. Without a
// separator the name starts at the beginning of the text; without any ":"
// the name is empty.
std::string scanName(const std::string& text, size_t open);

// name:'value' pairs in order; a value runs to the next single quote.
NamedTexts scanParameters(const std::string& text);

// The position of the bracket that closes the one at `open` (brackets of the
// same kind nest), or nullopt.
std::optional<size_t> matchingClose(const std::string& text, size_t open, char openCh, char closeCh);

// name:{body} pairs at the top level of text, in order (quotes mean nothing).
NamedTexts parseObj(const std::string& text);

// The text inside the first braced body, or nullopt when there is none.
std::optional<std::string> firstBracedBody(const std::string& text);

// Cuts a command text into the pieces it runs as; nullopt when a "[" has no
// matching "]" (the text then runs nothing). What follows the last
// terminator is dropped.
std::optional<std::vector<std::string>> cutPieces(const std::string& text);

// Words are runs of characters other than space, tab and ";".
std::vector<std::string> splitWords(const std::string& text);
std::string lastWord(const std::string& text);
std::string firstWord(const std::string& text);

// The text between the first `openCh` and its match; nullopt without one.
std::optional<std::string> bracketed(const std::string& text, char openCh, char closeCh);

}  // namespace ovrilla
