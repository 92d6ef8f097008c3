/*
 * pgn-bench: parse throughput of the PGN grammar.
 *
 * 1. Mixed text: thousands of games with tag pairs, comments, clock
 *    commands, annotations and nested variations, in lines of about 60
 *    characters.
 * 2. Line shapes: the same games as a large database exports them, once
 *    wrapped at 80 columns and once with each movetext on one line, with and
 *    without a clock comment after every move; then one game whose movetext is
 *    a single line of 10 KB, 100 KB and 1 MB. For each shape the best of
 *    ROUNDS parses is printed in MB/s, with the ratio of the time per byte of
 *    the one-line layout to that of the wrapped one.
 *
 * Usage: pgn-bench [GAMES [ROUNDS [LONGEST_LINE]]]
 *        (defaults: 5000 games, 5 rounds, lines up to 1048576 bytes)
 */
/* clock_gettime and CLOCK_MONOTONIC are POSIX. */
#define _POSIX_C_SOURCE 200112L

#include <stdarg.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "pgn_language.h"

/* Growable text buffer: data holds len bytes followed by the NUL that vsnprintf writes, in cap
   bytes allocated; after every append, len stays below cap. */
typedef struct {
  char *data;
  size_t len, cap;
} Buffer;

/* Formats into the free space. If the output and its NUL do not fit, n is the length it needed;
   cap grows to twice itself plus n and the loop retries, and the retry always fits. Example: cap
   16, len 10, n 9 gives cap 41 and 31 bytes free. A format error or failed realloc aborts. */
static void append(Buffer *b, const char *fmt, ...) {
  for (;;) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(b->data + b->len, b->cap - b->len, fmt, ap);
    va_end(ap);
    if (n < 0) abort();
    if ((size_t)n < b->cap - b->len) {
      b->len += (size_t)n;
      return;
    }
    b->cap = b->cap * 2 + (size_t)n;
    b->data = realloc(b->data, b->cap);
    if (!b->data) abort();
  }
}

/* Linear congruential generator with a fixed seed, so every run builds the same text; the low 8
   bits are dropped. The state is shared, and exported_games and long_line_game reseed it so their
   output does not depend on what generate drew. */
static uint32_t rng_state = 12345u;
static uint32_t rng(void) {
  rng_state = rng_state * 1103515245u + 12345u;
  return rng_state >> 8;
}

/* Words are drawn at random, so the sequence is not a played game; it only has to fit the
   grammar's move syntax, including checks, mates and promotions. */
static const char *const MOVES[] = {
    "e4",   "e5",    "Nf3",  "Nc6",  "Bb5",  "a6",   "Ba4",   "Nf6",
    "O-O",  "Be7",   "Re1",  "b5",   "Bb3",  "d6",   "c3",    "O-O",
    "h3",   "Nb8",   "d4",   "Nbd7", "c4",   "c6",   "cxb5",  "axb5",
    "Nc3",  "Bb7",   "Bg5",  "b4",   "Nb1",  "h6",   "Bh4",   "c5",
    "dxe5", "Nxe4",  "Bxe7", "Qxe7", "exd6", "Qf6",  "Nbd2",  "Nxd6",
    "Nc4",  "Nxc4",  "Bxc4", "Nb6",  "Ne5",  "Rae8", "Bxf7+", "Rxf7",
    "Nxf7", "Rxe1+", "Qxe1", "Kxf7", "Qe3",  "Qg5",  "Qxg5",  "hxg5",
    "b3",   "Ke6",   "a3",   "Kd6",  "axb4", "cxb4", "Ra5",   "Nd5",
    "f3",   "Bc8",   "Kf2",  "Bf5",  "Ra7",  "g6",   "Ra6+",  "Kc5",
    "Ke1",  "Nf4",   "g3",   "Nxh3", "Kd2",  "Kb5",  "Rd6",   "Kc5",
    "Ra6",  "Nf2",   "g4",   "Bd3",  "Re6",  "e8=Q", "exd8=N+", "Qh4#"};
/* Element count, computed at compile time. */
#define MOVE_COUNT (sizeof MOVES / sizeof MOVES[0])

static const char *const NAGS[] = {"!", "?", "!?", "?!", "$1", "$14", "+=",
                                   "-+", "+/-", "=", "$132"};
#define NAG_COUNT (sizeof NAGS / sizeof NAGS[0])

/* Writes count plies, numbering from ply first. A move number goes before each even ply. One draw
   r in 0..99 picks extras: 0-9 a glyph, 10-29 a clock comment, 30-33 a nested comment, 34-39 a
   variation, 99 a rest-of-line remark. */
static void moves(Buffer *b, unsigned first, unsigned count, int depth) {
  for (unsigned i = 0; i < count; i++) {
    unsigned ply = first + i;
    if (ply % 2 == 0) append(b, "%u. ", ply / 2 + 1);
    append(b, "%s ", MOVES[rng() % MOVE_COUNT]);
    uint32_t r = rng() % 100;
    if (r < 10) append(b, "%s ", NAGS[rng() % NAG_COUNT]);
    if (r >= 10 && r < 30)
      append(b, "{[%%clk 0:%02u:%02u] good move, %u} ", rng() % 60,
             rng() % 60, rng() % 1000);
    if (r >= 30 && r < 34) append(b, "{a {nested} comment} ");
    /* Variations nest at most three deep. A variation replays the same ply with 2 to 7 plies.
       Example: ply 5 is Black's third move, so it opens with "3... ". */
    if (depth < 3 && r >= 34 && r < 40) {
      append(b, "(");
      if (ply % 2) append(b, "%u... ", ply / 2 + 1);
      moves(b, ply, 2 + rng() % 6, depth + 1);
      append(b, ") ");
    }
    /* The remark begins on a new line and ends with a line break, which closes the ";" comment. */
    if (r == 99) append(b, "\n; a rest-of-line remark\n");
    /* A line break after every eighth ply keeps lines to roughly 60 characters. */
    if (i % 8 == 7) append(b, "\n");
  }
}

/* Each game has ten tag pairs, a blank line, 40 to 99 plies, and the same result token as its
   Result tag. */
static void generate(Buffer *b, unsigned games) {
  static const char *const RESULTS[] = {"1-0", "0-1", "1/2-1/2", "*"};
  for (unsigned g = 0; g < games; g++) {
    const char *result = RESULTS[rng() % 4];
    append(b,
           "[Event \"Bench Open %u\"]\n[Site \"Somewhere\"]\n"
           "[Date \"2024.01.%02u\"]\n[Round \"%u\"]\n"
           "[White \"Player, A%u\"]\n[Black \"Player, B%u\"]\n"
           "[Result \"%s\"]\n[WhiteElo \"%u\"]\n[BlackElo \"%u\"]\n"
           "[ECO \"C%02u\"]\n\n",
           g, g % 28 + 1, g % 9 + 1, g, g, result, 2000 + rng() % 800,
           2000 + rng() % 800, rng() % 100);
    moves(b, 0, 40 + rng() % 60, 0);
    append(b, "%s\n\n", result);
  }
}

/* The monotonic clock, so changes to the wall clock do not distort intervals. */
static double now_seconds(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

/* ------------------------------------------------------------------------ */
/* Line shapes                                                               */
/* ------------------------------------------------------------------------ */

/* Appends one movetext word, wrapping at `width` columns (0: never). */
static void word(Buffer *b, size_t *column, unsigned width, const char *text) {
  size_t len = strlen(text);
  if (*column > 0) {
    /* Wraps when a space and the word would pass width. Example: width 80, column 76, "Nf3" gives
       76+1+3 = 80, which is not over 80, so a space is written. */
    if (width && *column + 1 + len > width) {
      append(b, "\n");
      *column = 0;
    } else {
      append(b, " ");
      (*column)++;
    }
  }
  append(b, "%s", text);
  *column += len;
}

/* Exported games: ten tag pairs, then 20 to 80 moves, each optionally
 * followed by a clock comment, then the result. The same seed gives the same
 * games in every layout. */
static void exported_games(Buffer *b, unsigned games, unsigned width,
                           bool clocks) {
  static const char *const RESULTS[] = {"1-0", "0-1", "1/2-1/2", "*"};
  /* Clock comments draw no random numbers, so all four layouts get identical tags and moves from
     this seed. */
  rng_state = 4242u;
  char text[64];
  for (unsigned g = 0; g < games; g++) {
    const char *result = RESULTS[rng() % 4];
    append(b,
           "[Event \"Rated blitz game\"]\n[Site \"https://example.org/%u\"]\n"
           "[Date \"2024.03.%02u\"]\n[Round \"-\"]\n[White \"player%u\"]\n"
           "[Black \"player%u\"]\n[Result \"%s\"]\n[WhiteElo \"%u\"]\n"
           "[BlackElo \"%u\"]\n[TimeControl \"180+0\"]\n\n",
           g, g % 28 + 1, rng() % 10000, rng() % 10000, result,
           1500 + rng() % 1000, 1500 + rng() % 1000);
    size_t column = 0;
    /* 40 to 160 plies. */
    unsigned plies = 40 + rng() % 121;
    for (unsigned ply = 0; ply < plies; ply++) {
      /* With clocks, every Black move also gets its "N..." number, since a comment comes before
         it. */
      if (ply % 2 == 0 || clocks) {
        snprintf(text, sizeof text, ply % 2 ? "%u..." : "%u.", ply / 2 + 1);
        word(b, &column, width, text);
      }
      word(b, &column, width, MOVES[rng() % MOVE_COUNT]);
      if (clocks) {
        /* Time left falls linearly from 180 seconds. Example: 100 plies, ply 50 gives 180 - 90 =
           90, written "0:01:30". */
        unsigned left = 180 - ply * 180 / plies;
        word(b, &column, width, "{");
        snprintf(text, sizeof text, "[%%clk 0:%02u:%02u]", left / 60, left % 60);
        word(b, &column, width, text);
        word(b, &column, width, "}");
      }
    }
    word(b, &column, width, result);
    append(b, "\n\n");
  }
}

/* One game with tag pairs whose movetext is a single line of about `bytes`
 * bytes: moves with clock comments, then the result. */
static void long_line_game(Buffer *b, size_t bytes) {
  /* Fixed seed, so each size gets the same opening moves. */
  rng_state = 777u;
  append(b, "[Event \"Long line\"]\n[Result \"*\"]\n\n");
  size_t start = b->len;
  /* Stops once the movetext reaches bytes, overshooting by at most one move. No line break is
     written, so the movetext stays one line. */
  for (unsigned ply = 0; b->len - start < bytes; ply++) {
    if (ply % 2 == 0) append(b, "%u. ", ply / 2 + 1);
    append(b, "%s { [%%clk 0:%02u:%02u] } ", MOVES[rng() % MOVE_COUNT],
           rng() % 60, rng() % 60);
  }
  append(b, "*\n");
}

/* Best throughput of `rounds` parses of the text, in MB/s. */
static double best_throughput(TSParser *parser, const Buffer *text,
                              unsigned rounds, bool *clean) {
  /* Each round parses from scratch with no old tree. Only the parse is timed. A syntax error in
     any round clears *clean. */
  double best = 0.0;
  for (unsigned r = 0; r < rounds; r++) {
    double t0 = now_seconds();
    TSTree *tree =
        ts_parser_parse_string(parser, NULL, text->data, (uint32_t)text->len);
    double t1 = now_seconds();
    /* A null tree means the parse did not finish. */
    if (!tree) abort();
    *clean = *clean && !ts_node_has_error(ts_tree_root_node(tree));
    ts_tree_delete(tree);
    double mbps = (double)text->len / (1024.0 * 1024.0) / (t1 - t0);
    if (mbps > best) best = mbps;
  }
  return best;
}

/* A local flag makes the error marker describe this shape alone, before it is folded into the
   caller's flag. */
static double shape(TSParser *parser, const char *name, const Buffer *text,
                    unsigned rounds, bool *clean) {
  bool ok = true;
  double mbps = best_throughput(parser, text, rounds, &ok);
  printf("  %-34s %9.2f MB %9.2f MB/s%s\n", name,
         (double)text->len / (1024.0 * 1024.0), mbps, ok ? "" : "  SYNTAX ERRORS");
  fflush(stdout);
  *clean = *clean && ok;
  return mbps;
}

static void line_shapes(TSParser *parser, unsigned games, unsigned rounds,
                        size_t longest_line, bool *clean) {
  printf("line shapes (best of %u):\n", rounds);
  /* Layouts with clocks are measured first, then those without. */
  for (int clocks = 1; clocks >= 0; clocks--) {
    double mbps[2];
    for (int one_line = 0; one_line <= 1; one_line++) {
      Buffer text = {malloc(1 << 20), 0, 1 << 20};
      if (!text.data) abort();
      exported_games(&text, games, one_line ? 0 : 80, clocks);
      char name[64];
      snprintf(name, sizeof name, "%s, %s", clocks ? "clocks" : "no clocks",
               one_line ? "movetext on one line" : "wrapped at 80");
      mbps[one_line] = shape(parser, name, &text, rounds, clean);
      free(text.data);
    }
    /* Dividing the wrapped rate by the one-line rate gives the one-line time per byte over the
       wrapped one. Example: 20 MB/s wrapped and 10 MB/s on one line gives 2.0. */
    printf("  %-34s %9.2f (one line / wrapped, time per byte)\n",
           clocks ? "ratio with clocks" : "ratio without clocks",
           mbps[0] / mbps[1]);
  }
  static const size_t LINE_BYTES[] = {10 * 1024, 100 * 1024, 1024 * 1024};
  for (size_t i = 0; i < sizeof LINE_BYTES / sizeof LINE_BYTES[0]; i++) {
    size_t bytes = LINE_BYTES[i];
    /* Sizes ascend, so the first one over the limit ends the loop; the 1 MiB default admits all
       three. */
    if (bytes > longest_line) break;
    Buffer text = {malloc(1 << 20), 0, 1 << 20};
    if (!text.data) abort();
    long_line_game(&text, bytes);
    char name[64];
    snprintf(name, sizeof name, "one movetext line of %zu KB", bytes / 1024);
    shape(parser, name, &text, rounds, clean);
    free(text.data);
  }
}

int main(int argc, char **argv) {
  /* Input that is not a number parses as 0, which the check below rejects. */
  unsigned games = argc > 1 ? (unsigned)strtoul(argv[1], NULL, 10) : 5000;
  unsigned rounds = argc > 2 ? (unsigned)strtoul(argv[2], NULL, 10) : 5;
  size_t longest_line =
      argc > 3 ? (size_t)strtoull(argv[3], NULL, 10) : (size_t)1 << 20;
  if (games == 0 || rounds == 0) {
    fprintf(stderr, "usage: pgn-bench [GAMES [ROUNDS [LONGEST_LINE]]]\n");
    return 2;
  }

  Buffer text = {malloc(1 << 20), 0, 1 << 20};
  if (!text.data) return 1;
  generate(&text, games);
  /* The parse takes a 32-bit length. */
  if (text.len > UINT32_MAX) {
    fprintf(stderr, "pgn-bench: text too large\n");
    return 1;
  }

  TSParser *parser = ts_parser_new();
  /* Fails when the library cannot load this language record. */
  if (!ts_parser_set_language(parser, tree_sitter_pgn())) return 1;

  double best = 0.0;
  bool clean = true;
  uint32_t game_count = 0;
  for (unsigned r = 0; r < rounds; r++) {
    double t0 = now_seconds();
    TSTree *tree =
        ts_parser_parse_string(parser, NULL, text.data, (uint32_t)text.len);
    double t1 = now_seconds();
    if (!tree) return 1;
    TSNode root = ts_tree_root_node(tree);
    clean = clean && !ts_node_has_error(root);
    /* Kept from the last round and printed beside the number of games generated. */
    game_count = ts_node_named_child_count(root);
    ts_tree_delete(tree);
    double mbps = (double)text.len / (1024.0 * 1024.0) / (t1 - t0);
    if (mbps > best) best = mbps;
  }

  printf("text: %.2f MB, %u games generated, %u top-level nodes, %s\n",
         (double)text.len / (1024.0 * 1024.0), games, game_count,
         clean ? "no syntax errors" : "SYNTAX ERRORS");
  printf("throughput: %.1f MB/s (best of %u)\n", best, rounds);
  free(text.data);
  fflush(stdout);

  /* The shapes use a fifth of the games, with at least one. */
  line_shapes(parser, games / 5 ? games / 5 : 1, rounds, longest_line, &clean);
  ts_parser_delete(parser);
  /* Exit status 1 when any parse showed syntax errors. */
  return clean ? 0 : 1;
}
