// Whatever move a caller builds and whatever action index an agent picks, on every board size:
// make either refuses and changes nothing, or the game stays readable and unmake restores every
// field. The checked make plays only what the legal moves would.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encode.h"
#include "stop.h"
#include "test_util.h"

namespace vg {
namespace {

// A position no game need reach: pieces scattered at random density, a king of each colour (now
// and then a second one), random castling rights and a random en-passant square, so that rooks
// are missing from their corners, victims from behind en-passant squares, and pawns stand on the
// last rows.
template <int W, int H>
std::string scattered_fen(std::mt19937& rng) {
  constexpr int N = W * H;
  std::string cells(N, '.');
  const auto density = 5 + rng() % 50;
  for (char& c : cells) {
    if (rng() % 100 < density) c = "PNBRQpnbrq"[rng() % 10];
  }
  const auto white_king = rng() % N, black_king = (white_king + 1 + rng() % (N - 1)) % N;
  if (rng() % 8 == 0) cells[rng() % N] = rng() % 2 ? 'K' : 'k';
  cells[white_king] = 'K';
  cells[black_king] = 'k';
  std::string fen;
  for (int row = H - 1; row >= 0; --row) {
    int empty = 0;
    for (int col = 0; col < W; ++col) {
      const char c = cells[row * W + col];
      if (c == '.') {
        ++empty;
        continue;
      }
      if (empty) fen += std::to_string(empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += std::to_string(empty);
    if (row) fen += '/';
  }
  fen += rng() % 2 ? " w " : " b ";
  std::string rights;
  for (char r : {'K', 'Q', 'k', 'q'}) {
    if (rng() % 2) rights += r;
  }
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  if (rng() % 2) {
    const Position ep{static_cast<uint8_t>(rng() % W), static_cast<uint8_t>(rng() % H)};
    fen += square_text(ep);
  } else {
    fen += '-';
  }
  return fen + " 0 1";
}

// The bitboards describe one piece per occupied square, the counts match them, and every reading
// operation answers.
template <int W, int H>
::testing::AssertionResult readable(Game<W, H>& g) {
  using BB = Bitboard<W * H>;
  const Board<W, H>& b = g.board;
  if ((b.white_pieces & b.black_pieces).any()) return ::testing::AssertionFailure() << "a square of both colours";
  BB typed{};
  for (int t = 0; t < PIECE_TYPE_COUNT; ++t) {
    if ((typed & b.by_type[t]).any()) return ::testing::AssertionFailure() << "a square of two types";
    typed |= b.by_type[t];
  }
  if (!(typed == b.occupancy())) return ::testing::AssertionFailure() << "type and colour boards disagree";
  if (!(g.piece_counts == PieceCounts::from_board(b))) return ::testing::AssertionFailure() << "counts out of step";
  try {
    const size_t listed = g.pieces(Color::White).size() + g.pieces(Color::Black).size();
    if (listed != static_cast<size_t>(b.occupancy().count())) return ::testing::AssertionFailure() << "pieces() lost one";
    g.to_fen();
    g.encode_game_planes();
    const MoveList legal = g.legal_moves();
    if (g.count_legal_moves() != legal.size()) return ::testing::AssertionFailure() << "move count differs";
    for (size_t i = 0; i < legal.size() && i < 3; ++i) g.move_to_san(legal[i]);
    g.outcome();
  } catch (const Stop& s) {
    return ::testing::AssertionFailure() << "stop: " << s.message;
  }
  return ::testing::AssertionSuccess();
}

// Made or refused; if made, readable in between and restored exactly by unmake.
template <int W, int H, class Make>
void check_make_unmake(Game<W, H>& g, Make&& make, const std::string& what) {
  const Game<W, H> before = g;
  bool made = false;
  try {
    made = make();
  } catch (const Stop&) {
    made = false;
  }
  if (!made) {
    ASSERT_TRUE(test::same_state(g, before)) << what << " refused but changed " << before.to_string();
    return;
  }
  EXPECT_TRUE(readable(g)) << what << " on " << Game<W, H>(before).to_fen();
  ASSERT_TRUE(g.unmake_move());
  ASSERT_TRUE(test::same_state(g, before)) << what << " not undone on " << Game<W, H>(before).to_fen();
}

// The checked make's result is that of some legal move between the same squares.
template <int W, int H>
void check_checked_make(Game<W, H>& g, const Move& m) {
  Game<W, H> made = g;
  if (!made.make_move(m)) {
    ASSERT_TRUE(test::same_state(made, g)) << "refused make_move changed the game";
    return;
  }
  bool matched = false;
  for (const Move& legal : g.legal_moves()) {
    if (legal.src != m.src || legal.dst != m.dst) continue;
    Game<W, H> expected = g;
    expected.make_move_unchecked(legal);
    matched |= bool(test::same_state(expected, made));
  }
  ASSERT_TRUE(matched) << "make_move(" << to_lan(m) << ") on " << g.to_fen() << " made no legal move";
}

Move random_move(std::mt19937& rng, int w, int h, const std::vector<int>& occupied) {
  auto square = [&](int sq) { return Position{static_cast<uint8_t>(sq % w), static_cast<uint8_t>(sq / w)}; };
  auto anywhere = [&] {
    // Now and then a square just off the board.
    return Position{static_cast<uint8_t>(rng() % (w + 2)), static_cast<uint8_t>(rng() % (h + 1))};
  };
  const Position src = rng() % 8 && !occupied.empty() ? square(occupied[rng() % occupied.size()]) : anywhere();
  const Position dst = rng() % 10 ? square(static_cast<int>(rng() % (w * h))) : anywhere();
  return Move{src, dst, static_cast<uint8_t>(rng() & 0x3F), static_cast<PieceType>(rng() % 7)};
}

template <int W, int H>
void check_position(Game<W, H>& g, std::mt19937& rng) {
  ASSERT_TRUE(readable(g)) << g.to_fen();
  std::vector<int> occupied;
  for (int sq : g.board.occupancy()) occupied.push_back(sq);
  for (int i = 0; i < 25; ++i) {
    const Move m = random_move(rng, W, H, occupied);
    check_make_unmake(g, [&] { g.make_move_unchecked(m); return true; }, "make_move_unchecked(" + to_lan(m) + ")");
    check_checked_make(g, m);
  }
  for (int i = 0; i < 15; ++i) {
    const uint64_t action = rng() % total_actions(W, H);
    check_make_unmake(g, [&] { return g.apply_action(action); }, "apply_action(" + std::to_string(action) + ")");
  }
  // Every legal move, named by its squares and promotion only, is made by the checked make. (In
  // a position with the kings side by side the walk, which takes no king for a checker, and the
  // trial on the board disagree; the checked make follows the trial.)
  for (const Move& legal : g.legal_moves()) {
    const Move named{legal.src, legal.dst, 0, legal.promotion};
    if (!g.is_legal_move(named)) continue;
    Game<W, H> copy = g;
    ASSERT_TRUE(copy.make_move(named)) << to_lan(legal) << " refused on " << g.to_fen();
    check_checked_make(g, named);
  }
}

TEST(HandMadeMoves, EveryMadeMoveIsReadableAndUndoneExactly) {
  std::mt19937 rng(20261212);
  for_each_board_size([&]<int W, int H>() {
    SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
    for (int i = 0; i < 2; ++i) {
      const std::string fen = scattered_fen<W, H>(rng);
      auto parsed = Game<W, H>::from_fen(fen, true);
      ASSERT_TRUE(parsed) << fen << ": " << parsed.error();
      check_position(parsed.value(), rng);
    }
    auto g = test::game_from<W, H>(test::random_start_fen<W, H>(rng));
    for (int ply = 0; ply < 30; ++ply) {
      const MoveList legal = g.legal_moves();
      if (legal.empty()) break;
      g.make_move_unchecked(legal[rng() % legal.size()]);
      if (ply % 10 == 3) check_position(g, rng);
    }
  });
}

// The rows of the table that showed the faults: a rook landing on its own knight, and a pawn of
// the side not to move promoting on its own back row.
TEST(HandMadeMoves, ActionsOfTheFaultTable) {
  auto narrow = test::game_from<5, 5>("rqknr/ppppp/5/PPPPP/RQKNR w KQkq - 0 1");
  check_make_unmake(narrow, [&] { return narrow.apply_action(227); }, "apply_action(227)");
  auto g = test::game_from("3rk1nr/1p3ppp/p1pP4/2b1p2b/nqQ4P/1P1P3N/P2BPPP1/1R2KB1R w k - 7 19");
  check_make_unmake(g, [&] { return g.apply_action(4023); }, "apply_action(4023)");
}

}  // namespace
}  // namespace vg
