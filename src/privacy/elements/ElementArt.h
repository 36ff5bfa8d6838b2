#pragma once
// Art of the input elements: clips of the consent art found by symbol name,
// and the text fields and keys inside them found by instance name. A missing
// symbol is logged and gives an empty clip, so the element still answers its
// properties; a missing child is skipped.
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

std::shared_ptr<rt::MovieClip> makeElementArt(const std::string& symbol);
// The text field `name` of c (nullptr when c is null or has none).
rt::TextField* fieldOf(const rt::Container* c, const std::string& name = "txt");
// The child clip `name` of c, or nullptr.
std::shared_ptr<rt::Container> keyOf(const rt::Container* c, const std::string& name);
void setFieldText(const rt::Container* c, const std::string& name, const std::string& text);

}  // namespace ovrilla
