#include "privacy/PrivacyPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "privacy/PrivacyText.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"
#include "runtime/display/Event.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/files/Files.h"
#include "runtime/text/HtmlText.h"
#include "runtime/text/TextLayout.h"

namespace ovrilla {

namespace {

constexpr const char* kLog = "[PrivacyPolicy] ";
constexpr double kFullTextHeight = 15000;
constexpr double kNoticeHeight = 100;
// A placed field holds the paragraphs up to the first paragraph end after
// this many characters; each loop iteration places fields for this long.
constexpr size_t kFieldChars = 500;
// A paragraph longer than this is cut between its lines.
constexpr size_t kLongestPart = 1500;
constexpr double kPlacingMs = 2;

// The panel from the art library, or one drawn here when the library has no
// McPolicy (tests, a build without art).
std::shared_ptr<rt::Container> makePanelArt() {
  auto& f = rt::SymbolFactory::instance();
  if (f.library() && f.library()->find("McPolicy"))
    if (auto c = std::dynamic_pointer_cast<rt::Container>(f.create("McPolicy"))) {
      c->name = "McPolicy";
      return c;
    }
  auto panel = std::make_shared<rt::Container>();
  panel->name = "McPolicy";
  auto bg = std::make_shared<rt::Shape>();
  bg->graphics().beginFill(0xFFFFFF);
  bg->graphics().drawRoundRect(-600, -370, 1200, 740, 40);
  bg->graphics().endFill();
  panel->addChild(bg);
  auto txt = std::make_shared<rt::TextField>();
  txt->name = "txt";
  txt->setX(-540);
  txt->setY(PrivacyPanel::TEXT_TOP);
  txt->setWidth(1040);
  txt->setHeight(680);
  panel->addChild(txt);
  // Buttons are containers: a drawing alone is no pointer target.
  auto thumb = std::make_shared<rt::Container>();
  thumb->name = "btnScroll";
  auto thumbFace = std::make_shared<rt::Shape>();
  thumbFace->graphics().beginFill(0xFF9715);
  thumbFace->graphics().drawRoundRect(-15, -40, 30, 80, 30);
  thumbFace->graphics().endFill();
  thumb->addChild(thumbFace);
  thumb->setX(545);
  thumb->setY(PrivacyPanel::THUMB_TOP);
  panel->addChild(thumb);
  auto close = std::make_shared<rt::Container>();
  close->name = "btnClose";
  auto closeFace = std::make_shared<rt::Shape>();
  closeFace->graphics().beginFill(0xE04040);
  closeFace->graphics().drawCircle(0, 0, 40);
  closeFace->graphics().endFill();
  close->addChild(closeFace);
  close->setPosition(560, -330);
  panel->addChild(close);
  return panel;
}

bool within(const rt::DisplayObject* target, const rt::DisplayObject* ancestor) {
  for (auto* o = target; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

// Lines of the text, drawn where one field holding the whole text draws
// them: the object stands at that field's origin with its lines `top`
// below, so that its raster falls on the same pixels at every scale. A tap
// on a link opens it as the field would.
class PlacedLines : public rt::Graphic {
 public:
  PlacedLines(rt::text::StyledText text, double boxWidth, double top)
      : text_(std::move(text)), width_(boxWidth), top_(top) {
    layout_.update(text_, width_, /*wordWrap=*/true);
    height_ = layout_.textHeight();
    on(rt::events::CLICK, [this](rt::Event& e) { click(e); });
  }
  double textHeight() const { return height_; }

  rt::Rect localBounds() const override { return {0, top_, width_, height_ + 2 * rt::text::kGutter}; }
  void paint(cairo_t* cr) const override {
    cairo_save(cr);
    cairo_translate(cr, 0, top_);
    layout_.draw(cr, width_, height_ + 2 * rt::text::kGutter);
    cairo_restore(cr);
  }
  bool hitLocal(rt::Point local) const override { return localBounds().contains(local.x, local.y); }
  bool interactive() const override { return true; }

 private:
  void click(rt::Event& e) {
    auto* me = dynamic_cast<rt::MouseEvent*>(&e);
    if (!me || e.target() != this) return;
    rt::Point at = globalToLocal({me->stageX, me->stageY});
    long i = layout_.charAt({at.x, at.y - top_});
    if (i < 0) return;
    std::string url = text_.formatOf(size_t(i), size_t(i) + 1).url.value_or("");
    if (url.empty()) return;
    if (url.rfind("event:", 0) == 0) {
      rt::TextEvent link(rt::events::LINK, url.substr(6));
      dispatchEvent(link);
    } else if (rt::TextField::urlOpener()) {
      rt::TextField::urlOpener()(url);
    }
  }

  rt::text::StyledText text_;
  rt::text::TextLayout layout_;
  double width_, top_, height_ = 0;
};

// A text being placed: its fields are made top to bottom, each cut at the
// line break that ends a line of text (the empty lines after it open the
// next field), so that each lays its lines out as the whole text in one
// field would.
struct PrivacyPanel::Placing {
  rt::text::StyledText text;
  rt::TextFormat base;       // what the text was read on top of
  rt::TextFormat paragraph;  // alignment and line spacing, from its first character
  double leading = 0;
  size_t byte = 0, chr = 0;  // where the next field starts
  size_t run = 0;            // the run that holds chr
  double y = 0;              // where the next field goes
  double end = 0;            // the bottom of the last one
  bool justified = false;       // cut at paragraph ends only
  bool wholeParagraph = false;  // the paragraph at `chr` goes in one part
  std::shared_ptr<rt::Container> fields = std::make_shared<rt::Container>();
};

size_t utf8Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

PrivacyPanel::PrivacyPanel() : view_(makePanelArt()) {
  txt_ = view_->child<rt::TextField>("txt");
  if (!txt_) {
    // Art without a text field still shows something.
    rt::log(std::string(kLog) + "privacy panel art has no text field 'txt'; one is added");
    txt_ = std::make_shared<rt::TextField>();
    txt_->name = "txt";
    txt_->setY(TEXT_TOP);
    view_->addChild(txt_);
  }
  txt_->setMultiline(true);
  txt_->setWordWrap(true);
  txt_->selectable = false;
  textFormat_ = txt_->defaultTextFormat();
  btnScroll_ = view_->getChildByName("btnScroll");
  btnClose_ = view_->getChildByName("btnClose");
  // The text scrolls no higher than where the art lays the field out.
  upper_ = txt_->y();
  double sx = std::fabs(txt_->scaleX());
  boxWidth_ = sx > 0 ? txt_->width() / sx : txt_->width();
}

PrivacyPanel::~PrivacyPanel() { hide(); }

bool PrivacyPanel::showsNotice() const { return txt_->text() == TXT_PLEASE_CONNECT; }

bool PrivacyPanel::showText(const std::optional<std::string>& text, bool clean, const std::string& cacheFile) {
  stopPlacing();
  if (!text || utf8Length(*text) < MIN_TEXT_LEN) {
    if (placed_) placed_->removeFromParent();
    placed_.reset();
    txt_->setVisible(true);
    txt_->setHeight(kNoticeHeight);
    rt::TextFormat f = txt_->defaultTextFormat();
    f.size = NOTICE_SIZE;
    txt_->setDefaultTextFormat(f);
    txt_->setText(TXT_PLEASE_CONNECT);
    txt_->setY(lower_);
    followThumb();
    return false;
  }
  txt_->setY(TEXT_TOP);
  followThumb();
  txt_->setHeight(kFullTextHeight);
  // A notice shown before leaves its large size behind; the text takes the art's.
  txt_->setDefaultTextFormat(textFormat_);
  const std::string html = styleLinks(clean ? cleanPrivacyText(*text) : *text, LINK_COLOR);
  txt_->setHtmlText(html);
  // A copy of the page, fetched again whenever the panel opens; an unreadable copy is dropped.
  if (!cacheFile.empty() && !rt::files::writeTextRecord(cacheFile, txt_->htmlText(), rt::files::Durability::Cache))
    rt::log(std::string(kLog) + "privacy text not cached; it is fetched again next start");
  // The whole text stays in txt for what asks about it, never laid out in
  // one piece on screen: the placed fields show it.
  txt_->setVisible(false);
  placing_ = std::make_unique<Placing>();
  Placing& p = *placing_;
  p.base = rt::TextFormat::defaults();
  p.base.merge(textFormat_);
  p.text = rt::text::parseHtml(html, p.base);
  rt::TextFormat first = p.text.length() ? p.text.formatOf(0, 1) : p.base;
  p.paragraph.align = first.align;
  p.paragraph.leading = first.leading;
  p.leading = first.leading.value_or(0);
  // Justified lines but a paragraph's last are spread out: such a text is
  // cut at paragraph ends only.
  p.justified = first.align == rt::TextAlign::Justify;
  p.wholeParagraph = p.justified;
  // With no text shown before, the new one shows as it is placed.
  if (!placed_) attachPlaced(p.fields);
  // Placing starts on the iteration after next: a call posted now may still
  // run in this frame, which the reading above has had its share of.
  std::weak_ptr<int> alive = life_;
  rt::Loop::current().post([this, alive] {
    if (!alive.expired()) schedulePlacing();
  });
  return true;
}

void PrivacyPanel::schedulePlacing() {
  std::weak_ptr<int> alive = life_;
  rt::Loop::current().post([this, alive] {
    if (!alive.expired()) placeStep();
  });
}

void PrivacyPanel::stopPlacing() { placing_.reset(); }

void PrivacyPanel::finishPlacing() {
  while (placing_) placeStep();
}

void PrivacyPanel::placeStep() {
  if (!placing_) return;
  Placing& p = *placing_;
  const std::string& s = p.text.text();
  const auto& runs = p.text.runs();
  const auto started = std::chrono::steady_clock::now();
  auto spentMs = [&] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  };
  while (p.byte < s.size()) {
    const size_t b0 = p.byte, c0 = p.chr;
    size_t b = b0, c = c0;
    bool inLine = false;  // cut inside a paragraph too long for one part
    for (; b < s.size(); ++b) {
      if (s[b] == '\n' && c - c0 >= kFieldChars && s[b - 1] != '\n' && b + 1 < s.size()) break;
      const bool lead = (static_cast<unsigned char>(s[b]) & 0xC0) != 0x80;
      if (lead && c - c0 >= kLongestPart && !p.wholeParagraph) {
        inLine = true;
        break;
      }
      if (lead) ++c;
    }
    // Characters [c0, c) in their runs, each with the whole text's
    // paragraph format, which is read from a field's first character.
    rt::text::StyledText part;
    size_t byteAt = b0;
    for (size_t k = p.run; k < runs.size(); ++k) {
      size_t from = std::max(k ? runs[k - 1].end : size_t(0), c0), to = std::min(runs[k].end, c);
      if (from < to) {
        size_t bytes = rt::text::utf8Offset(std::string_view(s).substr(byteAt), to - from);
        rt::TextFormat f = runs[k].format;
        f.merge(p.paragraph);
        part.append(std::string_view(s).substr(byteAt, bytes), f);
        byteAt += bytes;
      }
      if (runs[k].end >= c) break;
    }
    // A paragraph longer than a part is cut where its last whole line ends:
    // lines are filled one after the other, so the part's lines are the
    // paragraph's, and the next part goes on from there.
    size_t kept = c - c0;
    if (inLine) {
      rt::text::TextLayout trial;
      trial.update(part, boxWidth_, /*wordWrap=*/true);
      const int lines = trial.numLines();
      if (lines < 2) {
        p.wholeParagraph = true;  // no line ends in it: the paragraph goes in one part
        continue;
      }
      kept = trial.line(lines - 1)->offset;
      part.truncate(kept);
      // The spaces a line is broken after take no room there; at the end of
      // the part they would.
      size_t spaces = 0;
      for (auto at = part.text().rbegin(); at != part.text().rend() && *at == ' '; ++at) ++spaces;
      if (spaces < kept) part.truncate(kept - spaces);
    }
    auto field = std::make_shared<PlacedLines>(std::move(part), boxWidth_, p.y);
    const double h = field->textHeight();
    p.fields->addChild(field);
    p.end = p.y + h;
    p.y = p.end + p.leading;
    if (inLine) {
      p.byte = b0 + rt::text::utf8Offset(std::string_view(s).substr(b0), kept);
      p.chr = c0 + kept;
    } else {
      // On past the paragraph end the part stops at.
      p.byte = b < s.size() ? b + 1 : b;
      p.chr = b < s.size() ? c + 1 : c;
      p.wholeParagraph = p.justified;
    }
    while (p.run < runs.size() && runs[p.run].end <= p.chr) ++p.run;
    if (spentMs() >= kPlacingMs) break;
  }
  const bool more = p.byte < s.size();
  // Placed: the new fields take the old ones' place. The scroll limits
  // follow the height of the fields shown.
  if (placed_ != p.fields && !more) attachPlaced(p.fields);
  if (placed_ == p.fields) {
    double h = p.end + 100;
    txt_->setHeight(h);
    lower_ = TEXT_AREA_END - h;
    followThumb();
  }
  if (more) schedulePlacing();
  else placing_.reset();
}

void PrivacyPanel::attachPlaced(const std::shared_ptr<rt::Container>& fields) {
  if (placed_) placed_->removeFromParent();
  placed_ = fields;
  placed_->name = "txtPlaced";
  placed_->setScaleX(txt_->scaleX());
  placed_->setScaleY(txt_->scaleY());
  view_->addChildAt(placed_, view_->getChildIndex(txt_.get()) + 1);
  followThumb();
}

void PrivacyPanel::followThumb() {
  if (placed_) placed_->setPosition(txt_->x(), txt_->y());
  if (!btnScroll_) return;
  double span = lower_ - upper_;
  double y = span == 0 ? THUMB_TOP : THUMB_TOP + THUMB_TRAVEL * (txt_->y() - upper_) / span;
  btnScroll_->setY(y);
}

void PrivacyPanel::scrollBy(double dy) {
  double lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
  txt_->setY(std::clamp(txt_->y() + dy, lo, hi));
  followThumb();
}

bool PrivacyPanel::shown() const { return view_->stage() != nullptr; }

void PrivacyPanel::show(rt::DisplayObject& over) {
  rt::Stage* stage = over.stage();
  if (!stage) {
    rt::log(std::string(kLog) + "privacy panel asked for off the stage; not shown");
    return;
  }
  if (!listening_) listen();
  if (!upStage_.lock()) {
    upStage_ = stage->self();
    stage->addEventListener(rt::events::MOUSE_UP, onUp_);
  }
  stage->addChild(view_);
  view_->setPosition(stage->stageWidth() / 2.0, stage->stageHeight() / 2.0);
  double s = stage->stageHeight() / 768.0;
  view_->setScaleX(s);
  view_->setScaleY(s);
}

void PrivacyPanel::listen() {
  listening_ = true;
  onTick_ = view_->on(rt::events::ENTER_FRAME, [this](rt::Event&) { tick(); });
  onDown_ = view_->on(rt::events::MOUSE_DOWN, [this](rt::Event& e) { pointerDown(e); });
  onUp_ = rt::listen([this](rt::Event&) { dragging_ = false; });
}

void PrivacyPanel::stopListening() {
  if (!listening_) return;
  listening_ = false;
  view_->removeEventListener(rt::events::ENTER_FRAME, onTick_);
  view_->removeEventListener(rt::events::MOUSE_DOWN, onDown_);
  if (auto s = upStage_.lock()) s->removeEventListener(rt::events::MOUSE_UP, onUp_);
  upStage_.reset();
  dragging_ = false;
}

void PrivacyPanel::disposeScrolling() { stopListening(); }

void PrivacyPanel::hide() {
  if (!shown()) return;
  stopListening();
  view_->removeFromParent();
}

void PrivacyPanel::pointerDown(rt::Event& e) {
  e.stopPropagation();
  rt::Stage* stage = view_->stage();
  if (auto* m = dynamic_cast<rt::MouseEvent*>(&e)) lastY_ = m->stageY;
  else if (stage) lastY_ = stage->mouseY();
  auto* target = dynamic_cast<rt::DisplayObject*>(e.target());
  if (btnClose_ && within(target, btnClose_.get())) {
    hide();
    return;
  }
  dragging_ = true;
}

void PrivacyPanel::tick() {
  if (!dragging_) return;
  rt::Stage* stage = view_->stage();
  if (!stage) return;
  double y = stage->mouseY();
  scrollBy(y - lastY_);
  lastY_ = y;
}

}  // namespace ovrilla
