// Text helpers of the PGN reader: Unicode whitespace trimming and reading one character of
// movetext, written plainly (UTF-8) or as an HTML character reference.
#pragma once

#include <cstdint>
#include <string_view>

namespace vg::pgn {

// One character of the text: its code point and how many bytes it spans. A malformed sequence
// reads as U+FFFD over one byte, so a reader always moves forward.
struct Char {
  char32_t code;
  size_t length;
};

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// The UTF-8 character at `at` (at < text.size()).
Char utf8_char_at(std::string_view text, size_t at);
// The character at `at` read as a character reference ("&minus;", "&#8722;", "&#x2212;") when one
// starts there and its name is among those the grammar admits in movetext, else as UTF-8.
Char movetext_char_at(std::string_view text, size_t at);

// Whether a code point has the Unicode White_Space property.
constexpr bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The text without White_Space characters at either end.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace vg::pgn
