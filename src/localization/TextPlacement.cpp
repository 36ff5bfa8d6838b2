/*
 * Puts localized texts into text fields and can place them again later. locText finds the text of
 * a key, applies its case mode and hands it to writeInArea, which fits it to the field's box and
 * then applies the language's size correction. Two lists of weakly held fields keep the settings
 * of a field's first remembered placement, one for locText and one for direct writeInArea calls.
 * The redraw methods go through the same two methods, which take their settings from those
 * records, so a redraw doesn't start from an already shrunk font.
 */
#include "localization/TextPlacement.h"

#include <algorithm>

#include "localization/LocalizationDictionary.h"
#include "localization/TextFitting.h"
#include "runtime/core/Log.h"

namespace ovrilla {

namespace {

// The result points into the vector, so it is valid only until the list next grows or shrinks. A
// null field would match an entry whose field is gone, so callers rule out null first.
template <class Record>
TextPlacement::Entry<Record>* findEntry(std::vector<TextPlacement::Entry<Record>>& list, const rt::TextField* field) {
  for (auto& entry : list) {
    if (entry.field.lock().get() == field) return &entry;
  }
  return nullptr;
}

void logMissingField(std::string_view operation, std::string_view what) {
  rt::log(std::string(LocalizationDictionary::ERROR_PREFIX) + std::string(operation) + ": no text field for " +
          std::string(what));
}

}  // namespace

TextPlacement::TextPlacement() : sizeCorrections_{{"SV", -2}, {"FR", -1}, {"PL", -1}} {}

int TextPlacement::sizeCorrection() const {
  const std::optional<std::string> code = placementLanguage();
  if (!code) return 0;
  auto it = sizeCorrections_.find(*code);
  return it == sizeCorrections_.end() ? 0 : it->second;
}

void TextPlacement::locText(const rt::TextFieldPtr& field, std::string_view key, int lines, bool remember,
                            std::string_view caseMode, bool recentre) {
  if (!field) {
    logMissingField("locText", key);
    return;
  }
  if (!placementLanguage()) return;

  const int startSize = textfit::fontSize(*field) + 1;
  Entry<PlacedRecord>* entry = findEntry(placed_, field.get());
  if (!entry) {
    placed_.push_back({field, std::nullopt});
    entry = &placed_.back();
  } else {
    remember = false;
  }

  PlacedRecord record{std::string(key), 0, lines, std::string(caseMode), startSize, recentre};
  if (remember) {
    record.centre = static_cast<int>(field->y() + field->height() / 2);
    record.lines = textfit::clampLines(lines);
    entry->record = record;
  } else if (entry->record) {
    // The stored record replaces all of this call's settings, which is why redrawTextFieldsText
    // can pass an empty key and zero lines.
    record = *entry->record;
  }

  const std::optional<std::string> found = placementText(record.key);
  const std::string text = found && !found->empty() ? *found : "!!!" + record.key + "!!!";
  writeInArea(field, applyCaseMode(text, record.caseMode), record.lines, record.startSize, false, false, true);
  if (record.recentre) textfit::recentre(*field, record.centre);
}

void TextPlacement::writeInArea(const rt::TextFieldPtr& field, const std::string& text, int lines, int startSize,
                                bool recentre, bool remember, bool noRegister) {
  if (!field) {
    logMissingField("writeInArea", text);
    return;
  }
  rt::TextFormat format = field->getTextFormat();
  format.bold = true;
  // The box is read before the fit, which may change the size of an auto-sized field.
  const int width = static_cast<int>(field->width());
  const int height = static_cast<int>(field->height());
  double centre = field->y() + field->height() / 2;

  Entry<AreaRecord>* entry = findEntry(areas_, field.get());
  if (!entry && !noRegister) {
    areas_.push_back({field, std::nullopt});
    entry = &areas_.back();
  } else {
    remember = false;
  }

  // The fit lowers the size before its first trial: a field at 20 starts at 21 and is tried at 20
  // first, while a given startSize of 21 becomes 22 and is tried at 21.
  int start = startSize == -1 ? textfit::fontSize(*field) + 1 : startSize + 1;
  const int storedStart = start;
  if (!remember && entry && entry->record) {
    centre = entry->record->centre;
    lines = entry->record->lines;
    start = entry->record->startSize;
    recentre = entry->record->recentre;
  }
  if (start < 0) start = textfit::FALLBACK_START_SIZE;

  widthFactor_ = textfit::widthFactor(*field);
  const textfit::FitResult result = textfit::fit(*field, text, format, start, lines, widthFactor_, width, height);
  // The fit leaves the whole text in `format`; only a correction changes it.
  const double corrected = std::max(result.size + sizeCorrection(), textfit::MIN_APPLIED_SIZE);
  // With "SV" a text fitted at 14 ends at 12, keeping the line breaks found at 14.
  if (format.size != corrected) {
    format.size = corrected;
    field->setTextFormat(format);
  }

  // remember is still true only where the entry was just added, so entry is not null here.
  if (remember) entry->record = AreaRecord{field->text(), centre, textfit::clampLines(lines), storedStart, recentre};
  if (recentre) textfit::recentre(*field, centre);
}

void TextPlacement::redrawTextFieldsText() {
  // Walking backwards keeps the indexes still to be visited valid after an erase.
  for (size_t i = placed_.size(); i-- > 0;) {
    rt::TextFieldPtr field = placed_[i].field.lock();
    if (!field) {
      placed_.erase(placed_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // A field placed without remembering has nothing to be placed again with.
    if (placed_[i].record) locText(field, "", 0, false);
  }
  redrawAreas();
}

void TextPlacement::redrawAreas() {
  for (size_t i = areas_.size(); i-- > 0;) {
    rt::TextFieldPtr field = areas_[i].field.lock();
    if (!field) {
      areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The 0 and -1 are placeholders, since the record supplies the line count and start size.
    if (areas_[i].record) writeInArea(field, field->text(), 0, -1);
  }
}

void TextPlacement::removeTextFieldFromRedrawList(const rt::TextFieldPtr& field) {
  std::erase_if(areas_, [&](const Entry<AreaRecord>& entry) { return entry.field.lock() == field; });
}

}  // namespace ovrilla
