#pragma once
// What the consent popup interpreter needs of the things it builds: clips
// whose properties documents and commands reach by name, where a name the
// object does not have is a failure (unlike plain art clips, which read
// none for a child they lack).
//
//   class MyPicture : public PopupEfElement {
//     std::optional<rt::Value> readProperty(const std::string& n) override { ... PopupEfElement::readProperty(n); }
//     bool writeProperty(const std::string& n, const rt::Value& v) override { ... }
//   };
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Container.h"

namespace ovrilla {

// Objects with a closed set of named properties.
class ScriptProperties {
 public:
  virtual ~ScriptProperties() = default;
  // nullopt: there is no such property (the read fails).
  virtual std::optional<rt::Value> readProperty(const std::string& name) = 0;
  // false: there is no such property, or it cannot be written.
  virtual bool writeProperty(const std::string& name, const rt::Value& v) = 0;
};

// The kinds of element, chosen by the part of the name before its first "_".
enum class ElementKind { Ef, Picture, Vector, Text, Button, Scroll, ParentsTask, Age9Btn, Age20Btn };
std::optional<ElementKind> kindOfElementName(const std::string& name);
const char* kindPrefix(ElementKind kind);

// Base of the popup container and of every element: the stage-object
// properties x, y, scaleX, scaleY, rotation, alpha, visible, width, height
// (converted on write) and the named children, read as objects.
class PopupElement : public rt::Container, public ScriptProperties {
 public:
  std::optional<rt::Value> readProperty(const std::string& name) override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  // Releases listeners and art; the interpreter forgets the element after it.
  virtual void dispose() {}
  // The command text the interpreter runs on every tick ("" for none).
  virtual std::string tickCommands() const { return {}; }
};

// The popup container: only the stage-object properties; dispose() removes
// every child, last first.
class PopupContainer : public PopupElement {
 public:
  void dispose() override;
};

// The base of every element kind (itself the kind "ctrl", an invisible
// carrier of commands): `clicked`, `onStart` (runs at once when written),
// `onPress` (runs at every pointer-down) and `onEf` (runs on every tick).
class PopupEfElement : public PopupElement {
 public:
  PopupEfElement();
  bool clicked = false;
  std::string onPress;
  std::string onEf;

  std::optional<rt::Value> readProperty(const std::string& name) override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;
  std::string tickCommands() const override { return onEf; }

  // What a pointer-down on the element does.
  void press();

 private:
  rt::Listener down_;
};

// Makes the element of a kind while a popup is built; nullptr builds nothing.
class ElementFactory {
 public:
  virtual ~ElementFactory() = default;
  virtual std::shared_ptr<PopupElement> create(ElementKind kind, const std::string& name) = 0;
};

}  // namespace ovrilla
