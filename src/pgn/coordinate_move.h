// Coordinate moves of PGN movetext ('e2-e4', 'e7xd8=Q+', 'e2&ndash;e4') brought into the form that
// the rules engine's LAN reader takes: two squares and an optional promotion letter ("e7d8q").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vg::pgn {

// The LAN of a coordinate move text (already trimmed): the first square, any one separator
// character (a dash or capture sign, plainly or as a character reference), the second square,
// then optionally a promotion piece (letter or figurine, with or without an equals sign or one of
// its look-alikes) and check or mate marks. Nothing when the text is not of that shape.
std::optional<std::string> coordinate_move_to_lan(std::string_view text);

}  // namespace vg::pgn
