// The end of the game: check, mate, stalemate, material and the halfmove clock, in their order.
#include <gtest/gtest.h>

#include "test_util.h"

namespace vg {
namespace {

using test::game_from;

// One FEN with the answer each predicate should give; outcome is nullopt when the game goes on.
struct StatusCase {
  const char* fen;
  bool check, checkmate, stalemate, insufficient;
  std::optional<GameOutcome> outcome;
};

TEST(Status, DecisionOrder) {
  using O = GameOutcome;
  // Read side by side, the cases fix the precedence: a clock of 150 ends the game where 149 does
  // not, and it wins over both checkmate and stalemate; bare kings are a draw whichever side
  // moves, while king and rook against king are not.
  const StatusCase cases[] = {
      {test::START_FEN, false, false, false, false, std::nullopt},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, true, false, false, O::BlackWin},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, false, true, false, O::Stalemate},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 149 80", false, false, false, false, std::nullopt},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 150 80", false, false, false, false, O::FiftyMoveRule},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 150 80", true, true, false, false, O::FiftyMoveRule},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 200 1", false, false, true, false, O::FiftyMoveRule},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false, false, true, O::InsufficientMaterial},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", false, false, false, true, O::InsufficientMaterial},
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", false, false, false, false, std::nullopt},
      {"R3k3/8/4K3/8/8/8/8/8 b - - 0 1", true, true, false, false, O::WhiteWin},
  };
  for (const auto& c : cases) {
    auto g = game_from(c.fen);
    // A copy taken before any query, so that same_state below proves the queries leave every
    // field, history included, untouched.
    const auto before = g;
    EXPECT_EQ(g.is_check(), c.check) << c.fen;
    EXPECT_EQ(g.is_checkmate(), c.checkmate) << c.fen;
    EXPECT_EQ(g.is_stalemate(), c.stalemate) << c.fen;
    EXPECT_EQ(g.is_insufficient_material(), c.insufficient) << c.fen;
    EXPECT_EQ(g.outcome(), c.outcome) << c.fen;
    EXPECT_EQ(g.is_over(), c.outcome.has_value()) << c.fen;
    // turn_state must agree with the separate queries: Over carries the same outcome, Ongoing the
    // very list legal_moves returns, in its order.
    TurnState ts = g.turn_state();
    if (c.outcome) {
      ASSERT_TRUE(ts.is_over()) << c.fen;
      EXPECT_EQ(std::get<TurnState::Over>(ts.state).outcome, *c.outcome) << c.fen;
    } else {
      ASSERT_FALSE(ts.is_over()) << c.fen;
      EXPECT_EQ(std::get<TurnState::Ongoing>(ts.state).moves, g.legal_moves()) << c.fen;
    }
    EXPECT_TRUE(test::same_state(g, before)) << c.fen;
  }
}

TEST(Status, InsufficientMaterial) {
  struct Case {
    const char* fen;
    bool insufficient;
  };
  // A lone bishop or knight is insufficient; two minor pieces are enough unless all are bishops on
  // one square colour, taken as the parity of col + row: c1 is (2, 0) and d8 is (3, 7), both even,
  // while c8 (2, 7) is odd.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},        // K+B v K
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},        // K+N v K
      {"1n2k3/8/8/8/8/8/8/4K3 w - - 0 1", true},        // K v K+N
      {"1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false},     // K+N v K+N
      {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", false},      // K+2N v K
      {"2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", false},     // bishops on c1 (even) and c8 (odd)
      {"3bk3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},       // c1 and d8 both dark
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},      // c1 and f1 on both colours
      {"4k3/8/8/8/8/8/1B6/2B1K3 w - - 0 1", true},      // c1 and b2 on one colour
      {"4k3/8/8/8/8/8/7p/2B1K3 w - - 0 1", false},      // any pawn
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(game_from(c.fen).is_insufficient_material(), c.insufficient) << c.fen;
  // On 10x8, (9, 0) and (0, 1) both have odd col + row.
  auto wide = game_from<10, 8>("4k5/10/10/10/10/10/B9/4K4B w - - 0 1");
  EXPECT_TRUE(wide.is_insufficient_material());
}

TEST(Status, FoolsMateThroughMakeMove) {
  auto g = game_from(test::START_FEN);
  for (auto [from, to] : {std::pair{"f2", "f3"}, {"e7", "e5"}, {"g2", "g4"}, {"d8", "h4"}}) {
    // The move is built with no flags, which is_legal_move accepts; the loop then swaps in the
    // generator's move with the same squares so make_move gets its real flags, such as those of
    // the g2g4 double push.
    Move m{test::sq(from), test::sq(to), 0, PieceType::None};
    ASSERT_TRUE(g.is_legal_move(m));
    for (const Move& l : g.legal_moves()) {
      if (l.src == m.src && l.dst == m.dst) m = l;
    }
    ASSERT_TRUE(g.make_move(m));
  }
  EXPECT_TRUE(g.is_checkmate());
  EXPECT_EQ(g.outcome(), GameOutcome::BlackWin);
}

}  // namespace
}  // namespace vg
