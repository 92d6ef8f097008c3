// Random games on every board size. In each position visited: every legal move made and unmade
// restores the whole game; the legal-move walk agrees with the slower try-each-move path; and the
// legality queries agree with the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "game/perft.h"
#include "test_util.h"

namespace vg {
namespace {

// Compares source and destination only, because is_legal_move is expected true for a pseudo-legal
// move whenever a legal move shares its squares, whatever the flags or promotion.
bool same_squares(const Move& a, const Move& b) { return a.src == b.src && a.dst == b.dst; }

template <int W, int H>
void check_position(Game<W, H>& game) {
  const Game<W, H> before = game;
  const MoveList legal = game.legal_moves();
  ASSERT_TRUE(test::same_state(game, before)) << "legal_moves changed the game";

  // The same set as trying every pseudo-legal move, each move once.
  MoveList tried;
  // The reference set: each pseudo-legal move is kept when is_pseudo_legal_move_legal accepts it
  // for the colour and type on its source square.
  for (const Move& m : game.pseudo_legal_moves()) {
    const Color color = game.board.color_at(Game<W, H>::square_index(m.src));
    if (game.is_pseudo_legal_move_legal(m, color, game.board.type_at(Game<W, H>::square_index(m.src)))) {
      tried.push_back(m);
    }
  }
  ASSERT_TRUE(test::same_state(game, before)) << "legality trials changed the game";
  // Equal sizes, with each legal move found exactly once in both lists, make the two lists the
  // same set without duplicates.
  ASSERT_EQ(legal.size(), tried.size()) << game.to_fen();
  for (const Move& m : legal) {
    ASSERT_EQ(std::count(legal.begin(), legal.end(), m), 1) << to_lan(m) << " twice in " << game.to_fen();
    ASSERT_EQ(std::count(tried.begin(), tried.end(), m), 1) << to_lan(m) << " not tried-legal in " << game.to_fen();
  }
  // The stored king's moves come first.
  const Position king = game.king_square(game.turn);
  bool past_king = false;
  for (const Move& m : legal) {
    if (!(m.src == king)) past_king = true;
    else ASSERT_FALSE(past_king) << "king move " << to_lan(m) << " after another piece's";
  }

  ASSERT_EQ(game.has_any_legal_move(), !legal.empty());
  ASSERT_EQ(game.count_legal_moves(), legal.size()) << game.to_fen();
  for (const Move& m : game.pseudo_legal_moves()) {
    const bool expected = std::any_of(legal.begin(), legal.end(), [&](const Move& l) { return same_squares(l, m); });
    ASSERT_EQ(game.is_legal_move(m), expected) << to_lan(m) << " in " << game.to_fen();
  }
  // For each piece of the side to move, the per-square query must return the tried moves from that
  // square in the same order.
  for (int sq : game.board.pieces_of(game.turn)) {
    const Position p = position_of<W>(sq);
    MoveList expected;
    for (const Move& m : tried) {
      if (m.src == p) expected.push_back(m);
    }
    ASSERT_EQ(game.legal_moves_for_position(p.col, p.row), expected) << square_text(p);
  }
  ASSERT_TRUE(test::same_state(game, before)) << "queries changed the game";

  // Each legal move made unchecked must add one history entry, pass the turn and keep piece_counts
  // equal to a recount of the board. Unmaking must then return true and restore the whole game.
  for (const Move& m : legal) {
    game.make_move_unchecked(m);
    ASSERT_EQ(game.history.size(), before.history.size() + 1);
    ASSERT_NE(game.turn, before.turn);
    ASSERT_EQ(game.piece_counts, PieceCounts::from_board(game.board)) << to_lan(m) << " in " << before.board_text();
    ASSERT_TRUE(game.unmake_move());
    ASSERT_TRUE(test::same_state(game, before)) << "make/unmake of " << to_lan(m);
  }
}

template <int W, int H>
void play_random_games(int games, int max_plies) {
  // A fixed seed per size, W*100 + H, for example 808 on 8x8.
  std::mt19937 rng(W * 100 + H);
  for (int g = 0; g < games; ++g) {
    auto game = test::game_from<W, H>(test::start_fen<W, H>());
    for (int ply = 0; ply < max_plies; ++ply) {
      check_position(game);
      if (::testing::Test::HasFatalFailure()) return;
      const MoveList legal = game.legal_moves();
      if (legal.empty()) break;
      // Captures and promotions are favoured so that games reach the interesting cases quickly.
      std::vector<Move> pool(legal.begin(), legal.end());
      for (const Move& m : legal) {
        // Captures, promotions and castlings get three extra copies, which makes each four times
        // as likely as a quiet move.
        if (m.flags & (MoveFlag::CAPTURE | MoveFlag::PROMOTION | MoveFlag::CASTLING)) pool.insert(pool.end(), 3, m);
      }
      const Move chosen = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
      ASSERT_TRUE(game.make_move(chosen)) << to_lan(chosen);
      // The last history entry must hold the move exactly as chosen.
      ASSERT_EQ(game.history.back().mv, chosen);
    }
  }
}

TEST(RandomGames, EveryBoardSizeKeepsItsInvariants) {
  test::for_each_tested_size([]<int W, int H>() {
    SCOPED_TRACE(::testing::Message() << W << "x" << H);
    play_random_games<W, H>(2, 60);
  });
}

// Perft by the walk against perft by trying each pseudo-legal move, on boards whose counts no
// published table gives.
template <int W, int H>
uint64_t perft_by_trial(Game<W, H>& game, int depth) {
  // Depth zero counts the position itself. Otherwise the function sums the counts below each move
  // that passes the legality trial, undoing each move before trying the next.
  if (depth == 0) return 1;
  uint64_t nodes = 0;
  for (const Move& m : game.pseudo_legal_moves()) {
    const int from = Game<W, H>::square_index(m.src);
    if (!game.is_pseudo_legal_move_legal(m, game.board.color_at(from), game.board.type_at(from))) continue;
    game.make_move_unchecked(m);
    nodes += perft_by_trial(game, depth - 1);
    game.unmake_move();
  }
  return nodes;
}

TEST(RandomGames, WalkAndTrialPerftAgreeOnOtherSizes) {
  auto check = []<int W, int H>(int depth) {
    auto game = test::game_from<W, H>(test::start_fen<W, H>());
    auto copy = game;
    // Each count runs on its own copy of the start position, so both searches begin from the same
    // game.
    EXPECT_EQ(perft(game, depth), perft_by_trial(copy, depth)) << W << "x" << H;
  };
  // Depth falls as the boards grow: 5 on 5x5, 3 on 10x8 and 16x16.
  check.operator()<5, 5>(5);
  check.operator()<6, 7>(4);
  check.operator()<10, 8>(3);
  check.operator()<16, 16>(3);
  check.operator()<5, 16>(4);
}

}  // namespace
}  // namespace vg
