#include "runtime/text/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/text/FontSetup.h"

namespace rt::text {
namespace {

// Sizes the layout accepts; formats may hold anything (fitting code lowers
// sizes below 1 on its way down).
double layoutSize(double s) { return std::clamp(std::isfinite(s) ? s : 12.0, 1.0, 512.0); }

}  // namespace

// Kana mean Japanese, hangul Korean, other ideographs Chinese.
const char* cjkFaceOf(const std::string& t, bool& any) {
  bool han = false;
  for (size_t i = 0; i < t.size();) {
    unsigned char c = t[i];
    uint32_t cp = c;
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n > 1) {
      cp = c & (0xFF >> (n + 1));
      for (int k = 1; k < n && i + k < t.size(); ++k) cp = (cp << 6) | (t[i + k] & 0x3F);
    }
    i += n;
    if (cp >= 0x3040 && cp <= 0x30FF) { any = true; return "JP"; }
    if ((cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F)) {
      any = true;
      return "KR";
    }
    if (cp >= 0x4E00 && cp <= 0x9FFF) han = true;
  }
  any = han;
  return "SC";
}

namespace {

void add(PangoAttrList* list, PangoAttribute* a, size_t b, size_t e) {
  a->start_index = static_cast<guint>(b);
  a->end_index = static_cast<guint>(e);
  pango_attr_list_insert(list, a);
}

}  // namespace

TextLayout::TextLayout() : layout_(pango_layout_new(FontSetup::context())) {}
TextLayout::~TextLayout() {
  g_object_unref(layout_);
  if (lineAttrs_) pango_attr_list_unref(lineAttrs_);
  if (itemAttrs_) pango_attr_list_unref(itemAttrs_);
  if (glyphs_) pango_glyph_string_free(glyphs_);
  dropWord();
  dropParagraph();
  if (hbBuffer_) hb_buffer_destroy(hbBuffer_);
}

bool TextLayout::hasVirama(const std::string& text) { return text.find("\xE0\xA5\x8D") != std::string::npos; }

bool TextLayout::hasLongUnbreakableRun(const std::string& text) {
  if (text.size() <= size_t(kLongRun)) return false;
  // A space always allows a break after it: most texts are cleared here.
  size_t longest = 0, run = 0;
  for (char c : text) {
    run = (c == ' ' || c == '\n') ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  if (longest <= size_t(kLongRun)) return false;
  const int chars = static_cast<int>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size())));
  if (chars <= kLongRun) return false;
  std::vector<PangoLogAttr> attrs(size_t(chars) + 1);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  pango_get_log_attrs(text.c_str(), static_cast<int>(text.size()), -1, pango_language_get_default(), attrs.data(),
                      chars + 1);
  G_GNUC_END_IGNORE_DEPRECATIONS
  int unbroken = 0;
  for (int i = 0; i < chars; ++i) {
    unbroken = attrs[size_t(i)].is_line_break ? 0 : unbroken + 1;
    if (unbroken > kLongRun) return true;
  }
  return false;
}

void TextLayout::update(const StyledText& st, double boxWidth, bool wordWrap, const std::string* cjkFrom) {
  // The context may have been remade since (fonts reloaded).
  if (pango_layout_get_context(layout_) != FontSetup::context()) {
    g_object_unref(layout_);
    layout_ = pango_layout_new(FontSetup::context());
    look_.reset();
  }
  text_ = st.text();
  length_ = st.length();
  boxWidth_ = boxWidth;
  wrap_ = wordWrap;

  bool anyCjk = false;
  std::string cjk = cjkFaceOf(cjkFrom ? *cjkFrom : text_, anyCjk);
  const TextFormat def = TextFormat::defaults();
  TextFormat first = st.runs().empty() ? def : st.runs().front().format;
  TextFormat last = def;
  if (!st.runs().empty()) last.merge(st.runs().back().format);

  // A text in one format whose attributes all run to its end looks the same
  // whatever its characters: texts measured one after another while a fit
  // tries them keep the attributes, fonts and settings already made.
  const bool uniform = st.runs().size() <= 1 && !hasVirama(text_);
  Look look{first, last, cjk, anyCjk, boxWidth, wordWrap};
  if (uniform && look_ && *look_ == look) {
    pango_layout_set_text(layout_, text_.c_str(), static_cast<int>(text_.size()));
  } else {
    pango_layout_set_text(layout_, text_.c_str(), static_cast<int>(text_.size()));
    applyLook(st, look);
    look_.reset();
    if (uniform) look_ = std::move(look);
  }
  // Pango wraps a word wider than the box by trying each line again from the
  // word's start, which takes time that grows with the square of its length:
  // a text with such a run is wrapped at any character instead.
  if (wordWrap) pango_layout_set_wrap(layout_, hasLongUnbreakableRun(text_) ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  measure(first.align.value_or(TextAlign::Left), wordWrap);
  if (uniform) holdFontsets();
}

// The font request of a text in one look is the layout's description with
// the look's family, size, weight and style; each script of the text asks
// for it in its own language.
void TextLayout::holdFontsets() {
  if (!look_ || heldFor_ == look_) return;
  heldFor_ = look_;
  TextFormat f = TextFormat::defaults();
  f.merge(look_->first);
  PangoFontDescription* d = pango_font_description_copy(pango_context_get_font_description(FontSetup::context()));
  pango_font_description_merge(d, pango_layout_get_font_description(layout_), TRUE);
  pango_font_description_set_family(d, FontSetup::familyList(*f.font, look_->cjk).c_str());
  pango_font_description_set_size(d, static_cast<int>(std::lround(layoutSize(*f.size) * PANGO_SCALE)));
  pango_font_description_set_weight(d, *f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, *f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (run && run->item->analysis.language) FontSetup::holdFontset(d, run->item->analysis.language);
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  pango_font_description_free(d);
}

PangoAttrList* TextLayout::formatAttrs(const StyledText& st, const Look& look) {
  const std::string& cjk = look.cjk;
  PangoAttrList* attrs = pango_attr_list_new();
  size_t byte = 0;
  const TextFormat def = TextFormat::defaults();
  const bool single = st.runs().size() == 1;
  for (auto& r : st.runs()) {
    size_t end = single ? PANGO_ATTR_INDEX_TO_TEXT_END : utf8Offset(st.text(), r.end);
    if (end <= byte) continue;
    TextFormat f = def;
    f.merge(r.format);
    add(attrs, pango_attr_family_new(FontSetup::familyList(*f.font, cjk).c_str()), byte, end);
    add(attrs, pango_attr_size_new(static_cast<int>(std::lround(layoutSize(*f.size) * PANGO_SCALE))), byte, end);
    add(attrs, pango_attr_weight_new(*f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL), byte, end);
    add(attrs, pango_attr_style_new(*f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL), byte, end);
    if (*f.underline) add(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), byte, end);
    uint32_t c = *f.color;
    add(attrs, pango_attr_foreground_new(((c >> 16) & 0xFF) * 257, ((c >> 8) & 0xFF) * 257, (c & 0xFF) * 257), byte,
        end);
    if (*f.letterSpacing != 0)
      add(attrs, pango_attr_letter_spacing_new(static_cast<int>(*f.letterSpacing * PANGO_SCALE)), byte, end);
    byte = end;
  }
  if (look.anyCjk) {
    const char* lang = cjk == "JP" ? "ja" : cjk == "KR" ? "ko" : "zh-cn";
    add(attrs, pango_attr_language_new(pango_language_from_string(lang)), 0, PANGO_ATTR_INDEX_TO_TEXT_END);
  }
  return attrs;
}

// A virama joins the consonants around it into one conjunct: never break
// a line between them (older Unicode break rules allow it).
void TextLayout::addViramaHolds(PangoAttrList* attrs, const std::string& text) {
  for (size_t i = 0; i + 3 <= text.size(); ++i) {
    if (text.compare(i, 3, "\xE0\xA5\x8D") != 0) continue;  // U+094D
    size_t next = i + 3;
    if (next >= text.size()) break;
    size_t end = utf8Offset(text, utf8Index(text, next) + 1);
    add(attrs, pango_attr_allow_breaks_new(FALSE), i, end);
  }
}

// The look of a text that is one line in one format, measured by shaping
// alone, and the direction it takes from its first strong letter; nothing
// for other texts.
std::optional<TextLayout::Look> TextLayout::lineLook(const StyledText& st, const std::string* cjkFrom,
                                                     PangoDirection& dir) const {
  const std::string& t = st.text();
  if (st.runs().size() != 1 || t.empty()) return std::nullopt;
  // Paragraph and line separators (\n, \r, U+2028, U+2029), and tabs, which
  // the layout sets to its tab stops.
  if (t.find_first_of("\n\r\t") != std::string::npos || t.find("\xE2\x80\xA8") != std::string::npos ||
      t.find("\xE2\x80\xA9") != std::string::npos)
    return std::nullopt;
  TextFormat f = TextFormat::defaults();
  f.merge(st.runs().front().format);
  if (*f.underline || *f.letterSpacing != 0 || f.align == TextAlign::Justify) return std::nullopt;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  dir = pango_find_base_dir(t.c_str(), static_cast<int>(t.size()));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (dir == PANGO_DIRECTION_NEUTRAL) return std::nullopt;  // it takes its direction from the context
  bool anyCjk = false;
  std::string cjk = cjkFaceOf(cjkFrom ? *cjkFrom : t, anyCjk);
  return Look{st.runs().front().format, f, cjk, anyCjk, 0, false};
}

void TextLayout::useLineAttrs(const StyledText& st, const Look& look) {
  if (lineAttrs_ && lineLook_ == look) return;
  if (lineAttrs_) pango_attr_list_unref(lineAttrs_);
  lineAttrs_ = formatAttrs(st, look);
  lineLook_ = look;
}

// Texts are measured at every size from the items of one size: the faces
// Pango finds for a text do not depend on its size, and each face is then
// shaped at the size measured (FontSetup::sizedFont). A fit trying many
// sizes asks Pango for the fonts of one.
constexpr int kItemScale = 12 * PANGO_SCALE;

namespace {
int shapedUnits(hb_buffer_t* buffer);
}  // namespace

void TextLayout::freeItems(Items& items) {
  g_list_free_full(items.list, reinterpret_cast<GDestroyNotify>(pango_item_free));
  for (hb_font_t* f : items.fonts)
    if (f) hb_font_destroy(f);
  items = Items();
}

TextLayout::Items TextLayout::measureItems(const StyledText& st, const Look& look, PangoDirection dir, bool anySize) {
  const std::string& t = st.text();
  useLineAttrs(st, look);
  PangoContext* ctx = FontSetup::context();
  Items items;
  const int scale = static_cast<int>(std::lround(layoutSize(*look.last.size) * PANGO_SCALE));
  if (anySize && scale != kItemScale) {
    if (!itemAttrs_ || itemLook_ != look) {
      if (itemAttrs_) pango_attr_list_unref(itemAttrs_);
      itemAttrs_ = pango_attr_list_copy(lineAttrs_);
      pango_attr_list_change(itemAttrs_, pango_attr_size_new(kItemScale));
      itemLook_ = look;
    }
    items.list =
        pango_itemize_with_base_dir(ctx, dir, t.c_str(), 0, static_cast<int>(t.size()), itemAttrs_, nullptr);
    items.sized = true;
    for (GList* i = items.list; i && items.sized; i = i->next) {
      const PangoItem* item = static_cast<const PangoItem*>(i->data);
      items.fonts.push_back(FontSetup::sizedFont(item->analysis.font, kItemScale, scale));
      items.sized = items.fonts.back() != nullptr;
    }
    if (items.list && items.sized) return items;
    freeItems(items);
  }
  // (The layout's holds on line breaks at a virama play no part here: the
  // layout leaves such attributes out when it divides a text into items.)
  items.list = pango_itemize_with_base_dir(ctx, dir, t.c_str(), 0, static_cast<int>(t.size()), lineAttrs_, nullptr);
  for (GList* i = items.list; i; i = i->next) {
    PangoFont* font = static_cast<const PangoItem*>(i->data)->analysis.font;
    hb_font_t* hb = font ? pango_font_get_hb_font(font) : nullptr;
    items.fonts.push_back(hb ? hb_font_reference(hb) : nullptr);
  }
  return items;
}

bool TextLayout::measureLine(const StyledText& st, bool wordWrap, const std::string* cjkFrom, double& width,
                             double* height) {
  if (wordWrap) return false;
  PangoDirection dir = PANGO_DIRECTION_NEUTRAL;
  const std::optional<Look> look = lineLook(st, cjkFrom, dir);
  if (!look) return false;
  const std::string& t = st.text();
  Items items = measureItems(st, *look, dir, true);
  // Widths simply add up over items, and so do heights (the union of the
  // items' boxes on one baseline), except where a Chinese, Japanese or
  // Korean face takes part: the layout then puts its runs together on its
  // own terms.
  if (height && items.list && items.list->next && look->anyCjk) {
    freeItems(items);
    return false;
  }
  int w = 0, top = 0, bottom = 0;
  if (height) {
    // The text is shaped once more to be cut into parts (measurePart).
    dropParagraph();
    if (shapeParagraph(t, *look, items, w, top, bottom)) {
      width = w / double(PANGO_SCALE);
      *height = (bottom - top) / double(PANGO_SCALE);
      return true;
    }
  } else if (items.sized) {
    // Shaped item by item as Pango shapes it at this size.
    bool shaped = true;
    size_t k = 0;
    for (GList* i = items.list; i && shaped; i = i->next, ++k) {
      const PangoItem* item = static_cast<const PangoItem*>(i->data);
      shaped = shapeDirect(item->analysis, items.fonts[k], t, static_cast<size_t>(item->offset),
                           static_cast<size_t>(item->length));
      if (shaped) w += shapedUnits(hbBuffer_);
    }
    if (shaped) {
      freeItems(items);
      width = w / double(PANGO_SCALE);
      return true;
    }
    w = 0;
  }
  if (items.sized) {
    // A character without a glyph in its face: Pango shapes it, with the
    // fonts of this size.
    freeItems(items);
    items = measureItems(st, *look, dir, false);
  }
  if (!glyphs_) glyphs_ = pango_glyph_string_new();
  bool first = true;
  for (GList* i = items.list; i; i = i->next) {
    PangoItem* item = static_cast<PangoItem*>(i->data);
    pango_shape_with_flags(t.c_str() + item->offset, item->length, t.c_str(), static_cast<int>(t.size()),
                           &item->analysis, glyphs_, PANGO_SHAPE_NONE);
    if (height) {
      // Every glyph of a face stands in the face's own line box (a box
      // drawn for a missing glyph excepted), so the face gives the height
      // without each glyph's outline being looked up.
      bool known = item->analysis.font != nullptr;
      for (int g = 0; g < glyphs_->num_glyphs && known; ++g)
        known = !(glyphs_->glyphs[g].glyph & PANGO_GLYPH_UNKNOWN_FLAG);
      PangoRectangle logical;
      if (known) {
        pango_font_get_glyph_extents(item->analysis.font, PANGO_GLYPH_EMPTY, nullptr, &logical);
        logical.width = pango_glyph_string_get_width(glyphs_);
      } else {
        pango_glyph_string_extents(glyphs_, item->analysis.font, nullptr, &logical);
      }
      w += logical.width;
      top = first ? logical.y : std::min(top, logical.y);
      bottom = first ? logical.y + logical.height : std::max(bottom, logical.y + logical.height);
      first = false;
    } else {
      w += pango_glyph_string_get_width(glyphs_);
    }
  }
  freeItems(items);
  width = w / double(PANGO_SCALE);
  if (height) *height = (bottom - top) / double(PANGO_SCALE);
  return true;
}

void TextLayout::dropWord() {
  if (wordItem_) pango_item_free(wordItem_);
  wordItem_ = nullptr;
  if (wordFont_) hb_font_destroy(wordFont_);
  wordFont_ = nullptr;
  word_.clear();
  wordCuts_.clear();
}

namespace {

// The part of a word, within its first item, whose beginnings each make one
// item as that part does: letters of the item's script and marks (without
// variation selectors, which may make an emoji of what stands before
// them), and a space ending the word, which keeps the face before it.
size_t ownPart(const std::string& word, size_t item, GUnicodeScript script) {
  const char* p = word.c_str();
  const char* end = p + std::min(item, word.size());
  for (; p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c == ' ' && p + 1 == word.c_str() + word.size()) return word.size();
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) break;
    const GUnicodeScript s = g_unichar_get_script(c);
    if (s != script && s != G_UNICODE_SCRIPT_INHERITED) break;
  }
  return static_cast<size_t>(p - word.c_str());
}

// The width of what a buffer holds shaped, in Pango units and in pixels;
// Pango turns a negative advance round.
int shapedUnits(hb_buffer_t* buffer) {
  unsigned n = 0;
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  int w = 0;
  for (unsigned i = 0; i < n; ++i) w += std::abs(pos[i].x_advance);
  return w;
}
double shapedWidth(hb_buffer_t* buffer) { return shapedUnits(buffer) / double(PANGO_SCALE); }

}  // namespace

// Shapes as Pango shapes an item: the same face, direction, script,
// language, cluster level, buffer flags, empty glyph for invisible
// characters, features and context, so the advances are Pango's widths.
bool TextLayout::shapeDirect(const PangoAnalysis& a, hb_font_t* font, std::string_view text, size_t offset,
                             size_t length) {
  if (!font || !a.font) return false;
  if (!hbBuffer_) hbBuffer_ = hb_buffer_create();
  hb_buffer_clear_contents(hbBuffer_);
  hb_buffer_set_direction(hbBuffer_, a.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(hbBuffer_, static_cast<hb_script_t>(g_unicode_script_to_iso15924(GUnicodeScript(a.script))));
  hb_buffer_set_language(hbBuffer_, hb_language_from_string(pango_language_to_string(a.language), -1));
  hb_buffer_set_cluster_level(hbBuffer_, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
  hb_buffer_set_flags(hbBuffer_, hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_buffer_set_invisible_glyph(hbBuffer_, PANGO_GLYPH_EMPTY);
  hb_buffer_add_utf8(hbBuffer_, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(offset),
                     static_cast<int>(length));
  // The features Pango shapes with: the face's own (texts here set none).
  hb_feature_t features[32];
  guint count = 0;
  pango_font_get_features(a.font, features, G_N_ELEMENTS(features), &count);
  hb_shape(font, hbBuffer_, features, count);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(hbBuffer_, &n);
  // Pango draws a box of its own for a character the face lacks, which
  // HarfBuzz alone shapes as the face's missing glyph.
  for (unsigned i = 0; i < n; ++i)
    if (info[i].codepoint == 0) return false;
  return n > 0;
}

void TextLayout::dropParagraph() {
  for (PangoItem* item : para_.items) pango_item_free(item);
  for (hb_font_t* font : para_.fonts)
    if (font) hb_font_destroy(font);
  para_ = Paragraph();
}

bool TextLayout::shapeParagraph(const std::string& t, const Look& look, Items& items, int& width, int& top,
                                int& bottom) {
  para_.itemOf.assign(t.size() + 1, -1);
  para_.before.assign(t.size() + 1, 0);
  para_.cut.assign(t.size() + 1, 0);
  std::vector<int> advance(t.size() + 1, 0);
  std::vector<char> unsafe(t.size() + 1, 0);
  int k = 0;
  bool first = true;
  for (GList* i = items.list; i; i = i->next, ++k) {
    const PangoItem* item = static_cast<const PangoItem*>(i->data);
    const size_t offset = static_cast<size_t>(item->offset), length = static_cast<size_t>(item->length);
    hb_font_t* font = items.fonts[static_cast<size_t>(k)];
    if (!shapeDirect(item->analysis, font, t, offset, length)) {
      para_ = Paragraph();
      return false;
    }
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(hbBuffer_, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(hbBuffer_, nullptr);
    // Each glyph's advance goes to its cluster, the byte where it starts.
    for (unsigned g = 0; g < n; ++g) {
      const size_t c = std::min<size_t>(info[g].cluster, t.size());
      advance[c] += std::abs(pos[g].x_advance);  // Pango turns a negative width round
      para_.cut[c] = 1;
      if (hb_glyph_info_get_glyph_flags(&info[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) unsafe[c] = 1;
    }
    for (size_t b = offset; b < offset + length && b < t.size(); ++b) para_.itemOf[b] = k;
    // Every glyph of a face stands in the face's own line box, the face's
    // extents at its size (as Pango reads them).
    hb_font_extents_t extents;
    hb_font_get_h_extents(font, &extents);
    const int y = -extents.ascender, h = extents.ascender - extents.descender;
    top = first ? y : std::min(top, y);
    bottom = first ? y + h : std::max(bottom, y + h);
    first = false;
  }
  width = 0;
  for (size_t b = 0; b <= t.size(); ++b) {
    para_.before[b] = width;
    para_.cut[b] = para_.cut[b] && !unsafe[b];
    width += advance[b];
  }
  for (GList* i = items.list; i; i = i->next) para_.items.push_back(static_cast<PangoItem*>(i->data));
  g_list_free(items.list);
  para_.fonts = std::move(items.fonts);
  items = Items();
  para_.text = t;
  para_.look = look;
  return true;
}

bool TextLayout::measurePart(const std::string& text, const TextFormat& format, const std::string* cjkFrom,
                             size_t begin, size_t bytes, double& width) {
  const size_t end = begin + bytes;
  if (para_.items.empty() || bytes == 0 || end > text.size() || para_.text != text) return false;
  TextFormat f = TextFormat::defaults();
  f.merge(format);
  bool anyCjk = false;
  const std::string cjk = cjkFaceOf(cjkFrom ? *cjkFrom : text, anyCjk);
  if (!(para_.look == Look{format, f, cjk, anyCjk, 0, false})) return false;
  const int k = para_.itemOf[begin];
  if (k < 0 || para_.itemOf[end - 1] != k) return false;
  const PangoItem* item = para_.items[static_cast<size_t>(k)];
  const size_t itemBegin = static_cast<size_t>(item->offset), itemEnd = itemBegin + static_cast<size_t>(item->length);
  if (item->analysis.gravity != PANGO_GRAVITY_SOUTH) return false;
  // Alone, the part makes one item with its item's face, direction, script
  // and language: its first letter gives it the direction, and it holds
  // nothing but its script's letters and marks (and a space ending it).
  const char* p = text.c_str() + begin;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (pango_find_base_dir(p, static_cast<int>(g_utf8_next_char(p) - p)) == PANGO_DIRECTION_NEUTRAL) return false;
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (ownPart(text.substr(begin, bytes), bytes, GUnicodeScript(item->analysis.script)) != bytes) return false;
  // Alone it has nothing around it: where it starts or ends with its item,
  // the item's neighbours were its context.
  const bool fromStart = begin == 0 || (begin > itemBegin && para_.cut[begin]);
  const bool toEnd = end == text.size() || (end < itemEnd && para_.cut[end]);
  if (fromStart && toEnd) {
    width = (para_.before[end] - para_.before[begin]) / double(PANGO_SCALE);
    return true;
  }
  // Cut where the shaping may not be, the part is shaped again alone.
  if (!shapeDirect(item->analysis, para_.fonts[static_cast<size_t>(k)], std::string_view(text).substr(begin, bytes), 0,
                   bytes))
    return false;
  width = shapedWidth(hbBuffer_);
  return true;
}

bool TextLayout::shapeWord(const StyledText& st, const std::string* cjkFrom) {
  dropWord();
  PangoDirection dir = PANGO_DIRECTION_NEUTRAL;
  const std::optional<Look> look = lineLook(st, cjkFrom, dir);
  const std::string& t = st.text();
  const size_t space = t.find(' ');
  if (!look || (space != std::string::npos && space + 1 != t.size())) return false;
  // Every beginning takes the word's direction: its first letter has one.
  const char* second = g_utf8_next_char(t.c_str());
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (pango_find_base_dir(t.c_str(), static_cast<int>(second - t.c_str())) == PANGO_DIRECTION_NEUTRAL) return false;
  G_GNUC_END_IGNORE_DEPRECATIONS
  Items items = measureItems(st, *look, dir, true);
  if (!items.list) return false;
  wordItem_ = static_cast<PangoItem*>(items.list->data);
  std::swap(wordFont_, items.fonts[0]);
  items.list = g_list_delete_link(items.list, items.list);
  freeItems(items);
  const PangoAnalysis& a = wordItem_->analysis;
  const size_t usable = ownPart(t, static_cast<size_t>(wordItem_->length), GUnicodeScript(a.script));
  if (!a.font || a.gravity != PANGO_GRAVITY_SOUTH || usable == 0) {
    dropWord();
    return false;
  }
  word_ = t.substr(0, usable);
  if (!shapeWordStart(word_.size())) {
    dropWord();
    return false;
  }
  // Each glyph's advance goes to its cluster, the byte where it starts
  // (clusters run in the text's order, one way or the other).
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(hbBuffer_, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(hbBuffer_, nullptr);
  std::vector<int> advance(word_.size() + 1, 0);
  std::vector<char> starts(word_.size() + 1, 0), unsafe(word_.size() + 1, 0);
  for (unsigned i = 0; i < n; ++i) {
    const size_t c = std::min<size_t>(info[i].cluster, word_.size());
    advance[c] += std::abs(pos[i].x_advance);  // Pango turns a negative width round
    starts[c] = 1;
    if (hb_glyph_info_get_glyph_flags(&info[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) unsafe[c] = 1;
  }
  wordCuts_.assign(word_.size() + 1, -1);
  int width = 0;
  for (size_t b = 0; b <= word_.size(); ++b) {
    if (b == word_.size() || (starts[b] && !unsafe[b])) wordCuts_[b] = width;
    width += advance[b];
  }
  return true;
}

bool TextLayout::wordStartWidth(size_t bytes, double& width) {
  if (!wordItem_ || bytes == 0 || bytes > word_.size()) return false;
  if (wordCuts_[bytes] >= 0) {
    width = wordCuts_[bytes] / double(PANGO_SCALE);
    return true;
  }
  if (!shapeWordStart(bytes)) return false;
  width = shapedWidth(hbBuffer_);
  return true;
}

void TextLayout::applyLook(const StyledText& st, const Look& look) {
  const std::string& cjk = look.cjk;
  PangoAttrList* attrs = formatAttrs(st, look);
  // Lines without characters of their own (an empty text, the line after
  // a final line break) take the height of the last format.
  {
    const TextFormat& f = look.last;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, FontSetup::familyList(*f.font, cjk).c_str());
    pango_font_description_set_size(d, static_cast<int>(std::lround(layoutSize(*f.size) * PANGO_SCALE)));
    pango_font_description_set_weight(d, *f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout_, d);
    pango_font_description_free(d);
  }
  addViramaHolds(attrs, text_);
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);

  const TextAlign align = look.first.align.value_or(TextAlign::Left);
  pango_layout_set_justify(layout_, align == TextAlign::Justify);
  pango_layout_set_alignment(layout_, align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                      : align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                  : PANGO_ALIGN_LEFT);
  pango_layout_set_spacing(layout_, static_cast<int>(look.first.leading.value_or(0) * PANGO_SCALE));
  pango_layout_set_auto_dir(layout_, TRUE);
  double avail = std::max(look.boxWidth - 2 * kGutter, 1.0);
  if (look.wrap) {
    pango_layout_set_width(layout_, static_cast<int>(avail * PANGO_SCALE));
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_width(layout_, -1);
  }
}

void TextLayout::measure(TextAlign align, bool wordWrap) {
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  textWidth_ = 0;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  do {
    PangoRectangle lr;
    pango_layout_iter_get_line_extents(it, nullptr, &lr);
    textWidth_ = std::max(textWidth_, lr.width / double(PANGO_SCALE));
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  textHeight_ = text_.empty() ? 0 : logical.height / double(PANGO_SCALE);
  blockWidth_ = logical.width / double(PANGO_SCALE);
  blockX_ = logical.x / double(PANGO_SCALE);

  // Without wrapping the lines are aligned among themselves by Pango and the
  // block as a whole inside the box. A right-to-left first paragraph turns
  // "left" into its own start, the right edge, as Pango does for its lines.
  alignFactor_ = 0;
  if (!wordWrap) {
    PangoLayoutLine* l0 = pango_layout_get_line_readonly(layout_, 0);
    bool rtl = l0 && l0->resolved_dir == PANGO_DIRECTION_RTL;
    if (align == TextAlign::Center) alignFactor_ = 0.5;
    else if (align == TextAlign::Right) alignFactor_ = rtl ? 0 : 1;
    else alignFactor_ = rtl ? 1 : 0;
  }
}

Point TextLayout::origin() const {
  if (wrap_) return {kGutter, kGutter};
  double avail = boxWidth_ - 2 * kGutter;
  return {kGutter + (avail - blockWidth_) * alignFactor_ - blockX_, kGutter};
}

int TextLayout::numLines() const { return pango_layout_get_line_count(layout_); }

std::optional<LineInfo> TextLayout::line(int i) const {
  int n = numLines();
  if (i < 0 || i >= n) return std::nullopt;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  for (int k = 0; k < i; ++k) pango_layout_iter_next_line(it);
  PangoLayoutLine* l = pango_layout_iter_get_line_readonly(it);
  PangoRectangle lr;
  pango_layout_iter_get_line_extents(it, nullptr, &lr);
  int baseline = pango_layout_iter_get_baseline(it);
  size_t nextStart = text_.size();
  if (i + 1 < n) nextStart = pango_layout_get_line_readonly(layout_, i + 1)->start_index;
  pango_layout_iter_free(it);
  Point o = origin();
  LineInfo info;
  info.offset = utf8Index(text_, l->start_index);
  info.length = utf8Index(text_, nextStart) - info.offset;
  info.x = o.x + lr.x / double(PANGO_SCALE);
  info.y = o.y + lr.y / double(PANGO_SCALE);
  info.width = lr.width / double(PANGO_SCALE);
  info.height = lr.height / double(PANGO_SCALE);
  info.ascent = (baseline - lr.y) / double(PANGO_SCALE);
  info.descent = info.height - info.ascent;
  return info;
}

int TextLayout::lineOfChar(size_t index) const {
  if (index >= length_) return -1;
  int line = 0, x = 0;
  pango_layout_index_to_line_x(layout_, static_cast<int>(utf8Offset(text_, index)), FALSE, &line, &x);
  return line;
}

std::optional<Rect> TextLayout::charBounds(size_t index) const {
  if (index >= length_) return std::nullopt;
  PangoRectangle r;
  pango_layout_index_to_pos(layout_, static_cast<int>(utf8Offset(text_, index)), &r);
  // Right-to-left characters come back with a negative width.
  double x = r.x, w = r.width;
  if (w < 0) {
    x += w;
    w = -w;
  }
  Point o = origin();
  return Rect{o.x + x / PANGO_SCALE, o.y + r.y / double(PANGO_SCALE), w / PANGO_SCALE, r.height / double(PANGO_SCALE)};
}

long TextLayout::charAt(Point p) const {
  Point o = origin();
  int index = 0, trailing = 0;
  if (!pango_layout_xy_to_index(layout_, static_cast<int>((p.x - o.x) * PANGO_SCALE),
                                static_cast<int>((p.y - o.y) * PANGO_SCALE), &index, &trailing))
    return -1;
  if (index >= static_cast<int>(text_.size())) return -1;
  return static_cast<long>(utf8Index(text_, index));
}

std::string TextLayout::familyAt(size_t index) const {
  if (index >= length_) return "";
  int byte = static_cast<int>(utf8Offset(text_, index));
  std::string family;
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    if (!run) continue;
    const PangoItem* item = run->item;
    if (byte >= item->offset && byte < item->offset + item->length && item->analysis.font) {
      PangoFontDescription* d = pango_font_describe(item->analysis.font);
      family = pango_font_description_get_family(d) ? pango_font_description_get_family(d) : "";
      pango_font_description_free(d);
      break;
    }
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return family;
}

int TextLayout::unknownGlyphs() const { return pango_layout_get_unknown_glyphs_count(layout_); }

void TextLayout::draw(cairo_t* cr, double boxWidth, double boxHeight) const {
  if (text_.empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, boxWidth, boxHeight);
  cairo_clip(cr);
  Point o = origin();
  cairo_move_to(cr, o.x, o.y);
  pango_cairo_show_layout(cr, layout_);
  cairo_restore(cr);
}

}  // namespace rt::text
