// The publisher-stub program as scripts start it: one command, a free port
// announced on stdout, a clean stop on SIGTERM.

#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Runs the stub executable as a separate process and judges it from outside, by its stdout, its
// HTTP answers, its log file and its exit status. spawnStub starts the child with a pipe as its
// stdout, readLine takes one line from that pipe, and waitExit collects the exit status. The port
// is chosen by the child, so its announcement has to be read before the first request. The log is
// read only after the child has ended.
extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's stdout
};

Child spawnStub(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = OVRILLA_STUB_EXECUTABLE;
  argv.push_back(program.data());
  // posix_spawn takes writable char pointers, so the arguments are copied into strings that live
  // until the call returns.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  Child child;
  if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  // The parent's write end is closed by now, so a read meets end of file once the child is gone
  // instead of blocking.
  child.out = pipefd[0];
  return child;
}

// Reads one byte at a time so that nothing after the line break is consumed. End of file or an
// error also ends the line, so a child that dies early yields an empty or partial one.
std::string readLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

// Death by a signal is reported the way shells do it: signal 15 gives 143, which cannot pass for
// the clean 0.
int waitExit(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(StubProgram, AnnouncesItsPortServesAndStopsOnTerm) {
  fs::path log = fs::temp_directory_path() / ("stub_cli_" + std::to_string(::getpid())) / "r.jsonl";
  fs::remove_all(log.parent_path());
  Child child = spawnStub({"--port", "0", "--data", OVRILLA_STUB_DATA_DIR, "--log", log.string()});
  ASSERT_GT(child.pid, 0);
  std::string line = readLine(child.out);
  const std::string prefix = "listening 127.0.0.1:";
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  int port = std::stoi(line.substr(prefix.size()));

  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/privacy.mobile.html");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);

  ::kill(child.pid, SIGTERM);
  EXPECT_EQ(waitExit(child.pid), 0);
  ::close(child.out);
  std::ifstream in(log);
  std::string logged;
  std::getline(in, logged);
  EXPECT_NE(logged.find("\"path\":\"/privacy.mobile.html\""), std::string::npos) << logged;
  fs::remove_all(log.parent_path());
}

TEST(StubProgram, RefusesBadArguments) {
  // A port above 65535, an option without its value and an unknown option must each end the
  // program with status 2.
  for (std::vector<std::string> args : {std::vector<std::string>{"--port", "70000"},
                                        std::vector<std::string>{"--port"},
                                        std::vector<std::string>{"--colour", "red"}}) {
    Child child = spawnStub(args);
    ASSERT_GT(child.pid, 0);
    EXPECT_EQ(waitExit(child.pid), 2) << args[0];
    ::close(child.out);
  }
}

}  // namespace
