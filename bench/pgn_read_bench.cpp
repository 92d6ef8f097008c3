// pgn-read-bench FILE [ROUNDS]: the PGN reader against the bare grammar on the same text. Prints
// the best of ROUNDS (default 3) for each, in seconds, and the number of games:
//
//   parse 0.412 read 0.498 games 20000 bytes 31457280
//
// "parse" is the tree-sitter parse of the whole text with the tree deleted; "read" is parse_pgn,
// which parses, walks the tree, replays every main-line move and builds the records.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "pgn/pgn.h"
#include "pgn_language.h"

namespace {

template <class F>
double best_seconds(int rounds, F&& f) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: pgn-read-bench FILE [ROUNDS]\n";
    return 2;
  }
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
  std::ifstream file(argv[1], std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  if (!file) {
    std::cerr << "pgn-read-bench: cannot read " << argv[1] << '\n';
    return 2;
  }
  const std::string text = contents.str();

  const double parse = best_seconds(rounds, [&] {
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, tree_sitter_pgn());
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<uint32_t>(text.size()));
    ts_tree_delete(tree);
    ts_parser_delete(parser);
  });
  size_t games = 0;
  const double read = best_seconds(rounds, [&] {
    auto records = vg::pgn::parse_pgn(text);
    if (!records) {
      std::cerr << records.error().message() << '\n';
      std::exit(1);
    }
    games = records.value().size();
  });
  std::printf("parse %.4f read %.4f games %zu bytes %zu\n", parse, read, games, text.size());
  return 0;
}
