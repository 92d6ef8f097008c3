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
  const CheckPinInfo<W, H> info = analyse_checks_and_pins<false>();
  const Color us = turn;
  const int king = square_index(king_square(us));
  const BB& own = board.pieces_of(us);

  if (king_moves(king, us, info.checker_count == 0, visitor)) return true;
  if (info.checker_count >= 2) return false;

  // En passant is tried on the board: the analysis cannot see the rank that opens when both
  // pawns leave it.
  auto en_passant_ok = [&](const Move& m) { return is_pseudo_legal_move_legal(m, us, PieceType::Pawn); };
  BB others = own;
  others.clear(king);
  for (int s : others) {
    const PieceType type = board.type_at(s);
    if (type == PieceType::None) stop("for_each_legal_move: piece type must exist");
    const bool pinned = info.pinned.test(s);
    if (pinned && type == PieceType::Knight) continue;
    const BB mask = pinned ? info.check_mask & info.pin_rays[s] : info.check_mask;
    if (mask.none()) continue;
    if (piece_moves(s, type, us, mask, en_passant_ok, visitor)) return true;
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
