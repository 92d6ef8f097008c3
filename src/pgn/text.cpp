#include "text.h"

#include <array>

namespace vg::pgn {

namespace {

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

Utf8Char movetext_char_at(std::string_view text, size_t at) {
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

}  // namespace vg::pgn
