#pragma once
// The report of the consent answers to the publisher's consent endpoint.
// Success sets int_callback to 0 and saves the values; failure changes
// nothing, so the report goes out again next time.
#include <memory>
#include <string>

#include "privacy/policy/ConsentStore.h"

namespace ovrilla {

class ConsentReport {
 public:
  static constexpr const char* REPORT_PATH = "/consent.php?";

  explicit ConsentReport(ConsentStore& store) : store_(store) {}

  // The endpoint, then name=value& for every value but int_from_menu (names
  // and values URL-encoded; none when withValues is false), without the
  // final character.
  std::string address(bool withValues) const;
  // With check, only when int_callback is 1.
  void send(bool check);

 private:
  ConsentStore& store_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace ovrilla
