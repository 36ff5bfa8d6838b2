/*
 * A field name that is not found, or belongs to something other than a text field, is logged with
 * its parent's name and skipped, so a wrong name leaves the screen running.
 */
#include "shell/Texts.h"

#include "localization/LocalizationGAMETITLE.h"
#include "runtime/core/Log.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

void placeText(rt::Container& parent, const std::string& field, std::string_view key, int maxLines, bool remember,
               const std::string& caseMode) {
  auto tf = std::dynamic_pointer_cast<rt::TextField>(parent.getChildByName(field));
  if (!tf) {
    rt::log("[GameRoot] no text field " + field + " in " + parent.name);
    return;
  }
  LocalizationGAMETITLE::INS().locText(tf, key, maxLines, remember, caseMode);
}

}  // namespace ovrilla
