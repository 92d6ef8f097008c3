// The text side of the UCI conversation: tokens and numbers, and the readers of the
// response lines the client understands (identification, search information, best move), with
// the records they fill. Nothing here touches a process or a game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../move.h"

namespace vg::uci {

// Splits at runs of ASCII whitespace (space, tab, line feed, form feed, carriage return; not
// vertical tab); no empty tokens.
std::vector<std::string_view> split_tokens(std::string_view text);

// An optional "+" and one or more ASCII digits whose value fits the width.
std::optional<uint32_t> read_u32(std::string_view token);
std::optional<uint64_t> read_u64(std::string_view token);
// An optional "+" or "-" and one or more ASCII digits whose value fits a signed 32-bit integer.
std::optional<int32_t> read_i32(std::string_view token);

enum class IdKey : uint8_t { Name, Author };

struct IdLine {
  IdKey key;
  std::string_view value;  // a view into the line given to parse_id_line
};

// "id name X" or "id author X" on a trimmed line; the value is kept exactly, inner and leading
// whitespace included.
std::optional<IdLine> parse_id_line(std::string_view trimmed);

// What one "info " line said.
struct InfoLine {
  std::optional<uint32_t> depth;
  std::optional<int32_t> score_cp;
  std::optional<int32_t> score_mate;
  std::optional<uint64_t> nodes;
  std::optional<uint64_t> nps;
  std::optional<uint64_t> time;
  std::vector<std::string> pv;

  friend bool operator==(const InfoLine&, const InfoLine&) = default;
};

// Reads an info line of a trimmed text; none when the text is not one. Keys it does not know are
// skipped one token at a time, so their values are examined as keys in turn.
std::optional<InfoLine> parse_info_line(std::string_view trimmed);

struct BestMoveLine {
  std::string_view best;  // views into the line given to parse_bestmove_line
  std::optional<std::string_view> ponder;
};

// Reads a "bestmove X [ponder Y]" line of a trimmed text; none when the text is not one.
std::optional<BestMoveLine> parse_bestmove_line(std::string_view trimmed);

// The outcome of one search: the best move (and ponder move) read on the tracked game, their
// texts as the engine sent them, and every info line that came before the best-move line.
struct SearchResult {
  vg::Move best_move;
  std::string best_move_lan;
  std::optional<vg::Move> ponder_move;
  std::optional<std::string> ponder_move_lan;
  std::vector<InfoLine> info;
};

}  // namespace vg::uci
