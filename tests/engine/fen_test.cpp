// Games from FEN: every check in its order, and the accessors of a game.
#include <gtest/gtest.h>

#include <string>

#include "game/mod.h"
#include "stop.h"
#include "test_util.h"

namespace vg {
namespace {

using test::game_from;
using test::sq;
using test::START_FEN;

TEST(FromFen, StandardStart) {
  auto g = game_from(START_FEN);
  EXPECT_EQ(g.castling_rights, (CastlingRights{true, true, true, true}));
  EXPECT_EQ(g.turn, Color::White);
  EXPECT_EQ(g.en_passant_square, std::nullopt);
  EXPECT_EQ(g.halfmove_clock, 0u);
  EXPECT_EQ(g.fullmove_number, 1u);
  EXPECT_EQ(g.white_king, sq("e1"));
  EXPECT_EQ(g.black_king, sq("e8"));
  EXPECT_TRUE(g.history.empty());
  // Each type index 0 to 5 is checked for both colours against the counts of the standard start.
  const int expected_counts[6] = {8, 2, 2, 2, 1, 1};
  for (int t = 0; t < 6; ++t) {
    EXPECT_EQ(g.piece_counts.get(PieceType(t), Color::White), expected_counts[t]);
    EXPECT_EQ(g.piece_counts.get(PieceType(t), Color::Black), expected_counts[t]);
  }
  // With castling turned off the rights are all cleared while the board is the same as with it on.
  auto no_castling = game_from(START_FEN, false);
  EXPECT_EQ(no_castling.castling_rights, (CastlingRights{false, false, false, false}));
  EXPECT_EQ(no_castling.board, g.board);
}

struct FenError {
  std::string fen;
  std::string message;
};

// Each FEN breaks one rule and the message names the first check it fails, so the cases also pin
// down the order of the checks: the part count from splitting on single spaces, the rows, each
// row's width, the characters and numbers within it, then turn, castling, en-passant square, the
// two counters and last the kings.
TEST(FromFen, RefusesWithTheFirstFailingCheck) {
  const std::string nine_21(21, '9');
  // A trailing or doubled space yields an empty seventh part, and the empty string splits into one
  // part. Rows are numbered from the bottom, so the first row of the FEN is row 7. A run is
  // bounds-checked only when a piece is placed after it, which is why '9/' fails on the row width,
  // '9x' on the character and '44p' on the column.
  const FenError cases[] = {
      {std::string(START_FEN) + " ", "Invalid FEN: expected 6 parts, got 7"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR  w KQkq - 0 1", "Invalid FEN: expected 6 parts, got 7"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", "Invalid FEN: expected 6 parts, got 5"},
      {"", "Invalid FEN: expected 6 parts, got 1"},
      {"8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: expected 8 rows, got 7"},
      {"8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8/8 w - - 0 1",
       "Invalid FEN: expected 8 rows, got 33"},
      {"7/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: row 7 has wrong number of squares"},
      {"p6/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: row 7 has wrong number of squares"},
      {"9/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: row 7 has wrong number of squares"},
      {"8/8/8/8/8/8/8/7 w - - 0 1", "Invalid FEN: row 0 has wrong number of squares"},
      {"44p/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: col index out of bounds"},
      {"8p/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: col index out of bounds"},
      {"9x/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN character: x"},
      {"X7/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN character: X"},
      {"\xe2\x99\x94" "7/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN character: \xe2\x99\x94"},
      {nine_21 + "/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN number: " + nine_21},
      {"18446744073709551615k/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: col index out of bounds"},
      // Saturation: column 1 plus the largest run must not wrap back to column 0.
      {"p18446744073709551615p/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: col index out of bounds"},
      {"p18446744073709551615/8/8/8/8/8/8/8 w - - 0 1", "Invalid FEN: row 7 has wrong number of squares"},
      {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "Invalid turn in FEN"},
      {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", "Invalid turn in FEN"},
      {"4k3/8/8/8/8/8/8/4K3 w KQkqA - 0 1", "Invalid castling rights in FEN"},
      {"4k3/8/8/8/8/8/8/4K3 w - -- 0 1", "Invalid file character"},
      {"4k3/8/8/8/8/8/8/4K3 w -  0 1", "Invalid position string"},
      {"4k3/8/8/8/8/8/8/4K3 w - e 0 1", "Invalid position string"},
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "Invalid halfmove clock in FEN"},
      {"4k3/8/8/8/8/8/8/4K3 w - -  1", "Invalid halfmove clock in FEN"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 4294967296 1", "Invalid halfmove clock in FEN"},
      {"4k3/8/8/8/8/8/8/4K3 w - - + 1", "Invalid halfmove clock in FEN"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 x", "Invalid fullmove number in FEN"},
      {"8/8/8/8/8/8/8/8 w - - 0 1", "No white king found in FEN position"},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", "No black king found in FEN position"},
  };
  for (const auto& c : cases) {
    // Castling is on so that the castling field is examined. A run of 21 nines overflows, while
    // 18446744073709551615 still parses and fails only on placement; the halfmove clock rejects
    // 4294967296, a lone '+' and an empty field.
    auto r = Game<8, 8>::from_fen(c.fen, true);
    ASSERT_FALSE(r.ok()) << c.fen;
    EXPECT_EQ(r.error(), c.message) << c.fen;
  }
}

// These parse although no game reaches them: rights without rooks, a '-' among castling letters, a
// repeated letter, a leading '+' on the halfmove clock, a fullmove number of 0, pawns on the last
// rows, two kings of one colour and an en-passant square off the board. An unknown castling letter
// passes only when castling is off, since the field is then not read.
TEST(FromFen, AcceptsWhatNoGameCouldReach) {
  struct Accepted {
    std::string fen;
    bool castling;
  };
  const Accepted cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", true},   // rights without rooks
      {"4k3/8/8/8/8/8/8/4K3 w K-q - 0 1", true},
      {"4k3/8/8/8/8/8/8/4K3 w kk - 0 1", true},
      {"4k3/8/8/8/8/8/8/4K3 w KQkqA - 0 1", false},  // not examined without castling
      {"4k3/8/8/8/8/8/8/4K3 w - - +12 0", true},
      {"P3k3/8/8/8/8/8/8/2K3Kp w - - 0 1", true},     // pawns on the last rows, two white kings
      {"4k3/8/8/8/8/8/8/K3K3 w - a9 0 1", true},      // en-passant square off the board
      {"4k3/8/8/8/8/8/8/4K3 w - z255 0 1", true},
      {"4k3/8/8/8/8/8/8/4K3 b - - 4294967295 4294967295", true},
  };
  for (const auto& c : cases) {
    auto r = Game<8, 8>::from_fen(c.fen, c.castling);
    EXPECT_TRUE(r.ok()) << c.fen << ": " << r.error();
  }
  auto g = game_from("4k3/8/8/8/8/8/8/2K3K1 w - a9 +12 0");
  // With two white kings the one kept is on c1, the lower square index; a9 is stored as column 0,
  // row 8, past the board.
  EXPECT_EQ(g.white_king, sq("c1"));
  EXPECT_EQ(g.en_passant_square, (Position{0, 8}));
  EXPECT_EQ(g.halfmove_clock, 12u);
  EXPECT_EQ(g.fullmove_number, 0u);
  auto rights = game_from("4k3/8/8/8/8/8/8/4K3 w K-q e3 0 1").castling_rights;
  // K and q set the first and last flags, and the '-' between them sets none.
  EXPECT_EQ(rights, (CastlingRights{true, false, false, true}));
  // The en-passant square is stored even though no pawn stands near it.
  EXPECT_EQ(game_from("4k3/8/8/8/8/8/8/4K3 w - e3 0 1").en_passant_square, sq("e3"));
}

// A digit run is read as one number, leading zeros included: '010' skips ten columns and the '0'
// in 'p0p14' skips none, putting pawns on a3 and b3. Rows count from the bottom, so the third FEN
// row of sixteen is row 13.
TEST(FromFen, DigitRunsOnWideBoards) {
  auto g10 = game_from<10, 8>("4k5/10/p9/10/10/10/10/4K5 w - - 0 1");
  EXPECT_EQ(g10.get_piece({0, 5}), (Piece{PieceType::Pawn, Color::Black}));
  auto g16 = game_from<16, 16>("4k11/16/8p7/010p5/16/16/16/16/16/16/16/16/16/p0p14/16/4K11 w - - 0 1");
  EXPECT_EQ(g16.get_piece({8, 13}), (Piece{PieceType::Pawn, Color::Black}));
  EXPECT_EQ(g16.get_piece({10, 12}), (Piece{PieceType::Pawn, Color::Black}));
  EXPECT_EQ(g16.get_piece({0, 2}), (Piece{PieceType::Pawn, Color::Black}));
  EXPECT_EQ(g16.get_piece({1, 2}), (Piece{PieceType::Pawn, Color::Black}));
  EXPECT_EQ(g16.piece_counts.get(PieceType::Pawn, Color::Black), 4);
}

TEST(Pieces, GetSetAndListKeepCountsInStep) {
  auto g = game_from(START_FEN);
  EXPECT_EQ(g.get_piece(sq("e1")), (Piece{PieceType::King, Color::White}));
  // A column or row of 8 is off the board and reads as empty.
  EXPECT_EQ(g.get_piece({8, 0}), std::nullopt);
  EXPECT_EQ(g.get_piece({0, 8}), std::nullopt);
  EXPECT_EQ(g.get_piece(sq("e4")), std::nullopt);

  const auto before = g.piece_counts;
  // Placing a piece off the board changes nothing, the counts included.
  g.set_piece({8, 0}, Piece{PieceType::Queen, Color::White});
  EXPECT_EQ(g.piece_counts, before);

  // Removing the king updates the counts but not white_king, which still names e1.
  g.set_piece(sq("e1"), std::nullopt);
  EXPECT_EQ(g.piece_counts.get(PieceType::King, Color::White), 0);
  EXPECT_EQ(g.white_king, sq("e1"));

  // Replacing a black pawn with a white queen lowers one count and raises another, and the counts
  // still equal a fresh count of the board.
  g.set_piece(sq("a7"), Piece{PieceType::Queen, Color::White});
  EXPECT_EQ(g.piece_counts.get(PieceType::Pawn, Color::Black), 7);
  EXPECT_EQ(g.piece_counts.get(PieceType::Queen, Color::White), 2);
  EXPECT_EQ(g.piece_counts, PieceCounts::from_board(g.board));

  auto start = game_from(START_FEN);
  // The list runs in increasing square index, row by row from a1, so the back row comes before the
  // pawns.
  auto white = start.pieces(Color::White);
  ASSERT_EQ(white.size(), 16u);
  EXPECT_EQ(white[0], (std::pair{sq("a1"), Piece{PieceType::Rook, Color::White}}));
  EXPECT_EQ(white[1], (std::pair{sq("b1"), Piece{PieceType::Knight, Color::White}}));
  EXPECT_EQ(white[7], (std::pair{sq("h1"), Piece{PieceType::Rook, Color::White}}));
  EXPECT_EQ(white[8], (std::pair{sq("a2"), Piece{PieceType::Pawn, Color::White}}));
  EXPECT_EQ(white[15], (std::pair{sq("h2"), Piece{PieceType::Pawn, Color::White}}));
}

TEST(Pieces, ABrokenBoardStopsTheListing) {
  auto g = game_from(START_FEN);
  // A colour bit with no type bit on e4 leaves the board inconsistent, and listing the pieces
  // throws Stop rather than returning a wrong list.
  g.board.white_pieces.set(Game<8, 8>::square_index(sq("e4")));
  try {
    (void)g.pieces(Color::White);
    FAIL() << "expected a stop";
  } catch (const Stop& s) {
    EXPECT_STREQ(s.message, "next: piece type must exist for color bitboard index");
  }
}

TEST(Clone, IsIndependentOfTheOriginal) {
  auto g = game_from(START_FEN);
  auto copy = g.clone();
  copy.set_piece(sq("e2"), std::nullopt);
  copy.history.push_back(MoveHistoryEntry{});
  EXPECT_EQ(g.get_piece(sq("e2")), (Piece{PieceType::Pawn, Color::White}));
  EXPECT_TRUE(g.history.empty());
}

// Runs board_hash on a fresh hasher and returns its digest.
uint64_t hash_of_board(const Game<8, 8>& g) {
  SipHasher13 h;
  g.board_hash(h);
  return h.finish();
}

TEST(BoardHash, FeedsEachBitboardWithItsWordCount) {
  auto white_to_move = game_from("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  auto black_to_move = game_from("4k3/8/8/8/8/8/8/4K3 b - - 5 9");
  // Side to move and both counters differ, yet the hashes match, since only the board is fed.
  EXPECT_EQ(hash_of_board(white_to_move), hash_of_board(black_to_move));
  SipHasher13 expected;
  // The board is fed as eight bitboards, six piece types then white then black, each as its
  // one-word length followed by the word; e1 is bit 4, e8 is bit 60, and the kings' board is the
  // sixth.
  for (int i = 0; i < 8; ++i) {
    expected.write_u64(1);
    uint64_t word = 0;
    if (i == 5) word = (1ULL << 4) | (1ULL << 60);  // kings
    if (i == 6) word = 1ULL << 4;                    // white
    if (i == 7) word = 1ULL << 60;                   // black
    expected.write_u64(word);
  }
  EXPECT_EQ(hash_of_board(white_to_move), expected.finish());
}

}  // namespace
}  // namespace vg
