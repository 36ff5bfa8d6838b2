/*
 * Builds the notice bar, fits its texts by shrinking the type, and passes presses on to the
 * owner's callbacks. show puts the view on the stage and records the stage height and scale;
 * setHeight then runs layout, which sizes the parts, writes the notice with its link and sets the
 * bar on the bottom edge. writeInArea does the fitting for both the notice and the Okay label,
 * with wrap breaking the lines at each size it tries.
 */
#include "privacy/PrivacyBottomBar.h"

#include <cmath>

#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/net/Url.h"
#include "runtime/net/WebClient.h"
#include "runtime/text/HtmlText.h"

namespace ovrilla {

namespace {

constexpr const char* kLog = "[PrivacyPolicy] ";
constexpr int kMaxFittingPasses = 100;

std::shared_ptr<rt::Shape> box(const char* name, double x, double y, double w, double h, uint32_t rgb) {
  auto s = std::make_shared<rt::Shape>();
  s->name = name;
  s->graphics().beginFill(rgb);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

std::shared_ptr<rt::TextField> textField(const char* name, double x, double y, double w, double h) {
  auto t = std::make_shared<rt::TextField>();
  t->name = name;
  t->setPosition(x, y);
  t->setWidth(w);
  t->setHeight(h);
  t->setMultiline(true);
  t->selectable = false;
  return t;
}

// The bar from the art library, or one drawn here.
std::shared_ptr<rt::Container> makeBarArt() {
  auto& f = rt::SymbolFactory::instance();
  // A missing library, a missing symbol or a symbol that is no container all fall through to the
  // drawn bar.
  if (f.library() && f.library()->find("McPrivacyBottomBar"))
    if (auto c = std::dynamic_pointer_cast<rt::Container>(f.create("McPrivacyBottomBar"))) return c;
  auto bar = std::make_shared<rt::Container>();
  bar->name = "McPrivacyBottomBar";
  bar->addChild(box("bg", -640, 0, 1280, 200, 0x202a3a));
  bar->addChild(textField("txt", -620, 0, 900, 200));
  // The hit area is a container: a drawing alone is no pointer target.
  auto link = std::make_shared<rt::Container>();
  link->name = "link";
  link->addChild(box("area", 0, 0, 220, 50, 0xFFFFFF));
  link->setAlpha(0);
  bar->addChild(link);
  auto ok = std::make_shared<rt::Container>();
  ok->name = "btnOk";
  ok->setX(450);
  // Drawn around the button's own origin, so that setting its y to half the bar height centres it.
  ok->addChild(box("face", -90, -35, 180, 70, 0xFF9715));
  // The label sits one level down under the same name, because the constructor looks it up as txt
  // inside txt.
  auto holder = std::make_shared<rt::Container>();
  holder->name = "txt";
  auto label = textField("txt", -85, -30, 170, 60);
  label->setDefaultTextFormat([] {
    rt::TextFormat tf;
    tf.align = rt::TextAlign::Center;
    return tf;
  }());
  holder->addChild(label);
  ok->addChild(holder);
  bar->addChild(ok);
  return bar;
}

// Multiplies the object's own scale by that of every ancestor: 0.5 inside a parent at 1.5 gives
// 0.75.
double totalScale(const rt::DisplayObject& o, bool horizontal) {
  double s = 1;
  for (const rt::DisplayObject* p = &o; p; p = p->parent()) s *= horizontal ? p->scaleX() : p->scaleY();
  return s;
}

// Puts text into the field, breaking lines by hand where it gets wider than
// w; returns 1 plus one per break, plus 1000 per break that found no space.
int wrap(rt::TextField& field, const std::string& text, const rt::TextFormat& format, double w, double factor) {
  field.setText("");
  field.setText(text);
  field.setTextFormat(format);
  if (field.textWidth() * factor <= w) return 1;
  int count = 1;
  std::string built;
  for (char c : text) {
    built += c;
    field.setText(built);
    field.setTextFormat(format);
    if (field.textWidth() * factor > w) {
      count += 1;
      size_t space = built.rfind(' ');
      // The break takes the place of the last space, which moves the unfinished word to the next
      // line and keeps the text's length; layout counts on that length to find the link words.
      if (space != std::string::npos) {
        built[space] = '\n';
      } else {
        built.back() = '\n';
        // One such break gives at least 1002, far over any line limit used here, so writeInArea
        // goes on to a smaller size.
        count += 1000;
      }
      field.setText(built);
      field.setTextFormat(format);
    }
  }
  return count;
}

}  // namespace

PrivacyBottomBar::PrivacyBottomBar() : view_(makeBarArt()) {
  bg_ = view_->getChildByName("bg");
  txt_ = view_->child<rt::TextField>("txt");
  // The notice field is the one part that is always there; the background, link area and button
  // may be null and are tested before use.
  if (!txt_) {
    txt_ = textField("txt", -620, 0, 900, 200);
    view_->addChild(txt_);
  }
  txt_->setMultiline(true);
  link_ = view_->getChildByName("link");
  btnOk_ = view_->getChildByName("btnOk");
  if (auto* ok = btnOk_ ? btnOk_->asContainer() : nullptr)
    if (auto holder = ok->getChildByName("txt"))
      if (auto* h = holder->asContainer()) okLabel_ = h->child<rt::TextField>("txt");

  if (link_) link_->on(rt::events::MOUSE_DOWN, [this](rt::Event&) { learnMorePressed(); });
  txt_->on(rt::events::MOUSE_DOWN, [this](rt::Event& e) {
    auto* m = dynamic_cast<rt::MouseEvent*>(&e);
    // Only a press on the linked words counts; the rest of the notice does nothing.
    if (m && !txt_->linkAt(txt_->globalToLocal({m->stageX, m->stageY})).empty()) learnMorePressed();
  });
  if (btnOk_) btnOk_->on(rt::events::MOUSE_DOWN, [this](rt::Event&) {
      if (onOkay) onOkay();
    });
}

void PrivacyBottomBar::show(rt::DisplayObject& container, int height, const std::string& message,
                            const std::string& learnMoreWords, const std::string& learnMoreLink,
                            const std::string& okay) {
  // Replaced even by an empty link, which turns the request off, whereas an empty message or empty
  // link words keep the former ones.
  learnMoreLink_ = learnMoreLink;
  rt::Stage* stage = container.stage();
  if (!stage) {
    rt::log(std::string(kLog) + "cookie bar asked for off the stage; not shown");
    return;
  }
  stage->addChild(view_);
  stageHeight_ = stage->stageHeight();
  scale_ = stageHeight_ / 768.0;
  view_->setX(stage->stageWidth() / 2.0);
  view_->setScaleX(scale_);
  view_->setScaleY(scale_);
  // Uses the former height; setHeight below places the bar again for the new one.
  view_->setY(stageHeight_ - height_ * scale_);
  if (!message.empty()) message_ = message;
  if (!learnMoreWords.empty()) learnMore_ = learnMoreWords;
  setHeight(height);
  if (okLabel_) writeInArea(*okLabel_, okay.empty() ? "Okay" : okay, 1, OKAY_START_SIZE);
}

// Only detaches the view: texts, height and listeners stay, so show can bring the same bar back.
void PrivacyBottomBar::hide() { view_->removeFromParent(); }

void PrivacyBottomBar::setHeight(int h) {
  height_ = h;
  layout();
}

void PrivacyBottomBar::layout() {
  const int h = height_;
  if (bg_) bg_->setHeight(h);
  if (btnOk_) {
    btnOk_->setY(h / 2.0);
    // Back to full scale first, so that a height forced by an earlier layout does not carry over.
    btnOk_->setScaleX(1.5);
    btnOk_->setScaleY(1.5);
    if (btnOk_->height() > h) btnOk_->setHeight(h + 10);
    // Whatever vertical scale came out is copied across, so the button keeps its proportions.
    btnOk_->setScaleX(btnOk_->scaleY());
  }
  txt_->setHeight(h);
  int size = writeInArea(*txt_, message_ + " " + learnMore_, NOTICE_MAX_LINES, NOTICE_START_SIZE);
  // The fitted text may have broken the line before the link words; they
  // always follow a space in what is shown.
  std::string fitted = txt_->text();
  // Steps back over the link words and the one space or break before them: a 40-character message
  // with "Learn More" makes 51, so c is 40 and the link starts at 41.
  long c = long(fitted.size()) - long(learnMore_.size()) - 1;
  if (c < 0) c = 0;
  // Escaping lets characters such as & and < show as themselves, and the href is what the press
  // handler's linkAt finds. Setting the text anew is also why the formats are applied again below.
  txt_->setHtmlText(rt::text::escapeHtml(fitted.substr(0, size_t(c))) + " <a href=\"event:hndShowPrivacy\">" +
                    rt::text::escapeHtml(learnMore_) + "</a>");
  rt::TextFormat whole;
  whole.size = size;
  txt_->setTextFormat(whole);
  rt::TextFormat linkFormat = whole;
  linkFormat.color = LINK_COLOR;
  linkFormat.bold = true;
  long linkStart = c + 1;
  txt_->setTextFormat(linkFormat, linkStart, linkStart + long(learnMore_.size()));
  if (link_) {
    // Without boundaries for the first link character, the hit area stays where it was.
    if (auto r = txt_->getCharBoundaries(linkStart)) {
      link_->setX(txt_->x() + r->x);
      link_->setY(r->y + 5);
    }
  }
  // Zero until show has found a stage; before that, setHeight lays out the parts but leaves the
  // bar's position alone.
  if (stageHeight_ > 0) {
    view_->setY(stageHeight_ - h * scale_);
    if (btnOk_) {
      // The room under the button in stage pixels, negative when it sticks out. At scale 1, a
      // button 110 high centred in a bar of 100 gives -5 and moves up from 50 to 45.
      double past = stageHeight_ - (view_->y() + scale_ * (btnOk_->y() + btnOk_->height() / 2));
      if (past < 0) btnOk_->setY(btnOk_->y() + past / scale_);
    }
  }
}

int PrivacyBottomBar::writeInArea(rt::TextField& field, const std::string& text, int maxLines, int startSize,
                                  bool recentre) {
  rt::TextFormat format = field.defaultTextFormat();
  format.bold = true;
  const double w = std::floor(field.width());
  const double h = std::floor(field.height());
  const double half = h / 2;
  int size = startSize == -1 ? int(format.size.value_or(12)) : startSize < -1 ? 29 : startSize;
  double r = totalScale(field, true) / totalScale(field, false);
  long percent = std::lround(r * 100);
  double factor = (percent == 75 || percent == 80) ? 1.1 : 1;
  bool wasWrapping = field.wordWrap();
  // Lines are broken by wrap alone; a field folding them itself would hide the widths that wrap
  // measures. The field's own setting is restored at the end.
  field.setWordWrap(false);
  ++size;  // the first pass tries the start size
  int lines = 0;
  for (int pass = 0; pass < kMaxFittingPasses; ++pass) {
    field.setText(text);
    --size;
    format.size = size;
    field.setDefaultTextFormat(format);
    lines = wrap(field, text, format, w, factor);
    // Asks for 5 spare units each way, while wrap breaks only beyond the full width, so a line
    // that just passes there can still fail here and cost another size.
    bool fits = lines <= maxLines && field.textHeight() + 5 <= h && field.textWidth() * factor + 5 <= w;
    if (fits) break;
  }
  format.size = size;
  field.setTextFormat(format);
  field.setWordWrap(wasWrapping);
  // Counted from the parent's origin, not from the field's present y, so fitting again does not
  // drift: a box of 150 with text 60 high at equal scales gives -2 + 75 - 30 = 43.
  if (recentre) field.setY(-2 + half - field.textHeight() * r / 2);
  return size;
}

void PrivacyBottomBar::learnMorePressed() {
  // The owner is told first and whether or not there is a link; the request's outcome is only
  // logged, and its handlers hold nothing of the bar.
  if (onLearnMore) onLearnMore();
  if (learnMoreLink_.empty()) return;
  rt::net::WebClient::instance().get(
      learnMoreLink_,
      [](const rt::net::Answer& a) {
        rt::log(std::string(kLog) + "learn-more page answered (" + std::to_string(a.body.size()) + " bytes)");
      },
      [](const rt::net::Failure& f) { rt::log(std::string(kLog) + "learn-more request failed: " + f.reason); });
}

}  // namespace ovrilla
