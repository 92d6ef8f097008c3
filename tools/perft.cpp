// perft WIDTH HEIGHT "FEN" DEPTH [--divide]
// Counts the leaf positions of the legal-move tree; with --divide, first one line per legal root
// move in move-list order. Castling is enabled.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "game/mod.h"
#include "game/perft.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: perft WIDTH HEIGHT \"FEN\" DEPTH [--divide]\n");
  return 2;
}

bool parse_int(const char* text, int& value) {
  std::string_view s(text);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc{} && end == s.data() + s.size();
}

template <int W, int H>
int run(const char* fen, int depth, bool divide) {
  auto parsed = vg::Game<W, H>::from_fen(fen, true);
  if (!parsed) {
    std::fprintf(stderr, "%s\n", parsed.error().c_str());
    return 1;
  }
  vg::Game<W, H>& game = parsed.value();
  uint64_t total = 0;
  if (divide && depth >= 1) {
    for (const vg::Move& m : game.legal_moves()) {
      game.make_move_unchecked(m);
      uint64_t count = vg::perft(game, depth - 1);
      game.unmake_move();
      std::printf("%s: %llu\n", vg::to_lan(m).c_str(), static_cast<unsigned long long>(count));
      total += count;
    }
  } else {
    total = vg::perft(game, depth);
  }
  std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(total));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool divide = false;
  const char* args[4];
  int n = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--divide") == 0) divide = true;
    else if (n < 4) args[n++] = argv[i];
    else return usage();
  }
  int width = 0, height = 0, depth = 0;
  if (n != 4 || !parse_int(args[3], depth) || depth < 0) return usage();
  auto unsupported = [&] {
    std::fprintf(stderr, "Unsupported board size: %sx%s\n", args[0], args[1]);
    return 1;
  };
  if (!parse_int(args[0], width) || !parse_int(args[1], height)) return unsupported();
  // Negative numbers convert to huge ones, which no board has.
  return vg::with_size(static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                       [&]<int W, int H>() { return run<W, H>(args[2], depth, divide); }, unsupported);
}
