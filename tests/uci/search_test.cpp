// The tracked position, the go commands and the reading of search output, against the scripted
// fake engine.
#include <gtest/gtest.h>

#include <limits>

#include "fake.h"

namespace vg::uci::test {
namespace {

using Kind = UciError::Kind;

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

Move lan(UciEngine& engine, std::string_view text) {
  auto move = engine.game().move_from_lan(text);
  EXPECT_TRUE(move) << text;
  return move.value();
}

TEST(Position, CommandFollowsMovesAndUndo) {
  FakeScript script(HANDSHAKE);
  UciEngine engine = started(script);
  EXPECT_EQ(engine.position_cmd(), "position startpos");
  ASSERT_TRUE(engine.make_move(lan(engine, "e2e4")));
  ASSERT_TRUE(engine.make_move(lan(engine, "e7e5")));
  EXPECT_EQ(engine.position_cmd(), "position startpos moves e2e4 e7e5");
  engine.undo();
  EXPECT_EQ(engine.position_cmd(), "position startpos moves e2e4");
  engine.undo();
  EXPECT_EQ(engine.position_cmd(), "position startpos");
  EXPECT_TRUE(engine.moves().empty());
  engine.undo();
  EXPECT_EQ(engine.position_cmd(), "position startpos");
  EXPECT_EQ(engine.game().to_fen(), START_FEN);
}

TEST(Position, FenBaseIllegalMovesAndPromotion) {
  FakeScript script(HANDSHAKE);
  UciEngine engine = started(script);
  const std::string fen = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1";
  ASSERT_TRUE(engine.set_position_fen(fen));
  EXPECT_EQ(engine.position_cmd(), "position fen " + fen);
  // An illegal move changes nothing.
  EXPECT_FALSE(engine.make_move(lan(engine, "e1e3")));
  EXPECT_EQ(engine.position_cmd(), "position fen " + fen);
  ASSERT_TRUE(engine.make_move(lan(engine, "e7e8q")));
  EXPECT_EQ(engine.position_cmd(), "position fen " + fen + " moves e7e8q");
  EXPECT_EQ(engine.moves(), std::vector<std::string>{"e7e8q"});
  engine.undo();
  EXPECT_EQ(engine.position_cmd(), "position fen " + fen);
  // A refused FEN leaves the earlier position, its moves and its command in force.
  ASSERT_TRUE(engine.make_move(lan(engine, "e1d1")));
  const std::string before = engine.position_cmd();
  auto refused = engine.set_position_fen("8/8 w - - 0 1");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, Kind::Setup);
  EXPECT_EQ(refused.error().message(), "Invalid FEN: Invalid FEN: expected 8 rows, got 2");
  EXPECT_EQ(engine.position_cmd(), before);
  EXPECT_EQ(engine.moves().size(), 1u);
  engine.set_position_startpos();
  EXPECT_EQ(engine.position_cmd(), "position startpos");
  EXPECT_EQ(engine.game().to_fen(), START_FEN);
}

TEST(Search, ExactByteStreamOfStartSearchAndTeardown) {
  FakeScript script(with_handshake({"expect go depth 1", "send info depth 1 score cp 30 nodes 20 pv e7e5",
                                    "send bestmove e7e5 ponder g1f3", "expect go movetime 18446744073709551615",
                                    "send bestmove e7e5", "expect go wtime 0 btime 0 winc 0 binc 0",
                                    "send bestmove d7d5"}));
  {
    UciEngine engine = started(script);
    ASSERT_TRUE(engine.make_move(lan(engine, "e2e4")));
    auto result = engine.go_depth(1);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(result.value().best_move_lan, "e7e5");
    EXPECT_EQ(result.value().ponder_move_lan, "g1f3");
    ASSERT_EQ(result.value().info.size(), 1u);
    EXPECT_EQ(result.value().info[0].score_cp, 30);
    ASSERT_TRUE(engine.go_movetime(std::numeric_limits<uint64_t>::max()));
    ASSERT_TRUE(engine.go_clock(0, 0, 0, 0));
    // Searches change neither the game nor the command.
    EXPECT_EQ(engine.position_cmd(), "position startpos moves e2e4");
  }
  EXPECT_EQ(script.received(),
            "uci\nisready\n"
            "position startpos moves e2e4\ngo depth 1\n"
            "position startpos moves e2e4\ngo movetime 18446744073709551615\n"
            "position startpos moves e2e4\ngo wtime 0 btime 0 winc 0 binc 0\n"
            "quit\n");
}

TEST(Search, BestAndPonderMovesAreReadOnTheTrackedGame) {
  // Each case: the engine's output after "go depth 1" from the start position.
  struct Case {
    std::vector<std::string> output;
    std::optional<std::string> error;  // the InvalidMove text, or none for a result
    std::string best;
    std::optional<std::string> ponder;
    size_t info_count;
  };
  const Case cases[] = {
      {{"send bestmove e2e4 ponder e7e5"}, std::nullopt, "e2e4", "e7e5", 0},
      {{"send bestmove e2e4"}, std::nullopt, "e2e4", std::nullopt, 0},
      {{"send bestmove e2e4 ponder"}, std::nullopt, "e2e4", std::nullopt, 0},
      {{"send info depth 1", "send ", "send info", "send readyok", "send bestmove", "send info nodes 5",
        "raw b\"  bestmove g1f3\\r\\n\""},
       std::nullopt, "g1f3", std::nullopt, 2},
      {{"send bestmove (none)"}, "Invalid file character", "", std::nullopt, 0},
      {{"send bestmove e3e4"}, "No piece at source square", "", std::nullopt, 0},
      {{"send bestmove e2"}, "Invalid LAN move", "", std::nullopt, 0},
      {{"send bestmove e2e4 ponder zz"}, "Invalid LAN move", "", std::nullopt, 0},
      {{"send bestmove e2e4 ponder e2e4"}, "No piece at source square", "", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output.back());
    std::vector<std::string> steps = {"expect go depth 1"};
    steps.insert(steps.end(), c.output.begin(), c.output.end());
    FakeScript script(with_handshake(steps));
    UciEngine engine = started(script);
    const std::string fen = engine.game().to_fen();
    auto result = engine.go_depth(1);
    EXPECT_EQ(engine.game().to_fen(), fen);
    EXPECT_EQ(engine.game().history.size(), 0u);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().kind, Kind::InvalidMove);
      EXPECT_EQ(result.error().message(), *c.error);
      continue;
    }
    ASSERT_TRUE(result) << result.error().message();
    const SearchResult& r = result.value();
    EXPECT_EQ(r.best_move_lan, c.best);
    EXPECT_EQ(to_lan(r.best_move), c.best);
    EXPECT_EQ(r.ponder_move_lan, c.ponder);
    EXPECT_EQ(r.ponder_move.has_value(), c.ponder.has_value());
    if (c.ponder) {
      EXPECT_EQ(to_lan(*r.ponder_move), *c.ponder);
    }
    EXPECT_EQ(r.info.size(), c.info_count);
  }
}

// Whatever move texts an engine prints, a search ends in a result or an InvalidMove error with
// the rules engine's message, and the tracked game is exactly as it was: the best move is made
// and taken back to read the ponder text, so texts that name no real move (one square twice,
// a promotion letter on a knight, castling through pieces or without a rook) must neither stop
// that step nor survive it.
TEST(Search, OddMoveTextsGiveAResultOrAnErrorAndLeaveTheGameAsItWas) {
  const std::string same_square = "move source and destination are the same square";
  struct Case {
    std::string fen;                   // empty: the standard start
    std::string line;                  // the engine's best-move line, as a Python bytes literal's body
    std::optional<std::string> error;  // the InvalidMove text, or none for a result
  };
  const Case cases[] = {
      {"", "bestmove e2e2 ponder e7e5", same_square},
      {"", "bestmove e2e2", same_square},
      {"", "bestmove e2e4 ponder e7e7", same_square},
      {"", "bestmove e2e4q ponder e7e5", std::nullopt},
      {"", "bestmove g1f3k ponder e7e5", std::nullopt},
      {"", "bestmove e2e4 ponder g8f6p", std::nullopt},
      {"", "bestmove e2e4X ponder e7e5", "Invalid promotion piece"},
      {"", "bestmove e2e4 ponder e7e5x", "Invalid promotion piece"},
      {"", "bestmove e1g1 ponder e8c8", std::nullopt},
      {"", "bestmove e8g8 ponder e1c1", std::nullopt},
      {"", "bestmove e7e5 ponder e2e4", std::nullopt},
      {"", "bestmove e1e8 ponder d8e8", std::nullopt},
      {"", "bestmove d1d7 ponder d7d6", std::nullopt},
      {"", "bestmove e2e4 ponder e6e5", "No piece at source square"},
      {"", "bestmove e2e9 ponder e7e5", "Move positions out of bounds"},
      {"", "bestmove e2e4 ponder z7z5", "Move positions out of bounds"},
      {"", "bestmove e2e4 ponder e7E5", "Invalid file character"},
      {"", "bestmove e2e4 ponder e7e", "Invalid LAN move"},
      {"", "bestmove 0000 ponder e7e5", "Invalid file character"},
      {"", "bestmove (none) ponder (none)", "Invalid file character"},
      {"", "bestmove \\xc3\\xa92e4", "Invalid file character"},  // an e with an acute accent
      // Castling rights with no rook in the corner, and an en-passant square with no pawn to take.
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", "bestmove e1g1 ponder e8e7", std::nullopt},
      {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "bestmove d5e6 ponder e8e6", std::nullopt},
      {"4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "bestmove d5d5 ponder e8e7", same_square},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FakeScript script(with_handshake({"expect go depth 1", "raw b\"" + c.line + "\\n\"", "expect go depth 2",
                                      "send bestmove e1e2"}));
    UciEngine engine = started(script);
    if (!c.fen.empty()) {
      ASSERT_TRUE(engine.set_position_fen(c.fen));
    }
    const std::string fen = engine.game().to_fen();
    const std::string command = engine.position_cmd();
    auto result = engine.go_depth(1);
    EXPECT_EQ(engine.game().to_fen(), fen);
    EXPECT_EQ(engine.game().history.size(), 0u);
    EXPECT_EQ(engine.position_cmd(), command);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().kind, Kind::InvalidMove);
      EXPECT_EQ(result.error().message(), *c.error);
    } else {
      ASSERT_TRUE(result) << result.error().message();
      // A result's moves can be written as SAN on the positions they were read on.
      const SearchResult& r = result.value();
      EXPECT_FALSE(engine.game().move_to_san(r.best_move).empty());
      if (r.ponder_move) {
        engine.game().make_move_unchecked(r.best_move);
        EXPECT_FALSE(engine.game().move_to_san(*r.ponder_move).empty());
        engine.game().unmake_move();
      }
      EXPECT_EQ(engine.game().to_fen(), fen);
    }
    // The record is still usable (every position here has the White king on e1).
    auto next = engine.go_depth(2);
    ASSERT_TRUE(next) << next.error().message();
    EXPECT_EQ(next.value().best_move_lan, "e1e2");
  }
}

TEST(Search, MoveFlagsComeFromTheTrackedPosition) {
  FakeScript script(with_handshake({"expect go depth 1", "send bestmove e1g1 ponder e8c8"}));
  UciEngine engine = started(script);
  ASSERT_TRUE(engine.set_position_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
  auto result = engine.go_depth(1);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_TRUE(result.value().best_move.has(MoveFlag::CASTLING));
  EXPECT_TRUE(result.value().ponder_move->has(MoveFlag::CASTLING));
}

TEST(Search, BestMoveLeftUnreadEndsTheNextSearchAtOnce) {
  FakeScript script(with_handshake({"expect go depth 1", "send bestmove e2e4", "send bestmove d2d4",
                                    "expect go depth 2", "send bestmove c2c4"}));
  UciEngine engine = started(script);
  ASSERT_EQ(engine.go_depth(1).value().best_move_lan, "e2e4");
  ASSERT_EQ(engine.go_depth(2).value().best_move_lan, "d2d4");
  ASSERT_EQ(engine.go_depth(3).value().best_move_lan, "c2c4");
}

TEST(Search, EngineThatDiesMidSearchGivesEngineExitedThenBrokenPipe) {
  FakeScript script(with_handshake({"expect go depth 1", "send info depth 1", "close-input", "exit 0"}));
  UciEngine engine = started(script);
  auto result = engine.go_depth(1);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, Kind::EngineExited);
  // Once the child has gone its input pipe has no reader.
  auto again = engine.go_depth(1);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "Broken pipe (os error 32)");
  EXPECT_EQ(engine.position_cmd(), "position startpos");
}

}  // namespace
}  // namespace vg::uci::test
