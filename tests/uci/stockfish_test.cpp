// The client against a real engine: Debian's stockfish, when it is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fake.h"

namespace vg::uci::test {
namespace {

constexpr const char* STOCKFISH = "/usr/games/stockfish";

class Stockfish : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(STOCKFISH, X_OK) != 0) GTEST_SKIP() << "stockfish is not installed";
  }
};

TEST_F(Stockfish, PlaysAWholeGameWithLegalMoves) {
  auto started = UciEngine::start(STOCKFISH, {});
  ASSERT_TRUE(started) << started.error().message();
  UciEngine engine = std::move(started).value();
  ASSERT_TRUE(engine.engine_name());
  EXPECT_EQ(engine.engine_name()->rfind("Stockfish", 0), 0u) << *engine.engine_name();
  // From a bare endgame so that the game ends within a few dozen plies.
  ASSERT_TRUE(engine.set_position_fen("4k3/8/8/8/8/8/4P3/4K2R w K - 0 1"));
  int plies = 0;
  while (!engine.game().is_over() && plies < 300) {
    auto result = engine.go_depth(8);
    ASSERT_TRUE(result) << result.error().message();
    ASSERT_TRUE(engine.game().is_legal_move(result.value().best_move)) << result.value().best_move_lan;
    ASSERT_TRUE(engine.make_move(result.value().best_move));
    ++plies;
  }
  EXPECT_TRUE(engine.game().is_over());
  EXPECT_EQ(engine.moves().size(), static_cast<size_t>(plies));
}

}  // namespace
}  // namespace vg::uci::test
