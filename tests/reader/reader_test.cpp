// The reader: records from PGN text, the first error ending the whole read, set-up positions,
// move numbers, coordinate moves and results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "move.h"
#include "pgn/pgn.h"

namespace vg::pgn {
namespace {

std::vector<PgnGame> read(const std::string& text) {
  auto games = parse_pgn(text);
  if (!games) {
    ADD_FAILURE() << text << ": " << games.error().message();
    return {};
  }
  return std::move(games).value();
}

std::string error_of(const std::string& text) {
  auto games = parse_pgn(text);
  if (games) return "no error";
  return games.error().message();
}

std::string lan_moves(const PgnGame& game) {
  std::string out;
  for (const Move& m : game.moves) out += (out.empty() ? "" : " ") + to_lan(m);
  return out;
}

TEST(ParsePgn, TextsWithoutGamesGiveNoRecords) {
  for (const char* text : {"", "   \n\n", "{a comment only}\n", "; rest of line\n", "%escape\n"}) {
    EXPECT_TRUE(read(text).empty()) << text;
  }
}

TEST(ParsePgn, ReadsTagsMainLineAndResultSkippingVariationsAndComments) {
  auto games = read(
      "[Event \"Casual\"]\n[Site \" Here \"]\n[Event \"Again\"]\n[Empty \"\"]\n\n"
      "1. e4 {best by test} e5 $1 (1... c5 2. Nf3 (2. c3)) 2. Nf3 ! Nc6 3. Bb5 a6 1/2-1/2\n\n"
      "[White \"X\"]\n\n1. d4 d5 *\n");
  ASSERT_EQ(games.size(), 2u);
  const std::vector<std::pair<std::string, std::string>> tags = {
      {"Event", "Casual"}, {"Site", " Here "}, {"Event", "Again"}, {"Empty", ""}};
  EXPECT_EQ(games[0].headers.pairs, tags);
  EXPECT_EQ(lan_moves(games[0]), "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
  EXPECT_EQ(games[0].result, PgnResult::Draw);
  EXPECT_EQ(games[0].game.history.size(), 6u);
  EXPECT_EQ(games[0].game.to_fen(), "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4");
  EXPECT_EQ(lan_moves(games[1]), "d2d4 d7d5");
  EXPECT_EQ(games[1].result, PgnResult::Undecided);
}

TEST(ParsePgn, TagPairsAndGamesSharingALineStandOnTheirOwn) {
  // Each quote that ends a tag pair closes its value; a quote that no ']' follows stays inside.
  auto games = read("[E \"x\"] 1. e4 * [E \"y\"] [F \"a\"b\"] 1. d4 1-0\n");
  ASSERT_EQ(games.size(), 2u);
  using Tags = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(games[0].headers.pairs, (Tags{{"E", "x"}}));
  EXPECT_EQ(lan_moves(games[0]), "e2e4");
  EXPECT_EQ(games[0].result, PgnResult::Undecided);
  EXPECT_EQ(games[1].headers.pairs, (Tags{{"E", "y"}, {"F", "a\"b"}}));
  EXPECT_EQ(lan_moves(games[1]), "d2d4");
  EXPECT_EQ(games[1].result, PgnResult::WhiteWins);
}

TEST(ParsePgn, GameWithoutMovesOrResultStaysAtItsStart) {
  auto games = read("[Event \"E\"]\n\n*\n");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_TRUE(games[0].moves.empty());
  EXPECT_TRUE(games[0].game.history.empty());
  EXPECT_EQ(games[0].game.to_fen(), STANDARD_START_FEN);
  EXPECT_EQ(games[0].result, PgnResult::Undecided);
  // Text that the grammar cannot make a game of is passed over.
  EXPECT_TRUE(read("1. e4 e5").empty());
  EXPECT_TRUE(read("*\n").empty());
}

TEST(ParsePgn, FirstErrorWinsAndNoRecordSurvivesIt) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"1. e4 e5 1-0\n\n1. e4 e5 2. Ke3 Nc6 *\n", "Invalid move at move 2: 'Ke3' (No legal move matches SAN: Ke3)"},
      // The move fails before the bad result of the same game, and before the later game's FEN.
      {"1. e4 Nf6 2. Qh5 Nxe5 3. Qxf7 0-1\n\n[SetUp \"1\"]\n[FEN \"bad\"]\n\n*\n",
       "Invalid move at move 2: 'Nxe5' (No legal move matches SAN: Nxe5)"},
      {"[SetUp \"1\"]\n[FEN \"8/8/8 w - - 0 1\"]\n\n1. Zz9 *\n",
       "PGN parse error: Invalid FEN: expected 8 rows, got 3"},
      {"1. e4 e5 \xc2\xbd-\xc2\xbd\n", "Invalid result: \xc2\xbd-\xc2\xbd"},
      {"1. e4 e5 1/2 - 1/2\n", "Invalid result: 1/2 - 1/2"},
      {"1. e4 e5 0\xe2\x80\x93" "1\n", "Invalid result: 0\xe2\x80\x93" "1"},
      // Check marks are kept in the reported text; the promotion fix-up is not shown.
      {"[SetUp \"1\"]\n[FEN \"4k3/P7/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. a8Q+ Kd7 2. a8Q+ *\n",
       "Invalid move at move 2: 'a8Q+' (No legal move matches SAN: a8=Q)"},
      // Figurines and drops are refused rather than read as other moves.
      {"1. \xe2\x99\x98" "f3 *", "Invalid move at move 1: '\xe2\x99\x98" "f3' (Invalid piece character: \xe2\x99\x98)"},
      {"1. N@f3 *", "Invalid move at move 1: 'N@f3' (No legal move matches SAN: N@f3)"},
      {"1. e4 @e5 *", "Invalid move at move 1: '@e5' (No legal move matches SAN: @e5)"},
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Bxa6 O-O *",
       "Invalid move at move 4: 'O-O' (Kingside castling not available)"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(ParsePgn, MoveNumbersCountFromTheListWhateverTheStart) {
  const std::string black_to_move = "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 b - - 0 40\"]\n\n";
  // Position 4 is move number 3 and position 1 move number 1.
  EXPECT_EQ(error_of(black_to_move + "40... Kf8 41. Ra8+ Ke7 42. Ra7+ Kd7 *"),
            "Invalid move at move 3: 'Kd7' (No legal move matches SAN: Kd7)");
  EXPECT_EQ(error_of(black_to_move + "40... Kd8 41. Rb8+ *"),
            "Invalid move at move 1: 'Rb8+' (No legal move matches SAN: Rb8)");
  EXPECT_EQ(error_of(black_to_move + "40... Kd8 41. e2-e4 *"), "Invalid move at move 1: 'e2-e4' (No piece at source square)");
}

TEST(ParsePgn, SetUpAndFenTags) {
  const std::string fen = "4k3/8/8/8/8/8/8/4K2R w K - 3 20";
  const struct {
    std::string tags;
    bool from_fen;
  } cases[] = {
      {"[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n", true},
      {"[FEN \"" + fen + "\"]\n[SetUp \"1\"]\n", true},
      {"[setup \"1\"]\n[fen \"" + fen + "\"]\n", true},
      {"[SETUP \"1\"]\n[Fen \"" + fen + "\"]\n[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n", true},
      {"[SetUp \"1\"]\n[SetUp \"0\"]\n[FEN \"" + fen + "\"]\n", true},
      {"[SetUp \"0\"]\n[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n", false},
      {"[SetUp \" 1\"]\n[FEN \"" + fen + "\"]\n", false},
      {"[FEN \"" + fen + "\"]\n", false},
      {"[SetUp \"1\"]\n", false},
  };
  for (const auto& c : cases) {
    auto games = read(c.tags + "\n*\n");
    ASSERT_EQ(games.size(), 1u) << c.tags;
    EXPECT_EQ(games[0].starting_fen().has_value(), c.from_fen) << c.tags;
    EXPECT_EQ(games[0].game.to_fen(), c.from_fen ? fen : std::string(STANDARD_START_FEN)) << c.tags;
    auto start = games[0].starting_game();
    ASSERT_TRUE(start);
    EXPECT_EQ(start.value().to_fen(), games[0].game.to_fen());
  }
  // Castling rights come from the FEN.
  auto castled = read("[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n\n1. O-O *\n");
  ASSERT_EQ(castled.size(), 1u);
  EXPECT_EQ(lan_moves(castled[0]), "e1g1");
}

TEST(ParsePgn, PromotionWithoutEqualsSign) {
  const std::string start = "[SetUp \"1\"]\n[FEN \"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n";
  const struct {
    const char* move;
    const char* lan;
  } cases[] = {
      {"e8Q", "e7e8q"}, {"e8Q+", "e7e8q"}, {"e8=Q+", "e7e8q"}, {"exd8N", "e7d8n"}, {"exd8=R+", "e7d8r"},
  };
  for (const auto& c : cases) {
    auto games = read(start + "1. " + c.move + " *");
    ASSERT_EQ(games.size(), 1u) << c.move;
    EXPECT_EQ(lan_moves(games[0]), c.lan) << c.move;
  }
  // The king is not given an equals sign: the engine reads "8K" as the destination.
  EXPECT_EQ(error_of(start + "1. e8K *"), "Invalid move at move 1: 'e8K' (Invalid destination square: 8K)");
  EXPECT_EQ(error_of(start + "1. e8=K *"), "Invalid move at move 1: 'e8=K' (No legal move matches SAN: e8=K)");
}

TEST(ParsePgn, CoordinateMovesInEverySpelling) {
  const std::string promo = "[SetUp \"1\"]\n[FEN \"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. ";
  const struct {
    std::string text;
    const char* lan;
  } cases[] = {
      {"1. e2-e4 e7-e5 2. g1-f3 *", "e2e4 e7e5 g1f3"},
      {"1. e2\xe2\x80\x93" "e4 d7&minus;d5 2. e4xd5 d8-d5 3. b1&#45;c3+ *", "e2e4 d7d5 e4d5 d8d5 b1c3"},
      {"1. e4 d5 2. e4Xd5 *", "e2e4 d7d5 e4d5"},
      {promo + "e7xd8=N *", "e7d8n"},
      {promo + "e7-e8Q+ *", "e7e8q"},
      {promo + "e7-e8&equals;R *", "e7e8r"},
      {promo + "e7-e8\xe2\x99\x97 *", "e7e8b"},
      {"1. e2-e4 e7-e5 2. e1-e2 *", "e2e4 e7e5 e1e2"},
  };
  for (const auto& c : cases) {
    auto games = read(c.text);
    ASSERT_EQ(games.size(), 1u) << c.text;
    EXPECT_EQ(lan_moves(games[0]), c.lan) << c.text;
  }
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {"1. e2-e5 *", "Invalid move at move 1: 'e2-e5' (Illegal move)"},
      {"1. e4 e5 2. e4-e5 *", "Invalid move at move 2: 'e4-e5' (Illegal move)"},
      {"1. e3-e4 *", "Invalid move at move 1: 'e3-e4' (No piece at source square)"},
      {"1. e7-e5 *", "Invalid move at move 1: 'e7-e5' (Illegal move)"},
      // A pawn reaching the last row must promote, and only to a knight, bishop, rook or queen.
      {"[SetUp \"1\"]\n[FEN \"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. e7-e8 *",
       "Invalid move at move 1: 'e7-e8' (Illegal move)"},
      {"[SetUp \"1\"]\n[FEN \"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. e7xd8+ *",
       "Invalid move at move 1: 'e7xd8+' (Illegal move)"},
      {"[SetUp \"1\"]\n[FEN \"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. e7-e8K *",
       "Invalid move at move 1: 'e7-e8K' (Illegal move)"},
      // Read as SAN (the grammar prefers it), where a figurine promotion piece is refused.
      {"[SetUp \"1\"]\n[FEN \"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. e7xd8\xe2\x99\x97 *",
       "Invalid move at move 1: 'e7xd8\xe2\x99\x97' (Invalid destination square: 8\xe2\x99\x97)"},
  };
  for (const auto& c : refused) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(ParsePgn, ResultTexts) {
  const struct {
    const char* written;
    PgnResult result;
  } cases[] = {
      {"1-0", PgnResult::WhiteWins}, {"0-1", PgnResult::BlackWins}, {"1/2-1/2", PgnResult::Draw},
      {"*", PgnResult::Undecided},   {" 1-0", PgnResult::WhiteWins}, {"1-0\r\n", PgnResult::WhiteWins},
  };
  for (const auto& c : cases) {
    auto games = read(std::string("1. e4 ") + c.written + "\n");
    ASSERT_EQ(games.size(), 1u) << c.written;
    EXPECT_EQ(games[0].result, c.result) << c.written;
  }
}

TEST(ParsePgn, BadInputGivesAnErrorOrNothingNeverAPartialList) {
  // NUL bytes are text like any other: passed over in movetext, kept in a tag value.
  static constexpr char moves_with_nul[] = "1. e4\0 e5 *\n\0\0[Event";
  auto with_nul = read(std::string(moves_with_nul, sizeof moves_with_nul - 1));
  ASSERT_EQ(with_nul.size(), 1u);
  EXPECT_EQ(lan_moves(with_nul[0]), "e2e4 e7e5");
  static constexpr char tag_with_nul[] = "[Event \"a\0b\"]\n\n1. e4 *\n";
  auto nul_tag = read(std::string(tag_with_nul, sizeof tag_with_nul - 1));
  ASSERT_EQ(nul_tag.size(), 1u);
  EXPECT_EQ(nul_tag[0].headers.pairs.at(0).second, std::string("a\0b", 3));
  const std::string huge_comment = "[Event \"E\"]\n\n1. e4 {" + std::string(1 << 20, 'x') + "} e5 *\n";
  auto games = read(huge_comment);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(lan_moves(games[0]), "e2e4 e7e5");
  // Unclosed parentheses or braces: the whole text is one error node with a child per token,
  // walked once (reaching each child by its index would take minutes here).
  EXPECT_TRUE(read("1. e4 " + std::string(200000, '(') + " *").empty());
  EXPECT_TRUE(read("[Event \"x\"]\n\n1. e4 " + std::string(100000, '{') + " *").empty());
  // A game cut off in the middle of its tags or moves still reads what is there or fails whole.
  const std::string full = "[Event \"E\"]\n[White \"W\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 1-0\n";
  for (size_t cut = 0; cut < full.size(); ++cut) {
    auto r = parse_pgn(full.substr(0, cut));
    if (!r) continue;
    for (const PgnGame& g : r.value()) EXPECT_LE(g.moves.size(), 5u);
  }
}

}  // namespace
}  // namespace vg::pgn
