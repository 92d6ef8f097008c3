// Who attacks what: the attack test on one square, and the check and pin analysis that the
// legal-move walk starts from.
#pragma once

#include "mod.h"

namespace vg {

template <int W, int H>
bool Game<W, H>::is_square_attacked_on(int sq, Color attacker, const BB& occupancy) const {
  const auto& g = GEOMETRY<W, H>;
  const BB& theirs = board.pieces_of(attacker);
  const BB pawns = board.pawns() & theirs;
  if (pawns.any() && (pawns & g.pawn_attacks[color_index(opponent(attacker))][sq]).any()) return true;
  const BB knights = board.knights() & theirs;
  if (knights.any() && (knights & g.knight_attacks[sq]).any()) return true;
  if ((board.kings() & theirs & g.king_attacks[sq]).any()) return true;
  // Sliders are asked about only when one stands on a line through the square.
  const BB orthogonal = (board.rooks() | board.queens()) & theirs & g.orthogonal_lines[sq];
  if (orthogonal.any() && (orthogonal & orthogonal_attacks<W, H>(sq, occupancy)).any()) return true;
  const BB diagonal = (board.bishops() | board.queens()) & theirs & g.diagonal_lines[sq];
  if (diagonal.any() && (diagonal & diagonal_attacks<W, H>(sq, occupancy)).any()) return true;
  return false;
}

template <int W, int H>
typename Game<W, H>::BB Game<W, H>::attacked_squares(Color attacker, const BB& occupancy) const {
  const auto& g = GEOMETRY<W, H>;
  const BB& theirs = board.pieces_of(attacker);
  const BB pawns = board.pawns() & theirs;
  BB attacked = attacker == Color::White
                    ? (pawns & g.not_first_file).shifted_up(W - 1) | (pawns & g.not_last_file).shifted_up(W + 1)
                    : (pawns & g.not_first_file).shifted_down(W + 1) | (pawns & g.not_last_file).shifted_down(W - 1);
  for (int s : board.knights() & theirs) attacked |= g.knight_attacks[s];
  for (int s : board.kings() & theirs) attacked |= g.king_attacks[s];
  const BB empty = ~occupancy;
  const BB orthogonal = (board.rooks() | board.queens()) & theirs;
  if (orthogonal.any()) {
    attacked |= slide_fill<W, H, North>(orthogonal, empty) | slide_fill<W, H, South>(orthogonal, empty) |
                slide_fill<W, H, East>(orthogonal, empty) | slide_fill<W, H, West>(orthogonal, empty);
  }
  const BB diagonal = (board.bishops() | board.queens()) & theirs;
  if (diagonal.any()) {
    attacked |= slide_fill<W, H, NorthEast>(diagonal, empty) | slide_fill<W, H, NorthWest>(diagonal, empty) |
                slide_fill<W, H, SouthEast>(diagonal, empty) | slide_fill<W, H, SouthWest>(diagonal, empty);
  }
  return attacked;
}

namespace check_pin_detail {

// One line from the king: a slider of the line's kind as the first piece gives check; an own
// piece followed by such a slider is pinned.
template <int W, int H, int Dir>
[[gnu::always_inline]] inline void scan_ray_for_check_pin(int king, const Bitboard<W * H>& occupancy, const Bitboard<W * H>& own,
                            const Bitboard<W * H>& enemy_sliders, CheckPinInfo<W, H>& info) {
  const auto& rays = GEOMETRY<W, H>.rays[Dir];
  const Bitboard<W * H>& ray = rays[king];
  // No slider of the line's kind anywhere on it: neither check nor pin (the common case).
  if ((ray & enemy_sliders).none()) return;
  const Bitboard<W * H> blockers = ray & occupancy;
  const int b = steps_up(Dir) ? blockers.lowest() : blockers.highest();
  if (enemy_sliders.test(b)) {
    ++info.checker_count;
    info.check_mask |= ray ^ rays[b];
    return;
  }
  if (!own.test(b)) return;
  const Bitboard<W * H> beyond = rays[b] & occupancy;
  if (beyond.none()) return;
  const int p = steps_up(Dir) ? beyond.lowest() : beyond.highest();
  if (!enemy_sliders.test(p)) return;
  info.pinned.set(b);
  info.pin_rays[b] = ray ^ rays[p];
}

}  // namespace check_pin_detail

template <int W, int H>
CheckPinInfo<W, H> Game<W, H>::compute_check_pin_info() const {
  return analyse_checks_and_pins<true>();
}

template <int W, int H>
template <bool WithKingDanger>
CheckPinInfo<W, H> Game<W, H>::analyse_checks_and_pins() const {
  using namespace check_pin_detail;
  const auto& g = GEOMETRY<W, H>;
  CheckPinInfo<W, H> info;
  info.check_mask = BB{};
  info.pinned = BB{};
  info.checker_count = 0;
  // pin_rays entries are read only for pinned squares, and written when a square is pinned;
  // leaving the rest unset keeps the analysis free of an N-entry clear.

  const Color us = turn, them = opponent(turn);
  const int king = square_index(king_square(us));
  const BB occ = board.occupancy();
  const BB& own = board.pieces_of(us);
  const BB& enemy = board.pieces_of(them);

  // Only lines through the king that hold an enemy slider can give check or pin.
  const BB orthogonal = (board.rooks() | board.queens()) & enemy;
  if ((orthogonal & g.orthogonal_lines[king]).any()) {
    scan_ray_for_check_pin<W, H, North>(king, occ, own, orthogonal, info);
    scan_ray_for_check_pin<W, H, South>(king, occ, own, orthogonal, info);
    scan_ray_for_check_pin<W, H, East>(king, occ, own, orthogonal, info);
    scan_ray_for_check_pin<W, H, West>(king, occ, own, orthogonal, info);
  }
  const BB diagonal = (board.bishops() | board.queens()) & enemy;
  if ((diagonal & g.diagonal_lines[king]).any()) {
    scan_ray_for_check_pin<W, H, NorthEast>(king, occ, own, diagonal, info);
    scan_ray_for_check_pin<W, H, NorthWest>(king, occ, own, diagonal, info);
    scan_ray_for_check_pin<W, H, SouthEast>(king, occ, own, diagonal, info);
    scan_ray_for_check_pin<W, H, SouthWest>(king, occ, own, diagonal, info);
  }

  const BB knight_checkers = board.knights() & enemy & g.knight_attacks[king];
  info.check_mask |= knight_checkers;
  info.checker_count = static_cast<uint8_t>(info.checker_count + knight_checkers.count());
  const BB pawn_checkers = board.pawns() & enemy & g.pawn_attacks[color_index(us)][king];
  info.check_mask |= pawn_checkers;
  info.checker_count = static_cast<uint8_t>(info.checker_count + pawn_checkers.count());
  if (info.checker_count == 0) info.check_mask = BB::all();

  info.king_danger = BB{};
  if constexpr (!WithKingDanger) return info;
  BB danger{};
  BB occ_without_king = occ;
  occ_without_king.clear(king);
  for (int s : board.pawns() & enemy) danger |= g.pawn_attacks[color_index(them)][s];
  for (int s : board.knights() & enemy) danger |= g.knight_attacks[s];
  danger |= g.king_attacks[square_index(king_square(them))];
  for (int s : orthogonal) danger |= orthogonal_attacks<W, H>(s, occ_without_king);
  for (int s : diagonal) danger |= diagonal_attacks<W, H>(s, occ_without_king);
  info.king_danger = danger;
  return info;
}

}  // namespace vg
