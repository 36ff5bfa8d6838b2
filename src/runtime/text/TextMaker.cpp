/*
 * Builds a new text field from an art definition, setting format, box and flags before the text
 * goes in.
 */
#include "runtime/text/TextMaker.h"

namespace rt::text {

TextFieldPtr makeTextField(const art::TextDef& def) {
  auto tf = std::make_shared<TextField>();
  TextFormat f;
  f.font = def.font;
  f.size = def.size;
  f.bold = def.bold;
  f.italic = def.italic;
  // Keeps only the low 24 bits: 0xFF336699 becomes 0x336699.
  f.color = def.color & 0xFFFFFF;
  f.align = parseTextAlign(def.align);
  tf->setDefaultTextFormat(f);
  tf->setWidth(def.width);
  tf->setHeight(def.height);
  tf->setMultiline(def.multiline);
  tf->setWordWrap(def.wordWrap);
  // Art fields show text but are not edited or selected.
  tf->selectable = false;
  if (def.html) tf->setHtmlText(def.text);
  else tf->setText(def.text);
  return tf;
}

SymbolFactory::TextMaker textMaker() {
  // Captures nothing, so the maker can be kept and called at any time.
  return [](const art::Symbol& sym) -> DisplayObjectPtr { return makeTextField(sym.text); };
}

}  // namespace rt::text
