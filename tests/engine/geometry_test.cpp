// Bitboards, the constant tables of every board size, sliding attacks and the board itself.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board.h"
#include "game/mod.h"
#include "test_util.h"

namespace vg {
namespace {

using test::sq;

// Turns each set bit into its square name, so that a table entry can be compared with a readable
// set.
template <int W, int H>
std::set<std::string> squares_of(const Bitboard<W * H>& bb) {
  std::set<std::string> out;
  for (int s : bb) out.insert(square_text(position_of<W>(s)));
  return out;
}

// Square index row by row: on 8x8, e4 is column 4 and row 3, giving 3 * 8 + 4 = 28.
template <int W, int H>
int index_of(const char* text) {
  Position p = sq(text);
  return p.row * W + p.col;
}

using Set = std::set<std::string>;

int at8(const char* text) { return index_of<8, 8>(text); }

TEST(Bitboard, OperationsStayWithinTheBoardAcrossWords) {
  using BB = Bitboard<100>;  // two words, 36 bits of the second used
  BB a = BB::square(3) | BB::square(63) | BB::square(64) | BB::square(99);
  EXPECT_EQ(a.count(), 4);
  EXPECT_EQ(a.lowest(), 3);
  EXPECT_EQ(a.highest(), 99);
  // The complement counts only the 100 squares of the board; the 28 unused bits of the second word
  // stay clear.
  EXPECT_EQ((~a).count(), 96);
  EXPECT_EQ((~BB{}).count(), 100);
  EXPECT_EQ((~BB{}).words[1], (1ULL << 36) - 1);
  // Shifts carry bits across the word boundary (63 up to 64) and drop those that leave 0..99.
  BB up = a.shifted_up(1);
  EXPECT_EQ(up, BB::square(4) | BB::square(64) | BB::square(65));  // 99 + 1 falls off
  BB down = a.shifted_down(4);
  EXPECT_EQ(down, BB::square(59) | BB::square(60) | BB::square(95));  // 3 - 4 falls off
  // Up by 70 keeps only 3, as 73; down by 64 keeps 64 and 99, as 0 and 35.
  EXPECT_EQ(a.shifted_up(70), BB::square(73));
  EXPECT_EQ(a.shifted_down(64), BB::square(0) | BB::square(35));
  EXPECT_EQ(a - BB::square(63), BB::square(3) | BB::square(64) | BB::square(99));
  int walked[4], n = 0;
  // Iteration runs in ascending index order across both words.
  for (int s : a) walked[n++] = s;
  EXPECT_EQ(n, 4);
  EXPECT_EQ(walked[0], 3);
  EXPECT_EQ(walked[1], 63);
  EXPECT_EQ(walked[2], 64);
  EXPECT_EQ(walked[3], 99);
  BB b = a;
  // pop_lowest returns the lowest square and clears it.
  EXPECT_EQ(b.pop_lowest(), 3);
  EXPECT_EQ(b.lowest(), 63);
}

TEST(Bitboard, FullBoardOf256SquaresUsesEveryBit) {
  using BB = Bitboard<256>;
  EXPECT_EQ(BB::all().count(), 256);
  // With 256 squares there are no spare bits: square 255 is the top bit of the fourth word, and
  // shifting it up loses it.
  EXPECT_EQ(BB::square(255).words[3], 1ULL << 63);
  EXPECT_EQ(BB::square(255).shifted_up(1), BB{});
}

TEST(Geometry, EightByEightTables) {
  const auto& g = GEOMETRY<8, 8>;
  EXPECT_EQ((squares_of<8, 8>(g.king_attacks[at8("a1")])), (Set{"b1", "a2", "b2"}));
  EXPECT_EQ((squares_of<8, 8>(g.knight_attacks[at8("a1")])), (Set{"c2", "b3"}));
  EXPECT_EQ((squares_of<8, 8>(g.knight_attacks[at8("h8")])), (Set{"g6", "f7"}));
  // Index 0 of pawn_attacks points up the rows and index 1 down, so a white pawn on the last row
  // and a black pawn on the first attack nothing.
  EXPECT_TRUE(g.pawn_attacks[0][at8("a8")].none());
  EXPECT_TRUE(g.pawn_attacks[1][at8("h1")].none());
  EXPECT_EQ((squares_of<8, 8>(g.pawn_attacks[0][at8("a1")])), (Set{"b2"}));
  EXPECT_EQ((squares_of<8, 8>(g.pawn_attacks[1][at8("e5")])), (Set{"d4", "f4"}));
  EXPECT_EQ(g.all_squares.count(), 64);
  // Six files of eight squares remain once the a- and b-files are taken away.
  EXPECT_EQ(g.not_first_two_files.count(), 48);
  EXPECT_FALSE(g.not_last_file.test(at8("h4")));
}

TEST(Geometry, TenByEightRaysDoNotWrap) {
  const auto& g = GEOMETRY<10, 8>;
  // On a board 10 wide, index 9 is j1 in the last column and index 10 starts the second row, so an
  // eastward step from j1 must not carry onto a2.
  EXPECT_EQ((Game<10, 8>::square_index({9, 0})), 9);
  EXPECT_EQ((Game<10, 8>::square_index({0, 1})), 10);
  EXPECT_TRUE(g.rays[East][9].none());
  Bitboard<80> north;
  for (int r = 1; r < 8; ++r) north.set(r * 10 + 9);
  EXPECT_EQ(g.rays[North][9], north);
  EXPECT_EQ(g.knight_attacks[9].count(), 2);
}

TEST(Geometry, SixteenBySixteenCornerToCorner) {
  const auto& g = GEOMETRY<16, 16>;
  Bitboard<256> diagonal;
  for (int i = 1; i < 16; ++i) diagonal.set(i * 16 + i);
  EXPECT_EQ(g.rays[NorthEast][0], diagonal);
  EXPECT_TRUE(g.rays[NorthEast][255].none());
  EXPECT_EQ(g.rays[SouthWest][255].count(), 15);
  EXPECT_TRUE(g.rays[SouthWest][255].test(0));
}

TEST(Geometry, FiveByFiveKnightInTheMiddleReachesEightSquares) {
  const auto& g = GEOMETRY<5, 5>;
  // Index 12 is c3, the centre of 5x5: eight knight and eight king squares, and two squares to the
  // north.
  EXPECT_EQ(g.knight_attacks[12].count(), 8);
  EXPECT_EQ(g.king_attacks[12].count(), 8);
  EXPECT_EQ(g.rays[North][12].count(), 2);
}

// Every table entry, on every size, against the definition computed square by square: a square
// is reached exactly when the step from (col, row) lands on the board. A wrap from one edge to
// the other would add a square that the coordinates say is off the board.
TEST(Geometry, NoTableWrapsOnAnySize) {
  // Counting the sizes proves the callback ran for each tested size rather than for none.
  int sizes = 0;
  test::for_each_tested_size([&]<int W, int H>() {
    ++sizes;
    const auto& g = GEOMETRY<W, H>;
    for (int s = 0; s < W * H; ++s) {
      const int col = s % W, row = s / W;
      auto check = [&](const Bitboard<W * H>& bb, auto&& reached, const char* table) {
        for (int t = 0; t < W * H; ++t) {
          // Column and row offsets of target t from square s; a table wraps exactly when it sets a
          // bit whose offsets break the rule of that table.
          const int dc = t % W - col, dr = t / W - row;
          ASSERT_EQ(bb.test(t), reached(dc, dr)) << W << "x" << H << " " << table << " from " << s << " to " << t;
        }
      };
      check(g.king_attacks[s], [](int dc, int dr) { return (dc || dr) && std::abs(dc) <= 1 && std::abs(dr) <= 1; }, "king");
      // |dc * dr| == 2 holds only for offsets of one and two in either order.
      check(g.knight_attacks[s], [](int dc, int dr) { return std::abs(dc * dr) == 2; }, "knight");
      check(g.pawn_attacks[0][s], [](int dc, int dr) { return std::abs(dc) == 1 && dr == 1; }, "white pawn");
      check(g.pawn_attacks[1][s], [](int dc, int dr) { return std::abs(dc) == 1 && dr == -1; }, "black pawn");
      for (int d = 0; d < 8; ++d) {
        check(g.rays[d][s], [&](int dc, int dr) {
          const int sc = DIRECTION_COL_STEP[d], sr = DIRECTION_ROW_STEP[d];
          // k is the number of steps, taken from whichever step is non-zero, and the target lies
          // on the ray only when both offsets equal k times the step with k positive: North-East
          // with offsets (3, 3) gives k = 3, while (3, 2) fails.
          const int k = sc ? dc / sc : dr / sr;
          return k > 0 && dc == k * sc && dr == k * sr;
        }, "ray");
      }
    }
  });
  EXPECT_EQ(sizes, test::TESTED_SIZE_COUNT);
}

TEST(SlidingAttacks, StopAtTheFirstBlockerWhateverItsColour) {
  // The blocker's square is included and nothing beyond it, since the occupancy carries no colour.
  auto rook = orthogonal_attacks<8, 8>(at8("a1"), Bitboard<64>::square(at8("a4")) |
                                                                  Bitboard<64>::square(at8("c1")));
  EXPECT_EQ((squares_of<8, 8>(rook)), (Set{"a2", "a3", "a4", "b1", "c1"}));
  // An empty board from a1 gives seven squares up and seven along.
  EXPECT_EQ((orthogonal_attacks<8, 8>(0, Bitboard<64>{}).count()), 14);
  auto bishop = diagonal_attacks<8, 8>(at8("c1"), Bitboard<64>::square(at8("e3")));
  EXPECT_EQ((squares_of<8, 8>(bishop)), (Set{"b2", "a3", "d2", "e3"}));
  // Across words: a rook on a16 of 16x16 looking down a file crowded near the bottom.
  Bitboard<256> occ = Bitboard<256>::square(16 * 3) | Bitboard<256>::square(16 * 1);
  // The rook on a16 (index 240) reaches down over twelve squares to a4 (index 48), stopping before
  // a3, and fifteen along its row; the blocker on a2 lies past a4 and is never reached.
  auto down = orthogonal_attacks<16, 16>(16 * 15, occ);
  EXPECT_EQ(down.count(), 12 + 15);
  EXPECT_TRUE(down.test(16 * 3));
  EXPECT_FALSE(down.test(16 * 2));
}

TEST(Game, SetPieceReplacesEmptiesAndIgnoresSquaresOffTheBoard) {
  auto g = test::game_from("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  const auto empty = g;
  g.set_piece(sq("e4"), Piece{PieceType::Knight, Color::White});
  g.set_piece(sq("e4"), Piece{PieceType::Rook, Color::Black});
  // A second set_piece on the same square replaces the knight rather than stacking on it, and the
  // king remains the only white piece.
  EXPECT_EQ(g.board.piece_at(at8("e4")), (Piece{PieceType::Rook, Color::Black}));
  EXPECT_TRUE(g.board.knights().none());
  EXPECT_EQ(g.board.white_pieces.count(), 1);
  EXPECT_EQ(g.piece_counts, PieceCounts::from_board(g.board));
  const auto before = g;
  // Off-board squares and the clearing of an empty square change nothing.
  g.set_piece(Position{8, 0}, Piece{PieceType::Queen, Color::White});
  g.set_piece(Position{0, 8}, Piece{PieceType::Queen, Color::White});
  g.set_piece(sq("a1"), std::nullopt);
  EXPECT_TRUE(test::same_state(g, before));
  g.set_piece(sq("e4"), std::nullopt);
  // Clearing e4 brings back the exact state from before either piece was placed.
  EXPECT_TRUE(test::same_state(g, empty));
}

TEST(Board, PieceTypeByMaskReadsOnlySingleBits) {
  // The table maps a mask of type bits to a type only when exactly one bit is set; masks 3 and 63
  // read as None.
  EXPECT_EQ(PIECE_TYPE_BY_MASK[0], PieceType::None);
  EXPECT_EQ(PIECE_TYPE_BY_MASK[1], PieceType::Pawn);
  EXPECT_EQ(PIECE_TYPE_BY_MASK[16], PieceType::Queen);
  EXPECT_EQ(PIECE_TYPE_BY_MASK[32], PieceType::King);
  EXPECT_EQ(PIECE_TYPE_BY_MASK[3], PieceType::None);
  EXPECT_EQ(PIECE_TYPE_BY_MASK[63], PieceType::None);
  Board<8, 8> board{};
  // Two type bits on one square make piece_at answer empty rather than pick one of them.
  board.by_type[0].set(10);
  board.by_type[3].set(10);
  board.white_pieces.set(10);
  EXPECT_EQ(board.piece_at(10), std::nullopt);
}

TEST(Board, FindKingTakesTheLowestSquare) {
  Board<8, 8> board{};
  // An empty board has no king; with white kings on c1 and f1 the lower index wins, and the game's
  // cached white_king agrees.
  EXPECT_EQ(find_king(board, Color::White), std::nullopt);
  const auto g = test::game_from("8/8/8/8/8/8/8/k1K2K2 w - - 0 1");
  EXPECT_EQ(find_king(g.board, Color::White), sq("c1"));
  EXPECT_EQ(find_king(g.board, Color::Black), sq("a1"));
  EXPECT_EQ(g.white_king, sq("c1"));
}

}  // namespace
}  // namespace vg
