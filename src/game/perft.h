// Perft: the number of leaf positions of the legal-move tree to a given depth, the standard
// check of a move generator. The last level is counted without producing its moves.
#pragma once

#include <cstdint>

#include "mod.h"

namespace vg {

template <int W, int H>
uint64_t perft(Game<W, H>& game, int depth) {
  if (depth <= 0) return 1;
  if (depth == 1) return game.count_legal_moves();
  const MoveList moves = game.legal_moves();
  uint64_t nodes = 0;
  for (const Move& m : moves) {
    game.make_move_unchecked(m);
    nodes += perft(game, depth - 1);
    game.unmake_move();
  }
  return nodes;
}

}  // namespace vg
