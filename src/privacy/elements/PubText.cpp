/*
 * Shows a text in one format and gives its first link a format and, if it carries a command, a
 * press area of its own. setText has findTextLink cut the mark-up out, puts the plain text into
 * the field, applies the base format and only then the link's, since applyBase covers the whole
 * text. Link positions are counted in Unicode characters, while the parsing works on bytes.
 * placeLinkButton measures the characters in the field, so it has to come after the formats.
 */
#include "privacy/elements/PubText.h"

#include <cctype>
#include <cmath>

#include "privacy/elements/PubButton.h"
#include "privacy/ConsentConversions.h"

namespace ovrilla {
namespace {

// Unicode characters in a UTF-8 text (the field counts positions so).
size_t chars(const std::string& s) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is the two bytes C3
  // A9 and counts 1.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::optional<uint32_t> colorNumber(const std::string& text) {
  double d = consent::textToReal(text);
  if (std::isnan(d) || d < 0 || d > 0xFFFFFF) return std::nullopt;
  return static_cast<uint32_t>(d);
}

}  // namespace

std::optional<TextLink> findTextLink(const std::string& t) {
  size_t open = t.find("<a");
  if (open == std::string::npos) return std::nullopt;
  size_t gt = t.find('>', open);
  if (gt == std::string::npos) return std::nullopt;
  size_t close = t.find("</a>", gt + 1);
  if (close == std::string::npos) return std::nullopt;

  TextLink link;
  std::string visible = t.substr(gt + 1, close - gt - 1);
  std::string before = t.substr(0, open);
  // With "Read " before the tag and "é!" inside the link, begin is 5 and length 2, though the link
  // takes three bytes. Tags of later links stay in shown.
  link.shown = before + visible + t.substr(close + 4);
  link.begin = chars(before);
  link.length = chars(visible);

  // Eight characters hold a colour such as 0xFF9715. One that cannot be read becomes 0, black,
  // while a missing one leaves color unset.
  if (size_t at = t.find("color="); at != std::string::npos) link.color = colorNumber(t.substr(at + 6, 8)).value_or(0);
  if (size_t at = t.find("underline="); at != std::string::npos) link.underline = t.compare(at + 10, 1, "1") == 0;
  if (size_t at = t.find("textSize="); at != std::string::npos) {
    size_t b = at + 9, e = b;
    while (e < t.size() && (std::isdigit(static_cast<unsigned char>(t[e])) || t[e] == '.')) ++e;
    // Without digits size stays unset and setText falls back to the base size.
    if (e > b) link.size = consent::toInt(rt::Value(t.substr(b, e - b)));
  }
  if (size_t at = t.find("onPress=["); at != std::string::npos) {
    size_t b = at + 9;
    size_t e = t.find(']', b);
    // Without a closing bracket the command runs to the end of the text.
    link.onPress = t.substr(b, e == std::string::npos ? std::string::npos : e - b);
  }
  return link;
}

PubText::PubText() {
  baseFormat.font = "_sans";
  baseFormat.bold = true;
  tf = std::make_shared<rt::TextField>();
  tf->name = "tf";
  tf->selectable = false;
  tf->mouseEnabled = false;
  tf->setMultiline(true);
  tf->setWordWrap(true);
  tf->setDefaultTextFormat(fullBase());
  addChild(tf);
}

// The base format with every field the link may change set, so that applying
// it returns the link's characters to the look of the rest.
rt::TextFormat PubText::fullBase() const {
  rt::TextFormat f = rt::TextFormat::defaults();
  f.underline = false;
  f.url = "";
  f.merge(baseFormat);
  return f;
}

void PubText::applyBase() {
  if (!tf) return;
  rt::TextFormat f = fullBase();
  // The default format serves text set later, the other call the characters already there.
  tf->setDefaultTextFormat(f);
  tf->setTextFormat(f);
}

void PubText::setTextSize(int size) {
  baseFormat.size = size;
  applyBase();
}

void PubText::setText(const std::string& t) {
  if (!tf) return;
  auto link = findTextLink(t);
  if (!link) {
    tf->setText(t);
    applyBase();
    return;
  }
  tf->setText(link->shown);
  applyBase();
  rt::TextFormat lf;
  lf.size = link->size ? std::optional<double>(*link->size) : fullBase().size;
  lf.color = link->color ? link->color : fullBase().color;
  lf.underline = link->underline;
  if (link->length > 0) tf->setTextFormat(lf, static_cast<long>(link->begin), static_cast<long>(link->begin + link->length));
  if (link->onPress) placeLinkButton(*link);
}

void PubText::placeLinkButton(const TextLink& link) {
  // One button is made on first need and then reused, so only its command, size and position
  // change from link to link.
  if (!btn) {
    btn = std::make_shared<PubButton>();
    btn->name = "btn";
    btn->txt->setText("");
    btn->txt->tf->setWidth(2);
    btn->txt->tf->setHeight(2);
    btn->bg->setPicture("BmpBgDark");
    btn->setAlpha(0);
    addChild(btn);
  }
  btn->onPress = *link.onPress;
  long first = static_cast<long>(link.begin);
  long after = static_cast<long>(link.begin + link.length);
  auto a = tf->getCharBoundaries(first);
  // The character after the link gives the right edge; when the link ends the text there is none,
  // and the right side of the link's last character is used. With left 40 and the next character
  // at 100 the button is 60 wide.
  auto b = after < static_cast<long>(tf->length()) ? tf->getCharBoundaries(after) : std::nullopt;
  std::optional<rt::Rect> last = b ? b : tf->getCharBoundaries(after - 1);
  if (!a || !last) return;  // an empty link covers nothing
  double left = a->x;
  double right = b ? b->x : last->right();
  // A link at the start of a wrapped line may end left of where it began.
  double w = std::max(2.0, right - left);
  double h = std::max(2.0, last->height);
  btn->bg->setPictureWidth(w);
  btn->bg->setPictureHeight(h);
  // The boundaries are relative to the field, so its own position is added.
  btn->setPosition(tf->x() + left, tf->y() + a->y);
}

std::optional<rt::Value> PubText::readProperty(const std::string& n) {
  if (n == "textSize") return rt::Value(static_cast<int>(fullBase().size.value_or(0)));
  if (n == "color") return baseFormat.color ? rt::Value(consent::realToText(*baseFormat.color)) : rt::Value();
  if (n == "textColor") return rt::Value(static_cast<int64_t>(tf ? tf->textColor() : 0));
  if (n == "width") return rt::Value(tf ? tf->width() : 0.0);
  if (n == "height") return rt::Value(tf ? tf->height() : 0.0);
  if (n == "tf") return tf ? rt::Value(std::static_pointer_cast<rt::Object>(tf)) : rt::Value();
  if (n == "btn") return btn ? rt::Value(std::static_pointer_cast<rt::Object>(btn)) : rt::Value();
  return PubEf::readProperty(n);
}

bool PubText::writeProperty(const std::string& n, const rt::Value& v) {
  if (n == "text") {
    setText(consent::toText(v));
  } else if (n == "textSize") {
    setTextSize(consent::toInt(v));
  } else if (n == "font") {
    baseFormat.font = consent::toText(v);
    applyBase();
  } else if (n == "align") {
    baseFormat.align = rt::parseTextAlign(consent::toText(v));
    applyBase();
  } else if (n == "color") {
    // A number in text form; the "#" form is no number here and gives black.
    double d = consent::toReal(v);
    // Only the low 24 bits are kept: 0x1FF9715 becomes 0xFF9715.
    baseFormat.color = std::isnan(d) || d < 0 ? 0u : static_cast<uint32_t>(static_cast<int64_t>(d) & 0xFFFFFF);
    applyBase();
  } else if (n == "textColor") {
    // This colour goes to the field alone and not into baseFormat, so the next applyBase works
    // without it.
    if (tf) tf->setTextColor(static_cast<uint32_t>(consent::toInt(v)) & 0xFFFFFF);
  } else if (n == "width") {
    if (tf) tf->setWidth(consent::toReal(v));
  } else if (n == "height") {
    if (tf) tf->setHeight(consent::toReal(v));
  } else {
    return PubEf::writeProperty(n, v);
  }
  return true;
}

void PubText::dispose() {
  baseFormat = {};
  if (btn) {
    btn->dispose();
    removeChild(btn.get());
    btn.reset();
  }
  if (tf) removeChild(tf.get());
  // Once tf is null, setText and applyBase return at once, and width, height and textColor read as
  // 0.
  tf.reset();
  PubEf::dispose();
}

}  // namespace ovrilla
