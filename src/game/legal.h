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
  // The trial makes the move with the same core as make and takes it back with the same core as
  // unmake, so it restores every bit exactly, including squares such as an empty rook corner.
  MoveHistoryEntry undo;
  place_move(m, Piece{type, color}, undo);
  const bool attacked = is_square_attacked_on(square_index(king_square(color)), opponent(color), board.occupancy());
  take_back_move(undo);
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
