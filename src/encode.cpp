/*
 * Turns a move into an action index by naming a plane from its column and row change, then adding
 * the source square. Knight deltas are tried first, one-row moves with a knight, bishop or rook
 * promotion take the under-promotion planes, and all other moves go to the queen-like planes.
 * encode_action then scales the plane by the board's square count.
 */
#include "encode.h"

#include <algorithm>
#include <cstdlib>

namespace vg {

namespace {

std::optional<uint64_t> knight_plane_offset(int dc, int dr) {
  for (int i = 0; i < NUM_KNIGHT_DELTAS; ++i) {
    if (KNIGHT_DC[i] == dc && KNIGHT_DR[i] == dr) return static_cast<uint64_t>(i);
  }
  return std::nullopt;
}

std::optional<uint64_t> underpromo_piece_offset(PieceType t) {
  for (int i = 0; i < NUM_UNDERPROMO_PIECES; ++i) {
    if (UNDERPROMO_PIECES[i] == t) return static_cast<uint64_t>(i);
  }
  return std::nullopt;
}

// The queen-like direction of a straight or diagonal delta.
std::optional<uint64_t> direction_of(int dc, int dr) {
  const bool orthogonal = (dc == 0) != (dr == 0);
  // Diagonal means equal magnitudes; the sign then reduces the delta to a unit step, so (-3, 3)
  // becomes (-1, 1), which is direction 7.
  const bool diagonal = dc != 0 && (dc == dr || dc == -dr);
  if (!orthogonal && !diagonal) return std::nullopt;
  const int sc = (dc > 0) - (dc < 0), sr = (dr > 0) - (dr < 0);
  for (int d = 0; d < NUM_DIRECTIONS; ++d) {
    if (ACTION_DIRECTION_DC[d] == sc && ACTION_DIRECTION_DR[d] == sr) return static_cast<uint64_t>(d);
  }
  return std::nullopt;
}

std::optional<uint64_t> action_plane(const Move& move, uint64_t m) {
  const int dc = int{move.dst.col} - int{move.src.col};
  const int dr = int{move.dst.row} - int{move.src.row};
  const uint64_t knight_base = 8 * m;
  // A knight-shaped delta names a knight plane whatever moves and whatever it promotes to.
  if (auto k = knight_plane_offset(dc, dr)) return knight_base + *k;
  if (dr == 1 || dr == -1) {
    if (auto piece = underpromo_piece_offset(move.promotion)) {
      if (dc < -1 || dc > 1) return std::nullopt;
      const uint64_t orientation = dr == -1 ? 1 : 0;
      // Nine planes per row direction. For example, dr = -1, dc = 1 and a bishop give knight_base
      // + 8 + 9 + 6 + 1.
      return knight_base + NUM_KNIGHT_DELTAS + 9 * orientation + 3 * static_cast<uint64_t>(dc + 1) + *piece;
    }
    // Pawn and king promotions have no plane.
    if (move.promotion == PieceType::Pawn || move.promotion == PieceType::King) return std::nullopt;
  }
  // Queen promotions and plain moves share the queen-like planes.
  auto d = direction_of(dc, dr);
  if (!d) return std::nullopt;
  const uint64_t k = static_cast<uint64_t>(std::max(std::abs(dc), std::abs(dr)));
  if (k < 1 || k > m) return std::nullopt;
  // With m = 7, a step of (0, 2) gives direction 0 and distance 2, so plane 1.
  return *d * m + k - 1;
}

}  // namespace

std::optional<uint64_t> encode_action(const Move& move, size_t width, size_t height) {
  const uint64_t w = width, h = height;
  const uint64_t m = (w > h ? w : h) - 1;
  auto plane = action_plane(move, m);
  if (!plane) return std::nullopt;
  return *plane * w * h + uint64_t{move.src.row} * w + move.src.col;
}

}  // namespace vg
