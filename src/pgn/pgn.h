// The PGN reader: PGN text in, game records out. A whole text is parsed in one pass by the PGN
// grammar on the tree-sitter runtime; each game node of the tree becomes one record whose
// main-line moves are replayed on a standard 8x8 game. The first failure ends the whole read and
// no record survives it. Plain C++: nothing here depends on Python.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tree_sitter/api.h>

#include "../game/mod.h"
#include "../move.h"

namespace vg::pgn {

using Game8 = vg::Game<8, 8>;

inline constexpr std::string_view STANDARD_START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The game termination marker; its text is the only form of each value that the reader accepts.
enum class PgnResult : uint8_t { WhiteWins = 0, BlackWins = 1, Draw = 2, Undecided = 3 };

std::string_view result_text(PgnResult result);
// The value written exactly as its text, else nothing.
std::optional<PgnResult> result_from_text(std::string_view text);

// The reader's error. Its message is the text users see (and Python raises as ValueError).
struct PgnError {
  struct Parse {
    std::string text;
  };
  struct InvalidMove {
    uint32_t move_number;
    std::string move_text;
    std::string message;
  };
  struct InvalidResult {
    std::string text;
  };
  std::variant<Parse, InvalidMove, InvalidResult> kind;

  std::string message() const;
};

// Either a value or the reader's error.
template <class T>
class [[nodiscard]] PgnRead {
 public:
  PgnRead(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  PgnRead(PgnError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const PgnError& error() const& { return std::get<1>(state_); }
  PgnError&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, PgnError> state_;
};

// ASCII case-insensitive key comparison: equal length, "A".."Z" folded, every other byte exact.
bool key_matches(std::string_view stored, std::string_view wanted);

// A game's tag pairs in document order, duplicates kept, texts exactly as written.
struct PgnHeaders {
  std::vector<std::pair<std::string, std::string>> pairs;

  // The value of the first pair whose key matches ignoring ASCII case.
  std::optional<std::string_view> find(std::string_view key) const;
};

// One parsed game. Owns all of its data; nothing refers to the input text or the tree.
struct PgnGame {
  PgnHeaders headers;
  std::vector<Move> moves;  // the main line, as applied
  Game8 game;               // after the last main-line move, with one undo entry per move
  PgnResult result = PgnResult::Undecided;

  // The FEN of the first "FEN" tag when the first "SetUp" tag is exactly "1" (keys ignoring ASCII
  // case); a view into the headers.
  std::optional<std::string_view> starting_fen() const;
  // A new game at the record's starting position; an invalid set-up FEN gives Parse.
  PgnRead<Game8> starting_game() const;
};

// The games of one parsed text, in document order. Owns a copy of the text and the tree.
class PgnIter {
 public:
  // Parses the whole text; fails with Parse when the grammar cannot be used or gives no tree.
  static PgnRead<PgnIter> parse(std::string_view text);

  PgnIter(PgnIter&& other) noexcept;
  PgnIter& operator=(PgnIter&& other) noexcept;
  PgnIter(const PgnIter&) = delete;
  PgnIter& operator=(const PgnIter&) = delete;
  ~PgnIter();

  // The next game node of the root read into a record (or its error); nothing at the end.
  std::optional<PgnRead<PgnGame>> next();

 private:
  PgnIter(std::string text, TSTree* tree) : text_(std::move(text)), tree_(tree) {}

  std::string text_;
  TSTree* tree_ = nullptr;
  uint32_t index_ = 0;
};

// Reads one `game` node of a tree parsed from `text`.
PgnRead<PgnGame> parse_game_node(TSNode game_node, std::string_view text);

// Every game of the text, or the first error.
PgnRead<std::vector<PgnGame>> parse_pgn(std::string_view text);

// The record written as PGN text: tag lines, an empty line, then the movetext wrapped at 80
// columns with the result as its last token.
std::string to_pgn_text(const PgnGame& record);

}  // namespace vg::pgn
