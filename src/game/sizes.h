// The board sizes the engine is built for, written down once: the two lists below. Everything
// else that names sizes derives from them: the explicit instances (one translation unit per
// width; the build reads the widths from the VG_BOARD_WIDTHS line), their extern declarations,
// the runtime dispatch from a width and a height to the size's type, and the loops of tests and
// tools over every size.
#pragma once

#include <cstdint>

// X(A, D) for every supported width (height) D, with A passed through; A lets one list drive the
// other without the preprocessor refusing a nested use of the same macro.
// clang-format off
#define VG_BOARD_WIDTHS(X, A) X(A, 5) X(A, 6) X(A, 7) X(A, 8) X(A, 9) X(A, 10) X(A, 11) X(A, 12) X(A, 13) X(A, 14) X(A, 15) X(A, 16)
#define VG_BOARD_HEIGHTS(X, A) X(A, 5) X(A, 6) X(A, 7) X(A, 8) X(A, 9) X(A, 10) X(A, 11) X(A, 12) X(A, 13) X(A, 14) X(A, 15) X(A, 16)
// clang-format on

// X(W, H) for every height H of the width W.
#define VG_FOR_EACH_HEIGHT(X, W) VG_BOARD_HEIGHTS(X, W)
// X(W, H) for every supported size, by width and then by height.
#define VG_FOR_EACH_SIZE(X) VG_BOARD_WIDTHS(VG_FOR_EACH_HEIGHT, X)

namespace vg {

namespace sizes_detail {
#define VG_LIST_ITEM(A, D) D,
inline constexpr int WIDTHS[] = {VG_BOARD_WIDTHS(VG_LIST_ITEM, )};
inline constexpr int HEIGHTS[] = {VG_BOARD_HEIGHTS(VG_LIST_ITEM, )};
#undef VG_LIST_ITEM

// The dense size numbering below, and the range test of with_size, need both lists to be the same
// run of consecutive numbers.
constexpr bool same_consecutive_run() {
  constexpr int count = sizeof(WIDTHS) / sizeof(WIDTHS[0]);
  if (sizeof(HEIGHTS) / sizeof(HEIGHTS[0]) != count) return false;
  for (int i = 0; i < count; ++i) {
    if (WIDTHS[i] != WIDTHS[0] + i || HEIGHTS[i] != WIDTHS[i]) return false;
  }
  return true;
}
static_assert(same_consecutive_run(), "board widths and heights must be the same consecutive run");
}  // namespace sizes_detail

inline constexpr int MIN_BOARD_SIZE = sizes_detail::WIDTHS[0];
inline constexpr int BOARD_DIMENSION_COUNT = sizeof(sizes_detail::WIDTHS) / sizeof(sizes_detail::WIDTHS[0]);
inline constexpr int MAX_BOARD_SIZE = MIN_BOARD_SIZE + BOARD_DIMENSION_COUNT - 1;
inline constexpr int BOARD_SIZE_COUNT = BOARD_DIMENSION_COUNT * BOARD_DIMENSION_COUNT;

// Whether the engine has the size. Unsigned, so that a negative number converted to it is as
// unsupported as a large one.
constexpr bool is_board_size(uint64_t width, uint64_t height) {
  return width - MIN_BOARD_SIZE < BOARD_DIMENSION_COUNT && height - MIN_BOARD_SIZE < BOARD_DIMENSION_COUNT;
}

// The dense number of a supported size, by width and then by height: 5x5 is 0, 8x8 is 39, 10x8
// is 63, 16x16 is 143.
constexpr int size_index(int width, int height) {
  return (width - MIN_BOARD_SIZE) * BOARD_DIMENSION_COUNT + (height - MIN_BOARD_SIZE);
}

// Calls f.template operator()<W, H>() for the size whose size_index is `index` and returns its
// result; every arm must return the same type. `index` must come from size_index of a supported
// size: this is the one switch that every per-size call goes through, so it carries no check.
template <class F>
decltype(auto) with_size_index(int index, F&& f) {
  switch (index) {
#define VG_SIZE_ARM(W, H) \
  case size_index(W, H): return f.template operator()<W, H>();
    VG_FOR_EACH_SIZE(VG_SIZE_ARM)
#undef VG_SIZE_ARM
  }
  __builtin_unreachable();
}

// Calls f.template operator()<W, H>() for the size width x height, or unsupported() when the engine
// has no such size, and returns what the call returns (both must return the same type).
template <class F, class U>
decltype(auto) with_size(uint64_t width, uint64_t height, F&& f, U&& unsupported) {
  if (!is_board_size(width, height)) return unsupported();
  return with_size_index(size_index(static_cast<int>(width), static_cast<int>(height)), f);
}

// Calls f.template operator()<W, H>() for every supported size, in size_index order.
template <class F>
void for_each_board_size(F&& f) {
#define VG_SIZE_CALL(W, H) f.template operator()<W, H>();
  VG_FOR_EACH_SIZE(VG_SIZE_CALL)
#undef VG_SIZE_CALL
}

}  // namespace vg
