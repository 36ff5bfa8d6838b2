#include "runtime/text/FontSetup.h"

#include <unordered_map>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "runtime/assets/Assets.h"
#include "runtime/core/Log.h"

#ifndef OVRILLA_FONT_DIR
#define OVRILLA_FONT_DIR "fonts"
#endif

// Pango 1.50 asks fontconfig for the faces of every new font request (a new
// size, weight or language) on two threads made for it, one matching and
// one sorting, and waits for the first. Every size a fit tries is such a
// request. On one core the thread's making and the switches to it and back
// cost more than the matching: here that work runs on the thread that asks,
// as it would without threads. Every other thread is made as asked. (This
// takes where the program's own functions are found before the libraries'
// ones; where they are not, Pango keeps its threads and works as before.)
namespace {
std::atomic<size_t> fontRequestCount{0};
}  // namespace

extern "C" GThread* g_thread_new(const gchar* name, GThreadFunc func, gpointer data) {
  using Make = GThread* (*)(const gchar*, GThreadFunc, gpointer);
  static const Make make = reinterpret_cast<Make>(dlsym(RTLD_NEXT, "g_thread_new"));
  const bool match = name && std::strcmp(name, rt::text::FontSetup::kMatchThread) == 0;
  if (match) ++fontRequestCount;
  if (match || (name && std::strcmp(name, rt::text::FontSetup::kSortThread) == 0)) {
    func(data);
    // The caller lets go of the thread it was given.
    return g_thread_ref(g_thread_self());
  }
  return make(name, func, data);
}

namespace rt::text {
namespace {

// Rules the system configuration would normally bring: slant and embolden a
// face that has no italic or bold of its own, and draw outlines unhinted so
// that a text's size does not depend on the scale it is drawn at.
const char* kRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="font">
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <test target="font" name="slant" compare="eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name>
        <matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix>
      </times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
  <match target="font">
    <test target="pattern" name="weight" compare="more"><const>medium</const></test>
    <test target="font" name="weight" compare="less_eq"><const>medium</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

struct State {
  PangoFontMap* map = nullptr;
  PangoContext* ctx = nullptr;
  FcConfig* config = nullptr;
  std::unordered_map<std::string, PangoFontset*> held;
  std::map<std::pair<PangoFont*, int>, hb_font_t*> sized;  // each holds a reference to its font
};

void dropSized(State& s) {
  for (auto& [key, font] : s.sized) {
    if (font) hb_font_destroy(font);
    g_object_unref(key.first);
  }
  s.sized.clear();
}
State& state() {
  static State s;
  return s;
}

int fontCount(FcConfig* cfg) {
  int n = 0;
  for (FcSetName which : {FcSetSystem, FcSetApplication})
    if (FcFontSet* set = FcConfigGetFonts(cfg, which)) n += set->nfont;
  return n;
}

std::string escapeXml(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

FcConfig* makeConfig(const std::string& folder) {
  namespace fs = std::filesystem;
  FcConfig* cfg = FcConfigCreate();
  if (!FcConfigParseAndLoadFromMemory(cfg, reinterpret_cast<const FcChar8*>(kRules), FcTrue))
    log("[text] font rules could not be read");
  std::error_code ec;
  fs::path conf = fs::path(folder) / "fonts.conf";
  // The build writes a fonts.conf that also names a cache folder, which
  // spares the scan of the large CJK collection on every start.
  if (fs::exists(conf, ec) && !FcConfigParseAndLoad(cfg, reinterpret_cast<const FcChar8*>(conf.c_str()), FcFalse))
    log("[text] " + conf.string() + " could not be read; scanning the folder instead");
  // A cache folder of our own as well, so a folder without fonts.conf is
  // scanned once rather than on every start.
  fs::path cache = fs::temp_directory_path(ec) / "ovrilla-fontcache";
  if (!ec) {
    std::string xml = "<?xml version=\"1.0\"?><fontconfig><cachedir>" + escapeXml(cache.string()) +
                      "</cachedir></fontconfig>";
    FcConfigParseAndLoadFromMemory(cfg, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse);
  }
  FcConfigBuildFonts(cfg);
  // A moved folder leaves the file's <dir> pointing nowhere: take the folder
  // itself then.
  if (fontCount(cfg) == 0 && fs::is_directory(folder, ec)) {
    if (fs::exists(conf, ec)) log("[text] " + conf.string() + " names no fonts; loading the folder's own files");
    FcConfigAppFontAddDir(cfg, reinterpret_cast<const FcChar8*>(folder.c_str()));
  }
  return cfg;
}

}  // namespace

// The game folder's fonts/ (an installed game), else the fonts the build
// copied.
std::string FontSetup::defaultFolder() {
  std::error_code ec;
  const std::string own = assets::path("fonts");
  if (!own.empty() && std::filesystem::is_directory(own, ec)) return own;
  return OVRILLA_FONT_DIR;
}

bool FontSetup::init(const std::string& folder) {
  shutdown();
  auto& s = state();
  std::string dir = folder.empty() ? defaultFolder() : folder;
  s.config = makeConfig(dir);
  // Ours is the process's configuration too: Pango would otherwise read the
  // system's (its files and font caches) on a thread of its own at start,
  // for nothing, as every text is matched against ours.
  FcConfigSetCurrent(s.config);
  int n = fontCount(s.config);
  if (n == 0) log("[text] no fonts found in " + dir + "; texts will be drawn without glyphs");
  s.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!s.map || !PANGO_IS_FC_FONT_MAP(s.map)) {
    // Should not happen on a fontconfig build of Pango; keep going with it.
    log("[text] the font map does not use fontconfig; system fonts may be used");
    if (!s.map) s.map = pango_cairo_font_map_new();
  } else {
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(s.map), s.config);
  }
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(s.map), 72.0);  // sizes are in points = pixels

  s.ctx = pango_font_map_create_context(s.map);
  pango_cairo_context_set_resolution(s.ctx, 72.0);
  cairo_font_options_t* opts = cairo_font_options_create();
  cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(s.ctx, opts);
  cairo_font_options_destroy(opts);
  pango_context_set_round_glyph_positions(s.ctx, FALSE);
  pango_context_set_language(s.ctx, pango_language_from_string("en"));
  pango_context_set_base_dir(s.ctx, PANGO_DIRECTION_WEAK_LTR);
  return n > 0;
}

PangoFontMap* FontSetup::fontMap() {
  if (!state().map) init();
  return state().map;
}

PangoContext* FontSetup::context() {
  if (!state().ctx) init();
  return state().ctx;
}

std::string FontSetup::familyList(const std::string& family, const std::string& cjk) {
  // Asked for on every layout with a handful of distinct faces: keep them.
  static std::map<std::pair<std::string, std::string>, std::string> made;
  auto key = std::make_pair(family, cjk);
  if (auto it = made.find(key); it != made.end()) return it->second;
  std::string first = family;
  // The familiar device font names stand for the plain sans face.
  if (first.empty() || first == "_sans" || first == "_serif" || first == "_typewriter") first = "Noto Sans";
  std::string cjkOrder;
  for (std::string v : {cjk, std::string("SC"), std::string("JP"), std::string("KR"), std::string("TC")})
    if (cjkOrder.find("CJK " + v + ",") == std::string::npos) cjkOrder += "Noto Sans CJK " + v + ",";
  cjkOrder.pop_back();
  std::string list = first;
  for (const char* f : {"Comfortaa", "Noto Sans"})
    if (first != f) list += std::string(",") + f;
  list += ",Noto Sans Arabic,Noto Sans Hebrew,Noto Sans Thai,Noto Sans Devanagari," + cjkOrder;
  return made.emplace(key, list).first->second;
}

std::vector<std::string> FontSetup::loadedFamilies() {
  fontMap();
  std::set<std::string> names;
  for (FcSetName which : {FcSetSystem, FcSetApplication}) {
    FcFontSet* set = FcConfigGetFonts(state().config, which);
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* fam = nullptr;
      for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
        names.insert(reinterpret_cast<const char*>(fam));
    }
  }
  return {names.begin(), names.end()};
}

void FontSetup::holdFontset(const PangoFontDescription* desc, PangoLanguage* language) {
  auto& s = state();
  if (!s.ctx || s.held.size() >= kMaxHeldFontsets) return;
  const char* family = pango_font_description_get_family(desc);
  std::string key = family ? family : "";
  key += '|';
  key += std::to_string(pango_font_description_get_size(desc));
  key += '|';
  key += std::to_string(static_cast<int>(pango_font_description_get_weight(desc)));
  key += '|';
  key += std::to_string(static_cast<int>(pango_font_description_get_style(desc)));
  key += '|';
  key += pango_language_to_string(language);
  if (s.held.count(key)) return;
  s.held.emplace(std::move(key), pango_font_map_load_fontset(s.map, s.ctx, desc, language));
}

size_t FontSetup::fontRequests() { return fontRequestCount.load(); }

hb_font_t* FontSetup::sizedFont(PangoFont* font, int loadedAt, int scale) {
  auto& s = state();
  if (!font || scale <= 0 || loadedAt <= 0) return nullptr;
  const auto key = std::make_pair(font, scale);
  auto it = s.sized.find(key);
  if (it == s.sized.end()) {
    if (s.sized.size() >= kMaxSizedFonts) dropSized(s);
    hb_font_t* own = nullptr;
    // Pango scales a face by its size alone where nothing transforms it:
    // such a face is the same at every size but for the scale.
    hb_font_t* ref = pango_font_get_hb_font(font);
    PangoFontDescription* d = pango_font_describe_with_absolute_size(font);
    const int size = pango_font_description_get_size(d);
    pango_font_description_free(d);
    int x = 0, y = 0;
    if (ref) hb_font_get_scale(ref, &x, &y);
    const float ptem = ref ? hb_font_get_ptem(ref) : 0;
    if (ref && size == loadedAt && x == size && y == size && hb_font_get_synthetic_slant(ref) == 0 &&
        (ptem == 0 || ptem == float(size / double(PANGO_SCALE)))) {
      own = hb_font_create(hb_font_get_face(ref));
      hb_font_set_scale(own, scale, scale);
      if (ptem != 0) hb_font_set_ptem(own, float(scale / double(PANGO_SCALE)));
      unsigned coords = 0;
      const int* normalized = hb_font_get_var_coords_normalized(ref, &coords);
      if (coords) hb_font_set_var_coords_normalized(own, normalized, coords);
    }
    it = s.sized.emplace(key, own).first;
    g_object_ref(font);
  }
  return it->second ? hb_font_reference(it->second) : nullptr;
}

void FontSetup::shutdown() {
  auto& s = state();
  dropSized(s);
  for (auto& [key, fontset] : s.held)
    if (fontset) g_object_unref(fontset);
  if (s.ctx) g_object_unref(s.ctx);
  if (s.map) g_object_unref(s.map);
  if (s.config) FcConfigDestroy(s.config);
  s = State{};
}

}  // namespace rt::text
