// The UCI engine client: one external engine program run as a child process, the line channel
// over its standard input and output, the opening handshake and the teardown, and the tracked
// 8x8 game whose position is sent before every search.
//
// Everything blocks on the calling thread: there is no time-out, no background reader and no
// signal ever sent to the child. A failed operation leaves the record usable as far as its pipes
// allow; nothing is reset.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../game/mod.h"
#include "protocol.h"

namespace vg::uci {

// The failure of an operation of the client.
struct UciError {
  enum class Kind : uint8_t {
    Io,            // starting the program, a read or a write: the system's text or a fixed one
    Setup,         // a pipe missing at start, or a refused FEN
    EngineExited,  // end of file before any byte of a line
    InvalidMove,   // a best-move or ponder text the tracked game refuses
  };
  Kind kind;
  std::string text;  // empty for EngineExited
  int os_error = 0;  // the error number of an Io error that has one, else 0

  // An Io error from an error number: "{description} (os error {number})".
  static UciError from_errno(int number);
  static UciError io(std::string text) { return {Kind::Io, std::move(text), 0}; }
  static UciError setup(std::string text) { return {Kind::Setup, std::move(text), 0}; }
  static UciError exited() { return {Kind::EngineExited, {}, 0}; }
  static UciError invalid_move(std::string text) { return {Kind::InvalidMove, std::move(text), 0}; }

  // The message a user sees.
  std::string message() const;
};

inline constexpr const char* INVALID_UTF8 = "stream did not contain valid UTF-8";
inline constexpr const char* WRITE_ZERO = "failed to write the buffered data";
inline constexpr const char* NUL_IN_ARGUMENT = "nul byte found in provided data";
inline constexpr const char* ENGINE_EXITED = "Engine process exited unexpectedly";

struct Done {};

// The value of an operation or its UciError.
template <class T = Done>
class [[nodiscard]] UciResult {
 public:
  UciResult(T value) : value_(std::move(value)) {}
  UciResult(UciError error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const UciError& error() const { return error_; }

 private:
  std::optional<T> value_;
  UciError error_{};
};

// A file descriptor owned outright; closed when dropped.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void close();

 private:
  int fd_ = -1;
};

inline constexpr size_t PIPE_BUFFER_SIZE = 8192;

// Buffered writer on the command pipe. A failed flush keeps the bytes that did not go out.
class LineWriter {
 public:
  LineWriter() = default;
  explicit LineWriter(Fd fd) : fd_(std::move(fd)), buffer_(new char[PIPE_BUFFER_SIZE]) {}

  // Buffers the bytes, flushing whenever the buffer is full.
  UciResult<> write_all(std::string_view bytes);
  // Writes every buffered byte to the pipe.
  UciResult<> flush();
  // One last flush, its failure ignored, then the pipe is closed.
  void close();
  // Closes the pipe without writing anything more; buffered bytes are dropped.
  void close_discarding();

 private:
  Fd fd_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// Buffered reader on the response pipe.
class LineReader {
 public:
  LineReader() = default;
  explicit LineReader(Fd fd) : fd_(std::move(fd)), buffer_(new char[PIPE_BUFFER_SIZE]) {}

  // Appends bytes up to and including the next line feed, or up to end of file; gives the count
  // appended (0 at end of file).
  UciResult<size_t> read_line(std::string& out);
  int fd() const { return fd_.get(); }

 private:
  Fd fd_;
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
};

// One running engine. Move-only; the record that is dropped while it still owns a child runs the
// teardown: "quit", end of input, the engine's remaining output read and dropped, then a wait for
// the child to exit. In a process forked from the one that started the engine, the teardown only
// closes that process's copies of the pipes.
class UciEngine {
 public:
  // Starts the program (looked up on PATH when it has no slash) with the arguments, standard
  // error on the null device, and runs the handshake ("uci" ... "uciok", "isready" ... "readyok").
  static UciResult<UciEngine> start(std::string_view program, const std::vector<std::string>& args);

  UciEngine(UciEngine&& other) noexcept;
  UciEngine& operator=(UciEngine&&) = delete;
  UciEngine(const UciEngine&) = delete;
  UciEngine& operator=(const UciEngine&) = delete;
  ~UciEngine();

  // The line channel.
  UciResult<> send_line(std::string_view text);
  UciResult<> send_position();
  // The next line, newline included, into line_buf(); EngineExited at end of file before any byte.
  UciResult<> read_line_buf();
  // Reads lines until one that is "readyok" once trimmed.
  UciResult<> wait_ready();

  const std::string& line_buf() const { return line_buf_; }
  const std::optional<std::string>& engine_name() const { return engine_name_; }
  const std::optional<std::string>& engine_author() const { return engine_author_; }
  pid_t pid() const { return child_; }
  // False in a process forked from the one that started the engine: the engine is not its child
  // and is still in use by the original process, so it must not be told to quit from here.
  bool started_in_this_process() const;

  // The tracked position: a base (the standard start or a FEN) plus the moves made on it. None
  // of these sends anything; the engine hears of the position before the next search.
  void set_position_startpos();
  UciResult<> set_position_fen(std::string_view fen);
  bool make_move(const vg::Move& move);
  void undo();
  vg::Game<8, 8>& game() { return game_; }
  const std::vector<std::string>& moves() const { return moves_; }
  const std::string& position_cmd() const { return position_cmd_; }

  // Searches: the position command, the go command, then the engine's output up to its best move.
  UciResult<SearchResult> go_depth(uint32_t depth);
  UciResult<SearchResult> go_movetime(uint64_t ms);
  UciResult<SearchResult> go_clock(uint64_t wtime, uint64_t btime, uint64_t winc, uint64_t binc);
  UciResult<SearchResult> read_search_result();

 private:
  UciEngine(pid_t child, Fd stdin_pipe, Fd stdout_pipe);
  UciResult<> handshake();
  UciResult<SearchResult> go(std::string_view command);

  pid_t child_ = -1;
  pid_t owner_ = -1;  // the process that started the child
  LineWriter stdin_;
  LineReader stdout_;
  std::optional<std::string> engine_name_;
  std::optional<std::string> engine_author_;
  vg::Game<8, 8> game_;
  std::vector<std::string> moves_;
  std::string position_cmd_;
  std::string line_buf_;
};

}  // namespace vg::uci
