#pragma once
// The publisher's privacy page made fit for the privacy panel: runs of
// spaces, tabs and doubled line breaks thinned out, the page cut down to its
// body, and links marked bold in the link colour.
//
//   std::string html = styleLinks(cleanPrivacyText(page), "#FF9715");
#include <string>

namespace ovrilla {

// 500 passes, each removing the first double space and the first tab,
// turning the first "<br /><br />" into "<br />" and removing the first
// "<br />". Then the text from the first "<body>" (from the start when there
// is none) through the end of the first "</body>" (to the end when there is
// none).
std::string cleanPrivacyText(std::string text);

// Every <a ...>words</a> shows its words bold in colour ("#RRGGBB").
std::string styleLinks(const std::string& html, const std::string& color);

}  // namespace ovrilla
