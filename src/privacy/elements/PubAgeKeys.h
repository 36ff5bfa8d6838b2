#pragma once
// The two age keypads. Both show the typed age in `txt_age` (light grey, red
// for an age outside 1..99) and set `correctValue` to 1 only for a typed age
// in 1..99; the age of majority is the document's business.
//
//   PubAge9Btn ("agebtns9_..."), art McAge9: keys b0..b9 type their digit
//   (two digits at most), bb ("←") deletes the last one.
//   PubAge20Btn ("agebtns20_..."), art McAge20: buttons b0..b19 pick the
//   age 19 - k (the 18 button reads "18+"), bb ("←") clears.
//
// Properties: correctValue, yearUser (read, write: the typed age), userAge
// (read), ageAdult (write, re-checks), mc (read). The art is made when the
// keypad first goes on the stage.
#include <vector>

#include "privacy/elements/PubEf.h"
#include "runtime/display/MovieClip.h"

namespace ovrilla {

class PubAgeKeys : public PubEf {
 public:
  static constexpr uint32_t TYPED_COLOR = 13355979;  // 0xCBCBCB
  static constexpr uint32_t WRONG_COLOR = 16711680;  // 0xFF0000

  ~PubAgeKeys() override;

  std::shared_ptr<rt::MovieClip> mc;
  int correctValue = 0;
  int yearUser = 0;
  int ageAdult = 18;

  const std::string& typed() const { return typed_; }
  // What a press of the key `b<k>` or of `bb` does.
  virtual void pressKey(int k) = 0;
  virtual void pressDelete() = 0;

  std::optional<rt::Value> readProperty(const std::string& name) override;
  // The typed age and its check also read as plain properties (autopilot scripts).
  rt::Value getProperty(const std::string& name) const override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;

 protected:
  PubAgeKeys(std::string symbol, int keys);
  // After every change: the age, the display and the check.
  void changed();
  virtual std::string display() const { return typed_; }
  virtual std::string keyLabel(int k) const = 0;

  std::string typed_;

 private:
  void setUp();
  void stopListening();

  std::string symbol_;
  int keys_;
  bool built_ = false;
  rt::Listener added_;
  std::vector<std::pair<std::weak_ptr<rt::DisplayObject>, rt::Listener>> keyListeners_;
};

class PubAge9Btn : public PubAgeKeys {
 public:
  PubAge9Btn() : PubAgeKeys("McAge9", 10) {}
  void pressKey(int k) override;
  void pressDelete() override;

 protected:
  std::string keyLabel(int k) const override { return std::to_string(k); }
};

class PubAge20Btn : public PubAgeKeys {
 public:
  PubAge20Btn() : PubAgeKeys("McAge20", 20) {}
  void pressKey(int k) override;
  void pressDelete() override;

 protected:
  std::string display() const override { return typed_ == "18" ? typed_ + "+" : typed_; }
  std::string keyLabel(int k) const override;
};

}  // namespace ovrilla
