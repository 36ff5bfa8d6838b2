#pragma once
// The fonts every text is laid out with. Only the faces shipped with the game
// (copied into one folder at build time) are known: the system's own fonts
// never take part, so a text measures the same on every machine.
//
//   rt::text::FontSetup::init("/path/to/fonts");   // once at start (optional)
//   PangoContext* ctx = rt::text::FontSetup::context();
#include <hb.h>
#include <pango/pango.h>

#include <string>
#include <vector>

namespace rt::text {

class FontSetup {
 public:
  // Loads the faces of `folder` (its fonts.conf when it has one, else every
  // font file in it). An empty folder means the build's font folder.
  // Returns false (logged) when no face could be loaded; texts then still lay
  // out, with whatever the empty font map gives. Calling it again reloads.
  static bool init(const std::string& folder = "");
  // The folder init takes by default: the game folder's fonts/ when it has
  // one (an installed game), else the fonts the build copied.
  static std::string defaultFolder();

  // The font map and a layout context on it, made on first use.
  static PangoFontMap* fontMap();
  static PangoContext* context();

  // The families, in order, a text in `family` is drawn with: the requested
  // face first, then the rounded Latin face and the Noto faces that cover
  // the other scripts. `cjk` chooses which Chinese/Japanese/Korean face comes
  // first ("SC", "JP" or "KR").
  static std::string familyList(const std::string& family, const std::string& cjk = "SC");

  // Keeps the fontset Pango chose for `desc` in `language` for the rest of
  // the run. Pango holds on to the fontsets of its last 256 requests only; a
  // change of language asks for many more (every size a fit tries, in every
  // script), and each one dropped is sorted again by fontconfig when next
  // asked for, which costs more than the layouts themselves.
  static void holdFontset(const PangoFontDescription* desc, PangoLanguage* language);
  static constexpr size_t kMaxHeldFontsets = 8192;

  // The HarfBuzz font of the face of `font` at `scale` (Pango units per em,
  // the scale Pango gives the face at that size), a new reference for the
  // caller: it shapes and measures exactly as the font Pango would load for
  // that size does, without a font request. Measuring at a new size needs
  // only the faces found at another. Null for a font Pango scales in its
  // own way (transformed or slanted). Kept until the fonts are reloaded.
  // `font` must be the face at `loadedAt` (Pango units), as asked for.
  static hb_font_t* sizedFont(PangoFont* font, int loadedAt, int scale);
  static constexpr size_t kMaxSizedFonts = 4096;

  // Font requests Pango has made (each new size, weight, family list or
  // language asks for one), for tests.
  static size_t fontRequests();

  // The threads Pango makes to match a font request and to sort the faces
  // for it: their work is done on the thread that asks instead.
  static constexpr const char* kMatchThread = "[pango] FcFontSetMatch";
  static constexpr const char* kSortThread = "[pango] FcFontSetSort";

  // Family names of the loaded faces (tests, diagnostics).
  static std::vector<std::string> loadedFamilies();

  // Frees everything (tests).
  static void shutdown();
};

}  // namespace rt::text
