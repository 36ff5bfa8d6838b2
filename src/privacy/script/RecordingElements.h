#pragma once
// Elements that accept the common parameters of every kind and remember what
// was written to them, for tests and the fuzzer. Each carries an art clip
// "mc" of five frames (labels "on" at 2 and "off" at 4) to send to frames.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "privacy/script/PopupElement.h"
#include "runtime/display/MovieClip.h"

namespace ovrilla {

class RecordingElement : public PopupEfElement {
 public:
  RecordingElement(ElementKind kind, std::string elementName);
  ElementKind kind;
  std::string elementName;
  std::shared_ptr<rt::MovieClip> art;
  // Every successful write, in order.
  std::vector<std::pair<std::string, std::string>> writes;
  bool disposed = false;

  std::optional<rt::Value> readProperty(const std::string& name) override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;

 private:
  std::vector<std::pair<std::string, rt::Value>> own_;
};

class RecordingElementFactory : public ElementFactory {
 public:
  std::vector<std::shared_ptr<RecordingElement>> made;
  std::shared_ptr<PopupElement> create(ElementKind kind, const std::string& name) override;
};

}  // namespace ovrilla
