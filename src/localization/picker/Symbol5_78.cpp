/*
 * Swaps the placeholder's children for the shared language box when frame 1 runs its script. The
 * box comes from boxSource() if one is set, otherwise from the game table.
 */
#include "localization/picker/Symbol5_78.h"

#include "localization/LocalizationGAMETITLE.h"
#include "localization/picker/McComboBox.h"
#include "runtime/display/SymbolFactory.h"

namespace ovrilla {

void Symbol5_78::registerClass() { rt::SymbolFactory::instance().registerClass<Symbol5_78>(SYMBOL); }

Symbol5_78::BoxSource& Symbol5_78::boxSource() {
  static BoxSource source;
  return source;
}

void Symbol5_78::prepare() {
  addFrameScript(1, [this] {
    stop();
    takeBox();
  });
}

// The search comes before the clearing, so calling this again keeps a box already held. When the
// source gives no box, as with fewer than two languages, the holder is left empty.
void Symbol5_78::takeBox() {
  for (const auto& c : childList())
    if (std::dynamic_pointer_cast<McComboBox>(c)) return;
  removeChildren();
  const BoxSource& source = boxSource();
  std::shared_ptr<McComboBox> box = source ? source() : LocalizationGAMETITLE::INS().mcComboBox();
  if (box) addChild(box);
}

}  // namespace ovrilla
