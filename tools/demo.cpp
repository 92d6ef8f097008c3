// Reads a few positions on boards of different sizes and prints each board and its pieces.
#include <cstdio>

#include "game/mod.h"

namespace {

// show parses fen on a W by H board, passing true as from_fen's second argument. It prints either
// the parse error or the board, then each colour's pieces as FEN letter plus square, then the FEN
// written back.
template <int W, int H>
void show(const char* fen) {
  auto game = vg::Game<W, H>::from_fen(fen, true);
  std::printf("%dx%d  %s\n", W, H, fen);
  // On failure only the error text is printed, and the function returns before value() is touched.
  if (!game) {
    std::printf("  error: %s\n\n", game.error().c_str());
    return;
  }
  std::printf("%s\n", game.value().to_string().c_str());
  for (vg::Color c : {vg::Color::White, vg::Color::Black}) {
    std::printf("%s:", std::string(vg::color_name(c)).c_str());
    for (auto& [pos, piece] : game.value().pieces(c)) {
      std::printf(" %c%s", vg::fen_letter(piece), vg::square_text(pos).c_str());
    }
    std::printf("\n");
  }
  std::printf("FEN out: %s\n\n", game.value().to_fen().c_str());
}

}  // namespace

int main() {
  struct Sample {
    int width, height;
    const char* fen;
  };
  // The last sample has an en-passant square on rank 9 of an 8-row board and a trailing extra
  // field.
  static constexpr Sample samples[] = {
      {8, 8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
      {10, 8, "rnbqkbbnqr/pppppppppp/10/10/10/10/PPPPPPPPPP/RNBQKBBNQR w KQkq - 0 1"},
      {16, 16,
       "rnbqkbnrrnbqqbnr/pppppppppppppppp/16/16/16/16/16/16/16/16/16/16/16/16/"
       "PPPPPPPPPPPPPPPP/RNBQKBNRRNBQQBNR w KQkq - 0 1"},
      {8, 8, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1 extra"},
  };
  for (const Sample& s : samples) {
    // with_size turns the runtime width and height into template arguments for the lambda. It
    // calls the second callback instead when no board of that size is available.
    vg::with_size(
        static_cast<uint64_t>(s.width), static_cast<uint64_t>(s.height),
        [&]<int W, int H>() { show<W, H>(s.fen); },
        [&] { std::printf("Unsupported board size: %dx%d\n\n", s.width, s.height); });
  }
  return 0;
}
