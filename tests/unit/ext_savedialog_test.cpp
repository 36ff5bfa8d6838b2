/*
 * Tests saving a picture through a desktop file dialog, from the proposed name to the bytes on
 * disk. Each fixture test works in its own temporary folder, where small shell scripts take the
 * place of the dialog programs, record their arguments and print a chosen path. The dialog object
 * starts the program it finds, reads its output and exit code, writes the file and delivers one
 * answer through the loop. Tests therefore call save, wait for the answer and only then look at
 * the files. The scripted fake at the end needs no files or processes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "extensions/savedialog/DesktopSaveFileDialog.h"
#include "runtime/core/Log.h"
#include "runtime/core/Loop.h"

namespace {
using namespace rt::ext;
namespace fs = std::filesystem;

// Slashes, backslashes and control characters are dropped, then dots and blanks at the ends:
// ../../etc/passwd loses its slashes, then its leading dots, and becomes etcpasswd. If nothing is
// left, the name is picture. Blanks inside a name stay.
TEST(SaveFileName, ProposedNamesCannotLeaveTheirFolder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Ovrilla_1.jpg", "Ovrilla_1.jpg"}, {"../../etc/passwd", "etcpasswd"}, {"a/b\\c.jpg", "abc.jpg"},
      {".hidden.jpg", "hidden.jpg"},     {"", "picture"},                   {"...", "picture"},
      {"a\nb\x7f.jpg", "ab.jpg"},        {"  Ovrilla 2.jpg  ", "Ovrilla 2.jpg"},
  };
  for (auto c : cases) EXPECT_EQ(sanitizeFileName(c.in), c.out) << c.in;
}

// Reads in binary mode, so bytes such as 0x00 and 0xFF compare exactly. A file that cannot be
// opened gives an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct SaveDialogFixture : ::testing::Test {
  rt::Loop loop{true};
  fs::path root;
  fs::path bin, pictures;
  // Contains a zero byte in the middle, so a writer that treated the data as text ending at zero
  // would be caught.
  std::vector<uint8_t> bytes{0xFF, 0xD8, 0xFF, 0xE0, 'j', 'p', 'g', 0x00, 0xFF, 0xD9};
  std::optional<SaveAnswer> answer;

  SaveDialogFixture() {
    // Process number and test name together keep tests that run at the same time in separate
    // folders. The test name is available here because GoogleTest sets the current test before it
    // builds the fixture.
    root = fs::temp_directory_path() /
           ("ext_save_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process number may have left.
    fs::remove_all(root);
    bin = root / "bin";
    // Only the path is set; the folder is not created, so the tests also show that saving makes it
    // when needed.
    pictures = root / "Pictures";
    fs::create_directories(bin);
  }
  ~SaveDialogFixture() override { fs::remove_all(root); }

  // A stand-in dialog program: records its arguments, prints `output`,
  // exits with `code`.
  void fakeProgram(const std::string& name, const std::string& output, int code) {
    fs::path p = bin / name;
    // Each argument goes on its own line of the args file, so blanks inside one remain visible.
    // The output stands between single quotes in the script and must not contain one itself. The
    // temporary stream closes at the end of this statement, so the script is complete before it
    // can be started.
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (root / "args").string()
                     << "'\nprintf '%s\\n' '" << output << "'\nexit " << code << "\n";
    // Without the execute permission the script could not be started as a program.
    fs::permissions(p, fs::perms::owner_all);
  }
  // Gives one entry per line, or an empty list if no script has run.
  std::vector<std::string> recordedArgs() {
    std::vector<std::string> out;
    std::ifstream in(root / "args");
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  DesktopSaveFileDialog dialog(bool useSystemDialog = true) {
    // The program search is limited to the test's bin folder, so a real zenity or kdialog on the
    // machine does not affect the result.
    return DesktopSaveFileDialog({{bin.string()}, pictures.string(), useSystemDialog, "Save picture"});
  }
  SaveCallback keep() {
    return [this](const SaveAnswer& a) { answer = a; };
  }
  // Runs the loop until the answer comes (a real child process may take a
  // moment to start and end).
  void waitForAnswer() {
    // Uses real time, not the loop's virtual clock, because the child process runs in real time.
    // The 20 seconds are only an upper limit; the loop ends as soon as an answer is there.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answer && std::chrono::steady_clock::now() < until) {
      loop.runPending();
      if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(answer) << "no answer from the save dialog";
  }
};

TEST_F(SaveDialogFixture, WithoutADialogProgramThePictureGoesToThePicturesFolder) {
  auto d = dialog();
  EXPECT_FALSE(d.findDialogProgram());
  d.save(bytes, "Ovrilla_1.jpg", keep());
  EXPECT_FALSE(answer);  // never inside the call
  waitForAnswer();
  EXPECT_EQ(answer->outcome, SaveOutcome::Saved);
  EXPECT_EQ(fs::path(answer->path), pictures / "Ovrilla_1.jpg");
  EXPECT_EQ(readAll(answer->path), std::string(bytes.begin(), bytes.end()));

  // A picture already there is never replaced.
  answer.reset();
  d.save({'n', 'e', 'w'}, "Ovrilla_1.jpg", keep());
  waitForAnswer();
  EXPECT_EQ(fs::path(answer->path), pictures / "Ovrilla_1-2.jpg");
  EXPECT_EQ(readAll(pictures / "Ovrilla_1.jpg"), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(readAll(pictures / "Ovrilla_1-2.jpg"), "new");
}

TEST_F(SaveDialogFixture, ZenityIsAskedWithASanitisedNameAndTheChosenPathIsWritten) {
  fs::path chosen = root / "chosen" / "camp.jpg";
  // The chosen folder must exist beforehand, since saving does not create it for a path that came
  // from the dialog.
  fs::create_directories(chosen.parent_path());
  fakeProgram("zenity", chosen.string(), 0);
  // Both programs are present with different paths, so the result shows which one was asked:
  // zenity goes first.
  fakeProgram("kdialog", "/should/not/be/used", 0);
  auto d = dialog();
  ASSERT_EQ(d.findDialogProgram(), (bin / "zenity").string());
  d.save(bytes, "../Ovrilla_2.jpg", keep());
  waitForAnswer();
  EXPECT_EQ(answer->outcome, SaveOutcome::Saved);
  EXPECT_EQ(answer->path, chosen.string());
  EXPECT_EQ(readAll(chosen), std::string(bytes.begin(), bytes.end()));
  // Data goes to a .part file that is then renamed into place; a finished save leaves none behind.
  EXPECT_FALSE(fs::exists(chosen.string() + ".part"));
  auto args = recordedArgs();
  // Compares the arguments in order. The title has a blank yet arrives as one argument, and the
  // proposed ../Ovrilla_2.jpg has become a plain name in the pictures folder.
  EXPECT_EQ(args, (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                             "--title=Save picture",
                                             "--filename=" + (pictures / "Ovrilla_2.jpg").string()}));
}

TEST_F(SaveDialogFixture, KdialogServesWhenZenityIsMissing) {
  fs::path chosen = root / "k.jpg";
  fakeProgram("kdialog", chosen.string(), 0);
  auto d = dialog();
  d.save(bytes, "Ovrilla_3.jpg", keep());
  waitForAnswer();
  EXPECT_EQ(answer->outcome, SaveOutcome::Saved);
  EXPECT_TRUE(fs::exists(chosen));
  // This program takes the starting path and the file filter as separate arguments after its
  // option, in this order.
  EXPECT_EQ(recordedArgs(), (std::vector<std::string>{"--title", "Save picture", "--getsavefilename",
                                                       (pictures / "Ovrilla_3.jpg").string(),
                                                       "*.jpg *.jpeg *.png"}));
}

TEST_F(SaveDialogFixture, DialogEndings) {
  struct Case {
    const char* what;
    std::string output;
    int code;
    SaveOutcome outcome;
    bool inPictures;
  } cases[] = {
      {"cancel button", "", 1, SaveOutcome::Cancelled, false},
      {"closed without a path", "", 0, SaveOutcome::Cancelled, false},
      {"dialog broke", "", 3, SaveOutcome::Saved, true},
      {"chosen folder missing", (root / "no" / "such" / "x.jpg").string(), 0, SaveOutcome::Failed, false},
  };
  // Exit code 1, or code 0 with a blank line, counts as cancelled and writes nothing. Another
  // code, here 3, means the dialog itself failed, so the picture goes to the pictures folder. A
  // chosen path in a missing folder fails without that fallback.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a picture saved by an earlier case, which would otherwise make the existence check
    // below pass or fail wrongly.
    fs::remove_all(pictures);
    fakeProgram("zenity", c.output, c.code);
    answer.reset();
    auto d = dialog();
    d.save(bytes, "Ovrilla_4.jpg", keep());
    waitForAnswer();
    EXPECT_EQ(answer->outcome, c.outcome);
    EXPECT_EQ(fs::exists(pictures / "Ovrilla_4.jpg"), c.inPictures);
    // The missing folder named in the last case must not be created on the way.
    EXPECT_FALSE(fs::exists(root / "no"));
  }
}

TEST_F(SaveDialogFixture, HeadlessRunsNeverStartADialog) {
  fakeProgram("zenity", "/should/not/be/used", 0);
  auto d = dialog(false);
  d.save(bytes, "Ovrilla_5.jpg", keep());
  waitForAnswer();
  EXPECT_EQ(answer->outcome, SaveOutcome::Saved);
  EXPECT_TRUE(fs::exists(pictures / "Ovrilla_5.jpg"));
  // The script would have written this file on starting, so its absence proves that the program
  // found in bin was not run.
  EXPECT_FALSE(fs::exists(root / "args"));
}

TEST_F(SaveDialogFixture, APicturesFolderThatCannotBeMadeFailsCleanly) {
  // An ordinary file holds the folder's name, so creating the folder fails, and the file must keep
  // its content.
  std::ofstream(pictures.string()) << "a file in the way";
  std::vector<std::string> lines;
  int sink = rt::addLogSink([&](std::string_view l) { lines.emplace_back(l); });
  auto d = dialog();
  d.save(bytes, "Ovrilla_6.jpg", keep());
  waitForAnswer();
  // The sink refers to the local list, so it is removed before that list goes out of scope.
  rt::removeLogSink(sink);
  EXPECT_EQ(answer->outcome, SaveOutcome::Failed);
  EXPECT_EQ(readAll(pictures), "a file in the way");
  bool logged = false;
  // A search backwards from position 0 that returns 0 means the line starts with the tag. The same
  // line must also name the folder that failed.
  for (auto& l : lines) logged |= l.rfind("[SaveDialog] ", 0) == 0 && l.find(pictures.string()) != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(SaveDialogFixture, AWriteThatCannotFinishLeavesNoPartBehind) {
  // The rename into place fails: a folder with something in it holds the name.
  fs::path taken = root / "taken.jpg";
  fs::create_directories(taken);
  std::ofstream(taken / "inside") << "kept";
  // The bytes can be written beside the target, so the failure comes at the last step, when a file
  // cannot replace a folder.
  EXPECT_FALSE(DesktopSaveFileDialog::writeFileAtomically(taken.string(), bytes));
  EXPECT_FALSE(fs::exists(taken.string() + ".part"));
  EXPECT_EQ(readAll(taken / "inside"), "kept");
}

TEST(FakeSaveFileDialog, RecordsOffersAndAnswersAsScripted) {
  rt::Loop loop(true);
  FakeSaveFileDialog fake;
  // Only the first offer has a scripted answer. The second finds the script empty and is reported
  // as saved under /fake/.
  fake.queue(SaveOutcome::Cancelled, 50);
  std::vector<std::string> answers;
  auto keep = [&](const SaveAnswer& a) { answers.push_back(std::string(toText(a.outcome)) + " " + a.path); };
  fake.save({1, 2, 3}, "a/Ovrilla_1.jpg", keep);
  fake.save({4}, "Ovrilla_2.jpg", keep);
  loop.runPending();
  // Running the loop without moving the clock delivers neither answer.
  EXPECT_TRUE(answers.empty());
  loop.virtualClock()->advance(100);
  loop.runPending();
  EXPECT_EQ(answers, (std::vector<std::string>{"cancelled ", "saved /fake/Ovrilla_2.jpg"}));
  ASSERT_EQ(fake.offers().size(), 2u);
  // The fake cleans names as the real dialog does: the slash in a/Ovrilla_1.jpg is dropped.
  EXPECT_EQ(fake.offers()[0].name, "aOvrilla_1.jpg");
  EXPECT_EQ(fake.offers()[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
