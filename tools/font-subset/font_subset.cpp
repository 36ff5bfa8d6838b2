// Cuts one face of a font file (a collection's face by its index) down to
// the characters of the given text files, keeping everything else a face
// carries for them: every layout feature, name record and hint, and the
// baseline, head and OS/2 tables as they are (Pango places a run of Latin
// beside ideographs by them), so that shaping and drawing of those
// characters stay exactly as with the whole face. The build runs it on the
// large CJK collections.
//
//   ovrilla-font-subset NotoSansCJK-Regular.ttc 2 NotoSansCJKsc-Regular.otf chars.txt...
#include <hb-subset.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Adds the code points of a UTF-8 file (its byte-order mark and line ends
// aside); false when the file cannot be read or is not UTF-8.
bool addCodePoints(const char* path, hb_set_t* set) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > t.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7f >> n);
    for (int k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(t[i + k]);
      if ((d >> 6) != 2) return false;
      cp = (cp << 6) | (d & 0x3f);
    }
    i += n;
    if (cp != 0xfeff && cp != '\r' && cp != '\n') hb_set_add(set, cp);
  }
  return true;
}

void keepAll(hb_subset_input_t* input, hb_subset_sets_t which) {
  hb_set_t* s = hb_subset_input_set(input, which);
  hb_set_clear(s);
  hb_set_invert(s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s FONT FACE_INDEX OUT TEXT_FILE...\n", argv[0]);
    return 2;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(argv[1]);
  if (!blob) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(std::atoi(argv[2])));
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input || hb_face_get_glyph_count(face) == 0) {
    std::fprintf(stderr, "%s has no face %s\n", argv[1], argv[2]);
    return 1;
  }
  for (int i = 4; i < argc; ++i) {
    if (!addCodePoints(argv[i], hb_subset_input_unicode_set(input))) {
      std::fprintf(stderr, "cannot read %s as UTF-8 text\n", argv[i]);
      return 1;
    }
  }
  keepAll(input, HB_SUBSET_SETS_NAME_ID);
  keepAll(input, HB_SUBSET_SETS_NAME_LANG_ID);
  keepAll(input, HB_SUBSET_SETS_LAYOUT_FEATURE_TAG);
  keepAll(input, HB_SUBSET_SETS_LAYOUT_SCRIPT_TAG);
  // HarfBuzz drops the baseline table unless told, and would recompute the
  // head and OS/2 tables from what is left; none of them names a glyph.
  hb_set_del(hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG), HB_TAG('B', 'A', 'S', 'E'));
  hb_set_t* verbatim = hb_subset_input_set(input, HB_SUBSET_SETS_NO_SUBSET_TABLE_TAG);
  for (hb_tag_t t : {HB_TAG('B', 'A', 'S', 'E'), HB_TAG('h', 'e', 'a', 'd'), HB_TAG('O', 'S', '/', '2')}) hb_set_add(verbatim, t);
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NAME_LEGACY | HB_SUBSET_FLAGS_NOTDEF_OUTLINE |
                                       HB_SUBSET_FLAGS_GLYPH_NAMES | HB_SUBSET_FLAGS_NO_PRUNE_UNICODE_RANGES);
  hb_face_t* cut = hb_subset_or_fail(face, input);
  if (!cut) {
    std::fprintf(stderr, "cannot cut %s face %s\n", argv[1], argv[2]);
    return 1;
  }
  hb_blob_t* out = hb_face_reference_blob(cut);
  unsigned size = 0;
  const char* data = hb_blob_get_data(out, &size);
  const std::string tmp = std::string(argv[3]) + ".part";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  const bool ok = f && size > 0 && std::fwrite(data, 1, size, f) == size;
  if (f && std::fclose(f) != 0) return 1;
  if (!ok || std::rename(tmp.c_str(), argv[3]) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    std::remove(tmp.c_str());
    return 1;
  }
  hb_blob_destroy(out);
  hb_face_destroy(cut);
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return 0;
}
