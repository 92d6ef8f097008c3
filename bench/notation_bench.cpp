// Throughput of the text forms and the learning encodings: SAN written and read, FEN written, and
// the input planes of a game with a full seven-move history, on 8x8 and 16x16. Each figure is the
// best of a few timed rounds, so that a busy machine skews it less.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/mod.h"

namespace {

using Clock = std::chrono::steady_clock;

// Calls op() `count` times per round and returns the best rate in calls per second.
template <class Op>
double best_rate(int rounds, size_t count, Op&& op) {
  double best = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    for (size_t i = 0; i < count; ++i) op(i);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    const double rate = static_cast<double>(count) / elapsed.count();
    if (rate > best) best = rate;
  }
  return best;
}

// A start position of any size: rooks in the corners, the king in the middle, minor pieces and
// queens between them, pawns in front.
std::string start_fen(int w, int h) {
  std::string back;
  const char fillers[] = "nbqbn";
  for (int col = 0; col < w; ++col) {
    if (col == 0 || col == w - 1) back += 'r';
    else if (col == w / 2) back += 'k';
    else back += fillers[col % 5];
  }
  std::string white_back = back;
  for (char& c : white_back) c = static_cast<char>(c - 'a' + 'A');
  std::string fen = back + "/" + std::string(static_cast<size_t>(w), 'p');
  for (int row = h - 3; row >= 2; --row) fen += "/" + std::to_string(w);
  return fen + "/" + std::string(static_cast<size_t>(w), 'P') + "/" + white_back + " w KQkq - 0 1";
}

// The game after `plies` moves chosen by a fixed rule, so that every run measures the same games.
template <int W, int H>
vg::Game<W, H> developed_game(const std::string& fen, int plies) {
  auto game = vg::Game<W, H>::from_fen(fen, true).value();
  for (int ply = 0; ply < plies; ++ply) {
    const vg::MoveList moves = game.legal_moves();
    if (moves.empty()) break;
    game.make_move(moves[(static_cast<size_t>(ply) * 7 + 3) % moves.size()]);
  }
  return game;
}

template <int W, int H>
void measure(const char* name, const std::string& fen, int plies, int rounds) {
  std::vector<vg::Game<W, H>> games;
  for (int p = plies; p < plies + 8; ++p) games.push_back(developed_game<W, H>(fen, p));

  std::vector<std::pair<size_t, vg::Move>> moves;
  std::vector<std::string> sans;
  for (size_t g = 0; g < games.size(); ++g) {
    for (const vg::Move& m : games[g].legal_moves()) {
      moves.emplace_back(g, m);
      sans.push_back(games[g].move_to_san(m));
    }
  }
  size_t sink = 0;
  const double san_write = best_rate(rounds, moves.size() * 20, [&](size_t i) {
    auto& [g, m] = moves[i % moves.size()];
    sink += games[g].move_to_san(m).size();
  });
  const double san_read = best_rate(rounds, moves.size() * 20, [&](size_t i) {
    const size_t k = i % moves.size();
    sink += games[moves[k].first].move_from_san(sans[k]).ok();
  });
  const double fen_rate = best_rate(rounds, 20000, [&](size_t i) { sink += games[i % games.size()].to_fen().size(); });
  const double planes =
      best_rate(rounds, 5000, [&](size_t i) { sink += games[i % games.size()].encode_game_planes().size(); });
  std::printf("%-8s %2dx%-2d  SAN write %8.0f k/s   SAN read %8.0f k/s   to_fen %8.0f k/s   planes %7.0f k/s\n",
              name, W, H, san_write / 1e3, san_read / 1e3, fen_rate / 1e3, planes / 1e3);
  if (sink == 42) std::printf(" ");  // keeps the results alive
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  measure<8, 8>("opening", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8, rounds);
  measure<8, 8>("kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7, rounds);
  measure<16, 16>("opening", start_fen(16, 16), 8, rounds);
  return 0;
}
