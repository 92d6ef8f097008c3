#include "text.h"

#include <array>

namespace vg::pgn {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

struct NamedReference {
  std::string_view name;  // between "&" and ";"
  char32_t code;
};

// The named references that the grammar admits inside a move: dashes, plus and equals signs.
constexpr std::array<NamedReference, 7> NAMED = {{
    {"minus", 0x2212},
    {"dash", 0x2010},
    {"hyphen", 0x2010},
    {"ndash", 0x2013},
    {"mdash", 0x2014},
    {"plus", 0x2B},
    {"equals", 0x3D},
}};

// A numeric reference body ("#8722", "#x2212"); nothing on any malformed or out-of-range number.
bool read_numeric(std::string_view body, char32_t& out) {
  if (body.size() < 2 || body[0] != '#') return false;
  const bool hex = body[1] == 'x' || body[1] == 'X';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return false;
  char32_t value = 0;
  for (char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (hex && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    value = value * (hex ? 16u : 10u) + digit;
  }
  if (value > 0x10FFFF) return false;
  out = value;
  return true;
}

}  // namespace

Char utf8_char_at(std::string_view text, size_t at) {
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
    return {REPLACEMENT, 1};
  }
  if (at + length > text.size()) return {REPLACEMENT, 1};
  for (size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(c)) return {REPLACEMENT, 1};
    code = (code << 6) | (c & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {REPLACEMENT, 1};
  return {code, length};
}

Char movetext_char_at(std::string_view text, size_t at) {
  if (text[at] == '&') {
    // Reference names are short; a long run without ";" is no reference.
    const size_t end = text.find(';', at + 1);
    if (end != std::string_view::npos && end - at <= 12) {
      const std::string_view body = text.substr(at + 1, end - at - 1);
      char32_t code;
      if (read_numeric(body, code)) return {code, end - at + 1};
      for (const NamedReference& named : NAMED) {
        if (named.name == body) return {named.code, end - at + 1};
      }
    }
  }
  return utf8_char_at(text, at);
}

std::string_view trim_unicode_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const Char c = utf8_char_at(text, begin);
    if (!is_unicode_space(c.code)) break;
    begin += c.length;
  }
  size_t end = text.size();
  while (end > begin) {
    size_t start = end - 1;
    while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    const Char c = utf8_char_at(text, start);
    // A malformed tail reads one byte at a time; anything else must end exactly at `end`.
    if (start + c.length != end || !is_unicode_space(c.code)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace vg::pgn
