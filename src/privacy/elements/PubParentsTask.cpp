/*
 * Sets a small arithmetic task, labels the answer buttons and judges the pressed one. makeTask
 * stores the right answer in result and writes it on one button; a press travels from onPressed to
 * answer, which compares the label's number with result and moves state on. Scripts follow the
 * outcome by reading state, and a wrong answer short of the limit brings a fresh task.
 */
#include "privacy/elements/PubParentsTask.h"

#include <cstdlib>

#include "privacy/elements/ElementArt.h"
#include "privacy/ConsentConversions.h"
#include "runtime/display/Event.h"

namespace ovrilla {

PubParentsTask::PubParentsTask() {
  // Scripted runs set OVRILLA_TASK_SEED to get the same sums every time.
  if (const char* seed = std::getenv("OVRILLA_TASK_SEED")) rng.seed(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)));
  mc = makeElementArt("McParentsTask");
  addChild(mc);
  if (auto* w = fieldOf(mc.get(), "txt_wrong")) w->setVisible(false);
  for (int k = 0; k < ANSWERS; ++k)
    if (auto key = keyOf(mc.get(), "b" + std::to_string(k))) {
      key->buttonMode = true;
      if (auto* tf = fieldOf(key.get())) tf->mouseEnabled = false;
    }
  // One listener on the whole clip serves all the buttons; onPressed works out which was hit.
  press_ = mc->on(rt::events::MOUSE_DOWN, [this](rt::Event& e) { onPressed(e); });
  // Comes last because it draws from the seeded generator and writes into the art's fields.
  makeTask();
}

PubParentsTask::~PubParentsTask() {
  if (mc && press_) mc->removeEventListener(rt::events::MOUSE_DOWN, press_);
}

int PubParentsTask::uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

void PubParentsTask::makeTask() {
  auto* task = fieldOf(mc.get(), "txt_task");
  auto* x = fieldOf(mc.get(), "txt_X");
  int lo, hi;
  std::string question, xLine;
  double above;
  if (version == 2) {
    int a = uniform(11, 60);
    // X is chosen first and c is at most 38 above it, so the difference shown is 0..38 and c never
    // exceeds 98. With a 33 and c 54 the line reads "54 - X = 21".
    int c = uniform(a, a + 38);
    result = a;
    question = std::to_string(c) + " - X = " + std::to_string(c - a);
    xLine = "X=?";
    above = 70;
    lo = 11;
    hi = 99;
  } else {
    int a = uniform(1, 9), b = uniform(1, 9);
    result = a * b;
    question = std::to_string(a) + " x " + std::to_string(b) + " = ";
    above = 35;
    lo = 0;
    hi = 99;
  }
  if (task) task->setText(question);
  if (x) x->setText(xLine);
  if (task && x) task->setY(x->y() - above);
  // The random labels go on first and the right answer then replaces one of them; in the other
  // order it could be overwritten. A random label may equal result by chance, and it is accepted
  // too, since answer() compares numbers.
  for (int k = 0; k < ANSWERS; ++k) setFieldText(keyOf(mc.get(), "b" + std::to_string(k)).get(), "txt", std::to_string(uniform(lo, hi)));
  setFieldText(keyOf(mc.get(), "b" + std::to_string(uniform(0, ANSWERS - 1))).get(), "txt", std::to_string(result));
}

void PubParentsTask::setVersion(int v) {
  // Another number leaves the version as it was, yet a new task is still made. The error count
  // carries over.
  if (v == 1 || v == 2) version = v;
  makeTask();
}

std::string PubParentsTask::answerLabel(int k) const {
  auto* tf = fieldOf(keyOf(mc.get(), "b" + std::to_string(k)).get());
  return tf ? tf->text() : std::string();
}

void PubParentsTask::onPressed(rt::Event& e) {
  // The pressed clip: the target, or the clip holding a pressed field.
  auto* obj = dynamic_cast<rt::DisplayObject*>(e.target());
  // Climbs from the target to the first container with a `txt` field. The climb ends below mc, so
  // a press on the task line or the background answers nothing.
  for (; obj && obj != mc.get(); obj = obj->parent())
    if (auto* c = obj->asContainer())
      if (auto* tf = fieldOf(c)) {
        answer(tf->text());
        return;
      }
}

void PubParentsTask::answer(const std::string& label) {
  // An empty label is refused whatever number it converts to.
  if (consent::toInt(rt::Value(label)) == result && !label.empty()) {
    state = 1;
    return;
  }
  ++errorK;
  // With errorMax 2 the first mistake makes errorK 1 and brings a new task; the second makes it 2,
  // and state becomes 3 with the old task left showing.
  if (errorK < errorMax) {
    state = 2;
    if (auto* w = fieldOf(mc.get(), "txt_wrong")) w->setVisible(true);
    makeTask();
  } else {
    state = 3;
  }
}

std::optional<rt::Value> PubParentsTask::readProperty(const std::string& n) {
  if (n == "state" || n == "result" || n == "errorK") return getProperty(n);
  if (n == "errorMax") return rt::Value(errorMax);
  if (n == "mc") return mc ? rt::Value(std::static_pointer_cast<rt::Object>(mc)) : rt::Value();
  return PubEf::readProperty(n);
}

rt::Value PubParentsTask::getProperty(const std::string& n) const {
  if (n == "state") return rt::Value(state);
  if (n == "result") return rt::Value(result);
  if (n == "errorK") return rt::Value(errorK);
  return PubEf::getProperty(n);
}

// Writing result changes only the number answers are compared with; the question and labels stay.
// Writing version replaces the whole task.
bool PubParentsTask::writeProperty(const std::string& n, const rt::Value& v) {
  if (n == "state") state = consent::toInt(v);
  else if (n == "result") result = consent::toInt(v);
  else if (n == "errorK") errorK = consent::toInt(v);
  else if (n == "errorMax") errorMax = consent::toInt(v);
  else if (n == "version") setVersion(consent::toInt(v));
  else return PubEf::writeProperty(n, v);
  return true;
}

void PubParentsTask::dispose() {
  if (mc) {
    // The listener goes while mc is still held; with both pointers reset, the destructor has
    // nothing left to remove.
    if (press_) mc->removeEventListener(rt::events::MOUSE_DOWN, press_);
    removeChild(mc.get());
  }
  press_.reset();
  mc.reset();
  PubEf::dispose();
}

}  // namespace ovrilla
