// Input planes: the piece planes of the current and earlier positions, seen from the side to
// move, and the planes of one number each.
#include <gtest/gtest.h>

#include <vector>

#include "encode.h"
#include "game/mod.h"
#include "stop.h"
#include "test_util.h"

namespace vg {
namespace {

using test::game_from;
using test::same_state;
using test::sq;
using test::START_FEN;

// The squares where a plane holds 1.0; fails on any value other than 0.0 and 1.0.
std::vector<int> ones(const std::vector<float>& planes, int plane, int n) {
  // Planes lie one after another, n floats each, so square s of plane p sits at p*n + s. The
  // product is taken in size_t.
  std::vector<int> squares;
  for (int s = 0; s < n; ++s) {
    const float v = planes[static_cast<size_t>(plane) * n + s];
    if (v == 1.0f) squares.push_back(s);
    else if (v != 0.0f) ADD_FAILURE() << "plane " << plane << " square " << s << " holds " << v;
  }
  return squares;
}

// ASSERT stops this helper at the first square that differs, so a bad plane reports once.
void expect_filled(const std::vector<float>& planes, int plane, int n, float value) {
  for (int s = 0; s < n; ++s) {
    ASSERT_EQ(planes[static_cast<size_t>(plane) * n + s], value) << "plane " << plane << " square " << s;
  }
}

// Both ends are included: range(8, 15) is the eight squares of the second row on 8x8.
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int s = from; s <= to; ++s) v.push_back(s);
  return v;
}

template <int W, int H>
std::vector<float> planes_of(Game<W, H>& g) {
  // Checks that encoding leaves the game as it was and yields TOTAL_INPUT_PLANES planes of W*H
  // squares.
  const Game<W, H> before = g;
  std::vector<float> planes = g.encode_game_planes();
  EXPECT_TRUE(same_state(g, before));
  EXPECT_EQ(planes.size(), static_cast<size_t>(TOTAL_INPUT_PLANES) * W * H);
  return planes;
}

// Reads each move as SAN in the current position, so the list must be legal in order.
void play(Game<8, 8>& g, std::initializer_list<const char*> sans) {
  for (const char* san : sans) {
    auto m = g.move_from_san(san);
    ASSERT_TRUE(m) << san << ": " << m.error();
    g.make_move(m.value());
  }
}

// Squares are numbered row*8 + col with a1 = 0. Planes 0 to 5 hold the pawns, knights, bishops,
// rooks, queen and king of the side to move, and 6 to 11 the other side's.
TEST(EncodeGamePlanes, StandardStart) {
  auto g = game_from(START_FEN);
  const auto planes = planes_of(g);
  EXPECT_EQ(ones(planes, 0, 64), range(8, 15));
  EXPECT_EQ(ones(planes, 1, 64), (std::vector<int>{1, 6}));
  EXPECT_EQ(ones(planes, 4, 64), (std::vector<int>{3}));
  EXPECT_EQ(ones(planes, 5, 64), (std::vector<int>{4}));
  EXPECT_EQ(ones(planes, 6, 64), range(48, 55));
  EXPECT_EQ(ones(planes, 9, 64), (std::vector<int>{56, 63}));
  EXPECT_EQ(ones(planes, 11, 64), (std::vector<int>{60}));
  // With no earlier positions, every plane from 12 to 97 stays zero.
  for (int p = 12; p <= 97; ++p) expect_filled(planes, p, 64, 0.0f);
  // Plane 98 is 1 with White to move and 99 is the full-move number over 100. Planes 100 to 103
  // are the castling rights and 104 is the half-move clock over 50.
  expect_filled(planes, 98, 64, 1.0f);
  expect_filled(planes, 99, 64, 0.01f);
  for (int p = 100; p <= 103; ++p) expect_filled(planes, p, 64, 1.0f);
  expect_filled(planes, 104, 64, 0.0f);
}

TEST(EncodeGamePlanes, EarlierSlotsAreSeenFromTheSideToMoveNow) {
  auto g = game_from(START_FEN);
  play(g, {"e4"});
  const auto planes = planes_of(g);
  // With Black to move, plane 0 holds Black's pawns on their own squares: the side counted first
  // changes, the square numbering does not.
  EXPECT_EQ(ones(planes, 0, 64), range(48, 55));
  std::vector<int> white_pawns = range(8, 15);
  white_pawns.erase(white_pawns.begin() + 4);
  white_pawns.push_back(28);
  EXPECT_EQ(ones(planes, 6, 64), white_pawns);
  // Slot 1, planes 12 to 23, is the start position, still with Black counted first.
  EXPECT_EQ(ones(planes, 12, 64), range(48, 55));
  EXPECT_EQ(ones(planes, 18, 64), range(8, 15));
  EXPECT_EQ(ones(planes, 17, 64), (std::vector<int>{60}));
  EXPECT_EQ(ones(planes, 23, 64), (std::vector<int>{4}));
  for (int p = 24; p <= 97; ++p) expect_filled(planes, p, 64, 0.0f);
  expect_filled(planes, 98, 64, 0.0f);
  expect_filled(planes, 99, 64, 0.01f);
  expect_filled(planes, 100, 64, 1.0f);
  expect_filled(planes, 104, 64, 0.0f);
}

TEST(EncodeGamePlanes, RightsAreOrderedUsThenThem) {
  auto white = game_from("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 25 50");
  auto planes = planes_of(white);
  // Kq with White to move: planes 100 and 101 are White's kingside and queenside rights, 102 and
  // 103 Black's. Here 50/100 = 0.5 and 25/50 = 0.5.
  expect_filled(planes, 99, 64, 0.5f);
  expect_filled(planes, 100, 64, 1.0f);
  expect_filled(planes, 101, 64, 0.0f);
  expect_filled(planes, 102, 64, 0.0f);
  expect_filled(planes, 103, 64, 1.0f);
  expect_filled(planes, 104, 64, 0.5f);
  auto black = game_from("r3k2r/8/8/8/8/8/8/R3K2R b Kq - 3 7");
  planes = planes_of(black);
  // With Black to move the pairs swap: Black's queenside right lands on 101 and White's kingside
  // on 102; 7/100 = 0.07.
  expect_filled(planes, 98, 64, 0.0f);
  expect_filled(planes, 99, 64, 0.07f);
  expect_filled(planes, 100, 64, 0.0f);
  expect_filled(planes, 101, 64, 1.0f);
  expect_filled(planes, 102, 64, 1.0f);
  expect_filled(planes, 103, 64, 0.0f);
  expect_filled(planes, 104, 64, 3.0f / 50.0f);
  // Quotients are taken in 32-bit floats, also for counters beyond a float's exact integers.
  auto huge = game_from("4k3/8/8/8/8/8/8/4K3 w - - 4294967295 16777217");
  planes = planes_of(huge);
  expect_filled(planes, 99, 64, static_cast<float>(16777217u) / 100.0f);
  expect_filled(planes, 104, 64, static_cast<float>(4294967295u) / 50.0f);
}

TEST(EncodeGamePlanes, OnlyTheLastSevenMovesAreUsed) {
  auto g = game_from(START_FEN);
  play(g, {"Nf3", "Nf6", "Ng1", "Ng8", "Nc3", "Nc6", "Nb1", "Nb8", "e4"});
  const auto planes = planes_of(g);
  // Seven half-moves back is the position after 1. Nf3 Nf6 (Black, to move now, comes first).
  EXPECT_EQ(ones(planes, 7 * 12 + 1, 64), (std::vector<int>{45, 57}));
  // Plane 7*12 + 7 is the other side's knights in slot 7: b1 = 1 and f3 = 16 + 5 = 21.
  EXPECT_EQ(ones(planes, 7 * 12 + 7, 64), (std::vector<int>{1, 21}));
  // Slot 6 is after 2. Ng1.
  EXPECT_EQ(ones(planes, 6 * 12 + 7, 64), (std::vector<int>{1, 6}));
}

TEST(EncodeGamePlanes, WideBoardLayout) {
  auto g = game_from<10, 8>("4k5/10/10/10/10/10/P9/4K4R w - - 0 1");
  const auto planes = planes_of(g);
  // 8400 = 105 planes of 80 squares. A row is 10 squares wide, so j1 = 9, a2 = 10 and e8 = 7*10 +
  // 4 = 74.
  ASSERT_EQ(planes.size(), 8400u);
  EXPECT_EQ(ones(planes, 3, 80), (std::vector<int>{9}));
  EXPECT_EQ(ones(planes, 0, 80), (std::vector<int>{10}));
  EXPECT_EQ(ones(planes, 11, 80), (std::vector<int>{74}));
}

TEST(EncodeGamePlanes, AStopOnTheWayBackLeavesTheGameAsItWas) {
  auto g = game_from(START_FEN);
  play(g, {"e4", "e5", "Nf3"});
  // The pawn that history says stands on e4 is taken off the board: the walk back stops at the
  // third move, after two moves were already taken back.
  g.set_piece(sq("e4"), std::nullopt);
  const Game<8, 8> before = g;
  try {
    (void)g.encode_game_planes();
    ADD_FAILURE() << "no stop";
  } catch (const Stop& s) {
    EXPECT_STREQ(s.message, "no piece at move dst during unmake");
  }
  // The game must equal its state before the call, so the two moves taken back before the stop
  // have to be made again.
  EXPECT_TRUE(same_state(g, before));
}

TEST(FillChessPlanes, WritesOneSlotAndStopsOnAColourSquareWithoutAType) {
  auto g = game_from(START_FEN);
  std::vector<float> buffer(static_cast<size_t>(TOTAL_INPUT_PLANES) * 64, 0.0f);
  // Slot 3 starts at plane 36. With Black counted first, plane 36 gets Black's pawns and plane 42
  // White's, and slot 0 is left untouched.
  g.fill_chess_planes(buffer.data(), Color::Black, 3);
  EXPECT_EQ(ones(buffer, 36, 64), range(48, 55));
  EXPECT_EQ(ones(buffer, 42, 64), range(8, 15));
  EXPECT_EQ(ones(buffer, 0, 64), std::vector<int>{});
  // Square 20 (e3) is marked White with no piece type set, and fill_chess_planes must refuse it
  // with a Stop.
  g.board.white_pieces.set(20);
  try {
    g.fill_chess_planes(buffer.data(), Color::White, 0);
    ADD_FAILURE() << "no stop";
  } catch (const Stop& s) {
    EXPECT_STREQ(s.message, "next: piece type must exist for color bitboard index");
  }
}

}  // namespace
}  // namespace vg
