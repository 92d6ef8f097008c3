// libFuzzer target for the PGN reader: reads arbitrary bytes as PGN text. Any crash, hang or
// sanitizer report is a finding, and so is a broken invariant of a successful read:
// - every record's game holds one undo entry per main-line move;
// - a record with moves written back as PGN reads again (when its tags read back the same, so
//   that the starting position is the same) as one record with the same moves and result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pgn/pgn.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  auto games = vg::pgn::parse_pgn(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!games) {
    check(!games.error().message().empty());
    return 0;
  }
  for (const vg::pgn::PgnGame& game : games.value()) {
    check(game.game.history.size() == game.moves.size());
    auto again = vg::pgn::parse_pgn(vg::pgn::to_pgn_text(game));
    if (!again || again.value().size() != 1) {
      // Only tags that do not read back as written (a stray quote or bracket) may change the
      // text, and a record of nothing but its result: the grammar makes no game of a lone "*".
      check(!game.headers.pairs.empty() || game.moves.empty());
      continue;
    }
    const vg::pgn::PgnGame& copy = again.value()[0];
    if (copy.headers.pairs != game.headers.pairs) continue;
    check(copy.moves == game.moves);
    check(copy.result == game.result);
  }
  return 0;
}
