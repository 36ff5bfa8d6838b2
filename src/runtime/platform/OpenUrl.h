#pragma once
// Opening an address with the system (store pages, the privacy page). On a
// desktop the address goes to xdg-open as one argument, never through a
// shell; a headless run only logs it. Only web addresses and store links are
// opened: anything else from a server answer is refused with a log line.
//
//   rt::platform::openUrl(record.market_url);
#include <string>
#include <vector>

namespace rt::platform {

// The address to hand to the system, or empty when it is refused. Store
// links of the form "market://details?id=X" become the web store page.
std::string addressToOpen(const std::string& url);

// Returns whether the address was handed over (headless: logged and true).
// Each address handed over is also recorded in the request log as
// "open:" followed by the address, so request checks see it.
bool openUrl(const std::string& url);

// Every address handed over so far, headless or not (tests, the autopilot).
const std::vector<std::string>& openedUrls();
void clearOpenedUrls();

}  // namespace rt::platform
