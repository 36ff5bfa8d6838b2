/*
 * Builds the table in a fixed order: the language list must be filled before the choice and the
 * reserve use it.
 */
#include "localization/LocalizationGAMETITLE.h"

namespace ovrilla {

LocalizationGAMETITLE::LocalizationGAMETITLE() : Localization(2, MENU_ALIGNMENT_LEFT) {
  addLanguageFiles(FILE_PREFIX);
  loadCookiesOrUseOSlangOrSetDefault();
  reserveDictionary(languages().front().strFile);
}

LocalizationGAMETITLE& LocalizationGAMETITLE::INS() {
  static LocalizationGAMETITLE shared;
  return shared;
}

}  // namespace ovrilla
