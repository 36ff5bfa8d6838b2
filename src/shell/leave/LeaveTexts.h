#pragma once
// Puts a text of a text table into a field of the leave overlay, with a case
// mode ("caseUp", "caseLow", "caseNo", "caseUpFirstAll", "caseUpFirst").
// A key the table lacks shows as "!!!KEY!!!" in the same case mode.
//
// This is the overlay's own small placement; it sets the text and does not
// fit it. The overlay reaches it through LeaveUi::textPlacer, so the game can
// hand it the tables' full text placement instead.
#include <string>
#include <string_view>

namespace rt {
class TextField;
}

namespace ovrilla {

class LocalizationDictionary;

// The text after the case mode; any other mode leaves it unchanged. Upper
// and lower case use the plain Unicode mapping; only a space starts a word.
std::string applyCaseMode(std::string_view text, std::string_view caseMode);

void placeTableText(rt::TextField& field, const LocalizationDictionary& table, std::string_view key,
                    std::string_view caseMode);

}  // namespace ovrilla
