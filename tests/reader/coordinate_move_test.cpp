// Coordinate-move texts of every spelling the grammar admits, brought into LAN.
#include <gtest/gtest.h>

#include "pgn/coordinate_move.h"

namespace vg::pgn {
namespace {

TEST(CoordinateMoveToLan, EverySeparatorPromotionAndCheckSpelling) {
  const struct {
    const char* text;
    const char* lan;  // nullptr: not a coordinate move
  } cases[] = {
      {"e2-e4", "e2e4"},
      {"e7xd8", "e7d8"},
      {"e7Xd8", "e7d8"},
      {"e7:d8", "e7d8"},
      {"e7-e8", "e7e8"},
      {"e7-e8=Q", "e7e8q"},
      {"e7-e8Q", "e7e8q"},
      {"e7xd8=N+", "e7d8n"},
      {"e7-e8R#", "e7e8r"},
      {"e7-e8K", "e7e8k"},
      {"e2-e4++", "e2e4"},
      // Dashes: minus sign, hyphen, non-breaking hyphen, figure dash, en dash, em dash, heavy minus.
      {"e2\u2212e4", "e2e4"},
      {"e2\u2010e4", "e2e4"},
      {"e2\u2011e4", "e2e4"},
      {"e2\u2012e4", "e2e4"},
      {"e2\u2013e4", "e2e4"},
      {"e2\u2014e4", "e2e4"},
      {"e2\u2796e4", "e2e4"},
      // Character references of dashes, named and numeric.
      {"e2&minus;e4", "e2e4"},
      {"e2&dash;e4", "e2e4"},
      {"e2&hyphen;e4", "e2e4"},
      {"e2&ndash;e4", "e2e4"},
      {"e2&mdash;e4", "e2e4"},
      {"e2&#45;e4", "e2e4"},
      {"e2&#x2d;e4", "e2e4"},
      {"e2&#X2013;e4", "e2e4"},
      {"e2&#8722;e4", "e2e4"},
      // Equals look-alikes and their references; figurine promotion pieces of both colours.
      {"e7-e8\u2E40Q", "e7e8q"},
      {"e7-e8\uFF1DQ", "e7e8q"},
      {"e7-e8&equals;Q", "e7e8q"},
      {"e7-e8&#61;Q", "e7e8q"},
      {"e7-e8&#xFF1D;Q", "e7e8q"},
      {"e7-e8\u2655", "e7e8q"},
      {"e2-e1=\u265E", "e2e1n"},
      {"e7-e8=\u2656", "e7e8r"},
      {"e7-e8\u265D", "e7e8b"},
      // Check marks: plus look-alikes and references.
      {"e2-e4\u16ED", "e2e4"},
      {"e2-e4\u2795\u2795", "e2e4"},
      {"e2-e4&plus;", "e2e4"},
      {"e2-e4&#x2B;&#43;", "e2e4"},
      {"e2&ndash;e4&#5869;", "e2e4"},
      // Not of the shape: left to the LAN reader's own message.
      {"e2e4", nullptr},
      {"e2-", nullptr},
      {"e2-e9", nullptr},
      {"i2-e4", nullptr},
      {"e2/e4", nullptr},
      {"e7-e8=", nullptr},
      {"e7-e8=P", nullptr},
      {"e2-e4!", nullptr},
      {"e2&bogus;e4", nullptr},
      {"e2&#x110000;e4", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto lan = coordinate_move_to_lan(c.text);
    if (!c.lan) {
      EXPECT_FALSE(lan) << c.text << " gave " << *lan;
    } else {
      ASSERT_TRUE(lan) << c.text;
      EXPECT_EQ(*lan, c.lan) << c.text;
    }
  }
}

}  // namespace
}  // namespace vg::pgn
