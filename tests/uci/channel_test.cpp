// Starting the engine, the handshake, the line channel and the teardown, against the scripted
// fake engine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>

#include "fake.h"
#include "utf8.h"

namespace vg::uci::test {
namespace {

using Kind = UciError::Kind;

TEST(Start, FailuresGiveTheirErrorAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    Kind kind;
    std::string message;
  };
  const std::string unreadable = "raw b\"id name \\xff\\xfe\\n\"";
  const Case cases[] = {
      {"exit before uciok", {"expect uci", "send id name Early", "exit 0"}, Kind::EngineExited,
       "Engine process exited unexpectedly"},
      {"output closed before uciok", {"expect uci", "close-output", "sleep 50"}, Kind::EngineExited,
       "Engine process exited unexpectedly"},
      {"exit before readyok", {"expect uci", "send uciok", "expect isready", "exit 3"}, Kind::EngineExited,
       "Engine process exited unexpectedly"},
      {"non-UTF-8 line", {"expect uci", unreadable, "send uciok"}, Kind::Io, "stream did not contain valid UTF-8"},
      {"input closed early", {"expect uci", "close-input", "send uciok", "sleep 100"}, Kind::Io,
       "Broken pipe (os error 32)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int descriptors = open_descriptors();
    FakeScript script(c.steps);
    auto engine = script.start();
    ASSERT_FALSE(engine);
    EXPECT_EQ(engine.error().kind, c.kind);
    EXPECT_EQ(engine.error().message(), c.message);
    EXPECT_FALSE(has_children());
    EXPECT_EQ(open_descriptors(), descriptors);
  }
}

TEST(Start, ProgramThatCannotRunIsReportedByTheStart) {
  FakeScript not_executable({});  // its script file has no execute permission
  const int descriptors = open_descriptors();
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {"/nonexistent/engine", {}, "No such file or directory (os error 2)"},
      {"vg-no-such-engine-on-path", {}, "No such file or directory (os error 2)"},
      {not_executable.args()[1], {}, "Permission denied (os error 13)"},
      {std::string("eng\0ine", 7), {}, "nul byte found in provided data"},
      {"python3", {std::string("a\0b", 3)}, "nul byte found in provided data"},
  };
  for (const Case& c : cases) {
    auto engine = UciEngine::start(c.program, c.args);
    ASSERT_FALSE(engine) << c.message;
    EXPECT_EQ(engine.error().kind, Kind::Io);
    EXPECT_EQ(engine.error().message(), c.message);
  }
  EXPECT_FALSE(has_children());
  EXPECT_EQ(open_descriptors(), descriptors);
}

TEST(Start, IdLinesOfTheHandshake) {
  struct Case {
    std::vector<std::string> lines;
    std::optional<std::string> name, author;
  };
  const Case cases[] = {
      {{"send id name Foo Bar", "send id author Someone"}, "Foo Bar", "Someone"},
      {{"send id name  Foo"}, " Foo", std::nullopt},
      {{"send id name"}, std::nullopt, std::nullopt},
      {{"send id  name Foo", "raw b\"id\\tname Foo\\n\""}, std::nullopt, std::nullopt},
      {{"send id name First", "send id name Second", "send option name Hash type spin"}, "Second", std::nullopt},
      {{"raw b\"  id name Padded  \\r\\n\""}, "Padded", std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<std::string> steps = {"expect uci"};
    steps.insert(steps.end(), c.lines.begin(), c.lines.end());
    steps.insert(steps.end(), {"send uciok", "send id name Late", "expect isready", "send readyok"});
    FakeScript script(steps);
    UciEngine engine = started(script);
    EXPECT_EQ(engine.engine_name(), c.name);
    EXPECT_EQ(engine.engine_author(), c.author);
  }
}

TEST(Start, OnlyAnExactUciokEndsTheFirstLoop) {
  // After a line that ends the loop the client sends "isready"; a name sent after it is then
  // never read by the handshake.
  struct Case {
    std::string line;
    bool ends_loop;
  };
  const Case cases[] = {
      {"raw b\"uciok\\r\\n\"", true},
      {"raw b\"  uciok  \\n\"", true},
      {"raw b\"\\xc2\\xa0uciok\\t\\n\"", true},
      {"send uciok extra", false},
      {"send UCIOK", false},
      {"send readyok", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FakeScript script({"expect uci", c.line, "send id name After", "send uciok", "expect isready", "send uciok",
                       "send readyok"});
    UciEngine engine = started(script);
    EXPECT_EQ(engine.engine_name(), c.ends_loop ? std::nullopt : std::optional<std::string>("After"));
  }
}

TEST(Channel, LongLinesAreReadWhole) {
  const std::string line300(299, 'a');
  const std::string line9000 = "info string " + std::string(8988, 'b');
  FakeScript script(with_handshake({"expect ping", "send " + line300, "send " + line9000, "raw b\"tail\"",
                                    "close-output"}));
  UciEngine engine = started(script);
  ASSERT_TRUE(engine.send_line("ping"));
  ASSERT_TRUE(engine.read_line_buf());
  EXPECT_EQ(engine.line_buf(), line300 + "\n");
  ASSERT_TRUE(engine.read_line_buf());
  EXPECT_EQ(engine.line_buf(), line9000 + "\n");
  ASSERT_TRUE(engine.read_line_buf());
  EXPECT_EQ(engine.line_buf(), "tail");  // a last line without a line feed is a line
  auto end = engine.read_line_buf();
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error().kind, Kind::EngineExited);
  EXPECT_EQ(engine.line_buf(), "");
}

TEST(Channel, InvalidUtf8LineIsRefusedAndReadingGoesOn) {
  FakeScript script(with_handshake({"expect ping", "raw b\"bad \\xc3\\x28 line\\n\"", "send good"}));
  UciEngine engine = started(script);
  ASSERT_TRUE(engine.send_line("ping"));
  auto bad = engine.read_line_buf();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "stream did not contain valid UTF-8");
  EXPECT_EQ(engine.line_buf(), "");
  ASSERT_TRUE(engine.read_line_buf());
  EXPECT_EQ(engine.line_buf(), "good\n");
}

TEST(Channel, BrokenPipeIsAnErrorNotADeadProcess) {
  // This test program leaves SIGPIPE at its default action, which would end it.
  struct sigaction current {};
  sigaction(SIGPIPE, nullptr, &current);
  ASSERT_EQ(current.sa_handler, SIG_DFL);
  FakeScript script(with_handshake({"expect ping", "close-input", "send pong"}));
  UciEngine engine = started(script);
  ASSERT_TRUE(engine.send_line("ping"));
  ASSERT_TRUE(engine.read_line_buf());  // the engine has closed its input by now
  for (int i = 0; i < 3; ++i) {
    auto sent = engine.send_line("isready");
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().message(), "Broken pipe (os error 32)");
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  // Still usable as far as the pipes allow: its output is there to the end.
  auto end = engine.read_line_buf();
  EXPECT_EQ(end.error().kind, Kind::EngineExited);
}

// What the fake engine says about itself: working directory, standard error, open descriptors,
// and one environment variable.
std::string report_of(UciEngine& engine) {
  EXPECT_TRUE(engine.send_line("report"));
  EXPECT_TRUE(engine.read_line_buf());
  return std::string(trim_unicode_space(engine.line_buf()));
}

TEST(Start, ChildInheritsEnvironmentAndDirectoryButNoOtherEnginesPipes) {
  setenv("VG_FAKE_ENV", "inherited value", 1);
  FakeScript script(with_handshake({"expect report", "report"}));
  UciEngine first = started(script);
  const std::string alone = report_of(first);
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  EXPECT_EQ(alone.rfind(std::string("cwd=") + cwd + " stderr=/dev/null fds=0,1,2", 0), 0u) << alone;
  EXPECT_TRUE(alone.ends_with(" env=inherited value")) << alone;
  // A second engine started while the first runs sees exactly the same descriptors: neither end
  // of the first engine's pipes reached it.
  UciEngine second = started(script);
  EXPECT_EQ(report_of(second), alone);
  unsetenv("VG_FAKE_ENV");
}

TEST(Start, NameWithoutSlashIsLookedUpOnPath) {
  FakeScript script(HANDSHAKE);
  auto engine = UciEngine::start("python3", script.args());
  ASSERT_TRUE(engine) << engine.error().message();
}

void ignore_alarm(int) {}

TEST(Channel, ReadsAndWritesRepeatWhenInterrupted) {
  struct sigaction action {};
  action.sa_handler = ignore_alarm;  // no SA_RESTART: blocked calls fail with EINTR
  struct sigaction previous {};
  sigaction(SIGALRM, &action, &previous);
  itimerval every_5ms{{0, 5000}, {0, 5000}};
  setitimer(ITIMER_REAL, &every_5ms, nullptr);
  FakeScript script({"expect uci", "sleep 200", "send id name Slow", "send uciok", "expect isready", "sleep 100",
                     "send readyok"});
  auto engine = script.start();
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  ASSERT_TRUE(engine) << engine.error().message();
  EXPECT_EQ(engine.value().engine_name(), "Slow");
}

TEST(Teardown, ExactByteStreamOfStartAndDrop) {
  FakeScript script(HANDSHAKE);
  { UciEngine engine = started(script); }
  EXPECT_EQ(script.received(), "uci\nisready\nquit\n");
  EXPECT_FALSE(has_children());
}

TEST(Teardown, ExtraLinesBeforeReadyokAreIgnored) {
  FakeScript script({"expect uci", "send uciok", "expect isready", "send uciok", "send info string x", "send ",
                     "raw b\" readyok \\r\\n\""});
  UciEngine engine = started(script);
  EXPECT_EQ(engine.engine_name(), std::nullopt);
}

// A hang guard, not a time limit: should a teardown wait for an engine that can never finish,
// the alarm ends the test program with SIGALRM instead of letting it hang.
struct HangGuard {
  HangGuard() { alarm(300); }
  ~HangGuard() { alarm(0); }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
};

TEST(Teardown, EngineWithMoreUnreadOutputThanAPipeHoldsCanExit) {
  // 200 KB written after "quit": the engine blocks in its write until someone reads.
  std::vector<std::string> steps = with_handshake({"expect quit"});
  for (int i = 0; i < 50; ++i) steps.push_back("send info string " + std::string(4000, 'x'));
  FakeScript script(steps);
  {
    HangGuard guard;
    UciEngine engine = started(script);
  }
  EXPECT_EQ(script.received(), "uci\nisready\nquit\n");
  EXPECT_FALSE(has_children());
}

// A FIFO that a reader waits on until the FIFO is released, at the latest when it is dropped.
class ReleaseFifo {
 public:
  ReleaseFifo() {
    char dir_template[] = "/tmp/vg-uci-fifo-XXXXXX";
    dir_ = mkdtemp(dir_template);
    path_ = dir_ + "/release";
    EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
  }
  ~ReleaseFifo() {
    // Non-blocking: with no reader waiting, the open fails instead of waiting for one.
    const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      EXPECT_EQ(write(fd, "go\n", 3), 3);
      close(fd);
    }
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  ReleaseFifo(const ReleaseFifo&) = delete;
  ReleaseFifo& operator=(const ReleaseFifo&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

TEST(Teardown, DescendantHoldingTheEngineOutputDoesNotHoldUpTheTeardown) {
  // The engine leaves behind a process that keeps its output pipe open until the FIFO is
  // released, which happens only after the teardown has returned.
  FakeScript script(HANDSHAKE);
  ReleaseFifo fifo;
  std::string command = "(read line < " + fifo.path() + ") & exec " VG_PYTHON3;
  for (const std::string& arg : script.args()) command += " " + arg;
  {
    HangGuard guard;
    auto engine = UciEngine::start("/bin/sh", {"-c", command});
    ASSERT_TRUE(engine) << engine.error().message();
  }
  EXPECT_EQ(script.received(), "uci\nisready\nquit\n");
  EXPECT_FALSE(has_children());
}

TEST(Teardown, ForkedProcessOnlyClosesItsCopiesOfThePipes) {
  FakeScript script(with_handshake({"expect go depth 1", "send bestmove e2e4"}));
  std::optional<UciEngine> engine = started(script);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child: its teardown must write nothing and wait for nothing, and close both pipe ends.
    const int descriptors = open_descriptors();
    engine.reset();
    _exit(open_descriptors() == descriptors - 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  auto result = engine->go_depth(1);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result.value().best_move_lan, "e2e4");
  engine.reset();
  EXPECT_EQ(script.received(), "uci\nisready\nposition startpos\ngo depth 1\nquit\n");
  EXPECT_FALSE(has_children());
}

TEST(Teardown, ManyEnginesLeaveNoChildAndNoDescriptor) {
  const int descriptors = open_descriptors();
  FakeScript good(HANDSHAKE);
  FakeScript failing({"expect uci", "exit 1"});
  for (int i = 0; i < 5; ++i) {
    std::vector<UciEngine> engines;
    for (int k = 0; k < 3; ++k) engines.push_back(started(good));
    // Each child holds only its own pipes: a child inheriting a sibling's command pipe would keep
    // that sibling from seeing end of input, and its teardown would never return.
    EXPECT_FALSE(failing.start());
    EXPECT_FALSE(UciEngine::start("/nonexistent/engine", {}));
  }
  EXPECT_FALSE(has_children());
  EXPECT_EQ(open_descriptors(), descriptors);
}

}  // namespace
}  // namespace vg::uci::test
