#pragma once
// A button element ("btn_..."): a picture background `bg` (the honey button
// face) and a text label `txt` centred on it. With no parameters it shows
// "Accept" in black at size 36.
//
//   btn_ok:{ text:'OK', textSize:'40', textColor:'0xFFFFFF', color:'#7CC36B', onPress:'goto=game;' }
//
// Properties: text, textSize, textColor (write, as the label's `color`),
// color (write, the background's tint), txt and bg (read), adt (read,
// write: the label box's height over the font size, 10).
#include "privacy/elements/PubPicture.h"
#include "privacy/elements/PubText.h"

namespace ovrilla {

class PubButton : public PubEf {
 public:
  static constexpr int DFL_SIZE = 36;

  PubButton();

  std::shared_ptr<PubPicture> bg;
  std::shared_ptr<PubText> txt;
  int adt = 10;

  void setTextSize(int size);

  std::optional<rt::Value> readProperty(const std::string& name) override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;
};

}  // namespace ovrilla
