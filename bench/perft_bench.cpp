// Perft throughput in nodes per second, on 8x8 test positions and on start positions of larger
// boards. Each figure is the best of a few runs, so that a busy machine skews it less.
#include <chrono>
#include <cstdio>
#include <string>

#include "game/mod.h"
#include "game/perft.h"
#include "start_fen.h"

namespace {

template <int W, int H>
void measure(const char* name, const std::string& fen, int depth, int repeats) {
  auto parsed = vg::Game<W, H>::from_fen(fen, true);
  if (!parsed) {
    std::printf("%s: %s\n", name, parsed.error().c_str());
    return;
  }
  auto& game = parsed.value();
  double best = 1e300;
  uint64_t nodes = 0;
  for (int i = 0; i < repeats; ++i) {
    auto start = std::chrono::steady_clock::now();
    nodes = vg::perft(game, depth);
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (elapsed.count() < best) best = elapsed.count();
  }
  std::printf("%-26s %2dx%-2d depth %d  %12llu nodes  %8.3f s  %7.1f M nodes/s\n", name, W, H, depth,
              static_cast<unsigned long long>(nodes), best, static_cast<double>(nodes) / best / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::atoi(argv[1]) : 3;
  measure<8, 8>("start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, repeats);
  measure<8, 8>("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, repeats);
  measure<10, 8>("start", vg::test::start_fen<10, 8>(), 5, repeats);
  measure<12, 12>("start", vg::test::start_fen<12, 12>(), 5, repeats);
  measure<16, 16>("start", vg::test::start_fen<16, 16>(), 5, repeats);
  return 0;
}
