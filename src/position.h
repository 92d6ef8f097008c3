// Squares as (column, row), both from 0; column 0 is file "a" and row 0 is White's back rank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "result.h"

namespace vg {

struct Position {
  uint8_t col;
  uint8_t row;

  friend constexpr bool operator==(const Position&, const Position&) = default;
};

// "e4", "b10"; columns above 25 have no letter and are written "{col}-{row+1}".
std::string square_text(Position p);
void append_square_text(std::string& out, Position p);

// Reads square text: one letter a..z, then an unsigned 8-bit number with an optional '+'.
// Row text "0" reads as row 0, like "1". No board is involved.
Result<Position> from_algebraic(std::string_view text);

}  // namespace vg
