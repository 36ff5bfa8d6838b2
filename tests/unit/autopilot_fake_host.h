/*
 * Implements the autopilot's Host interface in memory, so a run can be driven and checked without
 * a game. A test fills the maps and lists that answer the queries, while inputs, frames and
 * screenshots are added to the trace as text, in call order. Time stands still until advanceFrame
 * moves the clock and then calls onFrame, where a test can change what later queries will see.
 */
#pragma once
// A stand-in for the game: named objects with centres, properties, clip
// labels, a frame counter and a trace of every input the autopilot sends.
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/autopilot/Host.h"

namespace aptest {

// Rounds to two decimals so that traces compare as exact text: 33.3333 becomes 3333 hundredths and
// is written from 33.33.
inline std::string num(double v) {
  double r = std::round(v * 100) / 100;
  std::string s = rt::Value(r).toText();
  return s;
}

class FakeHost : public rt::autopilot::Host {
 public:
  std::map<std::string, rt::Point> objects;
  std::map<std::string, rt::Value> props;
  std::map<std::string, std::string> labels;
  // Each entry pairs a sound name or a URL with its time in milliseconds, on the same clock as
  // now.
  std::vector<std::pair<std::string, double>> soundsPlayed, requests;
  std::set<std::string> playing;
  std::vector<std::string> trace;
  std::function<void(int frame)> onFrame;  // runs after frame N's time has passed
  bool haveScreenshots = true;
  int frames = 0;
  double now = 0;

  std::optional<rt::Point> centreOf(const std::string& path) override {
    auto it = objects.find(path);
    if (it == objects.end()) return std::nullopt;
    return it->second;
  }
  std::optional<rt::Value> get(const std::string& path) override {
    auto it = props.find(path);
    if (it == props.end()) return std::nullopt;
    return it->second;
  }
  // Only properties already in props can be set; an unknown path returns false and adds nothing.
  bool set(const std::string& path, const rt::Value& v) override {
    auto it = props.find(path);
    if (it == props.end()) return false;
    it->second = v;
    return true;
  }
  std::optional<std::string> currentLabel(const std::string& clip) override {
    auto it = labels.find(clip);
    if (it == labels.end()) return std::nullopt;
    return it->second;
  }
  void pointerDown(rt::Point p) override { trace.push_back("down " + num(p.x) + " " + num(p.y)); }
  void pointerMove(rt::Point p) override { trace.push_back("move " + num(p.x) + " " + num(p.y)); }
  void pointerUp(rt::Point p) override { trace.push_back("up " + num(p.x) + " " + num(p.y)); }
  void key(const std::string& name) override { trace.push_back("key " + name); }
  void activate() override { trace.push_back("activate"); }
  void deactivate() override { trace.push_back("deactivate"); }
  void accelerometer(double x, double y, double z) override {
    trace.push_back("accel " + num(x) + " " + num(y) + " " + num(z));
  }
  // The counter, clock and trace are updated before the callback, so onFrame already sees the new
  // time. Thirty frames make a second, so three frames take 100 ms.
  void advanceFrame() override {
    ++frames;
    now += 1000.0 / 30.0;
    trace.push_back("frame");
    if (onFrame) onFrame(frames);
  }
  double nowMs() const override { return now; }
  // A sound played exactly at the given time counts.
  bool soundPlayedSince(const std::string& name, double since) override {
    for (auto& [n, t] : soundsPlayed)
      if (n == name && t >= since) return true;
    return false;
  }
  bool soundPlaying(const std::string& name) override { return playing.count(name) > 0; }
  bool webRequestSince(const std::string& part, double since) override {
    for (auto& [url, t] : requests)
      if (url.find(part) != std::string::npos && t >= since) return true;
    return false;
  }
  // The request is traced even when haveScreenshots makes it fail.
  bool screenshot(const std::string& name) override {
    trace.push_back("screenshot " + name);
    return haveScreenshots;
  }
};

}  // namespace aptest
