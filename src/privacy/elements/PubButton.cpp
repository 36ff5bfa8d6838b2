/*
 * Assembles a button from a picture and a text label, and passes property writes on to whichever
 * of the two they concern. The label's box is sized from the picture's bitmap, so the picture has
 * to be set before the text is laid out.
 */
#include "privacy/elements/PubButton.h"

#include "privacy/ConsentConversions.h"

namespace ovrilla {

PubButton::PubButton() {
  buttonMode = true;
  bg = std::make_shared<PubPicture>();
  bg->name = "bg";
  bg->setPicture("BmpBtnHoney");
  addChild(bg);
  txt = std::make_shared<PubText>();
  txt->name = "txt";
  txt->mouseChildren = false;
  txt->baseFormat.size = DFL_SIZE;
  txt->baseFormat.color = 0;
  txt->baseFormat.align = rt::TextAlign::Center;
  txt->setText("Accept");
  double bw = bg->bmp->width(), bh = bg->bmp->height();
  // On a 320 by 110 picture the label is 288 wide and 46 high, placed at 16, 32.
  txt->tf->setWidth(0.9 * bw);
  txt->tf->setHeight(DFL_SIZE + adt);
  txt->setPosition((bw - txt->tf->width()) / 2, (bh - txt->tf->height()) / 2);
  addChild(txt);
}

void PubButton::setTextSize(int size) {
  txt->setTextSize(size);
  txt->tf->setHeight(size + adt);
  // Size 40 on a picture 110 high gives a box of 50 and y = 3 + (110 - 50 - 10) / 2 = 28.
  txt->setY(3 + (bg->bmp->height() - txt->tf->height() - adt) / 2);
}

std::optional<rt::Value> PubButton::readProperty(const std::string& n) {
  if (n == "txt") return txt ? rt::Value(std::static_pointer_cast<rt::Object>(txt)) : rt::Value();
  if (n == "bg") return bg ? rt::Value(std::static_pointer_cast<rt::Object>(bg)) : rt::Value();
  if (n == "adt") return rt::Value(adt);
  return PubEf::readProperty(n);
}

bool PubButton::writeProperty(const std::string& n, const rt::Value& v) {
  if (n == "text") {
    if (txt) txt->setText(consent::toText(v));
  } else if (n == "textSize") {
    if (txt && bg && bg->bmp) setTextSize(consent::toInt(v));
  } else if (n == "textColor") {
    if (txt) txt->writeProperty("color", v);
  } else if (n == "color") {
    if (bg) bg->writeProperty("color", v);
  } else if (n == "adt") {
    // Only stored here; the label's box changes at the next textSize write.
    adt = consent::toInt(v);
  } else {
    return PubEf::writeProperty(n, v);
  }
  return true;
}

void PubButton::dispose() {
  if (txt) {
    txt->dispose();
    removeChild(txt.get());
  }
  if (bg) {
    bg->dispose();
    removeChild(bg.get());
  }
  txt.reset();
  bg.reset();
  PubEf::dispose();
}

}  // namespace ovrilla
