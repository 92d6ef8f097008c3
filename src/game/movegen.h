// Pseudo-legal moves: each piece by its own rules of movement, without asking whether the
// mover's king is left attacked. The order of the moves produced here is the order of every
// move list of the library.
#pragma once

#include "../stop.h"
#include "mod.h"

namespace vg {

// Board-size constants of pawn moves and castling, per colour.
template <int W, int H>
struct PawnRules {
  static constexpr int step(Color c) { return c == Color::White ? W : -W; }
  static constexpr int promotion_origin_row(Color c) { return c == Color::White ? H - 2 : 1; }
  static constexpr int double_push_origin_row(Color c) { return c == Color::White ? 1 : H - 2; }
};

inline constexpr PieceType PROMOTION_ORDER[4] = {PieceType::Queen, PieceType::Knight, PieceType::Bishop,
                                                 PieceType::Rook};

inline bool kingside_right(const CastlingRights& r, Color c) {
  return c == Color::White ? r.white_kingside : r.black_kingside;
}
inline bool queenside_right(const CastlingRights& r, Color c) {
  return c == Color::White ? r.white_queenside : r.black_queenside;
}

// The squares of a row strictly between the king's column and the rook's: where the king's ray
// towards the rook meets the rook's ray towards the king.
template <int W, int H>
inline Bitboard<W * H> castling_path(size_t king_col, size_t row, size_t rook_col) {
  const auto& rays = GEOMETRY<W, H>.rays;
  const int king = static_cast<int>(row * W + king_col), rook = static_cast<int>(row * W + rook_col);
  return rook_col > king_col ? rays[East][king] & rays[West][rook] : rays[West][king] & rays[East][rook];
}

template <int W>
inline Move make_move_value(int from, int to, uint8_t flags, PieceType promotion = PieceType::None) {
  return Move{position_of<W>(from), position_of<W>(to), flags, promotion};
}

// Appends a pawn's move onto `to`: four promotions when it lands on the last row, else one move.
template <int W>
inline void push_pawn_move(MoveList& list, int from, int to, uint8_t flags, bool promotes) {
  if (promotes) {
    for (PieceType t : PROMOTION_ORDER) list.push_back(make_move_value<W>(from, to, flags | MoveFlag::PROMOTION, t));
  } else {
    list.push_back(make_move_value<W>(from, to, flags));
  }
}

template <int W, int H>
void Game<W, H>::generate_sliding_moves_from_attacks_into(uint8_t col, uint8_t row, Color color, const BB& attacks,
                                                          MoveList& list) const {
  const int from = row * W + col;
  const BB occ = board.occupancy();
  for (int to : attacks - board.pieces_of(color)) {
    list.push_back(make_move_value<W>(from, to, occ.test(to) ? MoveFlag::CAPTURE : uint8_t{0}));
  }
}

template <int W, int H>
std::optional<Move> Game<W, H>::try_castle_legal(uint8_t king_col, uint8_t row, size_t target_col, size_t rook_col,
                                                 Color enemy, const BB& occupancy) const {
  if ((castling_path<W, H>(king_col, row, rook_col) & occupancy).any()) return std::nullopt;
  const size_t first = target_col > king_col ? size_t{king_col} + 1 : target_col;
  const size_t last = target_col > king_col ? target_col : size_t{king_col} - 1;
  for (size_t c = first; c <= last; ++c) {
    const int sq = static_cast<int>(row * W + c);
    BB occ = occupancy;
    occ.clear(sq);
    if (is_square_attacked_on(sq, enemy, occ)) return std::nullopt;
  }
  return Move{Position{king_col, row}, Position{static_cast<uint8_t>(target_col), row}, MoveFlag::CASTLING,
              PieceType::None};
}

template <int W, int H>
void Game<W, H>::try_generate_castle(uint8_t king_col, uint8_t row, size_t target_col, size_t rook_col, Color enemy,
                                     MoveList& list) const {
  const BB occ = board.occupancy();
  if ((castling_path<W, H>(king_col, row, rook_col) & occ).any()) return;
  BB without_king = occ;
  without_king.clear(row * W + king_col);
  if (auto castle = try_castle_legal(king_col, row, target_col, rook_col, enemy, without_king)) list.push_back(*castle);
}

template <int W, int H>
void Game<W, H>::generate_pseudo_legal_moves_for_piece_into(uint8_t col, uint8_t row, Color color, PieceType type,
                                                            MoveList& list) const {
  const auto& g = GEOMETRY<W, H>;
  const int sq = row * W + col;
  const BB occ = board.occupancy();
  switch (type) {
    case PieceType::Knight:
      generate_sliding_moves_from_attacks_into(col, row, color, g.knight_attacks[sq], list);
      return;
    case PieceType::Bishop:
      generate_sliding_moves_from_attacks_into(col, row, color, diagonal_attacks<W, H>(sq, occ), list);
      return;
    case PieceType::Rook:
      generate_sliding_moves_from_attacks_into(col, row, color, orthogonal_attacks<W, H>(sq, occ), list);
      return;
    case PieceType::Queen:
      generate_sliding_moves_from_attacks_into(
          col, row, color, orthogonal_attacks<W, H>(sq, occ) | diagonal_attacks<W, H>(sq, occ), list);
      return;
    case PieceType::King: {
      generate_sliding_moves_from_attacks_into(col, row, color, g.king_attacks[sq], list);
      if (!castling_enabled) return;
      const Color enemy = opponent(color);
      if (is_square_attacked_on(square_index(king_square(color)), enemy, occ)) return;
      if (col <= W - 4 && kingside_right(castling_rights, color)) {
        try_generate_castle(col, row, size_t{col} + 2, W - 1, enemy, list);
      }
      if (col >= 2 && queenside_right(castling_rights, color)) {
        try_generate_castle(col, row, size_t{col} - 2, 0, enemy, list);
      }
      return;
    }
    case PieceType::Pawn: {
      using Rules = PawnRules<W, H>;
      const bool promotes = row == Rules::promotion_origin_row(color);
      const int ahead_row = row + (color == Color::White ? 1 : -1);
      if (ahead_row >= 0 && ahead_row < H) {
        const int ahead = sq + Rules::step(color);
        if (!occ.test(ahead)) {
          push_pawn_move<W>(list, sq, ahead, 0, promotes);
          const int two_ahead_row = ahead_row + (color == Color::White ? 1 : -1);
          if (row == Rules::double_push_origin_row(color) && two_ahead_row >= 0 && two_ahead_row < H) {
            const int two_ahead = ahead + Rules::step(color);
            if (!occ.test(two_ahead)) list.push_back(make_move_value<W>(sq, two_ahead, MoveFlag::DOUBLE_PUSH));
          }
        }
      }
      const BB& attacks = g.pawn_attacks[color_index(color)][sq];
      for (int to : attacks & board.pieces_of(opponent(color))) {
        push_pawn_move<W>(list, sq, to, MoveFlag::CAPTURE, promotes);
      }
      if (auto ep = en_passant_index(); ep && attacks.test(*ep)) {
        list.push_back(make_move_value<W>(sq, *ep, MoveFlag::CAPTURE | MoveFlag::EN_PASSANT));
      }
      return;
    }
    case PieceType::None:
      return;
  }
}

template <int W, int H>
MoveList Game<W, H>::pseudo_legal_moves() const {
  MoveList list;
  for (int sq : board.pieces_of(turn)) {
    const PieceType t = board.type_at(sq);
    if (t == PieceType::None) stop("next: piece type must exist for color bitboard index");
    const Position p = position_of<W>(sq);
    generate_pseudo_legal_moves_for_piece_into(p.col, p.row, turn, t, list);
  }
  return list;
}

}  // namespace vg
