#include "localization/Localization.h"

#include "runtime/core/Log.h"

namespace ovrilla {

Localization::Localization(int columns, std::string_view alignment)
    : columns_(columns), alignment_(alignment) {
  rt::log(LOG_LINE);
}

}  // namespace ovrilla
