// The learning encodings' shared constants and the move-to-action codec that needs no game.
//
// An action is a source square and a way of leaving it: a queen-like step in one of eight
// directions over 1..M squares (M = max(W, H) - 1), one of eight knight jumps, or one of 18
// under-promotions (two row directions, three column changes, knight, bishop or rook). Action
// index = plane * W * H + source square index. Directions go clockwise from North; nothing is
// mirrored for Black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "move.h"

namespace vg {

inline constexpr int HISTORY_LENGTH = 8;
inline constexpr int PIECE_PLANES = 12;
inline constexpr int CONSTANT_PLANES = 9;
// Piece planes of every history slot, then the constant planes: two that stay zero, the side to
// move, the move number, four castling rights and the halfmove clock.
inline constexpr int FIRST_CONSTANT_PLANE = HISTORY_LENGTH * PIECE_PLANES;
inline constexpr int TOTAL_INPUT_PLANES = FIRST_CONSTANT_PLANE + CONSTANT_PLANES;
static_assert(TOTAL_INPUT_PLANES == 105);

inline constexpr int NUM_DIRECTIONS = 8;
inline constexpr int NUM_KNIGHT_DELTAS = 8;
inline constexpr int NUM_UNDERPROMO_DIRECTIONS = 3;
inline constexpr int NUM_UNDERPROMO_PIECES = 3;
inline constexpr int NUM_PROMOTION_ORIENTATIONS = 2;
inline constexpr int UNDERPROMO_PLANES = NUM_PROMOTION_ORIENTATIONS * NUM_UNDERPROMO_DIRECTIONS * NUM_UNDERPROMO_PIECES;

// (column change, row change) of each direction, clockwise from North.
inline constexpr int ACTION_DIRECTION_DC[NUM_DIRECTIONS] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr int ACTION_DIRECTION_DR[NUM_DIRECTIONS] = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr int KNIGHT_DC[NUM_KNIGHT_DELTAS] = {1, 2, 2, 1, -1, -2, -2, -1};
inline constexpr int KNIGHT_DR[NUM_KNIGHT_DELTAS] = {2, 1, -1, -2, -2, -1, 1, 2};
// The under-promotion pieces in plane order.
inline constexpr PieceType UNDERPROMO_PIECES[NUM_UNDERPROMO_PIECES] = {PieceType::Knight, PieceType::Bishop,
                                                                       PieceType::Rook};

// The longest queen-like step of a board.
constexpr size_t max_action_distance(size_t width, size_t height) { return (width > height ? width : height) - 1; }

constexpr size_t action_planes_count(size_t width, size_t height) {
  return NUM_DIRECTIONS * max_action_distance(width, height) + NUM_KNIGHT_DELTAS + UNDERPROMO_PLANES;
}

constexpr size_t total_actions(size_t width, size_t height) {
  return action_planes_count(width, height) * width * height;
}

// The action index of a move on a board of the given size, or none when no plane describes the
// move. Flags are not read and nothing is checked against the board: the arithmetic wraps in 64
// bits, so any size gives some answer.
std::optional<uint64_t> encode_action(const Move& move, size_t width, size_t height);

}  // namespace vg
