// The number of legal moves without producing them, for the last level of perft. The check and
// pin analysis is made once; unpinned pieces are counted per piece with one population count,
// unpinned pawns as whole sets shifted one step; pinned pieces, the king, castling and en passant
// go through the same generator as the legal walk. Unpinned sliders are counted set-wise too, one
// direction at a time. The count always equals legal_moves().size().
#pragma once

#include "legal.h"

namespace vg {

namespace count_detail {

// Every square of a set one row forward for the given colour; squares pushed off the board drop.
template <int W, int H>
Bitboard<W * H> forward(const Bitboard<W * H>& b, Color c, int extra = 0) {
  return c == Color::White ? b.shifted_up(W + extra) : b.shifted_down(W - extra);
}

// The squares of one row.
template <int W, int H>
inline constexpr auto ROW_MASKS = [] {
  std::array<Bitboard<W * H>, H> rows{};
  for (int sq = 0; sq < W * H; ++sq) rows[sq / W].set(sq);
  return rows;
}();

// The number of moves of a set of sliders in one direction onto `targets`. Their sets in one
// direction never overlap (a slider behind another stops at it), so one population count counts
// every move.
template <int W, int H, int Dir>
[[gnu::always_inline]] inline uint64_t count_slides(const Bitboard<W * H>& sliders, const Bitboard<W * H>& empty,
                                                    const Bitboard<W * H>& targets) {
  return static_cast<uint64_t>((slide_fill<W, H, Dir>(sliders, empty) & targets).count());
}

}  // namespace count_detail

template <int W, int H>
uint64_t Game<W, H>::count_legal_moves() {
  using namespace count_detail;
  const auto& g = GEOMETRY<W, H>;
  const CheckPinInfo<W, H> info = analyse_checks_and_pins<false>();
  const Color us = turn, them = opponent(turn);
  const int king = square_index(king_square(us));
  const BB& own = board.pieces_of(us);
  const BB occ = board.occupancy();

  uint64_t count = 0;
  auto counter = [&](const Move&) {
    ++count;
    return false;
  };
  king_moves(king, us, info.checker_count == 0, counter);
  if (info.checker_count >= 2) return count;

  const BB mask = info.check_mask;
  BB others = own;
  others.clear(king);
  // Pinned pieces move along their pin line only; the generator handles them one by one.
  auto en_passant_ok = [&](const Move& m) { return is_pseudo_legal_move_legal(m, us, PieceType::Pawn); };
  for (int s : others & info.pinned) {
    const PieceType type = board.type_at(s);
    if (type == PieceType::None) stop("count_legal_moves: piece type must exist");
    if (type == PieceType::Knight) continue;
    const BB pin_mask = mask & info.pin_rays[s];
    if (pin_mask.any()) piece_moves(s, type, us, pin_mask, en_passant_ok, counter);
  }

  const BB free = others - info.pinned;
  const BB targets = mask - own;
  for (int s : free & board.knights()) count += static_cast<uint64_t>((g.knight_attacks[s] & targets).count());
  const BB empty = ~occ;
  const BB diagonal = free & (board.bishops() | board.queens());
  if (diagonal.any()) {
    count += count_slides<W, H, NorthEast>(diagonal, empty, targets) + count_slides<W, H, NorthWest>(diagonal, empty, targets) +
             count_slides<W, H, SouthEast>(diagonal, empty, targets) + count_slides<W, H, SouthWest>(diagonal, empty, targets);
  }
  const BB orthogonal = free & (board.rooks() | board.queens());
  if (orthogonal.any()) {
    count += count_slides<W, H, North>(orthogonal, empty, targets) + count_slides<W, H, South>(orthogonal, empty, targets) +
             count_slides<W, H, East>(orthogonal, empty, targets) + count_slides<W, H, West>(orthogonal, empty, targets);
  }

  // Unpinned pawns as sets. A move onto the last row is four promotions.
  const BB pawns = free & board.pawns();
  if (pawns.none()) return count;
  using Rules = PawnRules<W, H>;
  const BB last_row = ROW_MASKS<W, H>[us == Color::White ? H - 1 : 0];
  auto add = [&](const BB& moves) {
    count += static_cast<uint64_t>((moves - last_row).count()) + 4 * static_cast<uint64_t>((moves & last_row).count());
  };
  const BB single = forward<W, H>(pawns, us) & empty;
  add(single & mask);
  const BB passed = forward<W, H>(pawns & ROW_MASKS<W, H>[Rules::double_push_origin_row(us)], us) & empty;
  count += static_cast<uint64_t>((forward<W, H>(passed, us) & empty & mask).count());
  const BB enemy_targets = board.pieces_of(them) & mask;
  // Towards the first file (one column less) and towards the last.
  add(forward<W, H>(pawns & g.not_first_file, us, -1) & enemy_targets);
  add(forward<W, H>(pawns & g.not_last_file, us, 1) & enemy_targets);
  if (auto ep = en_passant_index()) {
    for (int s : pawns & g.pawn_attacks[color_index(them)][*ep]) {
      count += en_passant_ok(make_move_value<W>(s, *ep, MoveFlag::CAPTURE | MoveFlag::EN_PASSANT));
    }
  }
  return count;
}

}  // namespace vg
