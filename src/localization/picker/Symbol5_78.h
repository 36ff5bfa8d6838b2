#pragma once
// The holder of the language box on the title: a placeholder clip that, on
// its first frame, puts the game table's language box in place of its own
// children. A holder that already holds the box leaves it be.
//
//   Symbol5_78::registerClass();  // before the root is made
#include <functional>
#include <memory>

#include "runtime/display/MovieClip.h"

namespace ovrilla {

class McComboBox;

class Symbol5_78 : public rt::MovieClip {
 public:
  static constexpr const char* SYMBOL = "Symbol5_78";

  // Makes every instance of the holder's symbol a Symbol5_78.
  static void registerClass();

  // Where holders take the box from; by default the game table's
  // mcComboBox() (tests put their own table's box here).
  using BoxSource = std::function<std::shared_ptr<McComboBox>()>;
  static BoxSource& boxSource();

  // Takes the box now, as frame 1 does.
  void takeBox();

 protected:
  void prepare() override;
};

}  // namespace ovrilla
