#pragma once
// A text element ("txt_..."): one text field that neither selects nor takes
// the pointer, with a base format (the platform's sans-serif font, bold).
// The first link of a text is shown in its own format and, when it carries a
// command text, covered by an invisible button that runs it:
//
//   txt_info:{ textSize:'24', text:'Read our <a color=0xFF9715 underline=1 textSize=30 onPress=[goto=privacy;]>Privacy Policy</a> now' }
//
// Properties: text (write), textSize (read, write), font, align (write),
// color (read, write: the base colour as a number in text form), textColor
// (read, write: the whole field's colour), width, height (the field's),
// tf (read), btn (read: the link button once made, none before).
// Base-format writes apply to the whole text at once, the link included, so
// documents set them before `text`. A text whose "<a" lacks its ">" or
// "</a>" shows as written; a base colour in the "#" form is no number here
// and gives black.
#include <optional>

#include "privacy/elements/PubEf.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

class PubButton;

// A text's first link, cut out of its mark-up.
struct TextLink {
  std::string shown;       // the text without the link's tags
  size_t begin = 0;        // the link's first character (Unicode characters)
  size_t length = 0;       // its characters
  std::optional<uint32_t> color;
  bool underline = false;
  std::optional<int> size;
  std::optional<std::string> onPress;
};
// nullopt: t holds no complete link ("<a", then ">", then "</a>").
std::optional<TextLink> findTextLink(const std::string& t);

class PubText : public PubEf {
 public:
  PubText();

  std::shared_ptr<rt::TextField> tf;
  std::shared_ptr<PubButton> btn;
  rt::TextFormat baseFormat;

  void setText(const std::string& t);
  void setTextSize(int size);
  // Applies the base format to the whole text.
  void applyBase();

  std::optional<rt::Value> readProperty(const std::string& name) override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;

 private:
  rt::TextFormat fullBase() const;
  void placeLinkButton(const TextLink& link);
};

}  // namespace ovrilla
