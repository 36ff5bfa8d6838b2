/*
 * Saves bytes to a file, either where a zenity or kdialog child process says or in the Pictures
 * folder. save() tries startDialog() first and otherwise posts saveToPictures() to the loop. A
 * started dialog becomes an entry in pending_, and one loop poller reads the output of each entry,
 * waits for its exit and acts on the exit code. Both routes write through writeFileAtomically()
 * and report through answerLater(). pending_ also shows posted work whether the object still
 * exists.
 */
#include "extensions/savedialog/DesktopSaveFileDialog.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "runtime/core/Guard.h"
#include "runtime/core/Loop.h"

extern char** environ;

namespace rt::ext {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "[SaveDialog] ";

// Posting keeps the callback from running inside the method that produced the answer, so a caller
// is not re-entered. An empty callback is dropped.
void answerLater(SaveCallback fn, SaveAnswer answer) {
  if (!fn) return;
  rt::Loop::current().post([fn = std::move(fn), answer = std::move(answer)] {
    rt::guard("save dialog answer", [&] { fn(answer); });
  });
}

std::vector<std::string> splitPath(const char* text) {
  std::vector<std::string> out;
  if (!text) return out;
  std::string all = text;
  size_t start = 0;
  // Empty pieces are skipped: "/usr/bin::/bin" gives "/usr/bin" and "/bin". The last piece has no
  // colon after it, so its end is the end of the text, and start then passes all.size() and stops
  // the loop.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    if (end > start) out.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// XDG_PICTURES_DIR from user-dirs.dirs, with $HOME expanded.
std::optional<std::string> xdgPicturesDir(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file = (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    // Quotes go first, since "$HOME" is looked for at the very start of the value. With home
    // /home/u, the quoted "$HOME/Pictures" becomes /home/u/Pictures. A value that is not absolute
    // is passed over and the search goes on.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return std::nullopt;
}

// name, or name-2, name-3 ... before the extension, whichever is free.
std::string freePath(const std::string& dir, const std::string& name) {
  // With cat.png taken, cat-2.png is tried next, then cat-3.png. The error code overload does not
  // throw; a path that cannot be examined counts as free.
  fs::path stem = fs::path(name).stem(), ext = fs::path(name).extension();
  std::error_code ec;
  fs::path candidate = fs::path(dir) / name;
  for (int n = 2; fs::exists(candidate, ec) && n < 10000; ++n)
    candidate = fs::path(dir) / (stem.string() + "-" + std::to_string(n) + ext.string());
  return candidate.string();
}

}  // namespace

// One running dialog: the child process, the read end of its output pipe, the text read so far,
// and the bytes and callback kept until it ends.
struct DesktopSaveFileDialog::Pending {
  pid_t pid = -1;
  int fd = -1;
  std::string output;
  std::string program;
  std::string name;
  std::vector<uint8_t> bytes;
  SaveCallback onAnswer;
};

DesktopSaveFileDialog::DesktopSaveFileDialog(DesktopSaveOptions options)
    : options_(std::move(options)), pending_(std::make_shared<std::vector<std::shared_ptr<Pending>>>()) {}

DesktopSaveFileDialog::~DesktopSaveFileDialog() {
  // The poller captures this, so it must be gone before the members are.
  if (poller_ && rt::Loop::exists()) rt::Loop::current().removePoller(poller_);
  for (auto& p : *pending_) {
    // Our own dialog, still open: close it with the game.
    kill(p->pid, SIGTERM);
    // Collects the child's exit status so no zombie remains; this blocks until the child has
    // ended.
    waitpid(p->pid, nullptr, 0);
    close(p->fd);
  }
}

std::optional<std::string> DesktopSaveFileDialog::findDialogProgram() const {
  std::vector<std::string> dirs = options_.searchDirs;
  if (dirs.empty()) dirs = splitPath(std::getenv("PATH"));
  // Programs form the outer loop, so zenity in the last folder still wins over kdialog in the
  // first.
  for (const char* program : {"zenity", "kdialog"})
    for (const auto& dir : dirs) {
      std::string path = dir + "/" + program;
      if (access(path.c_str(), X_OK) == 0) return path;
    }
  return std::nullopt;
}

std::string DesktopSaveFileDialog::picturesDir() const {
  if (!options_.picturesDir.empty()) return options_.picturesDir;
  const char* homeEnv = std::getenv("HOME");
  std::string home = homeEnv && *homeEnv ? homeEnv : ".";
  if (auto xdg = xdgPicturesDir(home)) return *xdg;
  return home + "/Pictures";
}

std::vector<std::string> DesktopSaveFileDialog::dialogArgs(const std::string& program, const std::string& startPath,
                                                           const std::string& title) {
  // A program not named kdialog gets zenity's arguments. Each value is its own list element, so
  // spaces or quotes in a title or path need no escaping.
  if (fs::path(program).filename() == "kdialog")
    return {program, "--title", title, "--getsavefilename", startPath, "*.jpg *.jpeg *.png"};
  return {program, "--file-selection", "--save", "--confirm-overwrite", "--title=" + title,
          "--filename=" + startPath};
}

bool DesktopSaveFileDialog::writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary file lies in the target's folder because rename cannot move a file between file
  // systems.
  std::string temp = path + ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    rt::log(std::string(kPrefix) + "cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Each call stands left of &&, so flush, sync and close run even after an earlier failure. The
  // sync comes before the rename, so the final name is not given to data still waiting to reach
  // the disk.
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  int err = errno;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    std::remove(temp.c_str());
    rt::log(std::string(kPrefix) + "writing " + path + " failed: " + std::strerror(err));
  }
  return ok;
}

void DesktopSaveFileDialog::saveToPictures(const std::vector<uint8_t>& bytes, const std::string& name,
                                           SaveCallback onAnswer) {
  std::string dir = picturesDir();
  std::error_code ec;
  // A folder that already exists is not an error here.
  fs::create_directories(dir, ec);
  if (ec) {
    rt::log(std::string(kPrefix) + "cannot make the folder " + dir + ": " + ec.message());
    answerLater(std::move(onAnswer), {SaveOutcome::Failed, ""});
    return;
  }
  std::string path = freePath(dir, name);
  if (!writeFileAtomically(path, bytes)) {
    answerLater(std::move(onAnswer), {SaveOutcome::Failed, ""});
    return;
  }
  rt::log(std::string(kPrefix) + "saved " + std::to_string(bytes.size()) + " bytes to " + path);
  answerLater(std::move(onAnswer), {SaveOutcome::Saved, path});
}

// bytes and onAnswer are references and are moved from only after the child has started. When this
// returns false, save() still has both for the Pictures folder.
bool DesktopSaveFileDialog::startDialog(const std::string& program, std::vector<uint8_t>& bytes,
                                        const std::string& name, SaveCallback& onAnswer) {
  std::string start = picturesDir() + "/" + name;
  std::vector<std::string> args = dialogArgs(program, start, options_.title);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until the spawn is done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  // Close-on-exec keeps both pipe ends out of other children. The copy made on descriptor 1 does
  // not carry the flag, so the dialog can write its answer there.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    rt::log(std::string(kPrefix) + "cannot make a pipe: " + std::strerror(errno));
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy of the write end; while this one stayed open, the pipe could never
  // report its end.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    rt::log(std::string(kPrefix) + "cannot start " + program + ": " + std::strerror(rc));
    return false;
  }
  // The poller reads on the loop's thread, and a blocking read would halt the game until the
  // dialog wrote something.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

  auto p = std::make_shared<Pending>();
  p->pid = pid;
  p->fd = fds[0];
  p->program = program;
  p->name = name;
  p->bytes = std::move(bytes);
  p->onAnswer = std::move(onAnswer);
  pending_->push_back(p);
  rt::log(std::string(kPrefix) + "asking where to save " + name + " with " + program);

  // One poller serves all open dialogs, so a second dialog just joins the list.
  if (!poller_) {
    std::weak_ptr<std::vector<std::shared_ptr<Pending>>> weak = pending_;
    poller_ = rt::Loop::current().addPoller([this, weak] {
      auto list = weak.lock();
      if (!list) return;
      // Entries are erased from the list during the walk, so the walk uses a copy, which also
      // keeps each entry alive until its answer is handled.
      auto copy = *list;
      for (auto& q : copy) {
        char buf[4096];
        ssize_t n;
        while ((n = read(q->fd, buf, sizeof buf)) > 0) q->output.append(buf, size_t(n));
        int status = 0;
        // With WNOHANG a running child gives 0 and is looked at again on the next round. After its
        // exit the pipe is read once more, for text written between the first read and the end.
        if (waitpid(q->pid, &status, WNOHANG) != q->pid) continue;
        while ((n = read(q->fd, buf, sizeof buf)) > 0) q->output.append(buf, size_t(n));
        close(q->fd);
        std::erase(*list, q);
        // The path is the first line of output: "/tmp/a.png\n" gives "/tmp/a.png". Without a
        // newline the whole output is taken.
        std::string chosen = q->output.substr(0, q->output.find('\n'));
        // A child ended by a signal has no exit code; -1 sends it to the Pictures folder branch
        // below.
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 0 && !chosen.empty()) {
          bool ok = writeFileAtomically(chosen, q->bytes);
          if (ok) rt::log(std::string(kPrefix) + "saved " + std::to_string(q->bytes.size()) + " bytes to " + chosen);
          answerLater(std::move(q->onAnswer), {ok ? SaveOutcome::Saved : SaveOutcome::Failed, ok ? chosen : ""});
        } else if (code == 0 || code == 1) {
          // Reached on exit code 1, and also on 0 when no path was printed.
          rt::log(std::string(kPrefix) + "saving " + q->name + " cancelled");
          answerLater(std::move(q->onAnswer), {SaveOutcome::Cancelled, ""});
        } else {
          rt::log(std::string(kPrefix) + q->program + " ended with " + std::to_string(code) +
                  "; saving to the Pictures folder instead");
          saveToPictures(q->bytes, q->name, std::move(q->onAnswer));
        }
      }
      // Stops polling once no dialog is open. The zero lets the next startDialog() add a poller
      // again.
      if (list->empty() && poller_) {
        rt::Loop::current().removePoller(poller_);
        poller_ = 0;
      }
    });
  }
  return true;
}

void DesktopSaveFileDialog::save(std::vector<uint8_t> bytes, const std::string& proposedName,
                                 SaveCallback onAnswer) {
  std::string name = sanitizeFileName(proposedName);
  std::optional<std::string> program;
  if (options_.useSystemDialog) program = findDialogProgram();
  if (program && startDialog(*program, bytes, name, onAnswer)) return;
  if (options_.useSystemDialog && !program) rt::log(std::string(kPrefix) + "no zenity or kdialog found");
  // The write waits for the loop too, so the click that asked returns at once.
  auto shared = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
  rt::Loop::current().post([this, alive = std::weak_ptr(pending_), shared, name, fn = std::move(onAnswer)]() mutable {
    // The weak pointer expires with the dialog object, so a write still queued at that time is
    // dropped instead of using a destroyed this.
    if (alive.lock()) saveToPictures(*shared, name, std::move(fn));
  });
}

}  // namespace rt::ext
