// The input planes of a learning system: the pieces of the current position and of up to seven
// earlier ones, seen from the side to move, then planes of one number each.
#pragma once

#include <algorithm>

#include "../encode.h"
#include "../stop.h"
#include "make_move.h"
#include "snapshot.h"

namespace vg {

template <int W, int H>
void Game<W, H>::fill_chess_planes(float* buffer, Color us, int slot) const {
  const Color them = opponent(us);
  float* slot_planes = buffer + static_cast<size_t>(PIECE_PLANES * slot) * N;
  for (Color side : {us, them}) {
    float* side_planes = slot_planes + (side == us ? 0 : static_cast<size_t>(PIECE_TYPE_COUNT) * N);
    for (int sq : board.pieces_of(side)) {
      const PieceType t = board.type_at(sq);
      if (t == PieceType::None) stop("next: piece type must exist for color bitboard index");
      side_planes[static_cast<size_t>(type_index(t)) * N + sq] = 1.0f;
    }
  }
}

template <int W, int H>
std::vector<float> Game<W, H>::encode_game_planes() {
  std::vector<float> planes(static_cast<size_t>(TOTAL_INPUT_PLANES) * N, 0.0f);
  const Color us = turn;
  fill_chess_planes(planes.data(), us, 0);
  {
    // Earlier positions are visited by unmaking moves in place; the game is put back from a
    // snapshot, with the popped history entries themselves, so it ends exactly as it began even
    // if a stop interrupts the walk or its history no longer agrees with the board.
    ScopedGameRestore<W, H> restore(*this);
    const size_t steps = std::min<size_t>(history.size(), HISTORY_LENGTH - 1);
    for (size_t t = 1; t <= steps; ++t) {
      restore.keep_popped(history.back());
      unmake_move();
      fill_chess_planes(planes.data(), us, static_cast<int>(t));
    }
  }

  const CastlingRights& r = castling_rights;
  const bool white = us == Color::White;
  const float constants[CONSTANT_PLANES] = {
      0.0f,
      0.0f,
      white ? 1.0f : 0.0f,
      static_cast<float>(fullmove_number) / 100.0f,
      (white ? r.white_kingside : r.black_kingside) ? 1.0f : 0.0f,
      (white ? r.white_queenside : r.black_queenside) ? 1.0f : 0.0f,
      (white ? r.black_kingside : r.white_kingside) ? 1.0f : 0.0f,
      (white ? r.black_queenside : r.white_queenside) ? 1.0f : 0.0f,
      static_cast<float>(halfmove_clock) / 50.0f,
  };
  for (int i = 2; i < CONSTANT_PLANES; ++i) {  // the first two constant planes stay zero
    float* plane = planes.data() + static_cast<size_t>(FIRST_CONSTANT_PLANE + i) * N;
    std::fill(plane, plane + N, constants[i]);
  }
  return planes;
}

}  // namespace vg
