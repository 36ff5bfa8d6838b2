#pragma once
// The flag box through which the player changes the language. It shows the
// current language's flag and name; while the pointer is over it a grid of
// buttons, one per language, fades in above it (two frames), and a click on
// a button changes the language of the whole game and closes the grid at
// once. Each game text table makes one box and hands it out through
// mcComboBox(); the box is the art clip LocComboBoxMc (frame 1 closed,
// frame 2 open, children `flag` and `txt`), each button a LocBtnMc (frame 1
// normal, frame 2 under the pointer, children `flag`, `txt` and `msk`).
//
//   auto box = McComboBox::create(table, table.changeFunction(), 2, Localization::MENU_ALIGNMENT_LEFT);
//   box->addLang(language);          // one button per language, in table order
//   box->redrawChosenLang(current);  // on every change of language
//   if (auto shown = box->INS()) holder->addChild(shown);
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localization/LocLanguage.h"
#include "runtime/display/MovieClip.h"

namespace ovrilla {

class TextPlacement;

class McComboBox : public rt::MovieClip {
 public:
  static constexpr const char* SYMBOL = "LocComboBoxMc";
  static constexpr const char* BUTTON_SYMBOL = "LocBtnMc";
  // The flag frame shown for a language without a flag of its own.
  static constexpr const char* FALLBACK_FLAG = "gg";
  // Width the centred grid is centred on, and the grid's row pitch: rows grow
  // upward from just above the box.
  static constexpr double CENTRE_WIDTH = 150;
  static constexpr double FIRST_ROW_Y = -26;
  static constexpr double ROW_PITCH = 23;
  static constexpr double FADE_STEP = 0.5;

  using ChangeFunction = std::function<void(const LocLanguage&)>;

  struct LanguageButton {
    rt::MovieClipPtr clip;
    LocLanguage language;
  };

  // Makes the box from the art of the symbol factory's library (a box
  // without art, logged, still keeps its languages). `table` places the
  // names and is told when the box comes onto the stage; it must outlive
  // the box or detach() it first.
  static std::shared_ptr<McComboBox> create(TextPlacement& table, ChangeFunction change, int columns = 3,
                                            std::string_view alignment = "menuAlignmentCenter");

  McComboBox();  // for create()
  ~McComboBox() override;

  // Adds the button of one language at the next place of the grid.
  void addLang(const LocLanguage& language);
  // Shows a language as the current one: its flag and its name in capitals.
  void redrawChosenLang(const LocLanguage& language);
  // The box, or nothing while it has fewer than two languages to offer.
  std::shared_ptr<McComboBox> INS();

  // Forgets the table and its change function (the table is going away).
  void detach();

  // One enter-frame step: fades the grid towards wanted or not wanted and
  // shows frame 2 while it is visible. Runs by itself while on the stage.
  void updatePopup();
  // A click on the button of `index`: changes the language, closes the grid.
  void choose(size_t index);

  rt::Container& popup() { return *popup_; }
  bool popupWanted() const { return popupWanted_; }
  const std::vector<LanguageButton>& buttons() const { return buttons_; }
  int columns() const { return columns_; }
  const std::string& alignment() const { return alignment_; }

 private:
  void wire();
  void placeButton(rt::MovieClip& button, size_t index) const;
  // Fits every button's name, once: the first time the grid opens. From
  // then on the table fits them again with its other texts.
  void fitNames();

  TextPlacement* table_ = nullptr;
  ChangeFunction change_;
  int columns_ = 3;
  std::string alignment_;
  std::shared_ptr<rt::Container> popup_;
  bool popupWanted_ = false;
  bool namesFitted_ = false;
  std::vector<LanguageButton> buttons_;
  rt::Listener onFrame_;
};

}  // namespace ovrilla
