// Records written back as PGN text: tag lines as stored, move numbers from the first move, the
// 80-column wrap with the result as the last token.
#include <gtest/gtest.h>

#include <string>

#include "pgn/pgn.h"

namespace vg::pgn {
namespace {

std::string exported(const std::string& text) {
  auto games = parse_pgn(text);
  if (!games || games.value().size() != 1) {
    ADD_FAILURE() << text << (games ? "" : ": " + games.error().message());
    return {};
  }
  return to_pgn_text(games.value()[0]);
}

TEST(ToPgnText, RecordWithoutTagsOrMovesIsAnEmptyLineAndTheResult) {
  EXPECT_EQ(exported("{no moves} *"), "\n*\n");
  EXPECT_EQ(exported("[Event \"E\"]\n\n1-0"), "[Event \"E\"]\n\n1-0\n");
}

TEST(ToPgnText, TagsVerbatimInOrderDuplicatesKept) {
  EXPECT_EQ(exported("[Event \"A\"]\n[Event \"B\"]\n[Note \"say \\\"hi\\\" \"]\n[Empty \"\"]\n\n"
                     "1.e4 {c} e5 (1... c5) 2.Nf3 0-1"),
            "[Event \"A\"]\n[Event \"B\"]\n[Note \"say \\\"hi\\\" \"]\n[Empty \"\"]\n\n1. e4 e5 2. Nf3 0-1\n");
}

TEST(ToPgnText, SanFromTheEngineWithChecksAndPromotions) {
  EXPECT_EQ(exported("1. e2-e4 e7-e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7 1-0"),
            "\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n");
  EXPECT_EQ(exported("[SetUp \"1\"]\n[FEN \"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. exd8N Kg7 2. Ne6+ *"),
            "[SetUp \"1\"]\n[FEN \"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. exd8=N Kg7 2. Ne6+ *\n");
}

TEST(ToPgnText, BlackToMoveStillStartsAtOne) {
  EXPECT_EQ(exported("[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 b Q - 0 40\"]\n\n40... Kf8 41. O-O-O Ke8 42. Rd7 *"),
            "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/R3K3 b Q - 0 40\"]\n\n1. Kf8 O-O-O 2. Ke8 Rd7 *\n");
}

TEST(ToPgnText, WrapsAtEightyColumns) {
  // A 75-character line takes a 4-character token (75 + 1 + 4 = 80).
  EXPECT_EQ(exported("1. f3 f6 2. g4 b5 3. Bh3 Nc6 4. c4 Kf7 5. b4 e6 6. Qb3 bxc4 7. Kd1 Nce7 8. d4 g6 "
                     "9. Nd2 Rb8 10. a3 f5 11. e4 Nf6 12. gxf5 Neg8 13. Qa4 Qe8 14. Qb3 g5 15. f4 gxf4 *"),
            "\n1. f3 f6 2. g4 b5 3. Bh3 Nc6 4. c4 Kf7 5. b4 e6 6. Qb3 bxc4 7. Kd1 Nce7 8. d4 g6\n"
            "9. Nd2 Rb8 10. a3 f5 11. e4 Nf6 12. gxf5 Neg8 13. Qa4 Qe8 14. Qb3 g5 15. f4 gxf4\n*\n");
  // ... and sends a 5-character token to the next line.
  EXPECT_EQ(exported("1. f4 a5 2. b3 f6 3. Bb2 Ra6 4. g4 Nh6 5. Kf2 c6 6. d4 e5 7. Bc3 Qb6 8. Qc1 Bd6 9. f5 1-0"),
            "\n1. f4 a5 2. b3 f6 3. Bb2 Ra6 4. g4 Nh6 5. Kf2 c6 6. d4 e5 7. Bc3 Qb6 8. Qc1 Bd6\n9. f5 1-0\n");
  // The result wraps like a move: after 79 characters, "*" goes to a line of its own.
  EXPECT_EQ(exported("1. d4 a6 2. c3 Nh6 3. e4 f6 4. Nf3 b6 5. Bd2 Bb7 6. b3 Ng8 7. Bxa6 Nc6 8. g4 Rc8 "
                     "9. Ng5 Na5 10. Na3 h5 11. Bxb7 Ra8 12. b4 Nh6 13. Ba6 Nxg4 14. Bf4 f5 15. Qc2 d6 *"),
            "\n1. d4 a6 2. c3 Nh6 3. e4 f6 4. Nf3 b6 5. Bd2 Bb7 6. b3 Ng8 7. Bxa6 Nc6 8. g4 Rc8\n"
            "9. Ng5 Na5 10. Na3 h5 11. Bxb7 Ra8 12. b4 Nh6 13. Ba6 Nxg4 14. Bf4 f5 15. Qc2 d6\n*\n");
}

}  // namespace
}  // namespace vg::pgn
