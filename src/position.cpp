/*
 * Writes a Position as square text and reads one back. The writers put a file letter, or the
 * column number and '-' above column 25, then the 1-based row. The reader accepts only the letter
 * form, so "27-10" written for column 27 cannot be read back.
 */
#include "position.h"

namespace vg {

void append_square_text(std::string& out, Position p) {
  // Columns 0..25 map to 'a'..'z'; for example col 27, row 9 is written "27-10".
  if (p.col <= 25) {
    out += static_cast<char>('a' + p.col);
  } else {
    out += std::to_string(p.col);
    out += '-';
  }
  out += std::to_string(p.row + 1);
}

std::string square_text(Position p) {
  std::string out;
  append_square_text(out, p);
  return out;
}

namespace {

// An unsigned 8-bit decimal with one optional leading '+'; false on anything else.
bool parse_row_number(std::string_view text, unsigned& value) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checking after each digit keeps the value from overflowing: "255" passes, while "256" or
    // "99999" fails at the digit that crosses 255.
    if (value > 255) return false;
  }
  return true;
}

}  // namespace

Result<Position> from_algebraic(std::string_view text) {
  if (text.size() < 2) return Error{"Invalid position string"};
  char file = text[0];
  if (file < 'a' || file > 'z') return Error{"Invalid file character"};
  unsigned number = 0;
  if (!parse_row_number(text.substr(1), number)) return Error{"Invalid row number"};
  // Subtracting 1 from 0 would wrap, so "e0" and "e1" both give row 0, and "e255" gives row 254.
  uint8_t row = number == 0 ? 0 : static_cast<uint8_t>(number - 1);
  return Position{static_cast<uint8_t>(file - 'a'), row};
}

}  // namespace vg
