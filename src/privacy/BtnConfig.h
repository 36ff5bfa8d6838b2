#pragma once
// The consent settings corner: a button in a corner of the stage that opens
// a small menu with the privacy button and, once the consent popups have
// enabled it, the consent button. The boot gate puts one into a holder clip
// of a screen; it goes away when that screen changes.
//
//   BootUp::instance().addConfigBtn(*holder);   // makes a BtnConfigMc in holder
#include <memory>

#include "runtime/display/MovieClip.h"

namespace ovrilla {

class BtnConfig : public rt::MovieClip {
 public:
  static constexpr const char* SYMBOL = "BtnConfig";
  static constexpr const char* HOLDER_SYMBOL = "BtnConfigMc";
  // The instance name of the BtnConfigMc in its holder, for scripts and tests.
  static constexpr const char* HOLDER_NAME = "btnConfigMc";
  static void registerClass();
  // A new BtnConfigMc added to holder (nullptr, logged, without the art).
  static std::shared_ptr<rt::MovieClip> addTo(rt::Container& holder);
  BtnConfig() = default;
  ~BtnConfig() override;

  // Corners: 1 top left, 2 top right, 3 bottom right, 4 bottom left.
  int corner() const { return corner_; }

 protected:
  void prepare() override;

 private:
  void firstOnStage();
  void place();
  void tick();
  void dispose();
  std::shared_ptr<rt::MovieClip> menu() const;
  std::shared_ptr<rt::MovieClip> toggle() const;

  int corner_ = 1;
  bool started_ = false;
  std::weak_ptr<rt::MovieClip> holder_;
  int holderFrame_ = 0;
  rt::Listener added_, tick_, toggleDown_;
};

}  // namespace ovrilla
