// Moves: six bytes (source, destination, flags, promotion) and their long algebraic text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pieces.h"
#include "position.h"
#include "result.h"
#include "small_vector.h"

namespace vg {

namespace MoveFlag {
inline constexpr uint8_t CAPTURE = 0x01;
inline constexpr uint8_t DOUBLE_PUSH = 0x02;
inline constexpr uint8_t EN_PASSANT = 0x04;
inline constexpr uint8_t CASTLING = 0x08;
inline constexpr uint8_t PROMOTION = 0x10;
inline constexpr uint8_t CHECK = 0x20;
}  // namespace MoveFlag

struct Move {
  Position src;
  Position dst;
  uint8_t flags;
  PieceType promotion;

  constexpr bool has(uint8_t flag) const { return (flags & flag) != 0; }
  friend constexpr bool operator==(const Move&, const Move&) = default;
};

static_assert(sizeof(Move) == 6);

// Room for 256 moves before the list moves to the heap; no position of a 16x16 board in
// ordinary play comes near that, but nothing caps it.
using MoveList = SmallVector<Move, 256>;

// LAN text: both squares, then the promotion letter whenever the promotion field holds a type.
std::string to_lan(const Move& move);

// Reads LAN on a board of the given size: two one-letter, one-digit squares, then an optional
// promotion letter. Only PROMOTION is set; the position supplies the other flags.
Result<Move> from_lan(std::string_view text, size_t width, size_t height);

}  // namespace vg
