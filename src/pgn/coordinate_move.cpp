/*
 * Rewrites coordinate movetext moves as LAN in one pass over a byte offset: squares are read as
 * two ASCII bytes, every other character comes from movetext_char_at as a code point and a byte
 * length, and the small predicates accept look-alike dashes, capture signs, equals signs and check
 * marks.
 */
#include "coordinate_move.h"

#include "text.h"

namespace vg::pgn {

namespace {

constexpr bool is_dash(char32_t c) {
  return c == U'-' || c == 0x2212 || (c >= 0x2010 && c <= 0x2014) || c == 0x2796;
}
constexpr bool is_capture(char32_t c) { return c == U'x' || c == U'X' || c == U':'; }
constexpr bool is_equals(char32_t c) { return c == U'=' || c == 0x2E40 || c == 0xFF1D; }
constexpr bool is_check_mark(char32_t c) { return c == U'#' || c == U'+' || c == 0x16ED || c == 0x2795; }

// The LAN letter of a promotion piece: the ASCII letters and both sets of chess figurines.
char piece_letter(char32_t c) {
  switch (c) {
    case U'K': case 0x2654: case 0x265A: return 'k';
    case U'Q': case 0x2655: case 0x265B: return 'q';
    case U'R': case 0x2656: case 0x265C: return 'r';
    case U'B': case 0x2657: case 0x265D: return 'b';
    case U'N': case 0x2658: case 0x265E: return 'n';
    default: return 0;
  }
}

// Squares are ASCII in every spelling: a file "a" to "h" and a rank "1" to "8".
bool read_square(std::string_view text, size_t& at, std::string& out) {
  // Fails without reading past the end when fewer than two bytes remain.
  if (at + 2 > text.size()) return false;
  const char file = text[at], rank = text[at + 1];
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
  out += file;
  out += rank;
  at += 2;
  return true;
}

}  // namespace

std::optional<std::string> coordinate_move_to_lan(std::string_view text) {
  std::string lan;
  size_t at = 0;
  if (!read_square(text, at, lan)) return std::nullopt;
  // A lone square such as "e2" is not a coordinate move.
  if (at >= text.size()) return std::nullopt;
  const Utf8Char separator = movetext_char_at(text, at);
  if (!is_dash(separator.code) && !is_capture(separator.code)) return std::nullopt;
  at += separator.length;
  if (!read_square(text, at, lan)) return std::nullopt;

  if (at < text.size()) {
    Utf8Char c = movetext_char_at(text, at);
    const bool marked = is_equals(c.code);
    // After an equals sign a piece must follow, so "e7-e8=" and "e7-e8=x" both fail.
    if (marked) {
      at += c.length;
      if (at >= text.size()) return std::nullopt;
      c = movetext_char_at(text, at);
    }
    // piece_letter gives 0 for anything else, so an unmarked non-piece character is left for the
    // check-mark loop.
    if (const char letter = piece_letter(c.code)) {
      lan += letter;
      at += c.length;
    } else if (marked) {
      return std::nullopt;
    }
  }
  // Only check marks may remain, in any number: "e2-e4+#" passes, while "e2-e4!" fails.
  while (at < text.size()) {
    const Utf8Char c = movetext_char_at(text, at);
    if (!is_check_mark(c.code)) return std::nullopt;
    at += c.length;
  }
  return lan;
}

}  // namespace vg::pgn
