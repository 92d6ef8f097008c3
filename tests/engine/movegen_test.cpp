// Attacks, check and pin analysis, pseudo-legal and legal moves: the order of the lists and the
// positions where each rule shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace vg {
namespace {

using test::game_from;
using test::sq;
using test::START_FEN;

std::vector<std::string> lans(const MoveList& moves) {
  std::vector<std::string> out;
  for (const Move& m : moves) out.push_back(to_lan(m));
  return out;
}

using Lans = std::vector<std::string>;

template <int W, int H>
int idx(const char* text) {
  return Game<W, H>::square_index(sq(text));
}

int at(const char* text) { return idx<8, 8>(text); }

Bitboard<64> squares(std::initializer_list<const char*> names) {
  Bitboard<64> bb;
  for (const char* n : names) bb.set(at(n));
  return bb;
}

TEST(CheckPin, StartPosition) {
  auto g = game_from(START_FEN);
  auto info = g.compute_check_pin_info();
  EXPECT_EQ(info.checker_count, 0);
  EXPECT_EQ(info.check_mask, Bitboard<64>::all());
  EXPECT_TRUE(info.pinned.none());
  Bitboard<64> danger;
  for (int s = 40; s < 64; ++s) danger.set(s);
  danger.clear(56);
  danger.clear(63);
  EXPECT_EQ(info.king_danger, danger);
}

TEST(CheckPin, PinsNeedASliderOfTheLinesKind) {
  auto pinned = game_from("4r2k/8/8/8/8/8/4N3/4K3 w - - 0 1");
  auto info = pinned.compute_check_pin_info();
  EXPECT_EQ(info.pinned, squares({"e2"}));
  EXPECT_EQ(info.pin_rays[at("e2")], squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8"}));
  EXPECT_TRUE(game_from("4r2k/8/8/8/8/4N3/4N3/4K3 w - - 0 1").compute_check_pin_info().pinned.none());
  EXPECT_TRUE(game_from("4b2k/8/8/8/8/8/4N3/4K3 w - - 0 1").compute_check_pin_info().pinned.none());
  auto enemy_front = game_from("4r2k/8/8/8/8/8/4n3/4K3 w - - 0 1").compute_check_pin_info();
  EXPECT_EQ(enemy_front.checker_count, 0);
  EXPECT_TRUE(enemy_front.pinned.none());
}

TEST(CheckPin, DoubleCheckAndDangerBehindTheKing) {
  auto info = game_from("4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1").compute_check_pin_info();
  EXPECT_EQ(info.checker_count, 2);
  EXPECT_EQ(info.check_mask, squares({"e2", "e3", "e4", "e5", "e6", "e7", "e8", "d3"}));
  EXPECT_TRUE(game_from("4r2k/8/8/8/4K3/8/8/8 w - - 0 1").compute_check_pin_info().king_danger.test(at("e3")));
  EXPECT_TRUE(game_from("7k/8/8/8/1b6/8/3q4/4K3 w - - 0 1").compute_check_pin_info().king_danger.test(at("d2")));
  EXPECT_FALSE(game_from("7k/8/8/8/8/8/3q4/4K3 w - - 0 1").compute_check_pin_info().king_danger.test(at("d2")));
}

TEST(Attacks, PawnsBlockersAndKings) {
  auto g = game_from("7k/8/8/8/8/8/1P6/7K w - - 0 1");
  EXPECT_TRUE(g.is_square_attacked_on(at("a3"), Color::White, g.board.occupancy()));
  EXPECT_FALSE(g.is_square_attacked_on(at("b3"), Color::White, g.board.occupancy()));
  auto r = game_from("7k/8/8/8/8/8/8/r2N3K w - - 0 1");
  Bitboard<64> without_d1 = r.board.occupancy();
  without_d1.clear(at("d1"));
  EXPECT_TRUE(r.is_square_attacked_on(at("h1"), Color::Black, without_d1));
  EXPECT_FALSE(r.is_square_attacked_on(at("h1"), Color::Black, r.board.occupancy()));
  auto kings = game_from("8/8/8/8/8/8/3k4/4K3 w - - 0 1");
  EXPECT_TRUE(kings.is_square_attacked_on(at("e1"), Color::Black, kings.board.occupancy()));
  EXPECT_EQ(kings.compute_check_pin_info().checker_count, 0);
}

struct ListCase {
  const char* fen;
  Lans expected;
};

TEST(PseudoLegal, OrderAndPieceRules) {
  const ListCase cases[] = {
      {START_FEN, {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4",
                   "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}},
      // Promotions by push, then by captures left to right, four each.
      {"n1n4k/1P6/8/8/8/8/8/7K w - - 0 1",
       {"h1g1", "h1g2", "h1h2", "b7b8q", "b7b8n", "b7b8b", "b7b8r", "b7a8q", "b7a8n", "b7a8b", "b7a8r", "b7c8q",
        "b7c8n", "b7c8b", "b7c8r"}},
      {"7k/8/8/8/8/1n6/1P6/7K w - - 0 1", {"h1g1", "h1g2", "h1h2"}},
      {"7k/8/8/8/1n6/8/1P6/7K w - - 0 1", {"h1g1", "h1g2", "h1h2", "b2b3"}},
      {"7k/8/8/8/8/8/8/P6K w - - 0 1", {"a1a2", "h1g1", "h1g2", "h1h2"}},
      {"1P5k/8/8/8/8/8/8/7K w - - 0 1", {"h1g1", "h1g2", "h1h2"}},
      // En-passant square with no pawn behind it still gives the capture.
      {"7k/8/8/4P3/8/8/8/7K w - d6 0 1", {"h1g1", "h1g2", "h1h2", "e5e6", "e5d6"}},
      // A queen's moves in one ascending pass.
      {"7k/8/8/8/8/8/1Q6/7K w - - 0 1",
       {"h1g1", "h1g2", "h1h2", "b2a1", "b2b1", "b2c1", "b2a2", "b2c2", "b2d2", "b2e2", "b2f2", "b2g2", "b2h2",
        "b2a3", "b2b3", "b2c3", "b2b4", "b2d4", "b2b5", "b2e5", "b2b6", "b2f6", "b2b7", "b2g7", "b2b8", "b2h8"}},
  };
  for (const auto& c : cases) {
    auto g = game_from(c.fen);
    EXPECT_EQ(lans(g.pseudo_legal_moves()), c.expected) << c.fen;
  }
}

TEST(PseudoLegal, FlagsOfGeneratedMoves) {
  auto g = game_from("n1n4k/1P6/8/3pP3/8/8/4P3/7K w - d6 0 1");
  const std::pair<const char*, int> expected[] = {
      {"e2e4", MoveFlag::DOUBLE_PUSH},
      {"e5d6", MoveFlag::CAPTURE | MoveFlag::EN_PASSANT},
      {"b7a8n", MoveFlag::CAPTURE | MoveFlag::PROMOTION},
      {"b7b8q", MoveFlag::PROMOTION},
      {"e2e3", 0},
  };
  const MoveList moves_here = g.pseudo_legal_moves();
  for (const auto& [lan_text, flags] : expected) {
    const std::string lan = lan_text;  // a plain local: clang 14 cannot capture structured bindings
    auto found = std::find_if(moves_here.begin(), moves_here.end(), [&](const Move& m) { return to_lan(m) == lan; });
    ASSERT_NE(found, moves_here.end()) << lan;
    EXPECT_EQ(found->flags, flags) << lan;
  }
  auto black = game_from<8, 8>("7k/8/8/8/8/8/p6p/K7 b - - 0 1");
  auto moves = lans(black.pseudo_legal_moves());
  EXPECT_NE(std::find(moves.begin(), moves.end(), "h2h1q"), moves.end());
  EXPECT_EQ(std::find(moves.begin(), moves.end(), "a2a1q"), moves.end());  // blocked by the king
  auto black_start = game_from(std::string(START_FEN).replace(44, 1, "b"));
  auto bm = lans(black_start.pseudo_legal_moves());
  EXPECT_NE(std::find(bm.begin(), bm.end(), "e7e5"), bm.end());
}

struct CastleCase {
  const char* fen;
  bool castling_enabled;
  Lans castles;  // castling moves generated, in order
};

TEST(PseudoLegal, Castling) {
  const CastleCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, {"e1g1", "e1c1"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, {}},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, {"e1g1", "e1c1"}},
      {"4r2k/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, {}},                 // in check
      {"7k/8/8/8/8/8/8/R3K3 w K - 0 1", true, {"e1g1"}},                // the right stands for the rook
      {"7k/8/8/8/8/8/8/1N2K3 w Q - 0 1", true, {}},                    // b1 occupied
      {"3r3k/8/8/8/8/8/8/R3K3 w Q - 0 1", true, {}},                    // d1 attacked
      {"1r5k/8/8/8/8/8/8/R3K3 w Q - 0 1", true, {"e1c1"}},              // only b1 attacked
      {"7k/8/8/8/8/8/8/5K1R w K - 0 1", true, {}},                      // king on f1
      {"7k/8/8/8/R3K2R/8/8/8 w KQ - 0 1", true, {"e4g4", "e4c4"}},      // along its own row
  };
  for (const auto& c : cases) {
    auto g = game_from(c.fen, c.castling_enabled);
    Lans castles;
    for (const Move& m : g.pseudo_legal_moves()) {
      if (m.has(MoveFlag::CASTLING)) {
        castles.push_back(to_lan(m));
        EXPECT_EQ(m.flags, MoveFlag::CASTLING);
      }
    }
    EXPECT_EQ(castles, c.castles) << c.fen;
  }
  // The right alone stands for the rook: an empty h1 still castles when f1 and g1 are free.
  auto no_rook = game_from("7k/8/8/8/8/8/8/4K3 w K - 0 1");
  EXPECT_EQ(lans(no_rook.legal_moves()).back(), "e1g1");
  // A 5-wide board with the king on column 2 castles queenside only, onto the rook's corner.
  auto narrow = game_from<5, 5>("2k2/5/5/5/R1K1R w KQ - 0 1");
  Lans castles;
  for (const Move& m : narrow.pseudo_legal_moves()) {
    if (m.has(MoveFlag::CASTLING)) castles.push_back(to_lan(m));
  }
  EXPECT_EQ(castles, Lans{"c1a1"});
  // That corner must hold the mover's rook or nothing: the king never lands on another piece.
  const struct {
    const char* fen;
    Lans castles;
  } corners[] = {
      {"2k2/5/5/5/2K1R w Q - 0 1", {"c1a1"}},
      {"2k2/5/5/5/P1K1R w Q - 0 1", {}},
      {"2k2/5/5/5/N1K1R w Q - 0 1", {}},
      {"2k2/5/5/5/r1K1R w Q - 0 1", {}},
  };
  for (const auto& c : corners) {
    auto g = game_from<5, 5>(c.fen);
    Lans found;
    for (const Move& m : g.legal_moves()) {
      if (m.has(MoveFlag::CASTLING)) found.push_back(to_lan(m));
    }
    EXPECT_EQ(found, c.castles) << c.fen;
  }
}

TEST(LegalMoves, OrderKingFirstThenPieces) {
  auto g = game_from("r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  auto first = lans(g.legal_moves());
  first.resize(10);
  EXPECT_EQ(first, (Lans{"e1f1", "e1e2", "e1g1", "b1a3", "b1c3", "d1e2", "h1f1", "h1g1", "a2a3", "a2a4"}));
  EXPECT_EQ(lans(game_from(START_FEN).legal_moves()), lans(game_from(START_FEN).pseudo_legal_moves()));
}

TEST(LegalMoves, PinsChecksAndEnPassant) {
  const ListCase cases[] = {
      {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", {"e1d1", "e1f1", "e1d2", "e1f2", "e2e3", "e2e4", "e2e5", "e2e6", "e2e7"}},
      // A pinned knight has no move, not even onto the pinner.
      {"4k3/8/8/8/8/8/8/r2NK3 w - - 0 1", {"e1f1", "e1d2", "e1e2", "e1f2"}},
      {"4k3/8/8/8/8/8/4N3/r3K3 w - - 0 1", {"e1d2", "e1f2", "e2c1"}},
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", {"e1d1", "e1f1", "e1d2", "e1f2"}},
      // Single check: block or capture only.
      {"4k3/4r3/8/8/8/8/1N6/4K3 w - - 0 1", {"e1d1", "e1f1", "e1d2", "e1f2"}},
      {"4k3/8/8/8/8/8/3N4/r3K3 w - - 0 1", {"e1e2", "e1f2", "d2b1"}},
      {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", {"a5a4", "a5a6", "a5b6", "b5b6"}},
      {"8/8/8/3pP3/4K3/8/8/7k w - d6 0 1", {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5", "e5d6"}},
      // Double check: only the king moves.
      {"4k3/4r3/8/8/8/3n4/3P4/4K3 w - - 0 1", {"e1d1", "e1f1"}},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}},
  };
  for (const auto& c : cases) {
    auto g = game_from(c.fen);
    const auto before = g;
    EXPECT_EQ(lans(g.legal_moves()), c.expected) << c.fen;
    EXPECT_EQ(g.has_any_legal_move(), !c.expected.empty()) << c.fen;
    EXPECT_TRUE(test::same_state(g, before)) << c.fen;
  }
}

TEST(LegalMoves, TrialsLeaveEmptyCornersAndVictimSquaresEmpty) {
  auto ep = game_from("4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1");
  const auto before = ep;
  auto moves = lans(ep.legal_moves());
  EXPECT_NE(std::find(moves.begin(), moves.end(), "e5d6"), moves.end());
  EXPECT_TRUE(test::same_state(ep, before));
  auto castle = game_from("4k3/8/8/8/8/8/8/4K3 w K - 0 1");
  const auto castle_before = castle;
  EXPECT_TRUE(castle.is_legal_move(Move{sq("e1"), sq("g1"), 0, PieceType::None}));
  EXPECT_TRUE(test::same_state(castle, castle_before));
  EXPECT_EQ(castle.get_piece(sq("h1")), std::nullopt);
}

TEST(LegalMoves, IsLegalMoveLooksOnlyAtTheSquares) {
  auto g = game_from("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const PieceType none = PieceType::None;
  EXPECT_TRUE(g.is_legal_move(Move{sq("e1"), sq("g1"), 0, none}));
  EXPECT_TRUE(g.is_legal_move(Move{sq("b7"), sq("b8"), 0, none}));
  EXPECT_TRUE(g.is_legal_move(Move{sq("b7"), sq("a8"), 0x20, PieceType::King}));
  EXPECT_FALSE(g.is_legal_move(Move{sq("e8"), sq("f8"), 0, none}));  // Black's piece
  EXPECT_FALSE(g.is_legal_move(Move{sq("e4"), sq("e5"), 0, none}));  // empty
  EXPECT_FALSE(g.is_legal_move(Move{{8, 0}, sq("e5"), 0, none}));    // off the board
  EXPECT_FALSE(g.is_legal_move(Move{sq("a1"), sq("b2"), 0, none}));  // not a rook move
}

TEST(LegalMoves, ForPosition) {
  auto g = game_from(START_FEN);
  EXPECT_EQ(lans(g.legal_moves_for_position(1, 0)), (Lans{"b1a3", "b1c3"}));
  EXPECT_EQ(lans(g.legal_moves_for_position(4, 1)), (Lans{"e2e3", "e2e4"}));
  EXPECT_TRUE(g.legal_moves_for_position(4, 6).empty());
  EXPECT_TRUE(g.legal_moves_for_position(8, 0).empty());
  EXPECT_TRUE(g.legal_moves_for_position(4, 3).empty());
}

// FENs that no game reaches must not crash or read off the board.
TEST(LegalMoves, PositionsNoGameReaches) {
  // Off-board en-passant squares name no square: no capture is listed, nothing is read.
  for (const char* fen : {"4k3/8/8/8/8/8/P7/4K3 w - a9 0 1", "4k3/8/8/8/8/8/7P/4K3 w - z3 0 1",
                          "4k3/8/8/8/8/8/7P/4K3 w - i3 0 1", "4k3/8/8/8/8/8/7P/4K3 w - a255 0 1"}) {
    auto g = game_from(fen);
    for (const Move& m : g.legal_moves()) EXPECT_FALSE(m.has(MoveFlag::EN_PASSANT)) << fen;
    for (const Move& m : g.pseudo_legal_moves()) EXPECT_FALSE(m.has(MoveFlag::EN_PASSANT)) << fen;
  }
  // On 10x8, column 8 of row 2 is i3; column 10 would name a square of the next row.
  auto wide = game_from<10, 8>("4k5/10/10/10/10/10/9P/4K5 w - k2 0 1");
  for (const Move& m : wide.pseudo_legal_moves()) EXPECT_FALSE(m.has(MoveFlag::EN_PASSANT));
  // A second king of the side to move is never moved by the walk and does not crash it.
  auto two_kings = game_from("4k3/8/8/8/8/8/8/K3K3 w - - 0 1");
  const auto before = two_kings;
  for (const Move& m : two_kings.legal_moves()) EXPECT_EQ(m.src, sq("a1"));
  EXPECT_TRUE(test::same_state(two_kings, before));
  // Pawns on their last rows, rights without rooks: the walk still runs and restores the game.
  auto odd = game_from("P3k2P/8/8/8/8/8/8/p3K2p w KQkq - 0 1");
  const auto odd_before = odd;
  (void)odd.legal_moves();
  (void)odd.outcome();
  EXPECT_TRUE(test::same_state(odd, odd_before));
}

}  // namespace
}  // namespace vg
