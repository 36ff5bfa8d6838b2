/*
 * Builds the table in order: language files first, then the start language, then the first
 * language's file as reserve.
 */
#include "promvista/localization/LocPROMVISTA.h"

namespace ovrilla {

LocPROMVISTA::LocPROMVISTA() {
  addLanguageFiles(FILE_PREFIX);
  loadCookiesOrUseOSlangOrSetDefault();
  reserveDictionary(languages().front().strFile);
}

LocPROMVISTA& LocPROMVISTA::INS() {
  static LocPROMVISTA shared;
  return shared;
}

}  // namespace ovrilla
