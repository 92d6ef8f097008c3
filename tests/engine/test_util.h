// Small helpers shared by the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/mod.h"

namespace vg::test {

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

inline Position sq(const char* text) { return from_algebraic(text).value(); }

template <int W = 8, int H = 8>
Game<W, H> game_from(const std::string& fen, bool castling = true) {
  auto g = Game<W, H>::from_fen(fen, castling);
  if (!g) ADD_FAILURE() << "FEN refused: " << fen << ": " << g.error();
  return std::move(g).value();
}

}  // namespace vg::test
