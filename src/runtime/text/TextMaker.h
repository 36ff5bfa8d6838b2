#pragma once
// Text symbols of the art library as text fields.
//
//   rt::SymbolFactory::instance().setTextMaker(rt::text::textMaker());
#include "runtime/art/SymbolModel.h"
#include "runtime/display/SymbolFactory.h"
#include "runtime/text/TextField.h"

namespace rt::text {

// A field with the definition's box, format, flags and initial text.
TextFieldPtr makeTextField(const art::TextDef& def);

// The maker to hand to SymbolFactory::setTextMaker.
SymbolFactory::TextMaker textMaker();

}  // namespace rt::text
