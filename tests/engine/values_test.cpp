// Square text, LAN text and the small value types.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "move.h"
#include "outcome.h"
#include "position.h"

namespace vg {
namespace {

// col and row are read only when error is empty.
struct SquareCase {
  std::string text;
  int col, row;        // expected square when error is empty
  std::string error;
};

TEST(FromAlgebraic, ReadsOrRefusesSquareText) {
  // The row is a decimal number after the letter, with leading zeros and one '+' allowed; n gives
  // row n - 1 and 0 lands on row 0 like 1, so a0 and a1 are the same square. 255 is the largest
  // accepted; a lone sign, a second sign, a trailing character or a non-ASCII byte is refused. The
  // file is one lowercase letter from a to z.
  const SquareCase cases[] = {
      {"e4", 4, 3, ""},   {"a0", 0, 0, ""},   {"a1", 0, 0, ""},   {"a01", 0, 0, ""},
      {"a+5", 0, 4, ""},  {"b10", 1, 9, ""},  {"z1", 25, 0, ""},  {"a255", 0, 254, ""},
      {"a256", 0, 0, "Invalid row number"},   {"a-1", 0, 0, "Invalid row number"},
      {"a+", 0, 0, "Invalid row number"},     {"a4x", 0, 0, "Invalid row number"},
      {"a++1", 0, 0, "Invalid row number"},   {"a\xc3\xa9", 0, 0, "Invalid row number"},
      {"A1", 0, 0, "Invalid file character"}, {"?1", 0, 0, "Invalid file character"},
      {"\xc3\xa9" "1", 0, 0, "Invalid file character"},
      {"a", 0, 0, "Invalid position string"}, {"", 0, 0, "Invalid position string"},
  };
  for (const auto& c : cases) {
    auto r = from_algebraic(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
      EXPECT_EQ(r.value(), (Position{uint8_t(c.col), uint8_t(c.row)})) << c.text;
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error(), c.error) << c.text;
    }
  }
}

// Columns up to z (index 25) are written as a letter; from 26 on, the column index is written in
// decimal followed by a dash and the row number.
TEST(SquareText, WritesLetterAndRowOrNumberForWideColumns) {
  EXPECT_EQ(square_text({4, 3}), "e4");
  EXPECT_EQ(square_text({1, 9}), "b10");
  EXPECT_EQ(square_text({15, 15}), "p16");
  EXPECT_EQ(square_text({25, 0}), "z1");
  EXPECT_EQ(square_text({26, 0}), "26-1");
  EXPECT_EQ(square_text({30, 0}), "30-1");
}

constexpr PieceType NONE = PieceType::None;

// The promotion letter follows only the promotion field: a PROMOTION flag with no piece writes
// none, and flags of 0 with a knight still write n.
TEST(ToLan, WritesSquaresAndPromotionFieldRegardlessOfFlags) {
  EXPECT_EQ(to_lan(Move{{4, 1}, {4, 3}, MoveFlag::DOUBLE_PUSH, NONE}), "e2e4");
  EXPECT_EQ(to_lan(Move{{4, 6}, {4, 7}, MoveFlag::PROMOTION, PieceType::Queen}), "e7e8q");
  EXPECT_EQ(to_lan(Move{{4, 6}, {4, 7}, 0, PieceType::Knight}), "e7e8n");
  EXPECT_EQ(to_lan(Move{{4, 6}, {4, 7}, MoveFlag::PROMOTION, NONE}), "e7e8");
  EXPECT_EQ(to_lan(Move{{0, 8}, {0, 9}, 0, NONE}), "a9a10");
  EXPECT_EQ(to_lan(Move{{26, 0}, {0, 0}, 0, NONE}), "26-1a1");
}

struct LanCase {
  std::string text;
  size_t width, height;
  Move expected;
  std::string error;
};

TEST(FromLan, ReadsOrRefusesInTheDocumentedOrder) {
  const Move e2e4{{4, 1}, {4, 3}, 0, NONE};
  const Move e7e8q{{4, 6}, {4, 7}, MoveFlag::PROMOTION, PieceType::Queen};
  const Move any{};
  // A fifth character is always read as a promotion letter, king and pawn included, and sets the
  // PROMOTION flag; anything after it is ignored, but a trailing space counts. The row is one
  // digit, so on 10x10 the 0 of a10 is taken as a promotion letter or as the next file. Bounds are
  // checked before the promotion letter, as z9e4x shows, and a plain move comes back with flags 0.
  const LanCase cases[] = {
      {"e2e4", 8, 8, e2e4, ""},
      {"e7e8Q", 8, 8, e7e8q, ""},
      {"e7e8q", 8, 8, e7e8q, ""},
      {"e7e8qq", 8, 8, e7e8q, ""},
      {"e7e8k", 8, 8, {{4, 6}, {4, 7}, MoveFlag::PROMOTION, PieceType::King}, ""},
      {"e7e8p", 8, 8, {{4, 6}, {4, 7}, MoveFlag::PROMOTION, PieceType::Pawn}, ""},
      {"e7e8x", 8, 8, any, "Invalid promotion piece"},
      {"e2e4 ", 8, 8, any, "Invalid promotion piece"},
      {"i2e4", 8, 8, any, "Move positions out of bounds"},
      {"e2e9", 8, 8, any, "Move positions out of bounds"},
      {"z9e4x", 8, 8, any, "Move positions out of bounds"},
      {"e2", 8, 8, any, "Invalid LAN move"},
      {"E2e4", 8, 8, any, "Invalid file character"},
      {"e2eX", 8, 8, any, "Invalid row number"},
      {"a9a10", 10, 10, any, "Invalid promotion piece"},
      {"a10a9", 10, 10, any, "Invalid file character"},
      {"a0a1", 8, 8, {{0, 0}, {0, 0}, 0, NONE}, ""},
  };
  for (const auto& c : cases) {
    auto r = from_lan(c.text, c.width, c.height);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << c.text << ": " << r.error();
      EXPECT_EQ(r.value(), c.expected) << c.text;
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error(), c.error) << c.text;
    }
  }
}

TEST(MoveList, KeepsOrderPastItsInlineCapacity) {
  // 600 moves exceed the inline capacity, so the list is on the heap; copy, move and
  // copy-assignment into a one-move inline list must each keep all 600 in order.
  MoveList list;
  for (int i = 0; i < 600; ++i) list.push_back(Move{{uint8_t(i % 16), uint8_t(i / 16)}, {0, 0}, 0, NONE});
  ASSERT_EQ(list.size(), 600u);
  EXPECT_TRUE(list.on_heap());
  for (int i = 0; i < 600; ++i) EXPECT_EQ(list[i].src, (Position{uint8_t(i % 16), uint8_t(i / 16)}));
  MoveList copy = list;
  EXPECT_EQ(copy, list);
  MoveList moved = std::move(copy);
  EXPECT_EQ(moved, list);
  MoveList small;
  small.push_back(list[0]);
  EXPECT_FALSE(small.on_heap());
  small = list;
  EXPECT_EQ(small, list);
}

TEST(TextForms, NamesOfColoursTypesAndOutcomes) {
  EXPECT_EQ(color_name(Color::White), "White");
  EXPECT_EQ(color_name(Color::Black), "Black");
  EXPECT_EQ(opponent(Color::White), Color::Black);
  // These pin the numeric values of Color::Black and GameOutcome::FiftyMoveRule, so reordering
  // either enumeration fails here.
  EXPECT_EQ(static_cast<int>(Color::Black), -1);
  EXPECT_EQ(piece_type_name(PieceType::Knight), "Knight");
  EXPECT_EQ(piece_type_name(PieceType::King), "King");
  EXPECT_EQ(outcome_name(GameOutcome::InsufficientMaterial), "insufficient_material");
  EXPECT_EQ(outcome_name(GameOutcome::OtherDraw), "other_draw");
  EXPECT_EQ(static_cast<int>(GameOutcome::FiftyMoveRule), 5);
}

}  // namespace
}  // namespace vg
