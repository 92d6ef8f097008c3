// pgn-read-bench [--parse-only] FILE [ROUNDS]: the PGN reader against the bare grammar on the same
// text. Prints the best of ROUNDS (default 3) for each, in seconds, and the number of games:
//
//   parse 0.412 read 0.498 games 20000 bytes 31457280
//
// "parse" is the tree-sitter parse of the whole text with the tree deleted; "read" is parse_pgn,
// which parses, walks the tree, replays every main-line move and builds the records.
// With --parse-only only the parse is timed, and the peak memory it added is given in KB:
//
//   parse 0.412 bytes 31457280 peak_kb 3686400
//
// the grammar's cost on any text, games or junk, without printing a tree (used by
// bench/pgn_scaling_bench.py). The peak is the rise of this process's own high-water mark
// (/proc/self/status) over its resident size once the text is read; getrusage's maximum would
// include what the launching process held before exec. -1 where /proc is missing.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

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

// A memory figure of this process in KB from /proc/self/status ("VmRSS", "VmHWM"), or -1.
long status_kb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::atol(line.c_str() + field.size() + 1);
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool parse_only = argc > 1 && std::string_view(argv[1]) == "--parse-only";
  const int first = parse_only ? 2 : 1;
  if (argc < first + 1 || argc > first + 2) {
    std::cerr << "usage: pgn-read-bench [--parse-only] FILE [ROUNDS]\n";
    return 2;
  }
  const char* path = argv[first];
  const int rounds = argc == first + 2 ? std::max(1, std::atoi(argv[first + 1])) : 3;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  if (!file) {
    std::cerr << "pgn-read-bench: cannot read " << path << '\n';
    return 2;
  }
  const std::string text = contents.str();

  const long resident_before = status_kb("VmRSS");
  const double parse = best_seconds(rounds, [&] {
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, tree_sitter_pgn());
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<uint32_t>(text.size()));
    ts_tree_delete(tree);
    ts_parser_delete(parser);
  });
  if (parse_only) {
    const long peak = status_kb("VmHWM");
    const long added = peak < 0 || resident_before < 0 ? -1 : std::max(0L, peak - resident_before);
    std::printf("parse %.6f bytes %zu peak_kb %ld\n", parse, text.size(), added);
    return 0;
  }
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
