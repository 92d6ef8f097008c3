/*
 * Converts moves to and from LAN: to_lan appends both squares and any promotion letter, and
 * from_lan reads two fixed two-character squares, checks both against the board size, then reads
 * an optional promotion from the fifth character.
 */
#include "move.h"

namespace vg {

std::string to_lan(const Move& move) {
  std::string out;
  append_square_text(out, move.src);
  append_square_text(out, move.dst);
  if (type_index(move.promotion) < PIECE_TYPE_COUNT) out += piece_letter(move.promotion);
  return out;
}

Result<Move> from_lan(std::string_view text, size_t width, size_t height) {
  if (text.size() < 4) return Error{"Invalid LAN move"};
  auto src = from_algebraic(text.substr(0, 2));
  if (!src) return Error{src.error()};
  auto dst = from_algebraic(text.substr(2, 2));
  if (!dst) return Error{dst.error()};
  Position s = src.value(), d = dst.value();
  if (s.col >= width || s.row >= height || d.col >= width || d.row >= height) {
    return Error{"Move positions out of bounds"};
  }
  // Only the fifth character is read, so "e7e8qz" gives a queen promotion, and "e7e8Q" is accepted
  // too.
  if (text.size() == 4) return Move{s, d, 0, PieceType::None};
  char letter = text[4];
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  PieceType promotion = piece_type_from_letter(letter);
  if (promotion == PieceType::None) return Error{"Invalid promotion piece"};
  return Move{s, d, MoveFlag::PROMOTION, promotion};
}

}  // namespace vg
