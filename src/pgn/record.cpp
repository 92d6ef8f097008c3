// The record types of the PGN reader: result texts, error messages, tag lookup and the starting
// position of a record.
#include <string>

#include "pgn.h"
#include "../stop.h"

namespace vg::pgn {

// The return after the switch handles a value outside the four enumerators, such as an integer
// cast to PgnResult, and writes it as undecided.
std::string_view result_text(PgnResult result) {
  switch (result) {
    case PgnResult::WhiteWins: return "1-0";
    case PgnResult::BlackWins: return "0-1";
    case PgnResult::Draw: return "1/2-1/2";
    case PgnResult::Undecided: return "*";
  }
  return "*";
}

// The match is exact and case-sensitive with no trimming, so " 1-0" or "1/2" gives nullopt. Each
// text that result_text writes reads back to the same result.
std::optional<PgnResult> result_from_text(std::string_view text) {
  if (text == "1-0") return PgnResult::WhiteWins;
  if (text == "0-1") return PgnResult::BlackWins;
  if (text == "1/2-1/2") return PgnResult::Draw;
  if (text == "*") return PgnResult::Undecided;
  return std::nullopt;
}

// std::visit picks the overload for the alternative held in kind. For example, InvalidMove{12,
// "Nf9", "no piece"} gives "Invalid move at move 12: 'Nf9' (no piece)".
std::string PgnError::message() const {
  struct Format {
    std::string operator()(const Parse& e) const { return "PGN parse error: " + e.text; }
    std::string operator()(const InvalidMove& e) const {
      return "Invalid move at move " + std::to_string(e.move_number) + ": '" + e.move_text + "' (" + e.message + ")";
    }
    std::string operator()(const InvalidResult& e) const { return "Invalid result: " + e.text; }
  };
  return std::visit(Format{}, kind);
}

// Only ASCII A-Z are folded, and every other byte, including UTF-8 continuation bytes, must match
// exactly. With equal lengths, "fen" matches "FEN".
bool key_matches(std::string_view stored, std::string_view wanted) {
  if (stored.size() != wanted.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < stored.size(); ++i) {
    if (fold(stored[i]) != fold(wanted[i])) return false;
  }
  return true;
}

// The scan runs in stored order and the first match wins, so a later duplicate tag, even one
// differing only in case, is never returned.
std::optional<std::string_view> PgnHeaders::find(std::string_view key) const {
  for (const auto& [k, v] : pairs) {
    if (key_matches(k, key)) return std::string_view(v);
  }
  return std::nullopt;
}

std::optional<std::string_view> PgnGame::starting_fen() const {
  // Only the first SetUp tag decides; a value other than exactly "1" means the standard start.
  const auto setup = headers.find("SetUp");
  if (!setup || *setup != "1") return std::nullopt;
  // A SetUp of "1" with no FEN tag gives nullopt, so starting_game falls back to the standard
  // start.
  return headers.find("FEN");
}

// A FEN from the record that fails to load becomes a Parse error carrying from_fen's text. Failure
// on the built-in standard FEN is treated as an internal check and stops instead.
PgnRead<Game8> PgnGame::starting_game() const {
  if (const auto fen = starting_fen()) {
    auto set_up = Game8::from_fen(*fen, true);
    if (!set_up) return PgnError{PgnError::Parse{set_up.error()}};
    return std::move(set_up).value();
  }
  auto standard = Game8::from_fen(STANDARD_START_FEN, true);
  if (!standard) vg::stop("Failed to create standard game");
  return std::move(standard).value();
}

}  // namespace vg::pgn
