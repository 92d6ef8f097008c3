// Properties of SAN, FEN output, the action codec and the input planes on random games of every
// board size: each text or index reads back to what it came from, and nothing that only looks
// at the game changes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "encode.h"
#include "game/mod.h"
#include "test_util.h"

namespace vg {
namespace {

using test::same_state;

// True when two neighbouring characters are both digits, as in "R12e10"; SAN carrying a row number
// of ten or more is not read back whole, so such moves get the narrower checks below.
bool has_two_digit_number(const std::string& text) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i - 1] >= '0' && text[i - 1] <= '9' && text[i] >= '0' && text[i] <= '9') return true;
  }
  return false;
}

template <int W, int H>
void check_moves_round_trip(Game<W, H>& g) {
  // A copy to compare with at the end: encoding, decoding and writing or reading SAN must all
  // leave the game untouched.
  const Game<W, H> before = g;
  const MoveList moves = g.legal_moves();
  for (const Move& m : moves) {
    // Each legal move must get an index below total_actions for this size, and that index must
    // decode to the same move in this position.
    auto index = encode_action(m, W, H);
    ASSERT_TRUE(index) << to_lan(m);
    ASSERT_LT(*index, total_actions(W, H));
    ASSERT_EQ(g.decode_action(*index), m) << to_lan(m) << " index " << *index;

    const std::string san = g.move_to_san(m);
    auto back = g.move_from_san(san);
    // Three cases. Without a two-digit number, the text must read back to the move. With a
    // two-digit destination row, the reader must refuse it. A two-digit number only in the hint,
    // as in "R12e8", is not checked.
    if (!has_two_digit_number(san)) {
      ASSERT_TRUE(back) << san << ": " << back.error();
      ASSERT_EQ(back.value(), m) << san;
    } else if (m.dst.row >= 9) {
      ASSERT_FALSE(back) << san;
      // rfind from position 0 gives 0 only when the error starts with this prefix.
      ASSERT_EQ(back.error().rfind("Invalid destination square: ", 0), 0u) << san << ": " << back.error();
    }
  }
  ASSERT_TRUE(same_state(g, before));
}

template <int W, int H>
void check_fen_round_trip(Game<W, H>& g) {
  // Taken before writing, because the FEN is expected to carry the en-passant square only when a
  // legal en-passant capture exists.
  const bool en_passant = g.has_legal_en_passant();
  const std::string fen = g.to_fen();
  auto read = Game<W, H>::from_fen(fen, true);
  ASSERT_TRUE(read) << fen << ": " << read.error();
  const Game<W, H>& r = read.value();
  ASSERT_EQ(r.board, g.board) << fen;
  ASSERT_EQ(r.turn, g.turn) << fen;
  ASSERT_EQ(r.castling_rights, g.castling_rights) << fen;
  ASSERT_EQ(r.halfmove_clock, g.halfmove_clock) << fen;
  ASSERT_EQ(r.fullmove_number, g.fullmove_number) << fen;
  ASSERT_EQ(r.en_passant_square, en_passant ? g.en_passant_square : std::nullopt) << fen;
  ASSERT_EQ(r.white_king, g.white_king) << fen;
  ASSERT_EQ(r.black_king, g.black_king) << fen;
}

template <int W, int H>
void check_planes(Game<W, H>& g) {
  constexpr size_t N = W * H;
  const Game<W, H> before = g;
  const std::vector<float> planes = g.encode_game_planes();
  ASSERT_TRUE(same_state(g, before));
  const Color us = g.turn;
  Game<W, H> back = g;
  for (int t = 0; t < HISTORY_LENGTH; ++t) {
    std::vector<float> expected(PIECE_PLANES * N, 0.0f);
    // Slot 0 is the current position, and each later slot takes back one more move, always seen
    // from the side to move now. Once unmake_move returns false, the expected slot stays all
    // zeros.
    if (t == 0 || back.unmake_move()) back.fill_chess_planes(expected.data(), us, 0);
    const float* slot = planes.data() + t * PIECE_PLANES * N;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), slot)) << "slot " << t;
  }
}

template <int W, int H>
void play_random_game(std::mt19937& rng, int plies) {
  auto start = Game<W, H>::from_fen(test::random_start_fen<W, H>(rng), true);
  ASSERT_TRUE(start) << start.error();
  Game<W, H> g = std::move(start).value();
  for (int ply = 0; ply < plies; ++ply) {
    check_moves_round_trip(g);
    check_fen_round_trip(g);
    check_planes(g);
    // A failed ASSERT returns only from the helper it sits in, so the game loop checks for it
    // here.
    if (::testing::Test::HasFatalFailure()) return;
    const MoveList moves = g.legal_moves();
    if (moves.empty()) return;
    // Prefer the rarer kinds of move, so that castling, en passant and promotions turn up.
    std::vector<Move> special;
    for (const Move& m : moves) {
      if (m.flags & (MoveFlag::CASTLING | MoveFlag::EN_PASSANT | MoveFlag::PROMOTION | MoveFlag::DOUBLE_PUSH)) {
        special.push_back(m);
      }
    }
    // When special moves exist, a coin flip picks among them; otherwise any legal move is picked
    // uniformly.
    const Move m = !special.empty() && rng() % 2 ? special[rng() % special.size()] : moves[rng() % moves.size()];
    ASSERT_TRUE(g.make_move(m)) << to_lan(m);
  }
}

TEST(NotationProperties, RandomGamesOnEverySize) {
  std::mt19937 rng(20240607);
  test::for_each_tested_size([&]<int W, int H>() {
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
    // Both games draw from one generator, so the second game differs from the first.
    for (int game = 0; game < 2; ++game) {
      play_random_game<W, H>(rng, 40);
      if (::testing::Test::HasFatalFailure()) return;
    }
  });
}

}  // namespace
}  // namespace vg
