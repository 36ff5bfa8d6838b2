#pragma once
// Makes the real popup elements for the consent interpreter.
//
//   PubElementFactory factory;
//   auto ctrl = std::make_shared<CtrlEU>(host, factory);
#include "privacy/script/PopupElement.h"

namespace ovrilla {

class PubElementFactory : public ElementFactory {
 public:
  std::shared_ptr<PopupElement> create(ElementKind kind, const std::string& name) override;
};

}  // namespace ovrilla
