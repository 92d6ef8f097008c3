// How a game ends, castling rights, and the turn state that status queries return.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "move.h"

namespace vg {

enum class GameOutcome : uint8_t {
  WhiteWin = 0,
  BlackWin = 1,
  Stalemate = 2,
  InsufficientMaterial = 3,
  ThreefoldRepetition = 4,
  FiftyMoveRule = 5,
  OtherDraw = 6,
};

constexpr std::string_view outcome_name(GameOutcome o) {
  constexpr std::string_view names[] = {"white_win",           "black_win",        "stalemate",
                                        "insufficient_material", "threefold_repetition",
                                        "fifty_move_rule",     "other_draw"};
  return names[static_cast<int>(o)];
}

struct CastlingRights {
  bool white_kingside;
  bool white_queenside;
  bool black_kingside;
  bool black_queenside;

  friend constexpr bool operator==(const CastlingRights&, const CastlingRights&) = default;
};

// Either the legal moves of the side to move, or how the game ended.
struct TurnState {
  struct Ongoing {
    MoveList moves;
  };
  struct Over {
    GameOutcome outcome;
  };
  std::variant<Ongoing, Over> state;

  bool is_over() const { return std::holds_alternative<Over>(state); }
};

}  // namespace vg
