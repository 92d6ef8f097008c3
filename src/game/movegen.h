// The one move generator: each piece by its own rules of movement, onto the targets of a mask.
// With a mask of every square it gives the pseudo-legal moves; the legal walk drives it with the
// squares that answer a check and the pin rays, and tries en passant on the board. The king's
// steps and castling are generated once too, for the walk and the count. The order of the moves
// produced here is the order of every move list of the library.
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

template <int W, int H>
template <class Attacked>
std::optional<Move> Game<W, H>::try_castle_legal(uint8_t king_col, uint8_t row, size_t target_col, size_t rook_col,
                                                 const BB& occupancy, Attacked&& attacked) const {
  if ((castling_path<W, H>(king_col, row, rook_col) & occupancy).any()) return std::nullopt;
  // On a narrow board the king castles onto the rook's own corner. The right stands for the
  // rook, so an empty corner will do, but any other piece there would be taken by its own king.
  if (target_col == rook_col) {
    const int corner = static_cast<int>(row * W + rook_col);
    const Color us = board.color_at(static_cast<int>(row * W + king_col));
    if (occupancy.test(corner) && !(board.rooks().test(corner) && board.pieces_of(us).test(corner))) {
      return std::nullopt;
    }
  }
  const size_t first = target_col > king_col ? size_t{king_col} + 1 : target_col;
  const size_t last = target_col > king_col ? target_col : size_t{king_col} - 1;
  for (size_t c = first; c <= last; ++c) {
    if (attacked(static_cast<int>(row * W + c))) return std::nullopt;
  }
  return Move{Position{king_col, row}, Position{static_cast<uint8_t>(target_col), row}, MoveFlag::CASTLING,
              PieceType::None};
}

template <int W, int H>
template <class Attacked, class Emit>
bool Game<W, H>::castling_moves(int king, Color us, const BB& occ_without_king, Attacked&& attacked,
                                Emit&& emit) const {
  if (!castling_enabled) return false;
  const Position k = position_of<W>(king);
  if (k.col <= W - 4 && kingside_right(castling_rights, us)) {
    if (auto m = try_castle_legal(k.col, k.row, size_t{k.col} + 2, W - 1, occ_without_king, attacked)) {
      if (emit(*m)) return true;
    }
  }
  if (k.col >= 2 && queenside_right(castling_rights, us)) {
    if (auto m = try_castle_legal(k.col, k.row, size_t{k.col} - 2, 0, occ_without_king, attacked)) {
      if (emit(*m)) return true;
    }
  }
  return false;
}

template <int W, int H>
template <class Emit>
bool Game<W, H>::king_moves(int king, Color us, bool castling_allowed, Emit&& emit) const {
  const auto& g = GEOMETRY<W, H>;
  const Color them = opponent(us);
  const BB occ = board.occupancy();
  BB occ_without_king = occ;
  occ_without_king.clear(king);
  const BB targets = g.king_attacks[king] - board.pieces_of(us);
  // The castlings whose path to the rook is empty: each asks about two squares.
  int castlings = 0;
  if (castling_allowed && castling_enabled) {
    const Position k = position_of<W>(king);
    castlings += k.col <= W - 4 && kingside_right(castling_rights, us) &&
                 (castling_path<W, H>(k.col, k.row, W - 1) & occ_without_king).none();
    castlings += k.col >= 2 && queenside_right(castling_rights, us) &&
                 (castling_path<W, H>(k.col, k.row, 0) & occ_without_king).none();
  }
  // The enemy's attacks with the king lifted off the board (so that it cannot step back along a
  // checking line). An attack on a square never depends on what stands on that square itself, so
  // one set answers every target; with few squares to ask about, asking square by square is
  // cheaper than building the set.
  const bool whole_set = targets.count() + 2 * castlings >= 3;
  const BB danger = whole_set ? attacked_squares(them, occ_without_king) : BB{};
  auto attacked = [&](int sq) { return whole_set ? danger.test(sq) : is_square_attacked_on(sq, them, occ_without_king); };
  for (int to : targets) {
    if (attacked(to)) continue;
    if (emit(make_move_value<W>(king, to, occ.test(to) ? MoveFlag::CAPTURE : uint8_t{0}))) return true;
  }
  return castlings != 0 && castling_moves(king, us, occ_without_king, attacked, emit);
}

template <int W, int H>
template <class EnPassantOk, class Emit>
bool Game<W, H>::piece_moves(int s, PieceType type, Color us, const BB& mask, EnPassantOk&& en_passant_ok,
                             Emit&& emit) const {
  const auto& g = GEOMETRY<W, H>;
  const BB& own = board.pieces_of(us);
  const BB occ = board.occupancy();
  auto emit_targets = [&](const BB& targets) {
    for (int to : targets) {
      if (emit(make_move_value<W>(s, to, occ.test(to) ? MoveFlag::CAPTURE : uint8_t{0}))) return true;
    }
    return false;
  };
  switch (type) {
    case PieceType::Knight:
      return emit_targets((g.knight_attacks[s] - own) & mask);
    case PieceType::Bishop:
      return emit_targets((diagonal_attacks<W, H>(s, occ) - own) & mask);
    case PieceType::Rook:
      return emit_targets((orthogonal_attacks<W, H>(s, occ) - own) & mask);
    case PieceType::Queen:
      return emit_targets(((orthogonal_attacks<W, H>(s, occ) | diagonal_attacks<W, H>(s, occ)) - own) & mask);
    case PieceType::Pawn: {
      using Rules = PawnRules<W, H>;
      const int row = s / W;
      const bool promotes = row == Rules::promotion_origin_row(us);
      auto emit_pawn = [&](int to, uint8_t flags) {
        if (!promotes) return emit(make_move_value<W>(s, to, flags));
        for (PieceType t : PROMOTION_ORDER) {
          if (emit(make_move_value<W>(s, to, flags | MoveFlag::PROMOTION, t))) return true;
        }
        return false;
      };
      const int forward = us == Color::White ? 1 : -1;
      const int ahead_row = row + forward;
      if (ahead_row >= 0 && ahead_row < H) {
        const int ahead = s + Rules::step(us);
        if (!occ.test(ahead)) {
          if (mask.test(ahead) && emit_pawn(ahead, 0)) return true;
          // The double push needs the square passed over empty, not within the mask.
          const int two_ahead_row = ahead_row + forward;
          if (row == Rules::double_push_origin_row(us) && two_ahead_row >= 0 && two_ahead_row < H) {
            const int two_ahead = ahead + Rules::step(us);
            if (!occ.test(two_ahead) && mask.test(two_ahead) &&
                emit(make_move_value<W>(s, two_ahead, MoveFlag::DOUBLE_PUSH))) {
              return true;
            }
          }
        }
      }
      const BB& attacks = g.pawn_attacks[color_index(us)][s];
      for (int to : attacks & board.pieces_of(opponent(us)) & mask) {
        if (emit_pawn(to, MoveFlag::CAPTURE)) return true;
      }
      // En passant, within the mask or not: the pawn it takes may be the checker, which the mask
      // holds but the destination is not.
      if (auto ep = en_passant_index(); ep && attacks.test(*ep)) {
        const Move m = make_move_value<W>(s, *ep, MoveFlag::CAPTURE | MoveFlag::EN_PASSANT);
        if (en_passant_ok(m) && emit(m)) return true;
      }
      return false;
    }
    case PieceType::King:  // kings have their own generation, with castling
    case PieceType::None:
      return false;
  }
  return false;
}

template <int W, int H>
void Game<W, H>::generate_pseudo_legal_moves_for_piece_into(uint8_t col, uint8_t row, Color color, PieceType type,
                                                            MoveList& list) const {
  const int sq = row * W + col;
  auto append = [&](const Move& m) {
    list.push_back(m);
    return false;
  };
  if (type != PieceType::King) {
    piece_moves(sq, type, color, BB::all(), [](const Move&) { return true; }, append);
    return;
  }
  const BB occ = board.occupancy();
  for (int to : GEOMETRY<W, H>.king_attacks[sq] - board.pieces_of(color)) {
    list.push_back(make_move_value<W>(sq, to, occ.test(to) ? MoveFlag::CAPTURE : uint8_t{0}));
  }
  const Color enemy = opponent(color);
  if (!castling_enabled || is_square_attacked_on(square_index(king_square(color)), enemy, occ)) return;
  BB without_king = occ;
  without_king.clear(sq);
  castling_moves(sq, color, without_king, [&](int s) { return is_square_attacked_on(s, enemy, without_king); }, append);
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
