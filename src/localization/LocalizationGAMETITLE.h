/*
 * Names the game's data files and the keys looked up in them. A caller passes a key constant to
 * getTxt, which searches the current language's entries and then the reserve that the constructor
 * fills. The constants only spell keys: parse takes whatever KEY=text lines a file has, so a key
 * and its entry meet by exact spelling alone. A new key therefore needs its constant, a place in
 * KEYS with the array size raised, and a line in the data files.
 */
#pragma once
// The game's text table. GameRoot keeps its own as LOC; clips that localise
// themselves without GameRoot use the shared one from INS()/instance().
// Every key is a constant of the same name, so callers never spell keys.
#include <array>
#include <string_view>

#include "localization/Localization.h"

namespace ovrilla {

// Each instance holds its own language list, dictionary and reserve, so building a second one
// loads the data again. The base class deletes copying and offers no move, so a table is handed
// around by reference or pointer.
class LocalizationGAMETITLE : public Localization {
 public:
  // The underscore at the end belongs to the prefix because the suffix is joined on directly: with
  // "EN" the name becomes "LocalizationGAMETITLE_EN.txt".
  static constexpr std::string_view FILE_PREFIX = "LocalizationGAMETITLE_";

  // Reads the 27 data files, chooses the start language and takes the US
  // English file as the reserve for missing texts.
  LocalizationGAMETITLE();

  // The shared table, created on first use.
  static LocalizationGAMETITLE& INS();
  // Forwards to INS(), so both names reach the same object, and whichever is called first builds
  // it. The start language is chosen during that call, so the data reader and the shared store
  // have to be set before it.
  static LocalizationGAMETITLE& instance() { return INS(); }

  // Each key is a view of a string literal, which lives as long as the program, so a caller may
  // keep it without copying. A mistyped constant name fails to compile; a wrong string between the
  // quotes shows only at run time, as a missing text in the log.
  static constexpr std::string_view IDS_TR_PLAY = "IDS_TR_PLAY";
  static constexpr std::string_view IDS_TR_MORE_GAMES = "IDS_TR_MORE_GAMES";
  static constexpr std::string_view IDS_TR_NEXT = "IDS_TR_NEXT";
  static constexpr std::string_view IDS_TR_SKIP = "IDS_TR_SKIP";
  // Keys are matched whole, not by their beginning: IDS_TR_PLAY, IDS_TR_PLAY_MORE and
  // IDS_TR_PLAY_AGAIN are separate entries, and a file that lacks one gets no help from the
  // others.
  static constexpr std::string_view IDS_TR_PLAY_MORE = "IDS_TR_PLAY_MORE";
  static constexpr std::string_view IDS_TR_SHOW = "IDS_TR_SHOW";
  static constexpr std::string_view IDS_TR_RESET = "IDS_TR_RESET";
  static constexpr std::string_view IDS_TR_REPLAY = "IDS_TR_REPLAY";
  static constexpr std::string_view IDS_TR_PRINT = "IDS_TR_PRINT";
  static constexpr std::string_view IDS_TR_SAVE = "IDS_TR_SAVE";
  static constexpr std::string_view IDS_TR_MORE_GIRL_GAMES = "IDS_TR_MORE_GIRL_GAMES";
  // An example of a missing text: if the current file has no IDS_TR_HELP, getTxt logs it and
  // returns the reserve's text. If the reserve lacks it too, a second log line follows and the
  // caller gets nothing, so the optional must be checked.
  static constexpr std::string_view IDS_TR_HELP = "IDS_TR_HELP";
  static constexpr std::string_view IDS_TR_MENU = "IDS_TR_MENU";
  static constexpr std::string_view IDS_TR_START = "IDS_TR_START";
  static constexpr std::string_view IDS_TR_TIME = "IDS_TR_TIME";
  // getTxt returns the text as parsed and fills in no placeholders, so a number shown beside such
  // a caption has to be added by the caller.
  static constexpr std::string_view IDS_TR_SCORE = "IDS_TR_SCORE";
  static constexpr std::string_view IDS_TR_HINT = "IDS_TR_HINT";
  // Nothing derives a plural from its singular; IDS_TR_HINT and IDS_TR_HINTS each need a line of
  // their own in the files.
  static constexpr std::string_view IDS_TR_HINTS = "IDS_TR_HINTS";
  static constexpr std::string_view IDS_TR_COOKING_GAMES = "IDS_TR_COOKING_GAMES";
  static constexpr std::string_view IDS_TR_DRESS_UP_GAMES = "IDS_TR_DRESS_UP_GAMES";
  static constexpr std::string_view IDS_TR_TIMES_UP = "IDS_TR_TIMES_UP";
  static constexpr std::string_view IDS_TR_WELL_DONE = "IDS_TR_WELL_DONE";
  static constexpr std::string_view IDS_TR_BACK = "IDS_TR_BACK";
  static constexpr std::string_view IDS_TR_TRY_AGAIN = "IDS_TR_TRY_AGAIN";
  // One of the shortest keys, yet "IDS_TR_ON=" is already 10 characters long, so the parser's rule
  // of skipping lines of at most 4 characters cannot drop an entry of this table.
  static constexpr std::string_view IDS_TR_ON = "IDS_TR_ON";
  static constexpr std::string_view IDS_TR_OFF = "IDS_TR_OFF";
  static constexpr std::string_view IDS_TR_DONE = "IDS_TR_DONE";
  static constexpr std::string_view IDS_TR_PLAY_AGAIN = "IDS_TR_PLAY_AGAIN";
  static constexpr std::string_view IDS_TR_HAPPINESS_BAR = "IDS_TR_HAPPINESS_BAR";
  static constexpr std::string_view IDS_TR_RANDOM = "IDS_TR_RANDOM";
  // An entry with nothing after its "=" counts as missing while the reserve has a text, so a
  // caption cannot be blanked for one language by leaving its entry empty.
  static constexpr std::string_view IDS_TR_RATE_US = "IDS_TR_RATE_US";
  static constexpr std::string_view IDS_TR_RATE_AND_COMMENT = "IDS_TR_RATE_AND_COMMENT";
  static constexpr std::string_view IDS_TR_RATE_NOW = "IDS_TR_RATE_NOW";
  static constexpr std::string_view IDS_TR_NOT_NOW = "IDS_TR_NOT_NOW";
  static constexpr std::string_view IDS_TR_DO_NOT_ASK_AGAIN = "IDS_TR_DO_NOT_ASK_AGAIN";
  // This key, IDS_TR_WALLPAPER_SAVED and IDS_TR_WALLPAPER_SUCESSFULLY_SET are three independent
  // entries; changing the text of one leaves the other two as they are.
  static constexpr std::string_view IDS_TR_WALLPAPER_SUCCESS = "IDS_TR_WALLPAPER_SUCCESS";
  static constexpr std::string_view IDS_TR_WALLPAPER_SAVED = "IDS_TR_WALLPAPER_SAVED";
  static constexpr std::string_view IDS_TR_LOADING = "IDS_TR_LOADING";
  static constexpr std::string_view IDS_TR_PLEASE_WAIT = "IDS_TR_PLEASE_WAIT";
  static constexpr std::string_view IDS_TR_EXIT_THE_GAME = "IDS_TR_EXIT_THE_GAME";
  static constexpr std::string_view IDS_TR_YES = "IDS_TR_YES";
  static constexpr std::string_view IDS_TR_NO = "IDS_TR_NO";
  static constexpr std::string_view IDS_TR_RESUME_THE_GAME = "IDS_TR_RESUME_THE_GAME";
  static constexpr std::string_view IDS_TR_LEAVE_THE_GAME = "IDS_TR_LEAVE_THE_GAME";
  static constexpr std::string_view IDS_TR_TAP_HERE_TO_RESUME = "IDS_TR_TAP_HERE_TO_RESUME";
  static constexpr std::string_view IDS_TR_TAP = "IDS_TR_TAP";
  static constexpr std::string_view IDS_TR_LEVEL = "IDS_TR_LEVEL";
  static constexpr std::string_view IDS_TR_RATE_DO_YOU_LIKE_THIS_GAME = "IDS_TR_RATE_DO_YOU_LIKE_THIS_GAME";
  // A text of several lines still takes one line in the data file: each backslash there comes back
  // from getTxt as a line feed. For the same reason a text cannot contain a backslash of its own.
  static constexpr std::string_view IDS_TR_RATE_SORRY_TEXT = "IDS_TR_RATE_SORRY_TEXT";
  static constexpr std::string_view IDS_TR_RATE_LEAVE_YOUR_MESSAGE = "IDS_TR_RATE_LEAVE_YOUR_MESSAGE";
  static constexpr std::string_view IDS_TR_CANCEL = "IDS_TR_CANCEL";
  static constexpr std::string_view IDS_TR_SEND = "IDS_TR_SEND";
  static constexpr std::string_view IDS_TR_THANK_YOU = "IDS_TR_THANK_YOU";
  // If a file holds the same key twice, the later line replaces the earlier one without a log
  // entry, so an edit to the first of them has no effect.
  static constexpr std::string_view IDS_TR_RATE_US_IF_YOU_LIKE_THIS_GAME = "IDS_TR_RATE_US_IF_YOU_LIKE_THIS_GAME";
  static constexpr std::string_view IDS_TR_RATE_SEND_COMMENT = "IDS_TR_RATE_SEND_COMMENT";
  static constexpr std::string_view IDS_TR_RATE_TYPE_YOUR_MESSAGE = "IDS_TR_RATE_TYPE_YOUR_MESSAGE";
  static constexpr std::string_view IDS_TR_HISTORY = "IDS_TR_HISTORY";
  static constexpr std::string_view IDS_TR_LOAD = "IDS_TR_LOAD";
  static constexpr std::string_view IDS_TR_WALLPAPER = "IDS_TR_WALLPAPER";
  static constexpr std::string_view IDS_TR_PHOTO_ALBUM = "IDS_TR_PHOTO_ALBUM";
  // The parser trims nothing around the "=". A space before it becomes part of the key, so
  // "IDS_TR_OK =OK" is stored under a key that this constant does not find; a space after it
  // becomes part of the text.
  static constexpr std::string_view IDS_TR_OK = "IDS_TR_OK";
  static constexpr std::string_view IDS_TR_CLOSE = "IDS_TR_CLOSE";
  static constexpr std::string_view IDS_TR_EASY = "IDS_TR_EASY";
  static constexpr std::string_view IDS_TR_HARD = "IDS_TR_HARD";
  static constexpr std::string_view IDS_TR_MEDIUM = "IDS_TR_MEDIUM";
  // Putting "/" in front of an entry's line in a data file takes the entry out, and the lookup
  // then goes to the reserve as for any missing key.
  static constexpr std::string_view IDS_TR_CHOOSE_A_SLOT = "IDS_TR_CHOOSE_A_SLOT";
  static constexpr std::string_view IDS_TR_CONTINUE = "IDS_TR_CONTINUE";
  static constexpr std::string_view IDS_TR_STORE = "IDS_TR_STORE";
  static constexpr std::string_view IDS_TR_MARKET = "IDS_TR_MARKET";
  static constexpr std::string_view IDS_TR_CHOOSE_AN_IMAGE = "IDS_TR_CHOOSE_AN_IMAGE";
  static constexpr std::string_view IDS_TR_BACKGROUND = "IDS_TR_BACKGROUND";
  static constexpr std::string_view IDS_TR_FANTASTIC = "IDS_TR_FANTASTIC";
  static constexpr std::string_view IDS_TR_FABULOUS = "IDS_TR_FABULOUS";
  // The text after the first "=" may hold further "=" signs, but a key may not: the parser would
  // cut it at the first one. New keys also must not begin with "/" or a space, or their lines
  // would be skipped.
  static constexpr std::string_view IDS_TR_GREAT_JOB = "IDS_TR_GREAT_JOB";
  static constexpr std::string_view IDS_TR_VERY_GOOD = "IDS_TR_VERY_GOOD";
  static constexpr std::string_view IDS_TR_NICE = "IDS_TR_NICE";
  static constexpr std::string_view IDS_TR_AMAZING = "IDS_TR_AMAZING";
  static constexpr std::string_view IDS_TR_AWESOME = "IDS_TR_AWESOME";
  static constexpr std::string_view IDS_TR_EXCELLENT = "IDS_TR_EXCELLENT";
  static constexpr std::string_view IDS_TR_GREAT_WORK = "IDS_TR_GREAT_WORK";
  static constexpr std::string_view IDS_TR_VERY_NICE = "IDS_TR_VERY_NICE";
  static constexpr std::string_view IDS_TR_OVERWRITE = "IDS_TR_OVERWRITE";
  // Case counts in the lookup, so the data files must write the keys in capitals exactly as here.
  static constexpr std::string_view IDS_TR_BEST_SCORE = "IDS_TR_BEST_SCORE";
  static constexpr std::string_view IDS_TR_WORLD_RANKING = "IDS_TR_WORLD_RANKING";
  static constexpr std::string_view IDS_TR_RANK = "IDS_TR_RANK";
  static constexpr std::string_view IDS_TR_NEWBIE = "IDS_TR_NEWBIE";
  static constexpr std::string_view IDS_TR_ROCKY = "IDS_TR_ROCKY";
  static constexpr std::string_view IDS_TR_VETERAN = "IDS_TR_VETERAN";
  static constexpr std::string_view IDS_TR_MASTER = "IDS_TR_MASTER";
  static constexpr std::string_view IDS_TR_GOD = "IDS_TR_GOD";
  static constexpr std::string_view IDS_TR_SUPER_GOD = "IDS_TR_SUPER_GOD";
  // The reserve is filled once, in the constructor, from the first row's file. A later parse
  // empties only the current dictionary, so the fallback text of a key stays the same whichever
  // language is chosen.
  static constexpr std::string_view IDS_TR_AVAILABLE_MINIGAMES = "IDS_TR_AVAILABLE_MINIGAMES";
  static constexpr std::string_view IDS_TR_CONGRATULATIONS = "IDS_TR_CONGRATULATIONS";
  static constexpr std::string_view IDS_TR_GAME_OVER = "IDS_TR_GAME_OVER";
  static constexpr std::string_view IDS_TR_TRASH = "IDS_TR_TRASH";
  static constexpr std::string_view IDS_TR_PAUSE = "IDS_TR_PAUSE";
  // Shares its beginning with IDS_TR_GOAL_OF_THE_DAY below but not its entry; renaming one key
  // does not touch the other.
  static constexpr std::string_view IDS_TR_GOAL = "IDS_TR_GOAL";
  static constexpr std::string_view IDS_TR_TARGET = "IDS_TR_TARGET";
  static constexpr std::string_view IDS_TR_CHOOSE_MODE = "IDS_TR_CHOOSE_MODE";
  static constexpr std::string_view IDS_TR_CHOOSE_LEVEL = "IDS_TR_CHOOSE_LEVEL";
  static constexpr std::string_view IDS_TR_CHOOSE_RECIPE = "IDS_TR_CHOOSE_RECIPE";
  static constexpr std::string_view IDS_TR_TAP_TO_EAT = "IDS_TR_TAP_TO_EAT";
  static constexpr std::string_view IDS_TR_ARCADE_MODE = "IDS_TR_ARCADE_MODE";
  static constexpr std::string_view IDS_TR_STEP = "IDS_TR_STEP";
  // getTxt returns its own copy of the text, so a caption already fetched does not follow a change
  // of language; it has to be fetched again.
  static constexpr std::string_view IDS_TR_BUY = "IDS_TR_BUY";
  static constexpr std::string_view IDS_TR_TOTAL_EARNINGS = "IDS_TR_TOTAL_EARNINGS";
  static constexpr std::string_view IDS_TR_COINS = "IDS_TR_COINS";
  static constexpr std::string_view IDS_TR_SECONDS = "IDS_TR_SECONDS";
  static constexpr std::string_view IDS_TR_EARNINGS = "IDS_TR_EARNINGS";
  static constexpr std::string_view IDS_TR_BUY_TIME = "IDS_TR_BUY_TIME";
  static constexpr std::string_view IDS_TR_DAY = "IDS_TR_DAY";
  static constexpr std::string_view IDS_TR_NEW_ITEM = "IDS_TR_NEW_ITEM";
  // A line that holds only the key, without "=", is logged with its line number and skipped, so
  // the key then counts as missing in that file.
  static constexpr std::string_view IDS_TR_ARE_YOU_SURE = "IDS_TR_ARE_YOU_SURE";
  static constexpr std::string_view IDS_TR_GOAL_OF_THE_DAY = "IDS_TR_GOAL_OF_THE_DAY";
  static constexpr std::string_view IDS_TR_INSTRUCTIONS = "IDS_TR_INSTRUCTIONS";
  static constexpr std::string_view IDS_TR_WRONG = "IDS_TR_WRONG";
  static constexpr std::string_view IDS_TR_COMPLETED = "IDS_TR_COMPLETED";
  static constexpr std::string_view IDS_TR_COOKING = "IDS_TR_COOKING";
  static constexpr std::string_view IDS_TR_FACTORY = "IDS_TR_FACTORY";
  static constexpr std::string_view IDS_TR_DECORATING = "IDS_TR_DECORATING";
  static constexpr std::string_view IDS_TR_SHOP = "IDS_TR_SHOP";
  static constexpr std::string_view IDS_TR_FREE = "IDS_TR_FREE";
  static constexpr std::string_view IDS_TR_ARCADE = "IDS_TR_ARCADE";
  static constexpr std::string_view IDS_TR_STATS = "IDS_TR_STATS";
  static constexpr std::string_view IDS_TR_INSTALL = "IDS_TR_INSTALL";
  static constexpr std::string_view IDS_TR_PLAY_MODE = "IDS_TR_PLAY_MODE";
  static constexpr std::string_view IDS_TR_PARTY_MODE = "IDS_TR_PARTY_MODE";
  static constexpr std::string_view IDS_TR_LEADERBOARD = "IDS_TR_LEADERBOARD";
  static constexpr std::string_view IDS_TR_FAILED = "IDS_TR_FAILED";
  static constexpr std::string_view IDS_TR_BEST_TIME = "IDS_TR_BEST_TIME";
  static constexpr std::string_view IDS_TR_CURRENT_TIME = "IDS_TR_CURRENT_TIME";
  static constexpr std::string_view IDS_TR_NEXT_LEVEL = "IDS_TR_NEXT_LEVEL";
  static constexpr std::string_view IDS_TR_SAVED_SUCCESSFULLY = "IDS_TR_SAVED_SUCCESSFULLY";
  // The spelling with a single C is the key itself. Correcting it here alone would break the match
  // with data files that use this spelling; the constant, its string, the KEYS entry and the files
  // have to change together.
  static constexpr std::string_view IDS_TR_WALLPAPER_SUCESSFULLY_SET = "IDS_TR_WALLPAPER_SUCESSFULLY_SET";
  static constexpr std::string_view IDS_TR_NOT_ENOUGH_FREE_SPACE_ON_DISK = "IDS_TR_NOT_ENOUGH_FREE_SPACE_ON_DISK";
  static constexpr std::string_view IDS_TR_COMING_SOON = "IDS_TR_COMING_SOON";
  static constexpr std::string_view IDS_TR_NEW_RECORD = "IDS_TR_NEW_RECORD";
  static constexpr std::string_view IDS_TR_GIVE_UP = "IDS_TR_GIVE_UP";
  static constexpr std::string_view IDS_TR_MOVES = "IDS_TR_MOVES";
  static constexpr std::string_view IDS_TR_BEST = "IDS_TR_BEST";
  // Last of the 141 keys that KEYS lists, which begin with IDS_TR_PLAY. A key added here belongs
  // at the end of KEYS as well, so that both keep the same order.
  static constexpr std::string_view IDS_TR_NEW = "IDS_TR_NEW";
  // Declared for the table's completeness; nothing reads them and the data
  // files need not carry them.
  static constexpr std::string_view IDS_TR_GAMENAME = "IDS_TR_GAMENAME";
  // Left out of KEYS like the one above, which does not hinder a lookup: parse and getTxt never
  // consult KEYS, so a file that carries this entry would still have it found. The array size in
  // KEYS is written by hand. One entry too many fails to compile, but one too few compiles and
  // leaves an empty view at the end, so the number must follow each key added or removed.
  static constexpr std::string_view IDS_TR_BONUS = "IDS_TR_BONUS";

  // The game's key set (without the two above), in the order declared.
  static constexpr std::array<std::string_view, 141> KEYS = {
    IDS_TR_PLAY,
    IDS_TR_MORE_GAMES,
    IDS_TR_NEXT,
    IDS_TR_SKIP,
    IDS_TR_PLAY_MORE,
    IDS_TR_SHOW,
    IDS_TR_RESET,
    IDS_TR_REPLAY,
    IDS_TR_PRINT,
    IDS_TR_SAVE,
    IDS_TR_MORE_GIRL_GAMES,
    IDS_TR_HELP,
    IDS_TR_MENU,
    IDS_TR_START,
    IDS_TR_TIME,
    IDS_TR_SCORE,
    IDS_TR_HINT,
    IDS_TR_HINTS,
    IDS_TR_COOKING_GAMES,
    IDS_TR_DRESS_UP_GAMES,
    IDS_TR_TIMES_UP,
    IDS_TR_WELL_DONE,
    IDS_TR_BACK,
    IDS_TR_TRY_AGAIN,
    IDS_TR_ON,
    IDS_TR_OFF,
    IDS_TR_DONE,
    IDS_TR_PLAY_AGAIN,
    IDS_TR_HAPPINESS_BAR,
    IDS_TR_RANDOM,
    IDS_TR_RATE_US,
    IDS_TR_RATE_AND_COMMENT,
    IDS_TR_RATE_NOW,
    IDS_TR_NOT_NOW,
    IDS_TR_DO_NOT_ASK_AGAIN,
    IDS_TR_WALLPAPER_SUCCESS,
    IDS_TR_WALLPAPER_SAVED,
    IDS_TR_LOADING,
    IDS_TR_PLEASE_WAIT,
    IDS_TR_EXIT_THE_GAME,
    IDS_TR_YES,
    IDS_TR_NO,
    IDS_TR_RESUME_THE_GAME,
    IDS_TR_LEAVE_THE_GAME,
    IDS_TR_TAP_HERE_TO_RESUME,
    IDS_TR_TAP,
    IDS_TR_LEVEL,
    IDS_TR_RATE_DO_YOU_LIKE_THIS_GAME,
    IDS_TR_RATE_SORRY_TEXT,
    IDS_TR_RATE_LEAVE_YOUR_MESSAGE,
    IDS_TR_CANCEL,
    IDS_TR_SEND,
    IDS_TR_THANK_YOU,
    IDS_TR_RATE_US_IF_YOU_LIKE_THIS_GAME,
    IDS_TR_RATE_SEND_COMMENT,
    IDS_TR_RATE_TYPE_YOUR_MESSAGE,
    IDS_TR_HISTORY,
    IDS_TR_LOAD,
    IDS_TR_WALLPAPER,
    IDS_TR_PHOTO_ALBUM,
    IDS_TR_OK,
    IDS_TR_CLOSE,
    IDS_TR_EASY,
    IDS_TR_HARD,
    IDS_TR_MEDIUM,
    IDS_TR_CHOOSE_A_SLOT,
    IDS_TR_CONTINUE,
    IDS_TR_STORE,
    IDS_TR_MARKET,
    IDS_TR_CHOOSE_AN_IMAGE,
    IDS_TR_BACKGROUND,
    IDS_TR_FANTASTIC,
    IDS_TR_FABULOUS,
    IDS_TR_GREAT_JOB,
    IDS_TR_VERY_GOOD,
    IDS_TR_NICE,
    IDS_TR_AMAZING,
    IDS_TR_AWESOME,
    IDS_TR_EXCELLENT,
    IDS_TR_GREAT_WORK,
    IDS_TR_VERY_NICE,
    IDS_TR_OVERWRITE,
    IDS_TR_BEST_SCORE,
    IDS_TR_WORLD_RANKING,
    IDS_TR_RANK,
    IDS_TR_NEWBIE,
    IDS_TR_ROCKY,
    IDS_TR_VETERAN,
    IDS_TR_MASTER,
    IDS_TR_GOD,
    IDS_TR_SUPER_GOD,
    IDS_TR_AVAILABLE_MINIGAMES,
    IDS_TR_CONGRATULATIONS,
    IDS_TR_GAME_OVER,
    IDS_TR_TRASH,
    IDS_TR_PAUSE,
    IDS_TR_GOAL,
    IDS_TR_TARGET,
    IDS_TR_CHOOSE_MODE,
    IDS_TR_CHOOSE_LEVEL,
    IDS_TR_CHOOSE_RECIPE,
    IDS_TR_TAP_TO_EAT,
    IDS_TR_ARCADE_MODE,
    IDS_TR_STEP,
    IDS_TR_BUY,
    IDS_TR_TOTAL_EARNINGS,
    IDS_TR_COINS,
    IDS_TR_SECONDS,
    IDS_TR_EARNINGS,
    IDS_TR_BUY_TIME,
    IDS_TR_DAY,
    IDS_TR_NEW_ITEM,
    IDS_TR_ARE_YOU_SURE,
    IDS_TR_GOAL_OF_THE_DAY,
    IDS_TR_INSTRUCTIONS,
    IDS_TR_WRONG,
    IDS_TR_COMPLETED,
    IDS_TR_COOKING,
    IDS_TR_FACTORY,
    IDS_TR_DECORATING,
    IDS_TR_SHOP,
    IDS_TR_FREE,
    IDS_TR_ARCADE,
    IDS_TR_STATS,
    IDS_TR_INSTALL,
    IDS_TR_PLAY_MODE,
    IDS_TR_PARTY_MODE,
    IDS_TR_LEADERBOARD,
    IDS_TR_FAILED,
    IDS_TR_BEST_TIME,
    IDS_TR_CURRENT_TIME,
    IDS_TR_NEXT_LEVEL,
    IDS_TR_SAVED_SUCCESSFULLY,
    IDS_TR_WALLPAPER_SUCESSFULLY_SET,
    IDS_TR_NOT_ENOUGH_FREE_SPACE_ON_DISK,
    IDS_TR_COMING_SOON,
    IDS_TR_NEW_RECORD,
    IDS_TR_GIVE_UP,
    IDS_TR_MOVES,
    IDS_TR_BEST,
    IDS_TR_NEW,
  };
};

}  // namespace ovrilla
