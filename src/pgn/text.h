// Reading one character of movetext, written plainly (UTF-8) or as an HTML character reference.
#pragma once

#include <string_view>

#include "../utf8.h"

namespace vg::pgn {

// The character at `at` read as a character reference ("&minus;", "&#8722;", "&#x2212;") when one
// starts there and its name is among those the grammar admits in movetext, else as UTF-8.
Utf8Char movetext_char_at(std::string_view text, size_t at);

}  // namespace vg::pgn
