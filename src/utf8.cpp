#include "utf8.h"

namespace vg {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// A malformed sequence: one byte, read as the replacement character.
constexpr Utf8Char MALFORMED{REPLACEMENT_CHARACTER, 1};

}  // namespace

Utf8Char utf8_char_at(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1};
  size_t length;
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return MALFORMED;
  }
  if (at + length > text.size()) return MALFORMED;
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(c)) return MALFORMED;
    code = (code << 6) | (c & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return MALFORMED;
  return {code, length};
}

bool is_valid_utf8(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Char c = utf8_char_at(bytes, at);
    // A replacement character written out takes three bytes; a malformed sequence reads as one.
    if (c.code == REPLACEMENT_CHARACTER && c.length == 1) return false;
    at += c.length;
  }
  return true;
}

std::string_view trim_unicode_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Char c = utf8_char_at(text, begin);
    if (!is_unicode_space(c.code)) break;
    begin += c.length;
  }
  size_t end = text.size();
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    const Utf8Char c = utf8_char_at(text, start);
    // A malformed tail reads one byte at a time; anything else must end exactly at `end`.
    if (start + c.length != end || !is_unicode_space(c.code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace vg
