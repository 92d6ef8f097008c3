// The action codec: planes and indices of moves, and indices decoded and applied on a game.
#include <gtest/gtest.h>

#include <optional>

#include "encode.h"
#include "game/mod.h"
#include "test_util.h"

namespace vg {
namespace {

using test::game_from;
using test::mv;
using test::same_state;
using test::sq;
using test::START_FEN;


TEST(ActionCounts, PerBoardSize) {
  struct Case { size_t w, h, planes, actions; };
  const Case cases[] = {{5, 5, 58, 1450}, {8, 8, 82, 5248}, {10, 8, 98, 7840}, {8, 10, 98, 7840}, {16, 16, 146, 37376}};
  for (const Case& c : cases) {
    EXPECT_EQ(action_planes_count(c.w, c.h), c.planes) << c.w << "x" << c.h;
    EXPECT_EQ(total_actions(c.w, c.h), c.actions) << c.w << "x" << c.h;
  }
  EXPECT_EQ(TOTAL_INPUT_PLANES, 105);
}

struct EncodeCase {
  Move move;
  size_t w, h;
  std::optional<uint64_t> index;
};

TEST(EncodeAction, PlanesOfTheTable) {
  const uint64_t N = 64;
  const EncodeCase cases[] = {
      {mv("e2", "e4", MoveFlag::DOUBLE_PUSH), 8, 8, 76},
      {mv("g1", "f3"), 8, 8, 4038},
      {mv("e7", "e8", MoveFlag::PROMOTION, PieceType::Queen), 8, 8, 0 * N + 52},
      {mv("e7", "e8"), 8, 8, 0 * N + 52},
      {mv("e7", "e8", MoveFlag::PROMOTION, PieceType::Knight), 8, 8, 67 * N + 52},
      {mv("e7", "d8", MoveFlag::PROMOTION, PieceType::Knight), 8, 8, 64 * N + 52},
      {mv("e7", "f8", MoveFlag::PROMOTION, PieceType::Bishop), 8, 8, (64 + 6 + 1) * N + 52},
      {mv("e2", "e1", MoveFlag::PROMOTION, PieceType::Rook), 8, 8, 78 * N + 12},
      {mv("b2", "a1", MoveFlag::PROMOTION, PieceType::Knight), 8, 8, (64 + 9) * N + 9},
      // Every direction at its longest reach, clockwise from North.
      {mv("a1", "a8"), 8, 8, 6 * N + 0},
      {mv("a1", "h8"), 8, 8, 13 * N + 0},
      {mv("a1", "h1"), 8, 8, 20 * N + 0},
      {mv("a8", "h1"), 8, 8, 27 * N + 56},
      {mv("a8", "a1"), 8, 8, 34 * N + 56},
      {mv("h8", "a1"), 8, 8, 41 * N + 63},
      {mv("h1", "a1"), 8, 8, 48 * N + 7},
      {mv("h1", "a8"), 8, 8, 55 * N + 7},
      // Knight jumps come first, whatever the move promotes to.
      {mv("a1", "b3", 0, PieceType::Rook), 8, 8, 56 * N + 0},
      {mv("d4", "c6"), 8, 8, 63 * N + 27},
      // Promotions that no under-promotion plane holds.
      {mv("e7", "e8", MoveFlag::PROMOTION, PieceType::Pawn), 8, 8, std::nullopt},
      {mv("e7", "e8", MoveFlag::PROMOTION, PieceType::King), 8, 8, std::nullopt},
      {mv("e2", "e4", 0, PieceType::King), 8, 8, 76},
      {mv("e7", "h8", 0, PieceType::Knight), 8, 8, std::nullopt},
      {mv("e7", "e5", 0, PieceType::Rook), 8, 8, 4 * 7 * N + 1 * N + 52},
      // Neither straight, diagonal nor a knight jump; a null move; a step longer than the board.
      {mv("a1", "d2"), 8, 8, std::nullopt},
      {mv("e4", "e4"), 8, 8, std::nullopt},
      {mv("a1", "a9"), 8, 8, std::nullopt},
      {mv("a1", "a9"), 8, 10, 7 * 80 + 0},
      // The size given is the size used.
      {mv("e2", "e4"), 10, 8, 94},
      {mv("p16", "a1"), 16, 16, (5 * 15 + 14) * 256 + 255},
      // No bound is checked and the arithmetic wraps: a board of no squares still answers.
      {mv("e2", "e4"), 0, 0, 4},
  };
  for (const EncodeCase& c : cases) {
    EXPECT_EQ(encode_action(c.move, c.w, c.h), c.index) << to_lan(c.move) << " on " << c.w << "x" << c.h;
  }
}

TEST(DecodeAction, StandardStartRoundTrip) {
  auto g = game_from(START_FEN);
  const Game<8, 8> before = g;
  const MoveList moves = g.legal_moves();
  ASSERT_EQ(moves.size(), 20u);
  for (const Move& m : moves) {
    auto index = encode_action(m, 8, 8);
    ASSERT_TRUE(index) << to_lan(m);
    EXPECT_EQ(g.decode_action(*index), m) << to_lan(m);
  }
  EXPECT_TRUE(same_state(g, before));
}

TEST(DecodeAction, IndicesWithoutAMove) {
  auto g = game_from(START_FEN);
  EXPECT_EQ(g.decode_action(5248), std::nullopt);
  EXPECT_EQ(g.decode_action(5247 + 1000), std::nullopt);
  EXPECT_EQ(g.decode_action(~uint64_t{0}), std::nullopt);
  EXPECT_EQ(g.decode_action(5247), std::nullopt);  // h8 under-promotion to the right: off the board
  EXPECT_EQ(g.decode_action(0 * 64 + 20), std::nullopt);  // e3 is empty
  EXPECT_EQ(g.decode_action(4 * 7 * 64 + 0), std::nullopt);  // South from a1
  EXPECT_EQ(g.decode_action(2 * 7 * 64 + 6 * 64 + 1), std::nullopt);  // East seven from b1
  auto wide = game_from<10, 8>("r8r/10/10/4k5/10/10/10/4K5 w - - 0 1");
  EXPECT_EQ(wide.decode_action(total_actions(10, 8)), std::nullopt);
  EXPECT_EQ(wide.decode_action(total_actions(10, 8) - 1), std::nullopt);
  // The rook on j8 moving West nine squares: the last queen-like plane of direction West.
  EXPECT_EQ(wide.decode_action((6 * 9 + 8) * 80 + 79), (Move{Position{9, 7}, Position{0, 7}, MoveFlag::CAPTURE, PieceType::None}));
}

struct DecodeCase {
  const char* fen;
  uint64_t index;
  Move move;
};

TEST(DecodeAction, FlagsAndPromotionComeFromThePosition) {
  const uint64_t N = 64;
  const DecodeCase cases[] = {
      // A rook's index on a knight plane is a knight-shaped move of the rook.
      {START_FEN, 3584, mv("a1", "b3")},
      {START_FEN, 76, mv("e2", "e4", MoveFlag::DOUBLE_PUSH)},
      {START_FEN, 2 * 7 * N + 1 * N + 4, mv("e1", "g1", MoveFlag::CAPTURE | MoveFlag::CASTLING)},
      {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 28 * N + 8, mv("a2", "a1", MoveFlag::PROMOTION, PieceType::Queen)},
      {"3r4/4Pk2/8/8/8/8/8/4K3 w - - 0 1", 64 * N + 52,
       mv("e7", "d8", MoveFlag::CAPTURE | MoveFlag::PROMOTION, PieceType::Knight)},
      {"3r4/4Pk2/8/8/8/8/8/4K3 w - - 0 1", 7 * 7 * N + 52,
       mv("e7", "d8", MoveFlag::CAPTURE | MoveFlag::PROMOTION, PieceType::Queen)},
      // An under-promotion plane promotes whatever stands on the source.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", (64 + 6 + 2) * N + 0, mv("a1", "b2", MoveFlag::PROMOTION, PieceType::Rook)},
      {"rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", 7 * 7 * N + 36,
       mv("e5", "d6", MoveFlag::CAPTURE | MoveFlag::EN_PASSANT)},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 4 * 7 * N + 1 * N + 52,
       mv("e7", "e5", MoveFlag::DOUBLE_PUSH)},
  };
  for (const DecodeCase& c : cases) {
    auto g = game_from(c.fen);
    const Game<8, 8> before = g;
    EXPECT_EQ(g.decode_action(c.index), c.move) << c.fen << " " << c.index;
    EXPECT_TRUE(same_state(g, before));
  }
}

TEST(ApplyAction, MakesTheDecodedMoveUnchecked) {
  auto g = game_from(START_FEN);
  const Game<8, 8> before = g;
  EXPECT_FALSE(g.apply_action(5248));
  EXPECT_FALSE(g.apply_action(20));
  EXPECT_TRUE(same_state(g, before));
  EXPECT_TRUE(g.apply_action(3584));
  EXPECT_EQ(g.to_fen(), "rnbqkbnr/pppppppp/8/8/8/1R6/PPPPPPPP/1NBQKBNR b Kkq - 1 1");
  ASSERT_EQ(g.history.size(), 1u);
  EXPECT_EQ(g.history.back().mv, mv("a1", "b3"));
  EXPECT_TRUE(g.unmake_move());
  EXPECT_TRUE(same_state(g, before));
}

}  // namespace
}  // namespace vg
