/*
 * Interprets the consent document: parse() applies the header, keeps the named popups in group_
 * and may open the first one. buildPopup() turns a popup's body into elements, listed by name in
 * registry_, and command texts reach those elements and the host's global values through
 * doResult() and toValue(). Commands come from the header, the elements and each tick, and can
 * themselves build or close popups, so loops work on copies and nesting is counted. closeFlow() is
 * the way out: it saves, tells the host and takes the popup down.
 */
#include "privacy/script/CtrlEU.h"

#include <cctype>

#include "privacy/script/PropertyPath.h"
#include "privacy/script/ScriptError.h"
#include "privacy/ConsentConversions.h"
#include "runtime/core/Guard.h"
#include "runtime/core/Log.h"
#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SymbolFactory.h"

namespace ovrilla {

CtrlEU* CtrlEU::INS = nullptr;

namespace {

// Deeper nesting of command texts (blocks, or popups built from start
// commands) means a document that calls itself without end.
constexpr int MAX_DEPTH = 64;

const char* const MARK = "\t!!!\t";

// The group part quoted in a header's failure line; a document of many bad
// header parameters would otherwise log its whole group for each of them.
constexpr size_t MAX_QUOTED_GROUP = 2000;

std::string quotedGroup(const std::string& group) {
  if (group.size() <= MAX_QUOTED_GROUP) return group;
  return group.substr(0, MAX_QUOTED_GROUP) + "...";
}

// Falls back to an empty clip carrying the symbol's name when the library lacks the art, so
// callers get an object they can use without a null check.
rt::DisplayObjectPtr makeArt(const char* symbol) {
  auto& f = rt::SymbolFactory::instance();
  if (f.library() && f.library()->find(symbol))
    if (auto o = f.create(symbol)) return o;
  auto clip = std::make_shared<rt::MovieClip>();
  clip->className = symbol;
  return clip;
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

}  // namespace

CtrlEU::CtrlEU(ConsentHost& host, ElementFactory& factory, bool loadStored) : host_(host), factory_(factory) {
  INS = this;
  name = "CtrlEU";
  if (loadStored) {
    // Stored values come first and the stored document, if there is one, replaces
    // INITIAL_SETTINGS_DATA; nothing is run until parse() is called.
    host_.loadStoredValues();
    if (auto doc = host_.storedDocument()) defaultSettingsData = *doc;
  }
  btnMainPrivacy = makeArt("BtnMainPrivacy");
  btnMainPrivacy->on(rt::events::MOUSE_DOWN, [this](rt::Event&) { host_.showPrivacy(*this); });
  btnMainConsent = makeArt("BtnMainConsent");
  btnMainConsent->on(rt::events::MOUSE_DOWN, [this](rt::Event&) {
    // Marks the popup as opened from the button, before it is built, so that its start commands
    // can already test int_from_menu.
    setVal("int_from_menu", 1);
    buildPopup(POPUP_PARENTS_FLAG);
  });
  btnMainConsent->setScaleX(0);
  cover = makeArt("McBgCover");
  curPopUp = std::make_shared<PopupContainer>();
  curPopUp->name = "curPopUp";
  addChild(curPopUp);
  // Registering the container as "this" lets command texts address it like an element, as in
  // this.x=10.
  registry_.emplace_back("this", curPopUp);
}

CtrlEU::~CtrlEU() {
  // A newer controller may have taken INS over; it must not be cleared by an older one going away.
  if (INS == this) INS = nullptr;
}

// ---- documents -------------------------------------------------------------

void CtrlEU::parse(const std::string& document) {
  // The document is kept and stored only while int_agree is none; after an answer the earlier
  // stored one stays.
  if (host_.getValue("int_agree").isNone()) {
    defaultSettingsData = document;
    host_.storeDocument(document);
  }
  parsed_ = true;
  DocumentCut cut = cutDocument(document);
  // Parameters take effect in the order written, and onStart runs in its turn among them, before
  // group_ is filled from this document.
  for (const auto& [param, value] : scanParameters(cut.header)) {
    if (param == "onStart") {
      parseCmdList(value);
      continue;
    }
    // Each parameter has its own try block, so a bad path is logged and the rest of the header
    // still applies.
    try {
      writePath(*this, splitPath(param), rt::Value(value));
    } catch (const std::exception&) {
      rt::log(std::string(MARK) + "[CtrlEU]:mainParse: no parameter in element ''->" + quotedGroup(cut.group) + " " +
              param);
    }
  }
  // Comes after the header, so that an aspectStageWH set there already counts.
  screenSizeStretch();
  group_.clear();
  if (cut.group.size() < 2) return;
  if (auto body = firstBracedBody(cut.group)) group_ = parseObj(*body);
  // With an answer on record the popups are kept but none opens by itself; the consent button can
  // still build one from group_.
  if (!host_.getValue("int_agree").isNone()) return;
  if (!group_.empty()) buildPopup(group_.front().first);
}

void CtrlEU::screenSizeStretch() {
  rt::Stage* s = stage();
  // Without a stage there is no screen size, and a height of 0 would divide by zero.
  if (!s || s->fullScreenHeight == 0) return;
  double r = static_cast<double>(s->fullScreenWidth) / s->fullScreenHeight;
  curPopUp->setScaleY(curPopUp->scaleY() * host_.popupScale());
  // Corrects the width for the screen's shape. With the default 1280/768 (1.667) on a 1920 by 1080
  // screen (1.778) and a scaleY of 1, scaleX becomes 0.9375.
  curPopUp->setScaleX(curPopUp->scaleY() * aspectStageWH / r);
  curPopUp->setX(curPopUp->x() * curPopUp->scaleX());
}

void CtrlEU::popupXY(double x, double y) { curPopUp->setPosition(x, y); }

// ---- popups ----------------------------------------------------------------

void CtrlEU::gotoPopup(const std::string& popup) {
  if (popup == "game") closeFlow();
  else if (popup == "privacy") host_.showPrivacy(*this);
  else buildPopup(popup);
}

void CtrlEU::buildPopup(const std::string& popup) {
  if (!parsed_) return;
  if (auto* p = parent()) p->setChildIndex(this, p->numChildren() - 1);
  addChild(cover);
  addChild(curPopUp);
  startTicking();
  clearElements();
  const std::string* body = nullptr;
  // The first popup of that name wins when a document holds duplicates.
  for (const auto& [n, b] : group_)
    if (n == popup) {
      body = &b;
      break;
    }
  if (!body) {
    rt::log(std::string(MARK) + "[CtrlEU]:findBody >> no key in arr ");
    return;
  }
  // A start command may build another popup while this one is being built.
  NamedTexts elements = parseObj(*body);
  for (const auto& [n, b] : elements) buildElement(n, b);
  if (traceValues) rt::log("\t[CtrlEU]:values: " + host_.describeValues());
}

// Creates one element, enters it in registry_ and then writes its parameters. A name of no known
// kind, or a factory that returns null, skips the element without a log line.
void CtrlEU::buildElement(const std::string& elementName, const std::string& body) {
  auto kind = kindOfElementName(elementName);
  if (!kind) return;
  auto el = factory_.create(*kind, elementName);
  if (!el) return;
  el->name = elementName;
  curPopUp->addChild(el);
  bool replaced = false;
  // A repeated name takes over the existing entry, so element() finds the latest one, while the
  // earlier element stays a child of curPopUp.
  for (auto& entry : registry_)
    if (entry.first == elementName) {
      entry.second = el;
      replaced = true;
      break;
    }
  if (!replaced) registry_.emplace_back(elementName, el);
  // Parameters are written only after the element is registered, so a command started by one of
  // them can already find the element by name.
  for (const auto& [param, value] : scanParameters(body)) {
    try {
      writePath(*el, splitPath(param), rt::Value(value));
    } catch (const std::exception&) {
      rt::log(std::string(MARK) + "[CtrlEU]:no parameter in element '" + elementName + "'->" + param);
    }
  }
}

// Empties registry_ before disposing, so a lookup made meanwhile no longer finds the old elements;
// the local copy keeps them alive until the end. The "this" entry survives, as the container is
// reused for the next popup.
void CtrlEU::clearElements() {
  auto old = registry_;
  registry_.clear();
  for (auto& entry : old) {
    if (entry.first == "this") {
      registry_.push_back(entry);
      continue;
    }
    PopupElement* el = entry.second.get();
    rt::guard("popup element dispose", [el] { el->dispose(); });
  }
  curPopUp->removeChildren();
}

void CtrlEU::closeFlow() {
  // Fills in int_callback before saving, so the saved values hold it; a document that set it to 0,
  // as the initial one does, keeps its 0.
  if (host_.getValue("int_callback").isNone()) setVal("int_callback", 1);
  host_.saveValues();
  rt::guard("allFormsClosedFun", [&] { host_.formsClosed(); });
  stopTicking();
  clearElements();
  cover->removeFromParent();
}

void CtrlEU::startTicking() {
  // tickListener_ doubles as the running flag, so building several popups in a row still leaves a
  // single listener.
  if (tickListener_) return;
  tickListener_ = on(rt::events::ENTER_FRAME, [this](rt::Event&) { tick(); });
}

void CtrlEU::stopTicking() {
  if (!tickListener_) return;
  removeEventListener(rt::events::ENTER_FRAME, tickListener_);
  tickListener_.reset();
}

void CtrlEU::tick() {
  // A command may rebuild or close the popup in the middle of this loop, so it walks a copy and
  // checks each element against the live registry. If the first element's command goes to another
  // popup, the remaining old elements are skipped.
  auto snapshot = registry_;
  for (const auto& [n, el] : snapshot) {
    bool still = false;
    for (const auto& entry : registry_)
      if (entry.second == el) still = true;
    if (!still) continue;
    std::string cmd = el->tickCommands();
    if (cmd.empty()) continue;
    rt::guard("popup tick", [&] { parseCmdList(cmd); });
  }
}

std::shared_ptr<PopupElement> CtrlEU::element(const std::string& n) const {
  for (const auto& [k, el] : registry_)
    if (k == n) return el;
  return nullptr;
}

std::vector<std::string> CtrlEU::registeredNames() const {
  std::vector<std::string> out;
  for (const auto& entry : registry_) out.push_back(entry.first);
  return out;
}

// ---- command texts ---------------------------------------------------------

void CtrlEU::enter() {
  // Once the limit is hit, every further text is refused until the outermost one returns. Without
  // this flag an inner parseCmdList() would catch the error and its callers would carry on with
  // their next pieces, nesting again.
  if (overflow_) throw ScriptError("abandoned after too deep nesting");
  // Depths up to 64 are allowed; a 65th nested entry throws before ++depth_, so it needs no
  // matching leave().
  if (depth_ >= MAX_DEPTH) {
    overflow_ = true;
    throw ScriptError("command texts nested too deeply");
  }
  ++depth_;
}

void CtrlEU::leave() {
  // Back at the outermost level the flag is dropped, so the next command text starts afresh.
  if (--depth_ == 0) overflow_ = false;
}

void CtrlEU::parseCmdList(const std::string& text) {
  try {
    runText(text);
  } catch (const std::exception& e) {
    rt::log(std::string(MARK) + "[CtrlEU]:command text ended: " + e.what());
  }
}

// Takes the text as one command, without cutting it into pieces first as parseCmdList() does.
void CtrlEU::parseCmd(const std::string& command) {
  try {
    enter();
    struct Leave {
      CtrlEU* c;
      ~Leave() { c->leave(); }
    } guard{this};
    runCommand(command);
  } catch (const std::exception& e) {
    rt::log(std::string(MARK) + "[CtrlEU]:command text ended: " + e.what());
  }
}

void CtrlEU::runText(const std::string& text) {
  enter();
  // Created only after enter() succeeded, so depth_ goes down once for each successful entry, also
  // when a command throws.
  struct Leave {
    CtrlEU* c;
    ~Leave() { c->leave(); }
  } guard{this};
  auto pieces = cutPieces(text);
  // An unclosed block rejects the whole text before any of its pieces has run.
  if (!pieces) {
    rt::log(std::string(MARK) + "[CtrlEU]:no closing \"]\" in command text, not run");
    return;
  }
  // The recursion ends here: a text that no longer splits is run as a command, while several
  // pieces each go through runText() again, one level deeper.
  if (pieces->size() == 1) {
    runCommand(text);
    return;
  }
  for (const auto& piece : *pieces) runText(piece);
}

// Sorts a command by its brackets: no block means a plain assignment, a block without "if" is
// handed on as one assignment, and a block with "if" runs as a text of its own when its condition
// holds. An "if" without a condition in parentheses does nothing.
void CtrlEU::runCommand(const std::string& c) {
  if (c.empty()) return;
  auto block = bracketed(c, '[', ']');
  if (!block) {
    doResult(c);
    return;
  }
  if (c.find("if") == std::string::npos) {
    doResult(*block);
    return;
  }
  auto condition = bracketed(c, '(', ')');
  if (!condition) return;
  if (checkCondition(*condition)) runText(*block);
}

// Splits at the first '=' and takes the nearest word on each side, so int_a=1; gives int_a and 1.
// Static commands are tried before targets, which means save, goto, tr and btnMainConsent cannot
// serve as names of global values here.
void CtrlEU::doResult(const std::string& c) {
  size_t eq = c.find('=');
  if (c.empty() || eq == std::string::npos) return;
  std::string left = lastWord(c.substr(0, eq));
  std::string right = firstWord(c.substr(eq + 1));

  if (left == "save") {
    host_.saveValues();
    if (traceValues) rt::log("\t[CtrlEU]:values: " + host_.describeValues());
    return;
  }
  if (left == "goto") {
    gotoPopup(right);
    return;
  }
  if (left == "tr") {
    rt::log("\t" + right + " = " + consent::toText(toValue(right)));
    return;
  }
  if (left == "btnMainConsent") {
    // The word itself is read as a number; it names no value.
    double scale = consent::textToReal(right);
    btnMainConsent->setScaleX(scale);
    host_.setValueRaw("int_btn_consent", rt::Value(scale));
    return;
  }

  rt::Value value = toValue(right);
  size_t dot = left.find('.');
  if (dot == std::string::npos) {
    setVal(left, value);
    return;
  }
  std::string path = left.substr(dot + 1);
  // The part before the dot counts only if it names a registered element. With no element foo,
  // foo.int_a=1; writes the global int_a.
  if (auto el = element(left.substr(0, dot))) writePath(*el, splitPath(path), value);
  else setVal(path, value);
}

bool CtrlEU::checkCondition(const std::string& k) {
  // Two-character operators must come before ">" and "<". For int_age >= 16, trying ">" first
  // would leave "= 16" as the right side.
  static const char* const OPS[] = {"==", "!=", ">=", "<=", ">", "<"};
  for (const char* op : OPS) {
    size_t at = k.find(op);
    if (at == std::string::npos) continue;
    std::string o(op);
    rt::Value a = toValue(lastWord(k.substr(0, at)));
    rt::Value b = toValue(firstWord(k.substr(at + o.size())));
    // None is compared as the text "null", so int_agree == null holds while int_agree has no
    // value.
    if (a.isNone()) a = rt::Value("null");
    if (b.isNone()) b = rt::Value("null");
    // Equality compares texts; the four ordering operators below compare numbers.
    if (o == "==") return consent::toText(a) == consent::toText(b);
    if (o == "!=") return consent::toText(a) != consent::toText(b);
    double x = consent::toReal(a), y = consent::toReal(b);
    if (o == ">=") return x >= y;
    if (o == "<=") return x <= y;
    if (o == ">") return x > y;
    return x < y;
  }
  // Without an operator the condition counts as false, so its block is not run.
  return false;
}

// Tries the forms of a word in order: true or false, a number, a str_ or cmd_ literal, then a name
// to look up. The literal prefixes win over names: str_country gives the text "country", not the
// global value called that.
rt::Value CtrlEU::toValue(const std::string& w) {
  if (w == "true") return true;
  if (w == "false") return false;
  if (!w.empty() && (w[0] == '.' || std::isdigit(static_cast<unsigned char>(w[0])))) return consent::textToReal(w);
  if (startsWith(w, "str_")) return w.substr(4);
  // The added semicolon ends the command, so the value can be run later as a command text.
  if (startsWith(w, "cmd_")) return w.substr(4) + ";";
  size_t dot = w.find('.');
  if (dot == std::string::npos) return getVal(w);
  std::string path = w.substr(dot + 1);
  if (auto el = element(w.substr(0, dot))) return readPath(*el, splitPath(path));
  return getVal(path);
}

// ---- global values ---------------------------------------------------------

rt::Value CtrlEU::getVal(const std::string& n) {
  if (!host_.hasValue(n)) return {};
  rt::Value v = host_.getValue(n);
  // Absent values, none and the text "null" all reach the caller as none, which spares callers a
  // separate test.
  if (consent::toText(v) == "null") {
    rt::log("\t[GET NULL]: 1111111");
    return {};
  }
  return v;
}

void CtrlEU::setVal(const std::string& n, const rt::Value& v) {
  // The mirror of getVal(): a value that reads as "null" is stored as none.
  if (consent::toText(v) == "null") {
    rt::log("\t[SET NULL]: 2222222");
    host_.setValue(n, {});
    return;
  }
  host_.setValue(n, v);
}

// ---- the controller's own properties ---------------------------------------

std::optional<rt::Value> CtrlEU::readProperty(const std::string& n) {
  // These names are where a header path can begin: btnMainConsent.scaleX starts at the controller
  // and goes on into the button.
  if (n == "btnMainConsent") return rt::Value(std::static_pointer_cast<rt::Object>(btnMainConsent));
  if (n == "btnMainPrivacy") return rt::Value(std::static_pointer_cast<rt::Object>(btnMainPrivacy));
  if (n == "curPopUp") return rt::Value(std::static_pointer_cast<rt::Object>(curPopUp));
  if (n == "aspectStageWH") return rt::Value(aspectStageWH);
  return std::nullopt;
}

bool CtrlEU::writeProperty(const std::string& n, const rt::Value& v) {
  // The objects above can be reached but not replaced; false tells the caller that the property
  // was not written.
  if (n != "aspectStageWH") return false;
  aspectStageWH = consent::toReal(v);
  return true;
}

}  // namespace ovrilla
