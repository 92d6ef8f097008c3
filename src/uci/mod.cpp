#include "mod.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "../stop.h"
#include "../utf8.h"

extern char** environ;

namespace vg::uci {

namespace {

constexpr const char* STANDARD_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

vg::Game<8, 8> standard_game() {
  auto game = vg::Game<8, 8>::from_fen(STANDARD_FEN, true);
  if (!game) vg::stop("Failed to create standard game");
  return std::move(game.value());
}

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer); take either.
[[maybe_unused]] const char* description_of(char* result, const char*) { return result; }
[[maybe_unused]] const char* description_of(int, const char* buffer) { return buffer; }

std::string describe(int number) {
  char buffer[256] = {};
  return description_of(strerror_r(number, buffer, sizeof buffer), buffer);
}

// A write to a pipe whose reader has gone raises SIGPIPE, which ends a process that has not
// ignored it. The signal is blocked for the duration of the write, and one that the write itself
// raised is taken off the pending set before it is unblocked, so the caller sees only EPIPE and a
// process that does ignore or handle SIGPIPE sees no difference.
ssize_t write_without_sigpipe(int fd, const char* data, size_t size) {
  sigset_t pipe_only, previous;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  sigset_t pending;
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  ssize_t written;
  do {
    written = ::write(fd, data, size);
  } while (written < 0 && errno == EINTR);
  const int saved = errno;
  if (written < 0 && saved == EPIPE && !was_pending) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = saved;
  return written;
}

// Pipes are created close-on-exec so that no engine's child inherits another engine's pipe
// ends; the duplicates onto the child's descriptors 0 and 1 lose the flag as they should.
UciResult<std::pair<Fd, Fd>> make_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return UciError::from_errno(errno);
  return std::pair<Fd, Fd>{Fd(fds[0]), Fd(fds[1])};
}

// The resources of a spawn request, released on every way out.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool have_actions = false;
  bool have_attributes = false;
  ~SpawnSetup() {
    if (have_actions) posix_spawn_file_actions_destroy(&actions);
    if (have_attributes) posix_spawnattr_destroy(&attributes);
  }
};

// Starts the program with its stdin and stdout on the given pipe ends. The child starts with an
// empty signal mask and SIGPIPE at its default action, whatever the caller (a Python interpreter
// ignores SIGPIPE) has set.
UciResult<pid_t> spawn(const std::string& program, const std::vector<std::string>& args, int child_stdin,
                       int child_stdout) {
  SpawnSetup setup;
  int rc = posix_spawn_file_actions_init(&setup.actions);
  if (rc != 0) return UciError::from_errno(rc);
  setup.have_actions = true;
  if ((rc = posix_spawn_file_actions_adddup2(&setup.actions, child_stdin, STDIN_FILENO)) != 0 ||
      (rc = posix_spawn_file_actions_adddup2(&setup.actions, child_stdout, STDOUT_FILENO)) != 0 ||
      (rc = posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0)) != 0) {
    return UciError::from_errno(rc);
  }
  rc = posix_spawnattr_init(&setup.attributes);
  if (rc != 0) return UciError::from_errno(rc);
  setup.have_attributes = true;
  sigset_t empty, pipe_only;
  sigemptyset(&empty);
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  if ((rc = posix_spawnattr_setsigmask(&setup.attributes, &empty)) != 0 ||
      (rc = posix_spawnattr_setsigdefault(&setup.attributes, &pipe_only)) != 0 ||
      (rc = posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)) != 0) {
    return UciError::from_errno(rc);
  }
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  rc = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (rc != 0) return UciError::from_errno(rc);
  return pid;
}

// A move text of the engine, read on the game: a move from an occupied square that the game can
// also make without a legality test. What an engine prints is never checked further, so a text
// such as "e2e2" that names no move at all must be refused here, before the ponder check makes
// it or a caller writes it as SAN, both of which would stop on it.
UciResult<vg::Move> read_engine_move(const vg::Game<8, 8>& game, std::string_view text) {
  auto move = game.move_from_lan(text);
  if (!move) return UciError::invalid_move(move.error());
  if (const char* refusal = game.unchecked_move_refusal(move.value())) return UciError::invalid_move(refusal);
  return move.value();
}

// A descriptor that becomes readable when the child exits, or none where the system has no
// process descriptors.
Fd watch_exit_of(pid_t child) {
#ifdef SYS_pidfd_open
  return Fd(static_cast<int>(syscall(SYS_pidfd_open, child, 0)));
#else
  (void)child;
  return Fd();
#endif
}

// Reads and drops the engine's output until the engine closes it or exits. An engine that still
// had more to say than the pipe holds (the info lines of a search nobody read) would otherwise
// stay blocked in its write, and the wait for its exit would never return. Watching the exit as
// well keeps a descendant of the engine that inherited its output from holding up the teardown
// once the engine itself has gone.
void discard_output_until_exit(int response_fd, pid_t child) {
  const Fd exit_watch = watch_exit_of(child);
  pollfd watched[2] = {{response_fd, POLLIN, 0}, {exit_watch.get(), POLLIN, 0}};  // poll skips a -1
  char scratch[PIPE_BUFFER_SIZE];
  for (;;) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0) return;
    if (watched[0].revents != 0) {
      const ssize_t n = ::read(response_fd, scratch, sizeof scratch);
      if (n == 0 || (n < 0 && errno != EINTR)) return;
    }
  }
}

void wait_for_exit(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

// ----- errors ------------------------------------------------------------------------------------

UciError UciError::from_errno(int number) {
  return {Kind::Io, describe(number) + " (os error " + std::to_string(number) + ")", number};
}

std::string UciError::message() const { return kind == Kind::EngineExited ? ENGINE_EXITED : text; }

// ----- descriptors and buffered pipes ------------------------------------------------------------

void Fd::close() {
  // Linux releases the descriptor even when close reports EINTR; repeating could close another.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

UciResult<> LineWriter::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == PIPE_BUFFER_SIZE) {
      auto flushed = flush();
      if (!flushed) return flushed;
    }
    const size_t take = std::min(bytes.size(), PIPE_BUFFER_SIZE - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), take);
    used_ += take;
    bytes.remove_prefix(take);
  }
  return Done{};
}

UciResult<> LineWriter::flush() {
  size_t written = 0;
  UciResult<> result = Done{};
  while (written < used_) {
    const ssize_t n = write_without_sigpipe(fd_.get(), buffer_.get() + written, used_ - written);
    if (n < 0) {
      result = UciError::from_errno(errno);
      break;
    }
    if (n == 0) {
      result = UciError::io(WRITE_ZERO);
      break;
    }
    written += static_cast<size_t>(n);
  }
  // Whatever did not go out stays at the front of the buffer for the next flush.
  std::memmove(buffer_.get(), buffer_.get() + written, used_ - written);
  used_ -= written;
  return result;
}

void LineWriter::close() {
  if (!fd_) return;
  (void)flush();
  fd_.close();
}

void LineWriter::close_discarding() {
  used_ = 0;
  fd_.close();
}

UciResult<size_t> LineReader::read_line(std::string& out) {
  size_t appended = 0;
  for (;;) {
    if (begin_ == end_) {
      ssize_t n;
      do {
        n = ::read(fd_.get(), buffer_.get(), PIPE_BUFFER_SIZE);
      } while (n < 0 && errno == EINTR);
      if (n < 0) return UciError::from_errno(errno);
      if (n == 0) return appended;
      begin_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const char* start = buffer_.get() + begin_;
    const size_t available = end_ - begin_;
    const void* newline = std::memchr(start, '\n', available);
    const size_t take = newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) + 1 : available;
    out.append(start, take);
    begin_ += take;
    appended += take;
    if (newline) return appended;
  }
}

// ----- start, channel, teardown ------------------------------------------------------------------

UciEngine::UciEngine(pid_t child, Fd stdin_pipe, Fd stdout_pipe)
    : child_(child),
      owner_(getpid()),
      stdin_(std::move(stdin_pipe)),
      stdout_(std::move(stdout_pipe)),
      game_(standard_game()),
      position_cmd_("position startpos") {
  line_buf_.reserve(256);
}

UciEngine::UciEngine(UciEngine&& other) noexcept
    : child_(std::exchange(other.child_, -1)),
      owner_(other.owner_),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      engine_name_(std::move(other.engine_name_)),
      engine_author_(std::move(other.engine_author_)),
      game_(std::move(other.game_)),
      moves_(std::move(other.moves_)),
      position_cmd_(std::move(other.position_cmd_)),
      line_buf_(std::move(other.line_buf_)) {}

UciEngine::~UciEngine() {
  if (child_ < 0) return;
  if (!started_in_this_process()) {
    stdin_.close_discarding();
    return;  // the response pipe closes with the record
  }
  (void)send_line("quit");
  stdin_.close();
  discard_output_until_exit(stdout_.fd(), child_);
  wait_for_exit(child_);
}

bool UciEngine::started_in_this_process() const { return getpid() == owner_; }

UciResult<UciEngine> UciEngine::start(std::string_view program, const std::vector<std::string>& args) {
  if (program.find('\0') != std::string_view::npos) return UciError::io(NUL_IN_ARGUMENT);
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) return UciError::io(NUL_IN_ARGUMENT);
  }
  auto to_child = make_pipe();
  if (!to_child) return to_child.error();
  auto from_child = make_pipe();
  if (!from_child) return from_child.error();
  auto [child_stdin, command_pipe] = std::move(to_child.value());
  auto [response_pipe, child_stdout] = std::move(from_child.value());
  auto pid = spawn(std::string(program), args, child_stdin.get(), child_stdout.get());
  if (!pid) return pid.error();
  // The child's ends now belong to the child alone; holding them open here would keep the
  // engine from ever seeing end of input, and us from seeing its end of output.
  child_stdin.close();
  child_stdout.close();
  UciEngine engine(pid.value(), std::move(command_pipe), std::move(response_pipe));
  auto ready = engine.handshake();
  if (!ready) return ready.error();  // the record's teardown runs as it goes out of scope
  return UciResult<UciEngine>(std::move(engine));
}

UciResult<> UciEngine::handshake() {
  auto sent = send_line("uci");
  if (!sent) return sent;
  for (;;) {
    auto read = read_line_buf();
    if (!read) return read;
    const std::string_view line = trim_unicode_space(line_buf_);
    if (auto id = parse_id_line(line)) {
      (id->key == IdKey::Name ? engine_name_ : engine_author_) = std::string(id->value);
    }
    if (line == "uciok") break;
  }
  sent = send_line("isready");
  if (!sent) return sent;
  return wait_ready();
}

UciResult<> UciEngine::send_line(std::string_view text) {
  auto written = stdin_.write_all(text);
  if (!written) return written;
  written = stdin_.write_all("\n");
  if (!written) return written;
  return stdin_.flush();
}

UciResult<> UciEngine::send_position() { return send_line(position_cmd_); }

UciResult<> UciEngine::read_line_buf() {
  line_buf_.clear();
  auto read = stdout_.read_line(line_buf_);
  if (!read) {
    line_buf_.clear();
    return read.error();
  }
  if (!is_valid_utf8(line_buf_)) {
    line_buf_.clear();
    return UciError::io(INVALID_UTF8);
  }
  if (read.value() == 0) return UciError::exited();
  return Done{};
}

UciResult<> UciEngine::wait_ready() {
  for (;;) {
    auto read = read_line_buf();
    if (!read) return read;
    if (trim_unicode_space(line_buf_) == "readyok") return Done{};
  }
}

// ----- tracked position --------------------------------------------------------------------------

void UciEngine::set_position_startpos() {
  game_ = standard_game();
  moves_.clear();
  position_cmd_ = "position startpos";
}

UciResult<> UciEngine::set_position_fen(std::string_view fen) {
  auto game = vg::Game<8, 8>::from_fen(fen, true);
  if (!game) return UciError::setup("Invalid FEN: " + game.error());
  game_ = std::move(game.value());
  moves_.clear();
  position_cmd_ = "position fen ";
  position_cmd_ += fen;
  return Done{};
}

bool UciEngine::make_move(const vg::Move& move) {
  std::string lan = vg::to_lan(move);
  if (!game_.make_move(move)) return false;
  if (moves_.empty()) position_cmd_ += " moves";
  position_cmd_ += ' ';
  position_cmd_ += lan;
  moves_.push_back(std::move(lan));
  return true;
}

void UciEngine::undo() {
  if (!game_.unmake_move()) return;
  if (moves_.empty()) return;
  const size_t cut = moves_.back().size() + 1;
  moves_.pop_back();
  if (position_cmd_.size() >= cut) position_cmd_.resize(position_cmd_.size() - cut);
  if (moves_.empty() && position_cmd_.size() >= 6) position_cmd_.resize(position_cmd_.size() - 6);
}

// ----- searches ----------------------------------------------------------------------------------

UciResult<SearchResult> UciEngine::go(std::string_view command) {
  auto sent = send_position();
  if (!sent) return sent.error();
  sent = send_line(command);
  if (!sent) return sent.error();
  return read_search_result();
}

UciResult<SearchResult> UciEngine::go_depth(uint32_t depth) { return go("go depth " + std::to_string(depth)); }

UciResult<SearchResult> UciEngine::go_movetime(uint64_t ms) { return go("go movetime " + std::to_string(ms)); }

UciResult<SearchResult> UciEngine::go_clock(uint64_t wtime, uint64_t btime, uint64_t winc, uint64_t binc) {
  return go("go wtime " + std::to_string(wtime) + " btime " + std::to_string(btime) + " winc " +
            std::to_string(winc) + " binc " + std::to_string(binc));
}

UciResult<SearchResult> UciEngine::read_search_result() {
  std::vector<InfoLine> info;
  std::optional<BestMoveLine> best;
  for (;;) {
    auto read = read_line_buf();
    if (!read) return read.error();
    const std::string_view line = trim_unicode_space(line_buf_);
    if (auto parsed = parse_info_line(line)) info.push_back(std::move(*parsed));
    if ((best = parse_bestmove_line(line))) break;
  }
  // The views point into line_buf_, which stays untouched from here on.
  auto best_move = read_engine_move(game_, best->best);
  if (!best_move) return best_move.error();
  SearchResult result{best_move.value(), std::string(best->best), std::nullopt, std::nullopt, std::move(info)};
  if (best->ponder) {
    game_.make_move_unchecked(best_move.value());
    auto ponder = read_engine_move(game_, *best->ponder);
    game_.unmake_move();
    if (!ponder) return ponder.error();
    result.ponder_move = ponder.value();
    result.ponder_move_lan = std::string(*best->ponder);
  }
  return result;
}

}  // namespace vg::uci
