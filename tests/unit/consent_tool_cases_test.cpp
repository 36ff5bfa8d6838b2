// The example documents of tests/consent-tool run through ovrilla-consent's
// entry point, each against the expectations in its NAME.cases.json (the
// format is in that folder's README).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "consent/ConsentTool.h"
#include "runtime/json/Json.h"

namespace {

namespace fs = std::filesystem;
using rt::json::Json;

const fs::path DIR = fs::path(OVRILLA_SOURCE_DIR) / "tests" / "consent-tool";
const std::string ART = (fs::path(OVRILLA_SOURCE_DIR) / "assets" / "art" / "consent.sym").string();

// Gives the base names of the .doc files, each of which becomes one test. They are sorted because
// a directory is listed in no fixed order. With the error code, a folder that cannot be opened
// yields an empty list instead of an exception.
std::vector<std::string> documents() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(DIR, ec))
    if (e.path().extension() == ".doc") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps line ends as they are in the file. A file that cannot be opened reads as an
// empty string.
std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "{year}", "{year-18}" and "{year+1}" stand for years counted from now, so
// the expectations of the year wheel hold in any year.
std::string withYears(const std::string& s) {
  // Sign and digits are optional only together. In 2030, "{year-18}" gives "-" and "18", hence
  // 2012, and a bare "{year}" gives 2030.
  static const std::regex mark(R"(\{year(?:([+-])(\d+))?\})");
  auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  const int year = static_cast<int>(today.year());
  std::string out;
  auto it = std::sregex_iterator(s.begin(), s.end(), mark);
  // End of the previous match: the text between it and the next one is copied unchanged, and the
  // rest after the loop.
  size_t last = 0;
  for (; it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    int y = year;
    if (m[1].matched) y += (m[1] == "+" ? 1 : -1) * std::stoi(m[2]);
    out += s.substr(last, m.position() - last) + std::to_string(y);
    last = m.position() + m.length();
  }
  return out + s.substr(last);
}

// Every field of `want` is in `got` with an equal value; arrays match item
// by item and must be as long; numbers match to a relative 1e-9.
void expectSubset(const Json& want, const Json& got, const std::string& path) {
  // Only the wanted fields are walked, so extra fields in the result pass. The path grows on the
  // way down, as in ".steps[0].id", to name the spot in a failure. A failed ASSERT leaves just
  // this call, and the caller goes on with the next field or item.
  if (want.is_object()) {
    ASSERT_TRUE(got.is_object()) << path << " is " << got.dump();
    for (auto& [k, v] : want.items()) {
      if (!got.contains(k)) {
        ADD_FAILURE() << path << "." << k << " is missing in " << got.dump();
        continue;
      }
      expectSubset(v, got[k], path + "." + k);
    }
  } else if (want.is_array()) {
    ASSERT_TRUE(got.is_array()) << path << " is " << got.dump();
    ASSERT_EQ(want.size(), got.size()) << path << " is " << got.dump();
    for (size_t i = 0; i < want.size(); ++i) expectSubset(want[i], got[i], path + "[" + std::to_string(i) + "]");
  } else if (want.is_string() && got.is_number()) {
    // A year mark can only be written as text, while the result may hold a number, so the number's
    // JSON form is compared with the filled-in text.
    EXPECT_EQ(withYears(want.get<std::string>()), got.dump()) << path;
  } else if (want.is_string()) {
    EXPECT_EQ(Json(withYears(want.get<std::string>())), got) << path;
  } else if (want.is_number() && got.is_number()) {
    double a = want.get<double>(), b = got.get<double>();
    // The tolerance grows with the wanted value: 5000 allows 5e-6. Below 1 it stays at 1e-9, so
    // values near zero are not held to an ever smaller margin.
    EXPECT_LE(std::abs(a - b), 1e-9 * std::max(1.0, std::abs(a))) << path << ": want " << a << ", got " << b;
  } else {
    EXPECT_EQ(want, got) << path;
  }
}

// Follows the keys through nested objects: "a.b" looks up "a", then "b" inside it. Arrays are not
// entered, so a path through one reads as absent.
bool hasPath(const Json& j, const std::string& dotted) {
  const Json* cur = &j;
  size_t pos = 0;
  while (pos <= dotted.size()) {
    size_t dot = dotted.find('.', pos);
    std::string key = dotted.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    if (!cur->is_object() || !cur->contains(key)) return false;
    cur = &(*cur)[key];
    if (dot == std::string::npos) return true;
    pos = dot + 1;
  }
  return true;
}

// "@x.json" becomes the path of x.json in the documents' folder; other arguments, a lone "@"
// included, pass unchanged.
std::string arg(const std::string& a) { return a.size() > 1 && a[0] == '@' ? (DIR / a.substr(1)).string() : a; }

class ConsentToolCases : public ::testing::TestWithParam<std::string> {};

TEST_P(ConsentToolCases, ReproducesTheDocumentedOutcome) {
  const std::string name = GetParam();
  const fs::path casesFile = DIR / (name + ".cases.json");
  // A document without expectations fails here instead of passing unchecked.
  ASSERT_TRUE(fs::exists(casesFile)) << name << ".doc has no " << casesFile.filename();
  auto cases = rt::json::parse(readText(casesFile), "[test]");
  ASSERT_TRUE(cases && cases->is_array()) << casesFile;
  for (const auto& c : *cases) {
    SCOPED_TRACE(name + ": " + c.value("about", std::string("?")));
    // The command comes first, then the document and the art file; a case's own arguments follow,
    // so they can add options to these.
    std::vector<std::string> args{c.value("command", std::string("run")), (DIR / (name + ".doc")).string(), "--art",
                                  ART};
    for (const auto& a : c.value("args", Json::array())) args.push_back(arg(a.get<std::string>()));
    std::ostringstream out, err;
    int code = ovrilla::runConsentTool(args, out, err);
    EXPECT_EQ(code, c.value("exit", 0)) << err.str() << out.str();
    for (const auto& s : c.value("stdout", Json::array()))
      EXPECT_NE(out.str().find(s.get<std::string>()), std::string::npos) << s << " not in\n" << out.str();
    for (const auto& s : c.value("stderr", Json::array()))
      EXPECT_NE(err.str().find(s.get<std::string>()), std::string::npos) << s << " not in\n" << err.str();
    // A case that checks only the exit code or pieces of text stops here, so its output need not
    // be JSON.
    if (!c.contains("expect") && !c.contains("absent") && !c.contains("logged")) continue;
    auto got = rt::json::parse(out.str(), "[test]");
    // A failure here ends the test, and the remaining cases of this document do not run.
    ASSERT_TRUE(got) << out.str() << err.str();
    if (c.contains("expect")) expectSubset(c["expect"], *got, "");
    for (const auto& p : c.value("absent", Json::array()))
      EXPECT_FALSE(hasPath(*got, p.get<std::string>())) << p << " is there in " << got->dump(1);
    for (const auto& line : c.value("logged", Json::array())) {
      // Without a "log" member this reads as null, which has no items, so the line is reported as
      // not found. An entry has to equal the line in full; a part of it is not enough.
      auto& log = (*got)["log"];
      EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line << " not in " << log.dump(1);
    }
  }
}

// The base name becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores; a new document has to be named accordingly.
INSTANTIATE_TEST_SUITE_P(Documents, ConsentToolCases, ::testing::ValuesIn(documents()),
                         [](const auto& info) { return info.param; });

}  // namespace
