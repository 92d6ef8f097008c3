// The readers of response lines: trimming, UTF-8, numbers, id, info and best-move lines.
#include <gtest/gtest.h>

#include <limits>

#include "uci/protocol.h"
#include "utf8.h"

namespace vg::uci {
namespace {

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  struct Case {
    std::string_view in, out;
  };
  const Case cases[] = {
      {"uciok\r\n", "uciok"},
      {"  uciok  ", "uciok"},
      {"\t\v\f uciok \x0b", "uciok"},
      {"\xc2\xa0uciok\xe3\x80\x80", "uciok"},              // no-break space, ideographic space
      {"\xe2\x80\xa8 a b \xe2\x80\x89\xc2\x85", "a b"},    // line separator, thin space, NEL
      {"\xe2\x80\x8b" "a", "\xe2\x80\x8b" "a"},            // zero-width space is not White_Space
      {"\xc3\xa9", "\xc3\xa9"},
      {" \r\n ", ""},
      {"", ""},
  };
  // Streaming the input after each check names the failing case in the message, since the loop
  // gives every case the same source line.
  for (const Case& c : cases) EXPECT_EQ(trim_unicode_space(c.in), c.out) << c.in;
}

TEST(Utf8, RefusesMalformedSequences) {
  const std::pair<std::string_view, bool> cases[] = {
      {"plain", true},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"\xff", false},
      {"\xc3", false},                  // truncated
      {"\xc0\xaf", false},              // overlong
      {"\xe0\x80\xaf", false},          // overlong
      {"\xed\xa0\x80", false},          // surrogate
      {"\xf4\x90\x80\x80", false},      // past U+10FFFF
      {"a\x80", false},                 // stray continuation
  };
  for (auto [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << bytes;
}

// read_u32, read_u64 and read_i32 take the whole text as digits with at most one leading sign, '+'
// for all three and '-' only for read_i32. Empty text, a bare sign, a doubled sign or a trailing
// non-digit gives nullopt. So does a value one past the type's range, such as 4294967296 for u32,
// rather than wrapping.
TEST(Numbers, SignsDigitsAndRange) {
  EXPECT_EQ(read_u32("+7"), 7u);
  EXPECT_EQ(read_u32("4294967295"), 4294967295u);
  EXPECT_EQ(read_u32("4294967296"), std::nullopt);
  EXPECT_EQ(read_u32("-1"), std::nullopt);
  EXPECT_EQ(read_u32("+"), std::nullopt);
  EXPECT_EQ(read_u32("1x"), std::nullopt);
  EXPECT_EQ(read_u32(""), std::nullopt);
  EXPECT_EQ(read_u64("18446744073709551615"), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(read_u64("18446744073709551616"), std::nullopt);
  EXPECT_EQ(read_i32("-2147483648"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(read_i32("2147483647"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(read_i32("2147483648"), std::nullopt);
  EXPECT_EQ(read_i32("-2147483649"), std::nullopt);
  EXPECT_EQ(read_i32("+5"), 5);
  EXPECT_EQ(read_i32("-"), std::nullopt);
  EXPECT_EQ(read_i32("--1"), std::nullopt);
}

// parse_id_line wants lowercase "id", one space, "name" or "author", one space and then a value.
// The value is kept byte for byte, so "id name  Foo" yields " Foo". A tab, a doubled space before
// the key, a key glued to its value or a key with no value gives nullopt.
TEST(IdLine, NameAndAuthorKeptExactly) {
  struct Case {
    std::string_view line;
    std::optional<IdKey> key;
    std::string_view value;
  };
  const Case cases[] = {
      {"id name Foo Bar", IdKey::Name, "Foo Bar"},
      {"id name  Foo", IdKey::Name, " Foo"},
      {"id author A. Person", IdKey::Author, "A. Person"},
      {"id name", std::nullopt, ""},
      {"id author", std::nullopt, ""},
      {"id  name Foo", std::nullopt, ""},
      {"id\tname Foo", std::nullopt, ""},
      {"id nameFoo", std::nullopt, ""},
      {"ID name Foo", std::nullopt, ""},
      {"id", std::nullopt, ""},
      {"id other x", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    auto id = parse_id_line(c.line);
    // ASSERT rather than EXPECT, so a case whose presence disagrees ends the test before id or
    // *c.key is dereferenced below.
    ASSERT_EQ(id.has_value(), c.key.has_value()) << c.line;
    if (!id) continue;
    EXPECT_EQ(id->key, *c.key) << c.line;
    EXPECT_EQ(id->value, c.value) << c.line;
  }
}

// info() builds an InfoLine in field order depth, cp, mate, nodes, nps, time, pv, with every field
// empty by default. info() alone is therefore an info line from which no field was read.
InfoLine info(std::optional<uint32_t> depth = {}, std::optional<int32_t> cp = {}, std::optional<int32_t> mate = {},
              std::optional<uint64_t> nodes = {}, std::optional<uint64_t> nps = {}, std::optional<uint64_t> time = {},
              std::vector<std::string> pv = {}) {
  return InfoLine{depth, cp, mate, nodes, nps, time, std::move(pv)};
}

// Unknown tokens such as seldepth, string, currmove or hashfull are skipped. A bad value drops
// that field even after a good one: "depth 5 depth x" ends with no depth. Score parts accumulate,
// so "score mate 2 score cp 7" keeps both. A bound word before cp hides the score, but after it
// the bound is ignored. pv takes every later token split on spaces or tabs, keywords included.
// Leading zeros are allowed (00012 is 12). A tab after "info" is not a separator.
TEST(InfoLine, EveryFieldForm) {
  struct Case {
    std::string_view line;
    std::optional<InfoLine> expected;
  };
  const Case cases[] = {
      {"info depth 5 seldepth 7 multipv 1 score cp -23 nodes 800 nps 160 time 5 pv e2e4 e7e5",
       info(5, -23, {}, 800, 160, 5, {"e2e4", "e7e5"})},
      {"info string depth 3", info(3)},
      {"info currmove e2e4 currmovenumber 1", info()},
      {"info depth x", info()},
      {"info depth -1", info()},
      {"info depth 4294967296", info()},
      {"info depth +7", info(7)},
      {"info depth 5 depth x", info()},
      {"info depth", info()},
      {"info score mate -3", info({}, {}, -3)},
      {"info score lowerbound cp 5", info()},
      {"info score cp 20 lowerbound", info({}, 20)},
      {"info score cp", info()},
      {"info score", info()},
      {"info score cp 10 score cp x", info()},
      {"info score mate 2 score cp 7", info({}, 7, 2)},
      {"info nodes 18446744073709551615 nps 0 time 00012", info({}, {}, {}, UINT64_MAX, 0, 12)},
      {"info nodes 18446744073709551616", info()},
      {"info pv", info()},
      {"info pv  e2e4\te7e5 ", info({}, {}, {}, {}, {}, {}, {"e2e4", "e7e5"})},
      {"info pv depth 3", info({}, {}, {}, {}, {}, {}, {"depth", "3"})},
      {"info hashfull 12 tbhits 0 depth 9", info(9)},
      {"info\tdepth 5", std::nullopt},
      {"info", std::nullopt},
      {"infodepth 5", std::nullopt},
      {"INFO depth 5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_info_line(c.line), c.expected) << c.line;
}

// parse_bestmove_line needs "bestmove" then a space, after which further spaces and tabs are
// skipped. The best move is the next token, kept as text even for "(none)". ponder is set only
// when the second token is exactly "ponder" and a third token follows. Any later tokens are
// ignored.
TEST(BestMoveLine, WithAndWithoutPonder) {
  struct Case {
    std::string_view line;
    bool is_bestmove;
    std::string_view best;
    std::optional<std::string_view> ponder;
  };
  const Case cases[] = {
      {"bestmove e2e4 ponder e7e5", true, "e2e4", "e7e5"},
      {"bestmove e2e4", true, "e2e4", std::nullopt},
      {"bestmove e2e4 ponder", true, "e2e4", std::nullopt},
      {"bestmove e2e4 e7e5", true, "e2e4", std::nullopt},
      {"bestmove e7e8q ponder a1a2 extra", true, "e7e8q", "a1a2"},
      {"bestmove  \t (none)", true, "(none)", std::nullopt},
      {"bestmove", false, "", std::nullopt},
      {"bestmove\te2e4", false, "", std::nullopt},
      {"Bestmove e2e4", false, "", std::nullopt},
      {"bestmoves e2e4", false, "", std::nullopt},
  };
  for (const Case& c : cases) {
    auto line = parse_bestmove_line(c.line);
    // Same reason as in IdLine: stop before line-> is used on a missing result.
    ASSERT_EQ(line.has_value(), c.is_bestmove) << c.line;
    if (!line) continue;
    EXPECT_EQ(line->best, c.best) << c.line;
    EXPECT_EQ(line->ponder, c.ponder) << c.line;
  }
}

}  // namespace
}  // namespace vg::uci
