#pragma once
// Putting the table's texts into the art's text fields. A text is looked up,
// put in its case mode, fitted into the field (shrinking one point at a time,
// breaking lines at spaces), corrected by the language's size correction,
// made bold, and the field is moved so that the text block stays centred on
// the field's first vertical centre. Every field placed is remembered with
// its settings, so that a change of language re-places all of them.
//
//   LOC.locText(field, LOC.IDS_TR_WELL_DONE, 2, true, CASE_UP);
//   LOC.writeInArea(nameField, "english", 1);
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/TextCase.h"
#include "runtime/text/TextField.h"

namespace ovrilla {

class TextPlacement {
 public:
  static constexpr std::string_view CASE_UP = ovrilla::CASE_UP;
  static constexpr std::string_view CASE_LOW = ovrilla::CASE_LOW;
  static constexpr std::string_view CASE_NO = ovrilla::CASE_NO;
  static constexpr std::string_view CASE_UP_FIRST_ALL = ovrilla::CASE_UP_FIRST_ALL;
  static constexpr std::string_view CASE_UP_FIRST = ovrilla::CASE_UP_FIRST;

  // How a field placed by key is placed again.
  struct PlacedRecord {
    std::string key;
    int centre = 0;  // the field's first vertical centre, whole points
    int lines = 3;
    std::string caseMode;
    int startSize = 0;
    bool recentre = true;
  };
  // How a field filled with a ready text is fitted again.
  struct AreaRecord {
    std::string text;  // the text as fitted, line breaks included
    double centre = 0;
    int lines = 1;
    int startSize = 0;
    bool recentre = true;
  };
  template <class Record>
  struct Entry {
    std::weak_ptr<rt::TextField> field;
    std::optional<Record> record;
  };

  TextPlacement();
  virtual ~TextPlacement() = default;

  // Places the text of `key` into the field: looked up (a missing text shows
  // as "!!!" + key + "!!!"), put in `caseMode`, fitted in at most `lines`
  // lines starting one point above the field's size, and recentred. A field
  // placed before keeps its first key and settings; the arguments are then
  // ignored. Does nothing while no language is current.
  void locText(const rt::TextFieldPtr& field, std::string_view key, int lines = 3, bool remember = true,
               std::string_view caseMode = CASE_NO, bool recentre = true);
  void lcTxt(const rt::TextFieldPtr& field, std::string_view key, int lines = 3, std::string_view caseMode = CASE_NO) {
    locText(field, key, lines, true, caseMode, true);
  }

  // Fits a ready text into the field. Start size -1 starts at the field's own
  // size; any other value is the first size tried. A field fitted before is
  // fitted with its first centre, lines, start size and recentre flag.
  // `noRegister` keeps the field out of the area list (locText uses it).
  void writeInArea(const rt::TextFieldPtr& field, const std::string& text, int lines = 1, int startSize = -1,
                   bool recentre = true, bool remember = true, bool noRegister = false);

  // Re-places every placed field (newest first) with its record, then
  // re-fits the area fields. Fields that no longer exist are dropped; fields
  // placed without remembering (no record) are left as they are.
  void redrawTextFieldsText();
  // Re-fits every area field that has a record (newest first) from its
  // current text.
  void redrawAreas();

  // Lists in first-placement order (fields may have gone since).
  const std::vector<Entry<PlacedRecord>>& placedFields() const { return placed_; }
  const std::vector<Entry<AreaRecord>>& areaFields() const { return areas_; }
  // The width factor of the last fit (1 or 1.1).
  double widthFactor() const { return widthFactor_; }
  // Points added to the fitted size, by language code.
  const std::map<std::string, int, std::less<>>& sizeCorrections() const { return sizeCorrections_; }

 protected:
  // Takes a field out of the area list, so later re-fits leave it alone.
  void removeTextFieldFromRedrawList(const rt::TextFieldPtr& field);

  // What the placement asks of its table: the current language's code
  // (nothing before the first choice) and the lookup of a key.
  virtual std::optional<std::string> placementLanguage() const = 0;
  virtual std::optional<std::string> placementText(std::string_view key) const = 0;

 private:
  int sizeCorrection() const;

  std::vector<Entry<PlacedRecord>> placed_;
  std::vector<Entry<AreaRecord>> areas_;
  double widthFactor_ = 1;
  std::map<std::string, int, std::less<>> sizeCorrections_;
};

}  // namespace ovrilla
