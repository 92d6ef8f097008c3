// Start positions for every board size, for tests, tools and benchmarks.
#pragma once

#include <string>

namespace vg::test {

// The king's column of the start position of a board width: the middle, moved so that castling
// is possible on at least one side (kingside needs column <= W-4, queenside column >= 2).
constexpr int start_king_col(int width) {
  int col = width / 2;
  if (col > width - 4) col = width - 4;
  if (col < 2) col = 2;
  return col;
}

// A start position for any size: rooks in the corners, the king in a castling-capable column,
// knights, bishops and queens filling the back rows, pawns on rows 1 and H-2.
template <int W, int H>
std::string start_fen() {
  std::string back;
  const char fill[] = "nbq";
  for (int col = 0, k = 0; col < W; ++col) {
    if (col == 0 || col == W - 1) back += 'r';
    else if (col == start_king_col(W)) back += 'k';
    else back += fill[k++ % 3];
  }
  std::string upper;
  for (char c : back) upper += static_cast<char>(c - 'a' + 'A');
  std::string fen = back + "/" + std::string(W, 'p');
  for (int row = 0; row < H - 4; ++row) fen += "/" + std::to_string(W);
  fen += "/" + std::string(W, 'P') + "/" + upper + " w KQkq - 0 1";
  return fen;
}

}  // namespace vg::test
