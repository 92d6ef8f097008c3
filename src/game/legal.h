// Legal moves. The walk works from the check and pin analysis instead of trying each move; only
// en-passant captures, whose discovered checks the analysis cannot see, are tried on the board.
#pragma once

#include "../stop.h"
#include "check_pin.h"
#include "movegen.h"

namespace vg {

template <int W, int H>
template <class Visitor>
bool Game<W, H>::for_each_legal_move(Visitor&& visitor) {
  const auto& g = GEOMETRY<W, H>;
  const CheckPinInfo<W, H> info = analyse_checks_and_pins<false>();
  const Color us = turn, them = opponent(turn);
  const int king = square_index(king_square(us));
  const BB& own = board.pieces_of(us);
  const BB& enemy = board.pieces_of(them);
  const BB occ = board.occupancy();

  // The king: any neighbouring square the enemy does not attack with the king lifted off the
  // board (so that it cannot step back along a checking line). This asks about each target
  // instead of building the whole danger set: the answer is the same, since an attack on a
  // square never depends on what stands on that square itself, and a king has few targets.
  BB occ_without_king = occ;
  occ_without_king.clear(king);
  for (int to : g.king_attacks[king] - own) {
    if (is_square_attacked_on(to, them, occ_without_king)) continue;
    if (visitor(make_move_value<W>(king, to, occ.test(to) ? MoveFlag::CAPTURE : uint8_t{0}))) return true;
  }

  if (castling_enabled && info.checker_count == 0) {
    const Position k = king_square(us);
    if (k.col <= W - 4 && kingside_right(castling_rights, us)) {
      if (auto m = try_castle_legal(k.col, k.row, size_t{k.col} + 2, W - 1, them, occ_without_king)) {
        if (visitor(*m)) return true;
      }
    }
    if (k.col >= 2 && queenside_right(castling_rights, us)) {
      if (auto m = try_castle_legal(k.col, k.row, size_t{k.col} - 2, 0, them, occ_without_king)) {
        if (visitor(*m)) return true;
      }
    }
  }
  if (info.checker_count >= 2) return false;

  using Rules = PawnRules<W, H>;
  const auto ep = en_passant_index();
  BB others = own;
  others.clear(king);
  for (int s : others) {
    const PieceType type = board.type_at(s);
    if (type == PieceType::None) stop("for_each_legal_move: piece type must exist");
    const bool pinned = info.pinned.test(s);
    if (pinned && type == PieceType::Knight) continue;
    const BB mask = pinned ? info.check_mask & info.pin_rays[s] : info.check_mask;
    if (mask.none()) continue;

    auto emit_targets = [&](const BB& targets) {
      for (int to : targets) {
        if (visitor(make_move_value<W>(s, to, occ.test(to) ? MoveFlag::CAPTURE : uint8_t{0}))) return true;
      }
      return false;
    };
    switch (type) {
      case PieceType::Knight:
        if (emit_targets((g.knight_attacks[s] - own) & mask)) return true;
        break;
      case PieceType::Bishop:
        if (emit_targets((diagonal_attacks<W, H>(s, occ) - own) & mask)) return true;
        break;
      case PieceType::Rook:
        if (emit_targets((orthogonal_attacks<W, H>(s, occ) - own) & mask)) return true;
        break;
      case PieceType::Queen:
        if (emit_targets(((orthogonal_attacks<W, H>(s, occ) | diagonal_attacks<W, H>(s, occ)) - own) & mask)) return true;
        break;
      case PieceType::Pawn: {
        const int row = s / W;
        const bool promotes = row == Rules::promotion_origin_row(us);
        auto emit_pawn = [&](int to, uint8_t flags) {
          if (!promotes) return visitor(make_move_value<W>(s, to, flags));
          for (PieceType t : PROMOTION_ORDER) {
            if (visitor(make_move_value<W>(s, to, flags | MoveFlag::PROMOTION, t))) return true;
          }
          return false;
        };
        const int ahead_row = row + (us == Color::White ? 1 : -1);
        if (ahead_row >= 0 && ahead_row < H) {
          const int ahead = s + Rules::step(us);
          if (!occ.test(ahead)) {
            if (mask.test(ahead) && emit_pawn(ahead, 0)) return true;
            if (row == Rules::double_push_origin_row(us)) {
              const int two_ahead = ahead + Rules::step(us);
              if (!occ.test(two_ahead) && mask.test(two_ahead) &&
                  visitor(make_move_value<W>(s, two_ahead, MoveFlag::DOUBLE_PUSH))) {
                return true;
              }
            }
          }
        }
        const BB& attacks = g.pawn_attacks[color_index(us)][s];
        for (int to : attacks & enemy & mask) {
          if (emit_pawn(to, MoveFlag::CAPTURE)) return true;
        }
        if (ep && attacks.test(*ep)) {
          const Move m = make_move_value<W>(s, *ep, MoveFlag::CAPTURE | MoveFlag::EN_PASSANT);
          if (is_pseudo_legal_move_legal(m, us, PieceType::Pawn) && visitor(m)) return true;
        }
        break;
      }
      case PieceType::King:  // a second king of the side to move: only the stored king moves
      case PieceType::None:
        break;
    }
  }
  return false;
}

template <int W, int H>
MoveList Game<W, H>::legal_moves() {
  MoveList list;
  for_each_legal_move([&](const Move& m) {
    list.push_back(m);
    return false;
  });
  return list;
}

template <int W, int H>
bool Game<W, H>::has_any_legal_move() {
  return for_each_legal_move([](const Move&) { return true; });
}

template <int W, int H>
bool Game<W, H>::is_pseudo_legal_move_legal(const Move& m, Color color, PieceType type) {
  const Color enemy = opponent(color);
  const int from = square_index(m.src), to = square_index(m.dst);
  PieceType captured = PieceType::None;
  if (m.has(MoveFlag::CAPTURE) && !m.has(MoveFlag::EN_PASSANT)) {
    captured = board.type_at(to);
    if (captured == PieceType::None) stop("is_pseudo_legal_move_legal: piece type must exist at capture destination");
  }
  // The trial works on a copy of the bitboards and the king square, which restores every bit
  // exactly, including squares such as an empty rook corner that the trial must not fill.
  const Board<W, H> saved_board = board;
  const Position saved_king = king_square(color);
  BB& mine = board.pieces_of(color);
  BB& theirs = board.pieces_of(enemy);
  // The trial makes the move as make does: the rook moves only if it is there, the victim is
  // taken only if it is there, and only a pawn promotes.
  if (m.has(MoveFlag::CASTLING)) {
    const bool kingside = m.dst.col > m.src.col;
    const int corner = m.src.row * W + (kingside ? W - 1 : 0);
    BB& rooks = board.by_type[type_index(PieceType::Rook)];
    if (rooks.test(corner) && mine.test(corner)) {
      const int rook_to = m.dst.row * W + m.dst.col + (kingside ? -1 : 1);
      rooks.clear(corner);
      mine.clear(corner);
      rooks.set(rook_to);
      mine.set(rook_to);
    }
  }
  board.by_type[type_index(type)].clear(from);
  mine.clear(from);
  if (captured != PieceType::None) {
    board.by_type[type_index(captured)].clear(to);
    theirs.clear(to);
  }
  const PieceType placed = m.has(MoveFlag::PROMOTION) && type == PieceType::Pawn
                               ? (m.promotion == PieceType::None ? PieceType::Queen : m.promotion)
                               : type;
  board.by_type[type_index(placed)].set(to);
  mine.set(to);
  if (type == PieceType::King) (color == Color::White ? white_king : black_king) = m.dst;
  if (m.has(MoveFlag::EN_PASSANT)) {
    const int victim = m.src.row * W + m.dst.col;
    if (board.pawns().test(victim) && theirs.test(victim)) {
      board.pawns().clear(victim);
      theirs.clear(victim);
    }
  }
  const bool attacked = is_square_attacked_on(square_index(king_square(color)), enemy, board.occupancy());
  board = saved_board;
  (color == Color::White ? white_king : black_king) = saved_king;
  return !attacked;
}

template <int W, int H>
bool Game<W, H>::is_legal_move(const Move& m) {
  const auto mover = mover_at(m.src);
  if (!mover) return false;
  MoveList candidates;
  generate_pseudo_legal_moves_for_piece_into(m.src.col, m.src.row, mover->color, mover->piece_type, candidates);
  for (const Move& candidate : candidates) {
    if (candidate.dst == m.dst) return is_pseudo_legal_move_legal(candidate, mover->color, mover->piece_type);
  }
  return false;
}

template <int W, int H>
MoveList Game<W, H>::legal_moves_for_position(uint8_t col, uint8_t row) {
  MoveList result;
  const auto mover = mover_at(Position{col, row});
  if (!mover) return result;
  MoveList candidates;
  generate_pseudo_legal_moves_for_piece_into(col, row, mover->color, mover->piece_type, candidates);
  for (const Move& m : candidates) {
    if (is_pseudo_legal_move_legal(m, mover->color, mover->piece_type)) result.push_back(m);
  }
  return result;
}

}  // namespace vg
