/*
 * Writes the engine's log line at each construction, ahead of a derived constructor's body.
 */
#include "promvista/localization/LocalizationPub.h"

#include "runtime/core/Log.h"

namespace ovrilla {

LocalizationPub::LocalizationPub(int, std::string_view) { rt::log(LOG_LINE); }

}  // namespace ovrilla
