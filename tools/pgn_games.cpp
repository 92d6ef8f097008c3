// pgn-games FILE: reads a PGN file with the library's reader and prints, per game, its tag pairs,
// its main-line moves in LAN and its result. A file the reader refuses prints the reader's
// message on standard error and exits with status 1; an unreadable file exits with status 2.
//
//   game 1
//   [Event "Casual"]
//   moves: e2e4 e7e5 g1f3
//   result: 1-0
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "move.h"
#include "pgn/pgn.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pgn-games FILE\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "pgn-games: " << argv[1] << ": " << std::strerror(errno) << '\n';
    return 2;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) {
    std::cerr << "pgn-games: " << argv[1] << ": read error\n";
    return 2;
  }

  auto games = vg::pgn::parse_pgn(contents.str());
  if (!games) {
    std::cerr << games.error().message() << '\n';
    return 1;
  }
  std::string out;
  size_t number = 0;
  for (const vg::pgn::PgnGame& game : games.value()) {
    out += "game " + std::to_string(++number) + '\n';
    for (const auto& [key, value] : game.headers.pairs) out += '[' + key + " \"" + value + "\"]\n";
    out += "moves:";
    for (const vg::Move& move : game.moves) out += ' ' + vg::to_lan(move);
    out += "\nresult: ";
    out += vg::pgn::result_text(game.result);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}
