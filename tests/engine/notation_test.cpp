// SAN written and read against positions, LAN read against the board, and inferred flags.
#include <gtest/gtest.h>

#include <string>

#include "encode.h"
#include "game/mod.h"
#include "stop.h"
#include "test_util.h"

namespace vg {
namespace {

using test::game_from;
using test::mv;
using test::same_state;
using test::sq;
using test::START_FEN;


// The legal move of the game between two squares (the first in list order, so with promotions
// the queen).
template <int W, int H>
Move legal(Game<W, H>& g, const char* from, const char* to) {
  for (const Move& m : g.legal_moves()) {
    if (m.src == sq(from) && m.dst == sq(to)) return m;
  }
  ADD_FAILURE() << "no legal move " << from << to;
  return Move{};
}

template <int W, int H>
std::string san_of(Game<W, H>& g, const Move& m) {
  const Game<W, H> before = g;
  std::string text = g.move_to_san(m);
  EXPECT_TRUE(same_state(g, before)) << text;
  return text;
}

template <int W, int H>
std::string san_error(Game<W, H>& g, const std::string& text) {
  const Game<W, H> before = g;
  auto r = g.move_from_san(text);
  EXPECT_TRUE(same_state(g, before)) << text;
  if (r) return "no error";
  return r.error();
}

struct SanCase {
  const char* fen;
  const char* from;
  const char* to;
  PieceType promotion;
  const char* san;
};

TEST(MoveToSan, WritesPiecesDisambiguationPromotionAndMarks) {
  const SanCase cases[] = {
      {START_FEN, "g1", "f3", PieceType::None, "Nf3"},
      {START_FEN, "e2", "e4", PieceType::None, "e4"},
      // Knights on b1 and f1 both reach d2: the file tells them apart.
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1", "d2", PieceType::None, "Nbd2"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "f1", "d2", PieceType::None, "Nfd2"},
      // Rooks on one file: the row tells them apart.
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1", "a3", PieceType::None, "R1a3"},
      {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5", "a3", PieceType::None, "R5a3"},
      // One queen shares the file, another the row: both are written.
      {"2k5/8/8/8/4Q2Q/8/K7/4Q3 w - - 0 1", "e4", "h1", PieceType::None, "Qe4h1"},
      {"2k5/8/8/8/4Q2Q/8/K7/4Q3 w - - 0 1", "h4", "h1", PieceType::None, "Qhh1"},
      // A knight pinned to its king is not confusable: only legal moves count.
      {"4k3/8/8/8/8/8/8/1N2KN1r w - - 0 1", "b1", "d2", PieceType::None, "Nd2"},
      {"4k3/8/8/8/8/8/8/rN2KN2 w - - 0 1", "f1", "d2", PieceType::None, "Nd2"},
      {"3r4/4Pk2/8/8/8/8/8/4K3 w - - 0 1", "e7", "d8", PieceType::Knight, "exd8=N+"},
      {"3r4/4Pk2/8/8/8/8/8/4K3 w - - 0 1", "e7", "d8", PieceType::Queen, "exd8=Q"},
      {"3r4/4Pk2/8/8/8/8/8/4K3 w - - 0 1", "e7", "e8", PieceType::Rook, "e8=R"},
      {"rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5", "d6", PieceType::None, "exd6"},
      {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1", "e1", "g1", PieceType::None, "O-O#"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", PieceType::None, "O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "c1", PieceType::None, "O-O-O"},
      // Mate and stalemate: the stalemating move has no mark.
      {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1", "a8", PieceType::None, "Ra8#"},
      {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", "g1", "g6", PieceType::None, "Qg6"},
      {"k7/8/8/8/8/8/8/4K2R w - - 0 1", "h1", "h8", PieceType::None, "Rh8+"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1", "e2", PieceType::None, "Ke2"},
  };
  for (const SanCase& c : cases) {
    auto g = game_from(c.fen);
    Move m{};
    bool found = false;
    for (const Move& l : g.legal_moves()) {
      if (l.src == sq(c.from) && l.dst == sq(c.to) && (c.promotion == PieceType::None || l.promotion == c.promotion)) {
        m = l;
        found = true;
        break;
      }
    }
    ASSERT_TRUE(found) << c.fen << " " << c.from << c.to;
    EXPECT_EQ(san_of(g, m), c.san) << c.fen;
    auto back = g.move_from_san(c.san);
    ASSERT_TRUE(back) << c.san << ": " << back.error();
    EXPECT_EQ(back.value(), m) << c.san;
  }
}

TEST(MoveToSan, TwoDigitRowsOnTallBoards) {
  auto g = game_from<8, 12>("4R3/8/8/8/4R3/8/8/8/8/8/8/k6K w - - 0 1");
  EXPECT_EQ(san_of(g, legal(g, "e12", "e10")), "R12e10");
  EXPECT_EQ(san_of(g, legal(g, "e8", "e10")), "R8e10");
  EXPECT_EQ(san_error(g, "R12e10"), "Invalid destination square: 10");
  auto single = game_from<8, 12>("8/8/8/8/4R3/8/8/8/8/8/8/k6K w - - 0 1");
  EXPECT_EQ(san_of(single, legal(single, "e8", "e10")), "Re10");
  EXPECT_EQ(san_error(single, "Re10"), "Invalid destination square: 10");
}

TEST(MoveToSan, MovesThePositionDoesNotBearOutLeaveTheGameAsItWas) {
  // A promotion on a knight (as five-letter LAN makes it): written as given; only pawns promote,
  // so the check is tested with the knight on f3, and the game is restored exactly.
  auto g = game_from("5k2/8/8/8/8/8/8/4K1N1 w - - 0 1");
  EXPECT_EQ(san_of(g, mv("g1", "f3", MoveFlag::PROMOTION, PieceType::Queen)), "Nf3=Q");
  // The knight on f3 checks e5 where a queen would not.
  auto knight_check = game_from("8/8/8/4k3/8/8/8/4K1N1 w - - 0 1");
  EXPECT_EQ(san_of(knight_check, mv("g1", "f3", MoveFlag::PROMOTION, PieceType::Queen)), "Nf3=Q+");
  // An en-passant flag on a knight and a castling flag on a rook would each clear or fill a
  // square that the move does not touch.
  auto h = game_from("4k3/8/8/3p4/8/8/8/R3K1N1 w - - 0 1");
  EXPECT_EQ(san_of(h, mv("g1", "e2", MoveFlag::EN_PASSANT)), "Ne2");
  EXPECT_EQ(san_of(h, mv("a1", "c1", MoveFlag::CASTLING)), "O-O");
  // The promotion is written whatever the flags say.
  EXPECT_EQ(san_of(h, mv("g1", "f3", 0, PieceType::Rook)), "Nf3=R");
}

template <int W, int H>
void expect_stop(Game<W, H>& g, const Move& m, const char* message) {
  const Game<W, H> before = g;
  try {
    (void)g.move_to_san(m);
    ADD_FAILURE() << "no stop for " << to_lan(m);
  } catch (const Stop& s) {
    EXPECT_STREQ(s.message, message);
  }
  EXPECT_TRUE(same_state(g, before));
}

TEST(MoveToSan, StopsBeforeChangingAnything) {
  auto g = game_from(START_FEN);
  g.make_move(legal(g, "e2", "e4"));
  expect_stop(g, mv("e2", "e3"), "No piece at source square for SAN conversion");
  expect_stop(g, Move{Position{8, 0}, sq("a3"), 0, PieceType::None}, "No piece at source square for SAN conversion");
  expect_stop(g, mv("e2", "g2", MoveFlag::CASTLING), "no piece at move source");
  // A move of a bigger board: its destination is not a square of this one.
  expect_stop(g, mv("g1", "g9"), "move destination off the board");
  expect_stop(g, mv("e1", "k1", MoveFlag::CASTLING), "move destination off the board");
}

struct SanRead {
  const char* fen;
  const char* san;
  const char* from;  // nullptr: the error below
  const char* to;
  const char* error;
};

TEST(MoveFromSan, ReadsHintsMarksAndReportsEachError) {
  const char* knights = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";
  const char* promo = "3r4/4Pk2/8/8/8/8/8/4K3 w - - 0 1";
  const char* castle = "4rkr1/4p1p1/8/8/8/8/8/4K2R w K - 0 1";
  const SanRead cases[] = {
      {START_FEN, "Nf3", "g1", "f3", nullptr},
      {START_FEN, "Ngf3", "g1", "f3", nullptr},
      {START_FEN, "N1f3", "g1", "f3", nullptr},
      {START_FEN, "Ng1f3", "g1", "f3", nullptr},
      {START_FEN, "Ng1-f3", "g1", "f3", nullptr},
      {START_FEN, "Nxf3", "g1", "f3", nullptr},
      {START_FEN, "Nf3+", "g1", "f3", nullptr},
      {START_FEN, "Nf3#+#", "g1", "f3", nullptr},
      {START_FEN, "e4", "e2", "e4", nullptr},
      {START_FEN, "ee4", "e2", "e4", nullptr},
      {START_FEN, "Nf3!", nullptr, nullptr, "Invalid destination square: 3!"},
      {START_FEN, "Nf3 ", nullptr, nullptr, "Invalid destination square: 3 "},
      {START_FEN, "", nullptr, nullptr, "Empty SAN string"},
      {START_FEN, "+#", nullptr, nullptr, "Empty SAN string"},
      {START_FEN, "O-O", nullptr, nullptr, "Kingside castling not available"},
      {START_FEN, "0-0-0+", nullptr, nullptr, "Queenside castling not available"},
      {START_FEN, "o-o", nullptr, nullptr, "Invalid destination square: -o"},
      {START_FEN, "O-0", nullptr, nullptr, "Invalid piece character: O"},
      {START_FEN, "Z4", nullptr, nullptr, "Invalid piece character: Z"},
      {START_FEN, "Pe4", nullptr, nullptr, "Invalid piece character: P"},
      {START_FEN, "N", nullptr, nullptr, "SAN too short to contain destination square"},
      {START_FEN, "e", nullptr, nullptr, "SAN too short to contain destination square"},
      {START_FEN, "Nf", nullptr, nullptr, "SAN too short to contain destination square"},
      {START_FEN, "=Q", nullptr, nullptr, "SAN too short to contain destination square"},
      {START_FEN, "N=Q", nullptr, nullptr, "SAN too short to contain destination square"},
      {START_FEN, "e4=q", nullptr, nullptr, "Invalid promotion piece: q"},
      {START_FEN, "E4", nullptr, nullptr, "Invalid piece character: E"},
      {START_FEN, "4e", nullptr, nullptr, "Invalid destination square: 4e"},
      {START_FEN, "Nh3x", nullptr, nullptr, "Invalid destination square: 3x"},
      {START_FEN, "e5", nullptr, nullptr, "No legal move matches SAN: e5"},
      {START_FEN, "Nf3=Q+", nullptr, nullptr, "No legal move matches SAN: Nf3=Q"},
      {START_FEN, "Nhf3", nullptr, nullptr, "No legal move matches SAN: Nhf3"},
      {START_FEN, "N0f3", nullptr, nullptr, "No legal move matches SAN: N0f3"},
      {START_FEN, "Bc4", nullptr, nullptr, "No legal move matches SAN: Bc4"},
      {START_FEN, "Nz9", nullptr, nullptr, "No legal move matches SAN: Nz9"},
      // Characters, not bytes: a non-ASCII character is quoted whole and counted once.
      {START_FEN, "N\xc3\xa9", nullptr, nullptr, "SAN too short to contain destination square"},
      {START_FEN, "N\xc3\xa9" "3", nullptr, nullptr, "Invalid destination square: \xc3\xa9" "3"},
      {START_FEN, "e4=\xc3\xa9", nullptr, nullptr, "Invalid promotion piece: \xc3\xa9"},
      {START_FEN, "N\xc3\xa9g1f3", "g1", "f3", nullptr},
      // Figurines and drops are refused instead of being read as the pawn or piece move.
      {START_FEN, "\xe2\x99\x98" "f3", nullptr, nullptr, "Invalid piece character: \xe2\x99\x98"},
      {START_FEN, "\xc3\xa9" "4+", nullptr, nullptr, "Invalid piece character: \xc3\xa9"},
      {START_FEN, "N@f3", nullptr, nullptr, "No legal move matches SAN: N@f3"},
      {START_FEN, "@e4+", nullptr, nullptr, "No legal move matches SAN: @e4"},
      {START_FEN, "P@e4", nullptr, nullptr, "No legal move matches SAN: P@e4"},
      {START_FEN, "e4@", nullptr, nullptr, "No legal move matches SAN: e4@"},
      {knights, "Nd2", nullptr, nullptr, "Ambiguous SAN: Nd2 matches 2 moves"},
      {knights, "Nd2+", nullptr, nullptr, "Ambiguous SAN: Nd2 matches 2 moves"},
      {knights, "Nbd2", "b1", "d2", nullptr},
      {knights, "N1d2", nullptr, nullptr, "Ambiguous SAN: N1d2 matches 2 moves"},
      {knights, "Nf1bd2", "b1", "d2", nullptr},  // a later file hint replaces an earlier one
      {promo, "exd8=N", "e7", "d8", nullptr},
      {promo, "ed8=N", "e7", "d8", nullptr},
      {promo, "exd8", nullptr, nullptr, "No legal move matches SAN: exd8"},
      {promo, "exd8=n", nullptr, nullptr, "Invalid promotion piece: n"},
      {promo, "exd8=K", nullptr, nullptr, "No legal move matches SAN: exd8=K"},
      {castle, "O-O", "e1", "g1", nullptr},
      {castle, "0-0#", "e1", "g1", nullptr},
      {castle, "O-O-O", nullptr, nullptr, "Queenside castling not available"},
      {"k7/8/8/8/8/8/8/R5K1 w - - 0 1", "Re1", "a1", "e1", nullptr},
      {"k7/8/8/8/8/8/8/R5K1 w - - 0 1", "Re0", "a1", "e1", nullptr},
  };
  for (const SanRead& c : cases) {
    auto g = game_from(c.fen);
    const Game<8, 8> before = g;
    auto r = g.move_from_san(c.san);
    EXPECT_TRUE(same_state(g, before)) << c.san;
    if (c.error) {
      EXPECT_FALSE(r) << c.san;
      if (!r) {
        EXPECT_EQ(r.error(), c.error) << c.san;
      }
      continue;
    }
    ASSERT_TRUE(r) << c.san << ": " << r.error();
    EXPECT_EQ(r.value().src, sq(c.from)) << c.san;
    EXPECT_EQ(r.value().dst, sq(c.to)) << c.san;
    // The move is the generated one, flags and promotion included.
    bool generated = false;
    for (const Move& m : g.legal_moves()) generated |= m == r.value();
    EXPECT_TRUE(generated) << c.san;
  }
}

struct LanCase {
  const char* fen;
  const char* lan;
  uint8_t flags;
  PieceType promotion;
  const char* error;
};

TEST(MoveFromLan, InfersFlagsFromTheBoard) {
  const char* ep = "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3";
  const char* no_ep = "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3";
  const LanCase cases[] = {
      {START_FEN, "e2e4", MoveFlag::DOUBLE_PUSH, PieceType::None, nullptr},
      {START_FEN, "e1g1", MoveFlag::CAPTURE | MoveFlag::CASTLING, PieceType::None, nullptr},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq - 0 1", "e1g1", MoveFlag::CASTLING, PieceType::None, nullptr},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w - - 0 1", "e1g1", MoveFlag::CASTLING, PieceType::None, nullptr},
      {START_FEN, "e7e8q", MoveFlag::PROMOTION | MoveFlag::CAPTURE, PieceType::Queen, nullptr},
      {START_FEN, "g1f3N", MoveFlag::PROMOTION, PieceType::Knight, nullptr},
      {START_FEN, "b1a3", 0, PieceType::None, nullptr},
      {START_FEN, "d1d7", MoveFlag::CAPTURE, PieceType::None, nullptr},
      {START_FEN, "e7e5", MoveFlag::DOUBLE_PUSH, PieceType::None, nullptr},  // Black's pawn, White to move
      {ep, "e5d6", MoveFlag::CAPTURE | MoveFlag::EN_PASSANT, PieceType::None, nullptr},
      {no_ep, "e5d6", 0, PieceType::None, nullptr},
      {ep, "c7c5", MoveFlag::DOUBLE_PUSH, PieceType::None, nullptr},
      {START_FEN, "a3a4", 0, PieceType::None, "No piece at source square"},
      {START_FEN, "e2", 0, PieceType::None, "Invalid LAN move"},
      {START_FEN, "e2e9", 0, PieceType::None, "Move positions out of bounds"},
      {START_FEN, "e2e4x", 0, PieceType::None, "Invalid promotion piece"},
  };
  for (const LanCase& c : cases) {
    auto g = game_from(c.fen);
    const Game<8, 8> before = g;
    auto r = g.move_from_lan(c.lan);
    EXPECT_TRUE(same_state(g, before)) << c.lan;
    if (c.error) {
      EXPECT_FALSE(r) << c.lan;
      if (!r) {
        EXPECT_EQ(r.error(), c.error) << c.lan;
      }
      continue;
    }
    ASSERT_TRUE(r) << c.lan << ": " << r.error();
    EXPECT_EQ(r.value().flags, c.flags) << c.lan;
    EXPECT_EQ(r.value().promotion, c.promotion) << c.lan;
    EXPECT_EQ(to_lan(r.value()).substr(0, 4), std::string(c.lan).substr(0, 4));
  }
}

TEST(InferMoveFlags, CastlingOntoTheRooksCornerIsNoCapture) {
  // On a 5-wide board the king on column 2 castles queenside onto a1, where its rook stands.
  auto g = game_from<5, 5>("rnkbr/ppppp/5/PPPPP/R1KBR w Qq - 0 1");
  Move castle{};
  for (const Move& m : g.legal_moves()) {
    if (m.has(MoveFlag::CASTLING)) castle = m;
  }
  ASSERT_EQ(castle, (Move{sq("c1"), sq("a1"), MoveFlag::CASTLING, PieceType::None}));
  auto lan = g.move_from_lan("c1a1");
  ASSERT_TRUE(lan);
  EXPECT_EQ(lan.value(), castle);
  EXPECT_EQ(g.decode_action(encode_action(castle, 5, 5).value()), castle);
  EXPECT_EQ(g.move_to_san(castle), "O-O-O");
  EXPECT_EQ(g.move_from_san("O-O-O").value(), castle);
  // The generator never castles kingside onto a corner: two columns onto an occupied square is a
  // capture as well, as on "4k3/8/8/8/8/8/8/5K1R w - - 0 1" with f1h1.
  EXPECT_EQ(g.infer_move_flags(2, 0, 4, 0, PieceType::King), MoveFlag::CAPTURE | MoveFlag::CASTLING);
  auto wide = game_from("4k3/8/8/8/8/8/8/5K1R w - - 0 1");
  EXPECT_EQ(wide.move_from_lan("f1h1").value().flags, MoveFlag::CAPTURE | MoveFlag::CASTLING);
  // Without the queenside right, or with Black to move, c1a1 is no generated castling either.
  auto no_right = game_from<5, 5>("rnkbr/ppppp/5/PPPPP/R1KBR w q - 0 1");
  EXPECT_EQ(no_right.infer_move_flags(2, 0, 0, 0, PieceType::King), MoveFlag::CAPTURE | MoveFlag::CASTLING);
  auto black = game_from<5, 5>("rnkbr/ppppp/5/PPPPP/R1KBR b Qq - 0 1");
  EXPECT_EQ(black.infer_move_flags(2, 0, 0, 0, PieceType::King), MoveFlag::CAPTURE | MoveFlag::CASTLING);
}

TEST(InferMoveFlags, KingTwoColumnsIsCastlingOnAnyRowAndAStoredSquareOffTheBoardIsNoEnPassant) {
  auto g = game_from("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(g.infer_move_flags(4, 0, 6, 3, PieceType::King), MoveFlag::CASTLING);
  EXPECT_EQ(g.infer_move_flags(4, 0, 2, 0, PieceType::King), MoveFlag::CASTLING);
  EXPECT_EQ(g.infer_move_flags(4, 0, 4, 7, PieceType::Rook), MoveFlag::CAPTURE);
  EXPECT_EQ(g.infer_move_flags(4, 0, 4, 9, PieceType::Rook), 0);  // off the board: nothing to capture
  EXPECT_EQ(g.infer_move_flags(4, 3, 4, 1, PieceType::Pawn), MoveFlag::DOUBLE_PUSH);
  auto off = game_from("4k3/8/8/8/8/8/8/4K3 w - a9 0 1");
  ASSERT_EQ(off.en_passant_square, (Position{0, 8}));
  EXPECT_EQ(off.infer_move_flags(1, 7, 0, 8, PieceType::Pawn), 0);
}

}  // namespace
}  // namespace vg
