// FEN output, the en-passant test behind its fourth field, the board diagram and the game text.
#include <gtest/gtest.h>

#include <string>

#include "game/mod.h"
#include "test_util.h"

namespace vg {
namespace {

using test::game_from;
using test::same_state;
using test::sq;
using test::START_FEN;

// Copies the game before calling to_fen, so every FEN this file compares is also checked to leave
// the game's state as it was.
template <int W, int H>
std::string fen_of(Game<W, H>& g) {
  const Game<W, H> before = g;
  std::string fen = g.to_fen();
  EXPECT_TRUE(same_state(g, before)) << fen;
  return fen;
}

// Plays SAN moves from the standard start. A move that fails to parse is reported as a test
// failure and skipped, so the moves after it are played on a position without it; the result of
// make_move is not checked.
Game<8, 8> after_sans(std::initializer_list<const char*> sans) {
  auto g = game_from(START_FEN);
  for (const char* san : sans) {
    auto m = g.move_from_san(san);
    if (!m) ADD_FAILURE() << san << ": " << m.error();
    else g.make_move(m.value());
  }
  return g;
}

struct FenCase {
  const char* input;
  const char* output;
  // The expected answer of has_legal_en_passant, which also decides whether the written FEN keeps
  // the stored square or writes '-'.
  bool en_passant;
};

// In the second case e5 could take on d6, but removing both pawns from the fifth row would open
// the h5 rook onto the a5 king, so the square is dropped. Castling letters are written in the
// order KQkq whatever order they were read in.
TEST(ToFen, WritesTheEnPassantSquareOnlyWhenACaptureIsLegal) {
  const FenCase cases[] = {
      {START_FEN, START_FEN, false},
      {"4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 1", "4k3/8/8/K2pP2r/8/8/8/8 w - - 0 1", false},
      // No pawn of the side to move attacks the stored square.
      {"4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", false},
      // The first candidate (c5) is pinned on a diagonal; the second may take.
      {"7k/b7/8/2PpP3/8/4K3/8/8 w - d6 0 1", "7k/b7/8/2PpP3/8/4K3/8/8 w - d6 0 1", true},
      // Both candidates pinned.
      {"4r2k/b7/8/2PpP3/8/4K3/8/8 w - d6 0 1", "4r2k/b7/8/2PpP3/8/4K3/8/8 w - - 0 1", false},
      // Black to move, capturing towards row 3.
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", true},
      // A stored square off the board names no square a pawn could reach.
      {"4k3/8/8/8/8/8/1P6/4K3 w - a9 0 1", "4k3/8/8/8/8/8/1P6/4K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3 b - z3 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3 w - - 4294967295 4294967295", "4k3/8/8/8/8/8/8/4K3 w - - 4294967295 4294967295", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 7 12", "r3k2r/8/8/8/8/8/8/R3K2R b Qk - 7 12", false},
      {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false},
  };
  for (const FenCase& c : cases) {
    auto g = game_from(c.input);
    const Game<8, 8> before = g;
    // Asked twice so that a first call cannot leave behind anything that changes the second
    // answer.
    EXPECT_EQ(g.has_legal_en_passant(), c.en_passant) << c.input;
    EXPECT_EQ(g.has_legal_en_passant(), c.en_passant) << c.input;
    EXPECT_TRUE(same_state(g, before)) << c.input;
    EXPECT_EQ(fen_of(g), c.output) << c.input;
  }
}

TEST(ToFen, AfterMovesOfTheStandardGame) {
  auto e4 = after_sans({"e4"});
  // The square is stored after any double push; the FEN below still writes '-' because no black
  // pawn stands beside e4.
  ASSERT_EQ(e4.en_passant_square, sq("e3"));
  EXPECT_EQ(fen_of(e4), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  auto ep = after_sans({"e4", "a6", "e5", "d5"});
  EXPECT_EQ(fen_of(ep), "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
  auto clocks = after_sans({"Nf3", "Nf6", "Ng1", "Ng8", "Nc3"});
  // Five knight moves reset nothing, so the halfmove clock reads 5, and the fullmove number rose
  // from 1 to 3 after Black's two moves.
  EXPECT_EQ(fen_of(clocks), "rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - 5 3");
}

TEST(ToFen, CastlingFieldComesFromTheRightsAlone) {
  // With the second argument false all rights stay off, so the field is '-' although kings and
  // rooks stand on their home squares.
  auto g = game_from(START_FEN, false);
  EXPECT_EQ(fen_of(g), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
}

TEST(ToFen, RunsOfTenAndMoreTakeTwoDigits) {
  auto wide = game_from<10, 8>("r8r/10/10/4k5/10/10/10/4K5 w - - 0 1");
  EXPECT_EQ(fen_of(wide), "r8r/10/10/4k5/10/10/10/4K5 w - - 0 1");
  const std::string tall_fen = "16/16/16/16/16/16/16/7k8/16/16/16/16/16/16/p15/K14R w - - 0 1";
  auto big = game_from<16, 16>(tall_fen);
  EXPECT_EQ(fen_of(big), tall_fen);
  // A double push on a tall board stores a square on a two-digit row.
  auto tall = game_from<8, 12>("4k3/3p4/8/4P3/8/8/8/8/8/8/8/4K3 b - - 0 1");
  bool pushed = false;
  for (const Move& m : tall.legal_moves()) {
    if (m.has(MoveFlag::DOUBLE_PUSH)) pushed = tall.make_move(m);
  }
  ASSERT_TRUE(pushed);
  // Black's d-pawn went from row 11 to row 9, so the stored square is d10; it is written because
  // the white pawn on e9 stands beside the pawn that moved.
  EXPECT_EQ(fen_of(tall), "4k3/8/8/3pP3/8/8/8/8/8/8/8/4K3 w - d10 0 2");
}

TEST(BoardText, DiagramAndGameText) {
  auto g = game_from(START_FEN);
  const std::string diagram =
      " 8 r n b q k b n r \n"
      " 7 p p p p p p p p \n"
      " 6 . . . . . . . . \n"
      " 5 . . . . . . . . \n"
      " 4 . . . . . . . . \n"
      " 3 . . . . . . . . \n"
      " 2 P P P P P P P P \n"
      " 1 R N B Q K B N R \n"
      "   a b c d e f g h ";
  EXPECT_EQ(g.board_text(), diagram);
  // to_string is a header line naming the side to move, followed by the same diagram.
  EXPECT_EQ(g.to_string(), "Game(current_player: White)\n" + diagram);
  auto black = after_sans({"e4"});
  // The header, newline included, is 28 characters long.
  EXPECT_EQ(black.to_string().substr(0, 28), "Game(current_player: Black)\n");

  auto tall = game_from<10, 16>("4k5/10/10/10/10/10/10/10/10/10/10/10/10/10/10/4K5 w - - 0 1");
  const std::string text = tall.board_text();
  // On a 16-row board the labels take two characters, so row 16 starts the line and row 9 is
  // padded with one space; the footer follows row 1 after a newline and has no newline of its own.
  EXPECT_EQ(text.substr(0, 24), "16 . . . . k . . . . . \n");
  EXPECT_NE(text.find("\n 9 . . . "), std::string::npos);
  EXPECT_NE(text.find("\n10 . . . "), std::string::npos);
  const std::string footer = "   a b c d e f g h i j ";
  EXPECT_EQ(text.substr(text.size() - footer.size()), footer);
  EXPECT_EQ(text[text.size() - footer.size() - 1], '\n');
}

}  // namespace
}  // namespace vg
