// A saved copy of everything in a game except its history, for operations that step the game
// through other positions and must hand it back exactly as it was, also when a stop unwinds
// through them or when a hand-made move's flags contradict its piece (CASTLING on a rook, say),
// which unmake cannot take back exactly.
#pragma once

#include <cstddef>

#include "mod.h"

namespace vg {

template <int W, int H>
struct GameSnapshot {
  Board<W, H> board;
  CastlingRights castling_rights;
  uint32_t halfmove_clock;
  uint32_t fullmove_number;
  PieceCounts piece_counts;
  Position white_king;
  Position black_king;
  std::optional<Position> en_passant_square;
  Color turn;

  static GameSnapshot of(const Game<W, H>& g) {
    return GameSnapshot{g.board,        g.castling_rights, g.halfmove_clock,      g.fullmove_number, g.piece_counts,
                        g.white_king,   g.black_king,      g.en_passant_square,   g.turn};
  }

  void restore_into(Game<W, H>& g) const {
    g.board = board;
    g.castling_rights = castling_rights;
    g.halfmove_clock = halfmove_clock;
    g.fullmove_number = fullmove_number;
    g.piece_counts = piece_counts;
    g.white_king = white_king;
    g.black_king = black_king;
    g.en_passant_square = en_passant_square;
    g.turn = turn;
  }
};

// Puts the game back into its saved state when the scope ends, however it ends. History entries
// pushed in the meantime are dropped; entries that the scope popped are handed back by the owner
// through `popped` (oldest last), since the snapshot does not copy the history.
template <int W, int H>
class ScopedGameRestore {
 public:
  explicit ScopedGameRestore(Game<W, H>& game)
      : game_(game), saved_(GameSnapshot<W, H>::of(game)), history_size_(game.history.size()) {}
  ScopedGameRestore(const ScopedGameRestore&) = delete;
  ScopedGameRestore& operator=(const ScopedGameRestore&) = delete;

  // The caller is about to pop this entry; it is pushed back on restore.
  void keep_popped(const MoveHistoryEntry& entry) { popped_[popped_count_++] = entry; }

  ~ScopedGameRestore() {
    while (game_.history.size() > history_size_ - popped_count_) game_.history.pop_back();
    for (size_t i = popped_count_; i > 0; --i) game_.history.push_back(popped_[i - 1]);
    saved_.restore_into(game_);
  }

  static constexpr size_t MAX_POPPED = 7;

 private:
  Game<W, H>& game_;
  GameSnapshot<W, H> saved_;
  size_t history_size_;
  MoveHistoryEntry popped_[MAX_POPPED];
  size_t popped_count_ = 0;
};

}  // namespace vg
