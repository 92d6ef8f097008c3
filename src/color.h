// Side colours. White is 1 and Black is -1 so that the opponent is the negation.
#pragma once

#include <cstdint>
#include <string_view>

namespace vg {

enum class Color : int8_t { White = 1, Black = -1 };

constexpr Color opponent(Color c) { return c == Color::White ? Color::Black : Color::White; }

// 0 for White, 1 for Black: the index of per-colour tables.
constexpr int color_index(Color c) { return c == Color::White ? 0 : 1; }

constexpr std::string_view color_name(Color c) { return c == Color::White ? "White" : "Black"; }

}  // namespace vg
