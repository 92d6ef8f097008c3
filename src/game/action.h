// Action indices decoded on a game: the plane gives the step and the promotion, the position
// gives the flags, and nothing asks whether the move is legal.
#pragma once

#include "../encode.h"
#include "make_move.h"
#include "notation.h"

namespace vg {

template <int W, int H>
std::optional<Move> Game<W, H>::decode_action(uint64_t index) const {
  constexpr uint64_t m = max_action_distance(W, H);
  constexpr uint64_t knight_base = NUM_DIRECTIONS * m;
  constexpr uint64_t underpromo_base = knight_base + NUM_KNIGHT_DELTAS;
  if (index >= total_actions(W, H)) return std::nullopt;
  const uint64_t plane = index / N;
  const int square = static_cast<int>(index % N);
  const int col = square % W, row = square / W;

  int dc = 0, dr = 0;
  PieceType promotion = PieceType::None;
  if (plane < knight_base) {
    const int k = static_cast<int>(plane % m) + 1;
    dc = ACTION_DIRECTION_DC[plane / m] * k;
    dr = ACTION_DIRECTION_DR[plane / m] * k;
  } else if (plane < underpromo_base) {
    dc = KNIGHT_DC[plane - knight_base];
    dr = KNIGHT_DR[plane - knight_base];
  } else {
    const uint64_t offset = plane - underpromo_base;
    const uint64_t j = offset % 9;
    dr = offset < 9 ? 1 : -1;
    dc = static_cast<int>(j / 3) - 1;
    promotion = UNDERPROMO_PIECES[j % 3];
  }
  const int to_col = col + dc, to_row = row + dr;
  if (to_col < 0 || to_col >= W || to_row < 0 || to_row >= H) return std::nullopt;

  const PieceType type = board.type_at(square);
  if (type == PieceType::None) return std::nullopt;
  const Position src = position_of<W>(square);
  const Position dst{static_cast<uint8_t>(to_col), static_cast<uint8_t>(to_row)};
  uint8_t flags = infer_move_flags(src.col, src.row, dst.col, dst.row, type);
  if (promotion != PieceType::None) {
    flags |= MoveFlag::PROMOTION;
  } else if (type == PieceType::Pawn && (to_row == H - 1 || to_row == 0)) {
    // A pawn's plain step onto either end row is its queen promotion.
    promotion = PieceType::Queen;
    flags |= MoveFlag::PROMOTION;
  }
  return Move{src, dst, flags, promotion};
}

template <int W, int H>
bool Game<W, H>::apply_action(uint64_t index) {
  const std::optional<Move> move = decode_action(index);
  if (!move) return false;
  make_move_unchecked(*move);
  return true;
}

}  // namespace vg
