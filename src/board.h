// The board model of one W x H size: constant attack and ray tables computed at compile time,
// sliding attacks by first blocker, and the eight bitboards of a position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "bitboard.h"
#include "pieces.h"
#include "position.h"

namespace vg {

enum Direction : int {
  North = 0, South = 1, East = 2, West = 3,
  NorthEast = 4, NorthWest = 5, SouthEast = 6, SouthWest = 7,
};

inline constexpr int DIRECTION_COL_STEP[8] = {0, 0, 1, -1, 1, -1, 1, -1};
inline constexpr int DIRECTION_ROW_STEP[8] = {1, -1, 0, 0, 1, 1, -1, -1};

// Directions that step to higher square indices find their nearest blocker at the lowest bit.
constexpr bool steps_up(int direction) {
  return direction == North || direction == East || direction == NorthEast || direction == NorthWest;
}

template <int W, int H>
struct BoardGeometry {
  static constexpr int N = W * H;
  using BB = Bitboard<N>;

  BB all_squares;
  BB not_first_file;
  BB not_last_file;
  BB not_first_two_files;
  BB not_last_two_files;
  BB king_attacks[N];
  BB knight_attacks[N];
  BB pawn_attacks[2][N];  // [White, Black]
  BB rays[8][N];
  // Every square on the rank and file, or on the two diagonals, through a square (itself
  // excluded): where a slider must stand to have any bearing on that square.
  BB orthogonal_lines[N];
  BB diagonal_lines[N];
};

namespace detail {

constexpr bool on_board(int w, int h, int col, int row) { return col >= 0 && col < w && row >= 0 && row < h; }

template <int W, int H>
constexpr BoardGeometry<W, H> make_geometry() {
  using G = BoardGeometry<W, H>;
  G g{};
  for (int sq = 0; sq < G::N; ++sq) {
    int col = sq % W, row = sq / W;
    g.all_squares.set(sq);
    if (col != 0) g.not_first_file.set(sq);
    if (col != W - 1) g.not_last_file.set(sq);
    if (col > 1) g.not_first_two_files.set(sq);
    if (col < W - 2) g.not_last_two_files.set(sq);

    auto add = [&](typename G::BB& bb, int dc, int dr) {
      if (on_board(W, H, col + dc, row + dr)) bb.set((row + dr) * W + col + dc);
    };
    for (int dc = -1; dc <= 1; ++dc) {
      for (int dr = -1; dr <= 1; ++dr) {
        if (dc != 0 || dr != 0) add(g.king_attacks[sq], dc, dr);
      }
    }
    constexpr int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (auto& d : knight) add(g.knight_attacks[sq], d[0], d[1]);
    add(g.pawn_attacks[0][sq], -1, 1);
    add(g.pawn_attacks[0][sq], 1, 1);
    add(g.pawn_attacks[1][sq], -1, -1);
    add(g.pawn_attacks[1][sq], 1, -1);
  }
  for (int sq = 0; sq < G::N; ++sq) {
    int col = sq % W, row = sq / W;
    for (int d = 0; d < 8; ++d) {
      int c = col + DIRECTION_COL_STEP[d], r = row + DIRECTION_ROW_STEP[d];
      while (on_board(W, H, c, r)) {
        g.rays[d][sq].set(r * W + c);
        c += DIRECTION_COL_STEP[d];
        r += DIRECTION_ROW_STEP[d];
      }
    }
    g.orthogonal_lines[sq] = g.rays[North][sq] | g.rays[South][sq] | g.rays[East][sq] | g.rays[West][sq];
    g.diagonal_lines[sq] = g.rays[NorthEast][sq] | g.rays[NorthWest][sq] | g.rays[SouthEast][sq] | g.rays[SouthWest][sq];
  }
  return g;
}

}  // namespace detail

template <int W, int H>
inline constexpr BoardGeometry<W, H> GEOMETRY = detail::make_geometry<W, H>();

// Index: one bit per type board (bit 0 pawns .. bit 5 kings) for one square. Exactly one bit
// names a type; an empty square or a square claimed by several type boards reads as none.
inline constexpr std::array<PieceType, 64> PIECE_TYPE_BY_MASK = [] {
  std::array<PieceType, 64> table{};
  for (auto& t : table) t = PieceType::None;
  for (int k = 0; k < PIECE_TYPE_COUNT; ++k) table[1 << k] = static_cast<PieceType>(k);
  return table;
}();

// The squares a slider on `sq` reaches in one direction, up to and including the first blocker.
template <int W, int H, int Dir>
[[gnu::always_inline]] inline Bitboard<W * H> ray_attacks(int sq, const Bitboard<W * H>& occupancy) {
  const auto& rays = GEOMETRY<W, H>.rays[Dir];
  Bitboard<W * H> ray = rays[sq];
  Bitboard<W * H> blockers = ray & occupancy;
  if (blockers.any()) ray ^= rays[steps_up(Dir) ? blockers.lowest() : blockers.highest()];
  return ray;
}

template <int W, int H>
[[gnu::always_inline]] inline Bitboard<W * H> orthogonal_attacks(int sq, const Bitboard<W * H>& occupancy) {
  return ray_attacks<W, H, North>(sq, occupancy) | ray_attacks<W, H, South>(sq, occupancy) |
         ray_attacks<W, H, East>(sq, occupancy) | ray_attacks<W, H, West>(sq, occupancy);
}

template <int W, int H>
[[gnu::always_inline]] inline Bitboard<W * H> diagonal_attacks(int sq, const Bitboard<W * H>& occupancy) {
  return ray_attacks<W, H, NorthEast>(sq, occupancy) | ray_attacks<W, H, NorthWest>(sq, occupancy) |
         ray_attacks<W, H, SouthEast>(sq, occupancy) | ray_attacks<W, H, SouthWest>(sq, occupancy);
}

// Every square of a set one step in a direction; squares that would leave the board, or wrap
// round to the other edge, drop.
template <int W, int H, int Dir>
[[gnu::always_inline]] inline Bitboard<W * H> step(const Bitboard<W * H>& b) {
  const auto& g = GEOMETRY<W, H>;
  if constexpr (Dir == North) return b.shifted_up(W);
  if constexpr (Dir == South) return b.shifted_down(W);
  if constexpr (Dir == East) return b.shifted_up(1) & g.not_first_file;
  if constexpr (Dir == West) return b.shifted_down(1) & g.not_last_file;
  if constexpr (Dir == NorthEast) return b.shifted_up(W + 1) & g.not_first_file;
  if constexpr (Dir == NorthWest) return b.shifted_up(W - 1) & g.not_last_file;
  if constexpr (Dir == SouthEast) return b.shifted_down(W - 1) & g.not_first_file;
  if constexpr (Dir == SouthWest) return b.shifted_down(W + 1) & g.not_last_file;
}

// The squares that a whole set of sliders reaches in one direction, each up to and including its
// first blocker (a square not in `empty`): the first-blocker rule applied to all of them at once.
template <int W, int H, int Dir>
[[gnu::always_inline]] inline Bitboard<W * H> slide_fill(const Bitboard<W * H>& sliders, const Bitboard<W * H>& empty) {
  Bitboard<W * H> reached{};
  Bitboard<W * H> front = step<W, H, Dir>(sliders);
  while (front.any()) {
    reached |= front;
    front = step<W, H, Dir>(front & empty);
  }
  return reached;
}

template <int W, int H>
struct Board {
  static constexpr int N = W * H;
  using BB = Bitboard<N>;

  BB by_type[PIECE_TYPE_COUNT];  // pawns, knights, bishops, rooks, queens, kings
  BB white_pieces;
  BB black_pieces;

  BB& pawns() { return by_type[0]; }
  const BB& pawns() const { return by_type[0]; }
  const BB& knights() const { return by_type[1]; }
  const BB& bishops() const { return by_type[2]; }
  const BB& rooks() const { return by_type[3]; }
  const BB& queens() const { return by_type[4]; }
  const BB& kings() const { return by_type[5]; }

  BB& pieces_of(Color c) { return c == Color::White ? white_pieces : black_pieces; }
  const BB& pieces_of(Color c) const { return c == Color::White ? white_pieces : black_pieces; }
  BB occupancy() const { return white_pieces | black_pieces; }

  [[gnu::always_inline]] PieceType type_at(int sq) const {
    unsigned mask = by_type[0].bit(sq) | by_type[1].bit(sq) << 1 | by_type[2].bit(sq) << 2 |
                    by_type[3].bit(sq) << 3 | by_type[4].bit(sq) << 4 | by_type[5].bit(sq) << 5;
    return PIECE_TYPE_BY_MASK[mask];
  }
  // The colour of the piece on a square: White when the white board holds it, else Black.
  Color color_at(int sq) const { return white_pieces.test(sq) ? Color::White : Color::Black; }

  std::optional<Piece> piece_at(int sq) const {
    PieceType t = type_at(sq);
    if (t == PieceType::None) return std::nullopt;
    return Piece{t, color_at(sq)};
  }

  friend bool operator==(const Board&, const Board&) = default;
};

template <int W>
constexpr Position position_of(int sq) {
  const auto index = static_cast<unsigned>(sq);  // unsigned division by a constant is a shift or a multiply
  return Position{static_cast<uint8_t>(index % W), static_cast<uint8_t>(index / W)};
}

// The king of a colour with the lowest square index, if any.
template <int W, int H>
std::optional<Position> find_king(const Board<W, H>& board, Color c) {
  auto kings = board.kings() & board.pieces_of(c);
  if (kings.none()) return std::nullopt;
  return position_of<W>(kings.lowest());
}

}  // namespace vg
