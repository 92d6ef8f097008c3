// Small helpers shared by the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/mod.h"
#include "start_fen.h"

namespace vg::test {

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

inline Position sq(const char* text) { return from_algebraic(text).value(); }

inline Move mv(const char* from, const char* to, uint8_t flags = 0, PieceType promotion = PieceType::None) {
  return Move{sq(from), sq(to), flags, promotion};
}

template <int W = 8, int H = 8>
Game<W, H> game_from(const std::string& fen, bool castling = true) {
  auto g = Game<W, H>::from_fen(fen, castling);
  if (!g) ADD_FAILURE() << "FEN refused: " << fen << ": " << g.error();
  return std::move(g).value();
}

// The sizes that a test meant for every size runs on: all 144, except in the sanitizer build, which
// compiles such tests for a few sizes only (both ends of each dimension, 8x8, and every bitboard
// word count at its edges). An instrumented copy of each test for all 144 sizes would double the
// time of a CI run; the optimised build still runs them on every size.
#ifdef VG_SANITIZED_TESTS
inline constexpr int TESTED_SIZE_COUNT = 9;
#else
inline constexpr int TESTED_SIZE_COUNT = BOARD_SIZE_COUNT;
#endif

template <class F>
void for_each_tested_size(F&& f) {
#ifdef VG_SANITIZED_TESTS
  f.template operator()<5, 5>();    // 25 squares, one word
  f.template operator()<8, 8>();    // 64, one full word
  f.template operator()<16, 5>();   // 80, two words
  f.template operator()<5, 16>();   // 80, two words
  f.template operator()<10, 8>();   // 80, two words
  f.template operator()<11, 12>();  // 132, three words
  f.template operator()<16, 12>();  // 192, three full words
  f.template operator()<13, 15>();  // 195, four words
  f.template operator()<16, 16>();  // 256, four full words
#else
  for_each_board_size(f);
#endif
}

// Every field of two games, the undo history included.
template <int W, int H>
::testing::AssertionResult same_state(const Game<W, H>& a, const Game<W, H>& b) {
  if (!(a.board == b.board)) return ::testing::AssertionFailure() << "boards differ";
  if (!(a.castling_rights == b.castling_rights)) return ::testing::AssertionFailure() << "castling rights differ";
  if (a.halfmove_clock != b.halfmove_clock) return ::testing::AssertionFailure() << "halfmove clocks differ";
  if (a.fullmove_number != b.fullmove_number) return ::testing::AssertionFailure() << "fullmove numbers differ";
  if (!(a.piece_counts == b.piece_counts)) return ::testing::AssertionFailure() << "piece counts differ";
  if (!(a.white_king == b.white_king) || !(a.black_king == b.black_king))
    return ::testing::AssertionFailure() << "king squares differ";
  if (a.castling_enabled != b.castling_enabled) return ::testing::AssertionFailure() << "castling switch differs";
  if (a.en_passant_square != b.en_passant_square) return ::testing::AssertionFailure() << "en-passant squares differ";
  if (a.turn != b.turn) return ::testing::AssertionFailure() << "side to move differs";
  if (!(a.history == b.history)) return ::testing::AssertionFailure() << "histories differ";
  return ::testing::AssertionSuccess();
}

}  // namespace vg::test

// --- helpers for the notation, FEN output and encoding tests ---

#include <algorithm>
#include <random>

namespace vg::test {

// A start position for any size: rooks in the corners, the king where both castlings fit when
// the width allows, random knights, bishops and queens between them, pawns on rows 1 and H-2;
// Black mirrors White.
template <int W, int H>
std::string random_start_fen(std::mt19937& rng) {
  const int king_col = W >= 6 ? std::clamp(W / 2, 2, W - 4) : 2;
  std::string back;
  const char fillers[] = {'n', 'b', 'q', 'n', 'b'};
  for (int col = 0; col < W; ++col) {
    if (col == 0 || col == W - 1) back += 'r';
    else if (col == king_col) back += 'k';
    else back += fillers[rng() % 5];
  }
  std::string upper = back;
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  const std::string pawns_black(W, 'p'), pawns_white(W, 'P');
  std::string fen = back + "/" + pawns_black;
  for (int row = H - 3; row >= 2; --row) fen += "/" + std::to_string(W);
  fen += "/" + pawns_white + "/" + upper + " w KQkq - 0 1";
  return fen;
}

}  // namespace vg::test
