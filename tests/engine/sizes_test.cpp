// The list of board sizes and the dispatch from a width and a height to the size's instance.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "game/mod.h"

namespace vg {
namespace {

std::pair<int, int> dispatched(uint64_t width, uint64_t height) {
  return with_size(
      width, height, []<int W, int H>() { return std::pair{Game<W, H>::WIDTH, Game<W, H>::HEIGHT}; },
      [] { return std::pair{-1, -1}; });
}

TEST(BoardSizes, WithSizeReachesTheInstanceOfTheSizeAsked) {
  for (int width = 0; width <= 20; ++width) {
    for (int height = 0; height <= 20; ++height) {
      const bool supported = width >= 5 && width <= 16 && height >= 5 && height <= 16;
      EXPECT_EQ(dispatched(static_cast<uint64_t>(width), static_cast<uint64_t>(height)),
                supported ? std::pair(width, height) : std::pair(-1, -1))
          << width << "x" << height;
    }
  }
  // A negative number converted, and numbers that wrap to a supported size in a narrower type.
  EXPECT_EQ(dispatched(static_cast<uint64_t>(-3), 8), std::pair(-1, -1));
  EXPECT_EQ(dispatched(8, (uint64_t{1} << 32) + 8), std::pair(-1, -1));
  EXPECT_EQ(dispatched(std::numeric_limits<uint64_t>::max(), 8), std::pair(-1, -1));
}

TEST(BoardSizes, EverySizeOnceInIndexOrder) {
  std::vector<std::pair<int, int>> seen;
  for_each_board_size([&]<int W, int H>() {
    EXPECT_EQ(size_index(W, H), static_cast<int>(seen.size()));
    seen.emplace_back(W, H);
  });
  ASSERT_EQ(seen.size(), 144u);
  EXPECT_EQ(seen.front(), std::pair(5, 5));
  EXPECT_EQ(seen[39], std::pair(8, 8));
  EXPECT_EQ(seen[63], std::pair(10, 8));
  EXPECT_EQ(seen.back(), std::pair(16, 16));
}

}  // namespace
}  // namespace vg
