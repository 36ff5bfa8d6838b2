/*
 * Builds a Library while going through the top file and its includes, then completes it. readText
 * passes lines to directive(), which gives clip content to the open ClipReader or stores it with
 * the open extension, and lets any other directive close whichever is open. An include comes back
 * into readText one level deeper. finish() applies the stored extensions before checkLibrary, so
 * the added lines are checked too and a clip may be extended ahead of its definition. It moves
 * lib_ out, so a Reader serves for one library.
 */
#include "runtime/art/LibraryReader.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "runtime/art/ArtLine.h"
#include "runtime/art/ClipReader.h"
#include "runtime/art/LibraryCheck.h"

namespace rt::art {
namespace {

// The top file has depth 0, so sixteen levels of includes fit below it.
constexpr int kMaxIncludeDepth = 16;

class Reader {
 public:
  Reader(const FileReader& read, const std::string& topFile) : read_(read) { lib_.baseDir = dirOf(topFile); }

  // Reads one file's text; `file` is the path it was read from.
  void readText(std::string_view text, const std::string& file, int depth) {
    // The name goes in before the lines are read, which ends the recursion when two files include
    // each other.
    if (!read_files_.insert(file).second) return;  // each file is read once
    lib_.files.push_back(file);
    forEachLine(text, file, [&](std::string_view raw, const SourcePos& pos) {
      const size_t first = raw.find_first_not_of(" \t");
      if (first == std::string_view::npos || raw[first] == '#') return;  // blank or a comment
      ArtLine line(raw, pos);
      if (!line.empty()) directive(line, depth);
    });
    // An open clip or extension ends with its file, so its content cannot carry on in the file
    // that included it.
    closeClip();
  }

  Library finish() {
    applyExtensions();
    checkLibrary(lib_);
    return std::move(lib_);
  }

 private:
  void directive(ArtLine& line, int depth) {
    const auto& first = line.tokens().front();
    if (first.isAttr || first.quoted)
      line.fail("a line starts with what it is (symbol, shape, child, ...), not " +
                quote(first.isAttr ? first.key + "=" + first.value : first.value));
    const std::string d = first.value;
    if (ClipReader::handles(d)) {
      // Stored without being interpreted, because the clip may not be defined yet. A fault in such
      // a line shows up in applyExtensions.
      if (extension_) {
        extension_->lines.push_back(line);
        return;
      }
      if (!clip_) line.fail(d + " outside a clip (start one with: symbol NAME clip frames=N)");
      clip_->line(line);
      return;
    }
    // Has to be noted before closeClip clears both pointers; the `end` case needs it to refuse an
    // `end` that closes nothing.
    const bool closing = clip_ != nullptr || extension_ != nullptr;
    closeClip();
    if (d == "symbol")
      openClip(line);
    else if (d == "extend")
      openExtension(line);
    else if (d == "shape" || d == "bitmap")
      leafFile(line, d == "shape" ? SymbolKind::Shape : SymbolKind::Bitmap);
    else if (d == "text")
      textField(line);
    else if (d == "include")
      include(line, depth);
    else if (d == "end") {
      line.expectAttrs({});
      if (line.words().size() != 1) line.fail("end takes nothing after it");
      if (!closing) line.fail("end without a clip to close");
    } else {
      line.fail("unknown line " + quote(d) +
                " (expected symbol, extend, shape, text, bitmap, include, label, child, key, action or end)");
    }
  }

  // extend NAME [LABEL]: more lines for a clip defined in any file. They are
  // read once every file is in, as if written at the end of the clip.
  void openExtension(ArtLine& line) {
    line.expectAttrs({});
    auto w = line.words();
    if (w.size() < 2 || w.size() > 3) line.fail("write an extension as: extend SYMBOL [LABEL]");
    if (!isIdentifier(w[1])) line.fail("bad symbol name " + quote(w[1]));
    if (w.size() == 3 && !isIdentifier(w[2])) line.fail("bad label name " + quote(w[2]));
    extensions_.push_back({line, {}});
    extension_ = &extensions_.back();
  }

  void applyExtensions() {
    for (auto& ext : extensions_) {
      const auto w = ext.head.words();
      auto it = lib_.symbols.find(w[1]);
      if (it == lib_.symbols.end()) ext.head.fail("extend names unknown symbol " + w[1]);
      Symbol& s = it->second;
      if (s.kind != SymbolKind::Clip) ext.head.fail("extend names " + w[1] + ", which is not a clip");
      // Without a label the extension covers the whole clip. With labels swim on 5 and turn on 12
      // in a clip of 20 frames, `extend Fish swim` covers frames 5 to 11, and `extend Fish turn`
      // 12 to 20.
      int first = 1, last = s.frameCount;
      if (w.size() == 3) {
        auto at = s.labels.find(w[2]);
        if (at == s.labels.end()) ext.head.fail("extend: " + w[1] + " has no label " + w[2]);
        first = at->second;
        // The label's frames run up to the next label.
        for (const auto& [other, f] : s.labels)
          if (f > first && f - 1 < last) last = f - 1;
      }
      ClipReader r(s, first, last);
      for (auto& l : ext.lines) r.line(l);
      r.finish();
    }
  }

  Symbol& newSymbol(const ArtLine& line, const std::string& name, SymbolKind kind) {
    if (!isIdentifier(name))
      line.fail("bad symbol name " + quote(name) + " (letters, digits and _, not starting with a digit)");
    // Names are shared by all kinds and files. try_emplace leaves an existing symbol untouched, so
    // the message can tell where it was defined.
    auto [at, fresh] = lib_.symbols.try_emplace(name);
    if (!fresh) line.fail("symbol " + name + " is already defined at " + at->second.pos.str());
    Symbol& s = at->second;
    s.name = name;
    s.kind = kind;
    s.pos = line.pos();
    return s;
  }

  // symbol NAME clip [frames=N]
  void openClip(ArtLine& line) {
    line.expectAttrs({"frames"});
    auto w = line.words();
    // Catches `symbol Fish shape` early to show the right way to write it, ahead of the general
    // message below.
    if (w.size() >= 3 && w[2] != "clip" && (w[2] == "shape" || w[2] == "text" || w[2] == "bitmap"))
      line.fail("a " + w[2] + " is one line of its own: " + w[2] + " " + w[1] + " ...");
    if (w.size() != 3 || w[2] != "clip") line.fail("write a clip as: symbol NAME clip frames=N");
    int frames = 1;
    if (auto v = line.attrValue("frames")) {
      frames = line.toInt(*v, "frames");
      if (frames < 1 || frames > kMaxFrames)
        line.fail("frames=" + *v + ": a clip has 1 to " + std::to_string(kMaxFrames) + " frames");
    }
    Symbol& s = newSymbol(line, w[1], SymbolKind::Clip);
    s.frameCount = frames;
    clip_ = std::make_unique<ClipReader>(s);
  }

  void closeClip() {
    // Only lets go of the pointer; the collected lines stay in extensions_ for finish().
    extension_ = nullptr;
    if (!clip_) return;
    // Empties clip_ before finish() runs, so the clip no longer counts as open even if that
    // throws.
    auto c = std::move(clip_);
    c->finish();
  }

  // The ids a leaf file's elements carry (id="..." or id='...'), read once
  // however many symbols use the file; null when it cannot be read.
  const std::set<std::string, std::less<>>* fileIds(const std::string& path) {
    // A failed read is cached as well, as an empty optional. The returned pointer stays good while
    // more files are added, because std::map does not move its entries.
    auto it = leafFiles_.find(path);
    if (it == leafFiles_.end()) {
      std::optional<std::set<std::string, std::less<>>> ids;
      if (auto text = read_(path)) ids = idsIn(*text);
      it = leafFiles_.emplace(path, std::move(ids)).first;
    }
    return it->second ? &*it->second : nullptr;
  }

  static std::set<std::string, std::less<>> idsIn(std::string_view text) {
    std::set<std::string, std::less<>> ids;
    // A plain text scan, not an XML parse. An `id=` without a quote right after it is passed over,
    // and the value runs to the next quote of the same sort, so id="it's" gives it's.
    for (size_t at = text.find("id="); at != std::string_view::npos; at = text.find("id=", at + 3)) {
      const size_t open = at + 3;
      if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) continue;
      const size_t close = text.find(text[open], open + 1);
      if (close == std::string_view::npos) break;
      ids.emplace(text.substr(open + 1, close - open - 1));
    }
    return ids;
  }

  // Files are written relative to the library file naming them and kept
  // relative to the top file's folder.
  const std::string& dirRelative(const SourcePos& pos) {
    auto it = dirRelative_.find(pos.file);
    if (it == dirRelative_.end()) it = dirRelative_.emplace(pos.file, relativePath(dirOf(pos.file), lib_.baseDir)).first;
    return it->second;
  }

  void origin(ArtLine& line, Symbol& s) {
    if (auto v = line.attrValue("origin")) std::tie(s.originX, s.originY) = line.toPoint(*v, "origin");
    if (auto v = line.attrValue("smooth")) s.smoothing = line.toBool(*v, "smooth");
  }

  // shape NAME file=F [id=ID] [origin=X,Y]    bitmap NAME file=F [origin=X,Y] [smooth=false]
  void leafFile(ArtLine& line, SymbolKind kind) {
    const bool shape = kind == SymbolKind::Shape;
    if (shape)
      line.expectAttrs({"file", "id", "origin", "smooth"});
    else
      line.expectAttrs({"file", "origin", "smooth"});
    auto w = line.words();
    const char* what = shape ? "shape" : "bitmap";
    if (w.size() != 2) line.fail(std::string("write a ") + what + " as: " + what + " NAME file=PATH ...");
    auto file = line.attrValue("file");
    if (!file || file->empty()) line.fail(std::string("a ") + what + " needs file=PATH");
    Symbol& s = newSymbol(line, w[1], kind);
    // With assets/art/library.sym on top, file=body.svg written in assets/art/fish/fish.sym is
    // kept as fish/body.svg, and the join with baseDir below gives assets/art/fish/body.svg. An
    // absolute path comes through both joins as absolute.
    s.file = joinPath(dirRelative(line.pos()), *file);
    origin(line, s);
    const std::string full = joinPath(lib_.baseDir, s.file);
    // Done for bitmaps too: their ids go unused, but null still tells that the file cannot be
    // read.
    const auto* ids = fileIds(full);
    if (!ids) line.fail(std::string("cannot read ") + what + " file " + full);
    if (auto id = line.attrValue("id")) {
      // Refused rather than ignored, because an empty elementId stands for the whole drawing.
      if (id->empty()) line.fail("id= is empty");
      if (!ids->count(*id)) line.fail(full + " has no element with id " + quote(*id));
      s.elementId = *id;
    }
  }

  // text NAME [font=] [size=] [color=] [align=] [w=] [h=] [bold] [italic] [html] [multiline] [wrap] ["initial"]
  void textField(ArtLine& line) {
    line.expectAttrs({"font", "size", "color", "align", "w", "h"}, {"bold", "italic", "html", "multiline", "wrap"});
    auto w = line.words();
    if (w.size() < 2 || w.size() > 3) line.fail("write a text field as: text NAME font=.. size=.. \"initial text\"");
    Symbol& s = newSymbol(line, w[1], SymbolKind::Text);
    TextDef& t = s.text;
    if (w.size() == 3) t.text = w[2];
    if (auto v = line.attrValue("font")) {
      if (v->empty()) line.fail("font= is empty");
      t.font = *v;
    }
    // Leaves `out` alone when the key is absent, so the default in TextDef stands.
    auto positive = [&](const char* key, double& out) {
      if (auto v = line.attrValue(key)) {
        out = line.toNumber(*v, key);
        if (out <= 0) line.fail(std::string(key) + "=" + *v + " must be above 0");
      }
    };
    positive("size", t.size);
    positive("w", t.width);
    positive("h", t.height);
    if (auto v = line.attrValue("color")) t.color = line.toColor(*v, "color");
    if (auto v = line.attrValue("align")) {
      if (*v != "left" && *v != "center" && *v != "right" && *v != "justify")
        line.fail("unknown align " + quote(*v) + " (use left, center, right or justify)");
      t.align = *v;
    }
    t.bold = line.flag("bold");
    t.italic = line.flag("italic");
    t.html = line.flag("html");
    t.multiline = line.flag("multiline");
    t.wordWrap = line.flag("wrap");
  }

  // include PATH (relative to this file)
  void include(ArtLine& line, int depth) {
    line.expectAttrs({});
    auto w = line.words();
    if (w.size() != 2 || w[1].empty()) line.fail("write an include as: include FILE");
    if (depth >= kMaxIncludeDepth)
      line.fail("includes nest deeper than " + std::to_string(kMaxIncludeDepth) + " files");
    // Relative to the file holding the include, not the top file. The tidying makes x.sym and
    // ./x.sym the same key in read_files_.
    const std::string path = joinPath(dirOf(line.pos().file), w[1]);
    if (read_files_.count(path)) return;
    auto text = read_(path);
    if (!text) line.fail("cannot read included file " + path);
    readText(*text, path, depth + 1);
  }

  // Borrowed, so the caller's reader has to live until parsing ends.
  const FileReader& read_;
  Library lib_;
  std::unique_ptr<ClipReader> clip_;
  // Outlives the text its lines came from, which is gone once include() returns, so an ArtLine
  // stored here must own its words.
  struct Extension {
    ArtLine head;
    std::vector<ArtLine> lines;
  };
  std::deque<Extension> extensions_;  // a deque: the open one stays where it is
  Extension* extension_ = nullptr;
  std::set<std::string> read_files_;
  std::map<std::string, std::optional<std::set<std::string, std::less<>>>> leafFiles_;
  std::map<std::string, std::string> dirRelative_;  // of each library file
};

}  // namespace

Library parseLibrary(std::string_view text, const std::string& fileName, const FileReader& read) {
  Reader r(read, fileName);
  r.readText(text, fileName, 0);
  return r.finish();
}

Library readLibrary(const std::string& path, const FileReader& read) {
  auto text = read(path);
  if (!text) throw ArtError(SourcePos{path, 0}, "cannot read the symbol library");
  return parseLibrary(*text, path, read);
}

}  // namespace rt::art
