// Node counts of the usual perft suite on 8x8: the strongest single check that move generation,
// make and unmake agree with the rules on castling, en passant, promotion, pins and checks.
#include <gtest/gtest.h>

#include <string>

#include "game/perft.h"
#include "test_util.h"

namespace vg {
namespace {

// One perft case: a label for failure messages, the position, the search depth and the count of
// positions expected at that depth.
struct PerftCase {
  const char* name;
  std::string fen;
  int depth;
  uint64_t nodes;
};

TEST(Perft, WellKnownPositions) {
  // Each line pairs a position with the node count it must give at its depth. The two promotion
  // cases are mirror images and must give equal counts.
  const PerftCase cases[] = {
      {"start", test::START_FEN, 5, 4865609},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
      {"rook endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
      {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
      {"promotions mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
      {"discovered checks", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
      {"middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
      // Short positions known for en-passant discovered checks and castling through attacks.
      {"ep capture gives check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
      {"ep would expose king", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133},
      {"short castling gives check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
      {"long castling gives check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
      {"rights lost to captures", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
      {"discovered check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
      {"promote to give check", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
      {"stalemate and checkmate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
      {"ep pinned", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
      {"castle into check", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
      {"promote out of check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
      {"underpromote to check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
      {"self stalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
      {"double check", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
  };
  // EXPECT does not stop the loop, so every case runs even after a mismatch.
  for (const auto& c : cases) {
    auto game = test::game_from(c.fen);
    // perft works on the game in place, so comparing it with a fresh read of the same FEN shows
    // that every move it made was undone.
    EXPECT_EQ(perft(game, c.depth), c.nodes) << c.name << ": " << c.fen;
    EXPECT_TRUE(test::same_state(game, test::game_from(c.fen))) << c.name;
  }
}

// At depth zero the count is the root position alone.
TEST(Perft, DepthZeroIsOneNode) {
  auto game = test::game_from(test::START_FEN);
  EXPECT_EQ(perft(game, 0), 1u);
}

}  // namespace
}  // namespace vg
