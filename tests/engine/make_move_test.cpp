// Making and taking back moves: every field the move touches, and the moves that do not fit.
#include <gtest/gtest.h>

#include "stop.h"
#include "test_util.h"

namespace vg {
namespace {

using test::game_from;
using test::mv;
using test::same_state;
using test::sq;
using test::START_FEN;

// Shorthand for the promotion field of moves that promote to nothing; the Move literals below pass
// it as their fourth member.
constexpr PieceType NONE = PieceType::None;


// Runs the action and returns the message of the Stop it throws, or an empty string when it
// returns without throwing; exceptions of other types are not caught here and reach the test
// framework.
std::string stop_message(auto&& action) {
  try {
    action();
  } catch (const Stop& s) {
    return s.message;
  }
  return "";
}

// Walks three plies from the start. Each double push records the square the pawn passed over
// (e2-e4 gives e3), and the knight move clears it. The fullmove number rises only after Black's
// move (1 to 2). The halfmove clock is 0 after the pawn moves and 1 after the quiet knight move.
// Three unmakes restore the start, and a fourth, with the history empty, returns false and changes
// nothing.
TEST(MakeMove, DoublePushesSetAndClearTheEnPassantSquare) {
  auto g = game_from(START_FEN);
  const auto start = g;
  ASSERT_TRUE(g.make_move(mv("e2", "e4", MoveFlag::DOUBLE_PUSH)));
  EXPECT_EQ(g.en_passant_square, sq("e3"));
  EXPECT_EQ(g.halfmove_clock, 0u);
  EXPECT_EQ(g.fullmove_number, 1u);
  EXPECT_EQ(g.turn, Color::Black);
  EXPECT_EQ(g.history.size(), 1u);
  ASSERT_TRUE(g.make_move(mv("e7", "e5", MoveFlag::DOUBLE_PUSH)));
  EXPECT_EQ(g.en_passant_square, sq("e6"));
  EXPECT_EQ(g.fullmove_number, 2u);
  ASSERT_TRUE(g.make_move(mv("g1", "f3")));
  EXPECT_EQ(g.en_passant_square, std::nullopt);
  EXPECT_EQ(g.halfmove_clock, 1u);
  ASSERT_TRUE(g.unmake_move());
  ASSERT_TRUE(g.unmake_move());
  ASSERT_TRUE(g.unmake_move());
  EXPECT_TRUE(same_state(g, start));
  EXPECT_FALSE(g.unmake_move());
  EXPECT_TRUE(same_state(g, start));
}

// The FEN's halfmove clock is 3, and castling is neither a capture nor a pawn move, so it counts
// up to 4. Kingside castling puts the rook on f1, empties h1, drops both white rights and moves
// the tracked king square to g1.
TEST(MakeMove, CastlingMovesTheRookAndBack) {
  auto g = game_from("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 9");
  const auto before = g;
  ASSERT_TRUE(g.make_move(mv("e1", "g1", MoveFlag::CASTLING)));
  EXPECT_EQ(g.get_piece(sq("g1")), (Piece{PieceType::King, Color::White}));
  EXPECT_EQ(g.get_piece(sq("f1")), (Piece{PieceType::Rook, Color::White}));
  EXPECT_EQ(g.get_piece(sq("h1")), std::nullopt);
  EXPECT_EQ(g.castling_rights, (CastlingRights{false, false, true, true}));
  EXPECT_EQ(g.white_king, sq("g1"));
  EXPECT_EQ(g.halfmove_clock, 4u);
  ASSERT_TRUE(g.unmake_move());
  EXPECT_TRUE(same_state(g, before));
  ASSERT_TRUE(g.make_move(mv("e1", "c1", MoveFlag::CASTLING)));
  EXPECT_EQ(g.get_piece(sq("d1")), (Piece{PieceType::Rook, Color::White}));
  EXPECT_EQ(g.get_piece(sq("a1")), std::nullopt);

  // On a 10-wide board the kingside rook stands on column 9. Castling the king from column 4 to 6
  // still brings that corner rook to column 5, so the rook's corner follows the board width.
  auto wide = game_from<10, 8>("r3k4r/10/10/10/10/10/10/R3K4R w KQkq - 0 1");
  ASSERT_TRUE(wide.make_move(Move{{4, 0}, {6, 0}, MoveFlag::CASTLING, NONE}));
  EXPECT_EQ(wide.get_piece({5, 0}), (Piece{PieceType::Rook, Color::White}));
  EXPECT_EQ(wide.get_piece({9, 0}), std::nullopt);
}

// The en-passant capture removes the pawn behind the target square (d5 for d6). Yet the history
// entry records no captured type, because the destination square was empty. Unmake must still put
// the black pawn back.
TEST(MakeMove, EnPassantAndPromotion) {
  auto g = game_from("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const auto before = g;
  ASSERT_TRUE(g.make_move(mv("e5", "d6", MoveFlag::CAPTURE | MoveFlag::EN_PASSANT)));
  EXPECT_EQ(g.get_piece(sq("d5")), std::nullopt);
  EXPECT_EQ(g.piece_counts.get(PieceType::Pawn, Color::Black), 0);
  EXPECT_EQ(g.history.back().captured.piece_type, NONE);
  ASSERT_TRUE(g.unmake_move());
  EXPECT_TRUE(same_state(g, before));

  auto p = game_from("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const auto p_before = p;
  ASSERT_TRUE(p.make_move(mv("a7", "a8", MoveFlag::PROMOTION, PieceType::Queen)));
  EXPECT_EQ(p.get_piece(sq("a8")), (Piece{PieceType::Queen, Color::White}));
  EXPECT_EQ(p.piece_counts.get(PieceType::Pawn, Color::White), 0);
  EXPECT_EQ(p.piece_counts.get(PieceType::Queen, Color::White), 1);
  ASSERT_TRUE(p.unmake_move());
  // The unchecked make, given no promotion type, still leaves a queen on a8.
  p.make_move_unchecked(mv("a7", "a8", MoveFlag::PROMOTION, NONE));
  EXPECT_EQ(p.get_piece(sq("a8")), (Piece{PieceType::Queen, Color::White}));
  ASSERT_TRUE(p.unmake_move());
  // The capturing promotion to a knight also takes the black rook out of the counts.
  ASSERT_TRUE(p.make_move(mv("a7", "b8", MoveFlag::PROMOTION | MoveFlag::CAPTURE, PieceType::Knight)));
  EXPECT_EQ(p.get_piece(sq("b8")), (Piece{PieceType::Knight, Color::White}));
  EXPECT_EQ(p.piece_counts.get(PieceType::Rook, Color::Black), 0);
  ASSERT_TRUE(p.unmake_move());
  EXPECT_TRUE(same_state(p, p_before));
}

// One row of the rights table: a position, a move played without legality checks, and the four
// rights expected after it, White's kingside and queenside first, then Black's.
struct RightsCase {
  const char* fen;
  Move move;
  CastlingRights after;
};

// A white bishop leaving h1 keeps White's kingside right, while its capture on h8 removes Black's
// kingside right. A rook of either colour leaving a1 removes White's queenside right. A king step
// removes both of its side's rights.
TEST(MakeMove, CastlingRightsFollowTheCorners) {
  const RightsCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2B w KQkq - 0 1", mv("h1", "h8", MoveFlag::CAPTURE), {true, true, false, true}},
      {"r3k2r/8/8/8/8/8/8/r3K2R b KQkq - 0 1", mv("a1", "b1"), {true, false, true, true}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", mv("a1", "a5"), {true, false, true, true}},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", mv("e1", "e2"), {false, false, true, true}},
  };
  // The unchecked make is used because some rows are not legal moves, such as the bishop's
  // straight h1-h8 capture.
  for (const auto& c : cases) {
    auto g = game_from(c.fen);
    g.make_move_unchecked(c.move);
    EXPECT_EQ(g.castling_rights, c.after) << c.fen << " " << to_lan(c.move);
  }
}

// The refusals are a source on column 8 or row 8 of an 8x8 board, an empty source, a black pawn on
// White's turn, and a pawn jumping three rows. None of them leaves a trace on the game.
TEST(MakeMove, RefusalsChangeNothing) {
  auto g = game_from(START_FEN);
  const auto before = g;
  EXPECT_FALSE(g.make_move(Move{{8, 0}, sq("e4"), 0, NONE}));
  EXPECT_FALSE(g.make_move(Move{{0, 8}, sq("e4"), 0, NONE}));
  EXPECT_FALSE(g.make_move(mv("e4", "e5")));
  EXPECT_FALSE(g.make_move(mv("e7", "e5")));
  EXPECT_FALSE(g.make_move(mv("e2", "e5")));
  EXPECT_TRUE(same_state(g, before));
}

// The checked make names squares and a promotion piece; it plays the generated legal move between
// those squares, whatever flags the caller's move carries.
struct CheckedCase {
  const char* fen;
  // Only the squares and the promotion type of this move decide what is played; its flags are
  // ignored.
  Move move;
  // Whether make_move is expected to accept the move.
  bool made;
  const char* board_after;  // FEN board field after the move ("" when refused)
};

// With no flags, e1g1 still brings the rook along and e5d6 still captures en passant. A promotion
// type alone is enough to promote. A missing, king or pawn type is refused, and so is a promotion
// type on a move that cannot promote. A stray CASTLING flag on e2e4 is dropped.
TEST(MakeMove, PlaysTheGeneratedMoveBetweenTheSquares) {
  const CheckedCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", mv("e1", "g1"), true, "r3k2r/8/8/8/8/8/8/R4RK1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", mv("e1", "c1"), true, "r3k2r/8/8/8/8/8/8/2KR3R"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", mv("e5", "d6"), true, "4k3/8/3P4/8/8/8/8/4K3"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", mv("e7", "e8", 0, PieceType::Knight), true, "4N3/8/8/8/8/8/k7/4K3"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", mv("e7", "e8", MoveFlag::PROMOTION, PieceType::Queen), true,
       "4Q3/8/8/8/8/8/k7/4K3"},
      // A promotion needs a knight, bishop, rook or queen; any other move takes none.
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", mv("e7", "e8"), false, ""},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", mv("e7", "e8", MoveFlag::PROMOTION), false, ""},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", mv("e7", "e8", 0, PieceType::King), false, ""},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", mv("e7", "e8", 0, PieceType::Pawn), false, ""},
      {START_FEN, mv("e2", "e4", 0, PieceType::Queen), false, ""},
      {START_FEN, mv("g1", "f3", MoveFlag::PROMOTION, PieceType::Queen), false, ""},
      {START_FEN, mv("e2", "e4", MoveFlag::CASTLING), true, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR"},
  };
  for (const auto& c : cases) {
    auto g = game_from(c.fen);
    const auto before = g;
    ASSERT_EQ(g.make_move(c.move), c.made) << c.fen << " " << to_lan(c.move);
    if (!c.made) {
      EXPECT_TRUE(same_state(g, before)) << c.fen << " " << to_lan(c.move);
      continue;
    }
    // Only the board field, the text before the first space, is compared. The side to move and the
    // counters are checked through same_state after the unmake.
    const std::string fen = g.to_fen();
    EXPECT_EQ(fen.substr(0, fen.find(' ')), c.board_after) << c.fen << " " << to_lan(c.move);
    ASSERT_TRUE(g.unmake_move());
    EXPECT_TRUE(same_state(g, before)) << c.fen << " " << to_lan(c.move);
  }
}

// An off-board source (column 9) gets the same message as an empty square. Off-board destinations,
// column 8 or row 200, are refused before the board changes. The unchecked make does not check
// whose turn it is: a black pawn moves with White to move, and the turn then passes to Black.
TEST(MakeMoveUnchecked, StopsOnEmptySourceAndMovesEitherSide) {
  auto g = game_from(START_FEN);
  const auto before = g;
  EXPECT_EQ(stop_message([&] { g.make_move_unchecked(mv("e4", "e5")); }), "no piece at move source");
  EXPECT_EQ(stop_message([&] { g.make_move_unchecked(Move{{9, 0}, sq("e5"), 0, NONE}); }), "no piece at move source");
  // A destination off the board would be written onto another square: refused before any change.
  EXPECT_EQ(stop_message([&] { g.make_move_unchecked(Move{sq("a1"), {8, 0}, 0, NONE}); }),
            "move destination off the board");
  EXPECT_EQ(stop_message([&] { g.make_move_unchecked(Move{sq("a1"), {0, 200}, 0, NONE}); }),
            "move destination off the board");
  EXPECT_TRUE(same_state(g, before));
  g.make_move_unchecked(mv("e7", "e5", MoveFlag::DOUBLE_PUSH));
  EXPECT_EQ(g.turn, Color::Black);
  EXPECT_EQ(g.get_piece(sq("e5")), (Piece{PieceType::Pawn, Color::Black}));
}

// With Black to move at fullmove 7, Black's move raises it to 8, and unmake brings it back to 7.
// Removing the moved king from d8 leaves unmake nothing to lift, so it throws Stop. The copy taken
// just before shows that the game is unchanged.
TEST(UnmakeMove, FullmoveFallsAfterBlacksMoveAndMissingPieceStopsCleanly) {
  auto g = game_from("4k3/8/8/8/8/8/8/4K3 b - - 0 7");
  ASSERT_TRUE(g.make_move(mv("e8", "d8")));
  EXPECT_EQ(g.fullmove_number, 8u);
  ASSERT_TRUE(g.unmake_move());
  EXPECT_EQ(g.fullmove_number, 7u);

  ASSERT_TRUE(g.make_move(mv("e8", "d8")));
  g.set_piece(sq("d8"), std::nullopt);
  const auto broken = g;
  EXPECT_EQ(stop_message([&] { g.unmake_move(); }), "no piece at move dst during unmake");
  EXPECT_TRUE(same_state(g, broken));  // checked before anything changed
}

// The rook and the black king shuttle for 600 plies, so every move stays legal. The history
// outgrows its inline room and reports that it lives on the heap. After the original unwinds all
// 600 moves, the clone still holds all 600 entries.
TEST(MakeMove, HistoryGrowsPastItsInlineRoomWithoutLosingEntries) {
  auto g = game_from("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  const auto start = g;
  const Move shuttle[4] = {mv("a1", "a2"), mv("e8", "d8"), mv("a2", "a1"), mv("d8", "e8")};
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(g.make_move(shuttle[i % 4])) << i;
  EXPECT_EQ(g.history.size(), 600u);
  EXPECT_TRUE(g.history.on_heap());
  auto copy = g.clone();
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(g.unmake_move());
  EXPECT_TRUE(same_state(g, start));
  EXPECT_EQ(copy.history.size(), 600u);
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// Positions read from FEN can lack the castling rook or the en-passant victim, and a hand-made
// move can carry PROMOTION on a piece that is not a pawn. Such effects are skipped, so the board
// and the counts stay in step, and unmake restores exactly what make changed.
struct UnfitCase {
  const char* fen;
  // Played with the unchecked make, so the position need not support every effect the flags ask
  // for.
  Move move;
  const char* square;            // a square to look at after the move
  std::optional<Piece> expected;  // what stands there
};

// The king castles with no rook on h1, and f1 stays empty. En passant with an empty d5 takes
// nothing. With a black knight on d5 the knight stays, because only a pawn is lifted. A PROMOTION
// flag on a knight leaves it a knight.
TEST(MakeMove, EffectsThatDoNotFitThePositionAreSkipped) {
  const Piece white_king{PieceType::King, Color::White}, white_knight{PieceType::Knight, Color::White};
  const UnfitCase cases[] = {
      // Castling right without a rook: the king moves alone, no rook appears on f1.
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", mv("e1", "g1", MoveFlag::CASTLING), "f1", std::nullopt},
      {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", mv("e1", "g1", MoveFlag::CASTLING), "g1", white_king},
      // En-passant square with no pawn behind it: nothing is taken from d5.
      {"4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", mv("e5", "d6", MoveFlag::CAPTURE | MoveFlag::EN_PASSANT), "d5",
       std::nullopt},
      {"4k3/8/8/3nP3/8/8/8/4K3 w - d6 0 1", mv("e5", "d6", MoveFlag::CAPTURE | MoveFlag::EN_PASSANT), "d5",
       Piece{PieceType::Knight, Color::Black}},
      // PROMOTION on a knight: the knight stays a knight.
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", mv("b1", "b2", MoveFlag::PROMOTION, PieceType::Rook), "b2", white_knight},
  };
  for (const auto& c : cases) {
    auto g = game_from(c.fen);
    const auto before = g;
    g.make_move_unchecked(c.move);
    EXPECT_EQ(g.get_piece(sq(c.square)), c.expected) << c.fen << " " << to_lan(c.move);
    // Counts rebuilt from the board must equal the counts kept move by move, so a skipped effect
    // was not counted either.
    EXPECT_EQ(g.piece_counts, PieceCounts::from_board(g.board)) << c.fen << " " << to_lan(c.move);
    ASSERT_TRUE(g.unmake_move());
    EXPECT_TRUE(same_state(g, before)) << c.fen << " " << to_lan(c.move);
  }
}

// These FENs carry castling rights without rooks and an en-passant square with no pawn to take.
// Every legal move there, made and unmade, must keep the counts equal to a recount and restore the
// game exactly.
TEST(MakeMove, LegalMovesOfOddFensKeepCountsInStep) {
  for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w KQ - 0 1", "4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1",
                          "r3k3/8/8/8/8/8/8/4K3 b q - 0 1"}) {
    auto g = game_from(fen);
    const auto before = g;
    for (const Move& m : g.legal_moves()) {
      ASSERT_TRUE(g.make_move(m)) << to_lan(m);
      EXPECT_EQ(g.piece_counts, PieceCounts::from_board(g.board)) << fen << " " << to_lan(m);
      ASSERT_TRUE(g.unmake_move());
      EXPECT_TRUE(same_state(g, before)) << fen << " " << to_lan(m);
    }
  }
}

}  // namespace
}  // namespace vg
