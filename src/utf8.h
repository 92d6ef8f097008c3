// UTF-8 text as the PGN reader and the UCI client see it: one character at a time, validity,
// and trimming of Unicode white space. Both read text that users and engines write by hand, so
// neither may trust it to be well formed.
#pragma once

#include <cstddef>
#include <string_view>

namespace vg {

// One character of a text: its code point and how many bytes it spans.
struct Utf8Char {
  char32_t code;
  size_t length;
};

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The character at `at` (at < text.size()). A malformed sequence (bad lead or continuation byte,
// truncation, overlong form, surrogate, value past U+10FFFF) reads as U+FFFD over one byte, so a
// reader always moves forward.
Utf8Char utf8_char_at(std::string_view text, size_t at);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Whether a code point has the Unicode White_Space property.
constexpr bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The text without White_Space characters at either end.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace vg
