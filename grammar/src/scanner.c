/*
 * External scanner of the PGN grammar.
 *
 * Three tokens cannot be expressed by the generated lexer, or not cheaply:
 *   - a zero-width assertion that the next character is a "%" in the first
 *     column, so that "%" opens a rest-of-line comment only there;
 *   - the novelty glyph "N" directly followed by "(", ")" or "{", which the
 *     generated lexer would otherwise take as the start of a knight move;
 *   - the old-style section heading, a line underlined by 4 to 120 dashes
 *     (`[^\r\n]+\r?\n-{4,120}\r?\n`). It may begin wherever a game may begin
 *     or end, which in a game with tag pairs is after every main-line
 *     element. As a generated token it made the lexer read to the end of the
 *     line at every such element: parse time grew with the square of the line
 *     length.
 *
 * Whether a heading begins at a position depends only on the line it is on:
 * a heading beginning anywhere on a line ends where a heading beginning at
 * the line's first character would. The scanner therefore reads the whole
 * text once, at its first call, and records the few facts that later calls
 * need, by byte offset: the underlined lines, the "%" characters in the first
 * column and the "N" characters followed by "(", ")" or "{". Later calls look
 * them up instead of reading ahead. These records are a cache of facts about
 * the text, rebuilt for every parse (the parsing library creates the scanner
 * anew for each one); the tokens depend only on the text, so nothing needs to
 * be serialised.
 *
 * The byte offset of the lexer is not part of the TSLexer interface. The
 * parsing library's lexer object begins with that interface, directly
 * followed by its current position, whose first member is the byte offset
 * (so in the 0.25 runtime built here and in the generator's test harness).
 * The scanner checks this while it reads the text: if the offsets it sees do
 * not advance with the characters it reads, it keeps no records and reads
 * ahead at every call instead. That is quadratic on long lines again (the
 * hostile-input check fails), and whitespace that may begin a heading then
 * stays in the span of a "%" assertion or novelty glyph after it.
 *
 * Whitespace before a heading. The generated lexer keeps whitespace at the
 * front of the next token's span where a heading may begin, because a heading
 * may begin with it; the grammar keeps that behaviour with a stand-in token
 * (`_section_comment_stand_in`). When the scanner recognises a heading it
 * reproduces the same span: it advances over that whitespace as part of the
 * token exactly where the generated lexer would. The "%" and novelty tokens,
 * which the scanner claims first, skip all whitespace before them; the
 * records tell the scanner when the character after a whitespace character
 * begins one of them, so that it skips that last character instead.
 *
 * The first call has no records yet. A "%" comment there is still handled
 * exactly: the scanner declines, the generated lexer finds no token, and the
 * library calls the scanner again for error recovery, which skips the
 * whitespace. A novelty glyph is not: when the text begins with whitespace
 * other than line breaks and then "N(", "N)" or "N{", that whitespace stays
 * in the span of the glyph's annotation. No sensible text begins so (an
 * annotation before any move).
 */
#include "tree_sitter/parser.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum TokenType {
  FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION,
  NOVELTY_GLYPH_BEFORE_PUNCTUATION,
  SECTION_COMMENT,
  /* Never produced. Admissible exactly where the line end of a rest-of-line
   * comment is, which changes how the generated lexer treats line breaks. */
  REST_OF_LINE_COMMENT_END_ADMISSIBLE,
  /* Never produced. Admissible only while the parser recovers from an error,
   * when every external token is. */
  ERROR_RECOVERY,
};

/* An enumerator must fit an int, so the marker for "no offset" is a macro. */
#define NO_POSITION UINT32_MAX
enum { MIN_DASHES = 4, MAX_DASHES = 120 };

/* The grammar's whitespace: the same 25 characters as its extras. */
static bool is_pgn_whitespace(int32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

static bool is_line_break(int32_t c) { return c == '\r' || c == '\n'; }

static bool is_novelty_punctuation(int32_t c) {
  return c == '(' || c == ')' || c == '{';
}

/* Bytes the lexer advances over for the lookahead character: its UTF-8
 * length, or 1 for a byte that does not begin a valid sequence. */
static uint32_t encoded_length(int32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000) return 3;
  return 4;
}

/* ------------------------------------------------------------------------ */
/* Records                                                                   */
/* ------------------------------------------------------------------------ */

typedef struct {
  uint32_t *items;
  uint32_t size, capacity;
} Offsets;

static bool offsets_push(Offsets *list, uint32_t value) {
  if (list->size == list->capacity) {
    uint32_t capacity = list->capacity ? list->capacity * 2 : 16;
    uint32_t *items = realloc(list->items, capacity * sizeof *items);
    if (!items) return false;
    list->items = items;
    list->capacity = capacity;
  }
  list->items[list->size++] = value;
  return true;
}

/* Index of the last item <= value, or -1; items are ascending. */
static int64_t offsets_floor(const Offsets *list, uint32_t value) {
  int64_t lo = 0, hi = (int64_t)list->size - 1, found = -1;
  while (lo <= hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (list->items[mid] <= value) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

static bool offsets_contain(const Offsets *list, uint32_t value) {
  int64_t i = offsets_floor(list, value);
  return i >= 0 && list->items[i] == value;
}

/* An underlined line: the characters [start, end) hold no line break, the
 * line break at end is followed by the dashes, and a heading beginning at any
 * of those characters ends at token_end. */
typedef struct {
  uint32_t start, end, token_end;
} Heading;

/* Underlined lines, ascending by start. */
typedef struct {
  Heading *items;
  uint32_t size, capacity;
} Headings;

static bool headings_push(Headings *list, Heading heading) {
  if (list->size == list->capacity) {
    uint32_t capacity = list->capacity ? list->capacity * 2 : 16;
    Heading *items = realloc(list->items, capacity * sizeof *items);
    if (!items) return false;
    list->items = items;
    list->capacity = capacity;
  }
  list->items[list->size++] = heading;
  return true;
}

/* Index of the last heading whose line starts at or before x, or -1. */
static int64_t headings_floor(const Headings *list, uint32_t x) {
  int64_t lo = 0, hi = (int64_t)list->size - 1, found = -1;
  while (lo <= hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (list->items[mid].start <= x) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

/* ------------------------------------------------------------------------ */
/* Reading lines                                                             */
/* ------------------------------------------------------------------------ */

/* One line that may turn out to be underlined, followed while the lines after
 * it are read. */
typedef struct {
  uint32_t start, end;
  uint8_t phase; /* 0 at the line break, 1 after its "\r", 2 in the dashes,
                    3 after the dashes' "\r" */
  uint8_t dashes;
} Candidate;

/* Reads characters one by one and records what the scanner needs to know
 * about them. At most two candidates are open at once: a line whose dashes
 * are being read, and the line of dashes itself. */
typedef struct {
  uint32_t offset;          /* byte offset of the next character */
  uint32_t line_start;      /* offset after the last line feed, if known */
  uint32_t segment_start;   /* offset after the last "\r" or "\n" */
  uint32_t pending_n;       /* offset of an "N" just read, or NO_POSITION */
  Candidate open[2];
  unsigned open_count;
  bool failed;              /* out of memory */
  Headings headings;
  Offsets percents;         /* "%" in the first column */
  Offsets novelties;        /* "N" followed by "(", ")" or "{" */
} LineReader;

static void line_reader_init(LineReader *reader, uint32_t offset,
                             bool at_line_start) {
  memset(reader, 0, sizeof *reader);
  reader->offset = offset;
  reader->line_start = at_line_start ? offset : NO_POSITION;
  reader->segment_start = offset;
  reader->pending_n = NO_POSITION;
}

static void line_reader_free(LineReader *reader) {
  free(reader->headings.items);
  free(reader->percents.items);
  free(reader->novelties.items);
  memset(reader, 0, sizeof *reader);
}

/* Feeds one character to an open candidate; false when it is closed (found
 * or not). */
static bool candidate_feed(LineReader *reader, Candidate *cand, int32_t c,
                           uint32_t next_offset) {
  switch (cand->phase) {
    case 0:
      if (c == '\r') {
        cand->phase = 1;
        return true;
      }
      cand->phase = 2; /* c is "\n": the line break that ended the line */
      return true;
    case 1:
      if (c != '\n') return false;
      cand->phase = 2;
      return true;
    case 2:
      if (c == '-') {
        return ++cand->dashes <= MAX_DASHES;
      }
      if (cand->dashes < MIN_DASHES) return false;
      if (c == '\r') {
        cand->phase = 3;
        return true;
      }
      if (c != '\n') return false;
      break;
    default:
      if (c != '\n') return false;
      break;
  }
  Heading heading = {cand->start, cand->end, next_offset};
  if (!headings_push(&reader->headings, heading)) reader->failed = true;
  return false;
}

/* Reads one character c, which occupies `length` bytes. */
static void line_reader_feed(LineReader *reader, int32_t c, uint32_t length) {
  uint32_t offset = reader->offset, next = offset + length;

  if (reader->pending_n != NO_POSITION && is_novelty_punctuation(c) &&
      !offsets_push(&reader->novelties, reader->pending_n))
    reader->failed = true;
  reader->pending_n = c == 'N' ? offset : NO_POSITION;
  if (c == '%' && reader->line_start == offset &&
      !offsets_push(&reader->percents, offset))
    reader->failed = true;

  unsigned kept = 0;
  for (unsigned i = 0; i < reader->open_count; i++) {
    Candidate cand = reader->open[i];
    if (candidate_feed(reader, &cand, c, next)) reader->open[kept++] = cand;
  }
  reader->open_count = kept;

  if (c == 0) {
    /* The generated lexer never takes a NUL into a heading's first line. */
    reader->segment_start = next;
  } else if (is_line_break(c)) {
    /* A line that ends here may be underlined by the line after it. */
    if (reader->segment_start < offset && reader->open_count < 2) {
      Candidate cand = {reader->segment_start, offset, 0, 0};
      if (candidate_feed(reader, &cand, c, next))
        reader->open[reader->open_count++] = cand;
    }
    reader->segment_start = next;
    if (c == '\n') reader->line_start = next;
  }
  reader->offset = next;
}

/* Whether every heading that could begin at or before `x` is known: the
 * line holding x has ended and nothing begun at or before x is still open. */
static bool line_reader_settled(const LineReader *reader, uint32_t x) {
  if (reader->segment_start <= x) return false;
  for (unsigned i = 0; i < reader->open_count; i++) {
    if (reader->open[i].start <= x) return false;
  }
  return true;
}

/* The end of the longest heading that may begin in [from, x] by the records
 * of `headings`, or NO_POSITION. Only the line holding x and the line before
 * it can hold such a start. */
static uint32_t heading_end(const Headings *headings, uint32_t from, uint32_t x) {
  int64_t i = headings_floor(headings, x);
  for (int64_t k = i; k >= 0 && k >= i - 1; k--) {
    if (headings->items[k].end > from) return headings->items[k].token_end;
  }
  return NO_POSITION;
}

/* ------------------------------------------------------------------------ */
/* Scanner                                                                   */
/* ------------------------------------------------------------------------ */

typedef struct {
  bool read;        /* the text from `reader.offset` at the start on is read */
  bool usable;      /* the records can be looked up by the lexer's offset */
  uint32_t first;   /* offset where the records begin */
  LineReader reader;
} Scanner;

/* The parsing library's lexer object, as far as this scanner reads it: the
 * TSLexer interface, then the current position, beginning with its byte
 * offset. */
typedef struct {
  TSLexer interface;
  uint32_t byte_offset;
} LexerHead;

static uint32_t lexer_offset(const TSLexer *lexer) {
  uint32_t offset;
  memcpy(&offset, (const char *)lexer + offsetof(LexerHead, byte_offset),
         sizeof offset);
  return offset;
}

/* One call of the scanner: the lexer, the scanner and, while the first call
 * reads the text, the reader that it feeds. */
typedef struct {
  TSLexer *lexer;
  Scanner *scanner;
  LineReader *reader; /* NULL when the records are complete or unusable */
  bool *offsets_ok;
} Call;

static uint32_t call_offset(const Call *call) {
  return call->reader ? call->reader->offset : lexer_offset(call->lexer);
}

static void step(Call *call, bool skip) {
  TSLexer *lexer = call->lexer;
  if (call->reader) {
    int32_t c = lexer->lookahead;
    uint32_t length = c < 0 ? 1 : encoded_length(c);
    line_reader_feed(call->reader, c, length);
    lexer->advance(lexer, skip);
    if (lexer_offset(lexer) != call->reader->offset) *call->offsets_ok = false;
  } else {
    lexer->advance(lexer, skip);
  }
}

/* Whether the character at `offset` is a "%" in the first column. */
static bool percent_in_first_column(Call *call, uint32_t offset) {
  const Scanner *s = call->scanner;
  if (call->reader && call->reader->line_start != NO_POSITION)
    return call->reader->line_start == offset;
  if (s->usable && offset >= s->first)
    return offsets_contain(&s->reader.percents, offset);
  return call->lexer->get_column(call->lexer) == 0;
}

/* What the records say about the character at `offset`: whether it begins a
 * "%" comment or a novelty glyph. Unknown is false. */
static bool begins_claimed_token(const Call *call, uint32_t offset,
                                 const bool *valid) {
  const Scanner *s = call->scanner;
  if (call->reader || !s->usable || offset < s->first) return false;
  return (valid[FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION] &&
          offsets_contain(&s->reader.percents, offset)) ||
         (valid[NOVELTY_GLYPH_BEFORE_PUNCTUATION] &&
          offsets_contain(&s->reader.novelties, offset));
}

/* The "%" assertion and the novelty glyph, with all whitespace skipped. */
static bool scan_claimed(Call *call, const bool *valid) {
  TSLexer *lexer = call->lexer;
  if (valid[FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION]) {
    /* Skipped whitespace belongs to no token; the assertion itself is empty
     * and lies directly before the "%". */
    while (!lexer->eof(lexer) && is_pgn_whitespace(lexer->lookahead)) {
      step(call, true);
    }
    if (lexer->lookahead == '%' && !lexer->eof(lexer) &&
        percent_in_first_column(call, call_offset(call))) {
      lexer->mark_end(lexer);
      lexer->result_symbol = FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION;
      return true;
    }
  }
  if (valid[NOVELTY_GLYPH_BEFORE_PUNCTUATION] && lexer->lookahead == 'N' &&
      !lexer->eof(lexer)) {
    step(call, false);
    if (is_novelty_punctuation(lexer->lookahead)) {
      lexer->mark_end(lexer);
      lexer->result_symbol = NOVELTY_GLYPH_BEFORE_PUNCTUATION;
      return true;
    }
  }
  return false;
}

/* Where a section heading may begin. The whitespace before the next token is
 * read as the generated lexer reads it there: a character that a heading (or,
 * after a rest-of-line comment's text, that comment's line end) could take is
 * part of the token, any other is skipped. */
static bool scan_where_heading_may_begin(Call *call, const bool *valid) {
  TSLexer *lexer = call->lexer;
  bool after_comment_text = valid[REST_OF_LINE_COMMENT_END_ADMISSIBLE];
  uint32_t from = call_offset(call);
  /* After a character other than a line break, a heading that began there
   * may go on with "\r\n" or "\n": 0 nothing, 1 either, 2 "\n" only. */
  int line_break_may_follow = 0;
  bool token_starts_here = true;
  bool after_line_feed = false;

  while (!lexer->eof(lexer) && is_pgn_whitespace(lexer->lookahead)) {
    int32_t c = lexer->lookahead;
    uint32_t offset = call_offset(call);
    bool part_of_token;
    if (c == '\r') {
      part_of_token = after_comment_text || line_break_may_follow == 1;
      line_break_may_follow = line_break_may_follow == 1 ? 2 : 0;
    } else if (c == '\n') {
      part_of_token = after_comment_text || line_break_may_follow != 0;
      line_break_may_follow = 0;
    } else {
      part_of_token = true;
      line_break_may_follow = 1;
    }
    if (part_of_token &&
        begins_claimed_token(call, offset + encoded_length(c), valid))
      part_of_token = false;
    step(call, !part_of_token);
    token_starts_here = !part_of_token;
    after_line_feed = c == '\n';
  }
  if (lexer->eof(lexer)) return false;

  uint32_t x = call_offset(call);
  if (valid[FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION] &&
      lexer->lookahead == '%' && percent_in_first_column(call, x)) {
    if (!token_starts_here) {
      /* Only while the first call reads the text, when nothing is known of
       * the "%" yet. The generated lexer finds no token here, and the
       * library calls the scanner again for error recovery, which skips the
       * whitespace as ever. */
      return false;
    }
    lexer->mark_end(lexer);
    lexer->result_symbol = FULL_LINE_COMMENT_DELIMITER_BOL_ASSERTION;
    return true;
  }
  if (valid[NOVELTY_GLYPH_BEFORE_PUNCTUATION] && lexer->lookahead == 'N') {
    step(call, false);
    if (is_novelty_punctuation(lexer->lookahead)) {
      lexer->mark_end(lexer);
      lexer->result_symbol = NOVELTY_GLYPH_BEFORE_PUNCTUATION;
      return true;
    }
  }

  /* After a rest-of-line comment's text, a line feed directly before the
   * next token ends the comment: the generated lexer stops there. */
  if (after_comment_text && after_line_feed) return false;

  uint32_t end = NO_POSITION;
  LineReader local;
  LineReader *reader = call->reader;
  bool local_reader = false;
  if (!reader && (!call->scanner->usable || from < call->scanner->first)) {
    /* No records: read ahead from here. */
    line_reader_init(&local, x, false);
    reader = &local;
    local_reader = true;
  }
  if (reader) {
    while (!lexer->eof(lexer) && !line_reader_settled(reader, x)) {
      if (local_reader) {
        int32_t c = lexer->lookahead;
        line_reader_feed(reader, c, c < 0 ? 1 : encoded_length(c));
        lexer->advance(lexer, false);
      } else {
        step(call, false);
      }
      uint32_t found = heading_end(&reader->headings, from, x);
      if (found != NO_POSITION && found != end) {
        /* The lexer stands at the heading's end right now. */
        end = found;
        lexer->mark_end(lexer);
      }
    }
    if (local_reader) line_reader_free(&local);
    if (end == NO_POSITION) return false;
  } else {
    end = heading_end(&call->scanner->reader.headings, from, x);
    if (end == NO_POSITION) return false;
    while (!lexer->eof(lexer) && lexer_offset(lexer) < end) {
      lexer->advance(lexer, false);
    }
    lexer->mark_end(lexer);
  }
  lexer->result_symbol = SECTION_COMMENT;
  return true;
}

void *tree_sitter_pgn_external_scanner_create(void) {
  return calloc(1, sizeof(Scanner));
}

void tree_sitter_pgn_external_scanner_destroy(void *payload) {
  Scanner *scanner = payload;
  if (!scanner) return;
  line_reader_free(&scanner->reader);
  free(scanner);
}

/* The records are facts about the text, not state: nothing to save. */
unsigned tree_sitter_pgn_external_scanner_serialize(void *payload,
                                                    char *buffer) {
  (void)payload;
  (void)buffer;
  return 0;
}

void tree_sitter_pgn_external_scanner_deserialize(void *payload,
                                                  const char *buffer,
                                                  unsigned length) {
  (void)payload;
  (void)buffer;
  (void)length;
}

bool tree_sitter_pgn_external_scanner_scan(void *payload, TSLexer *lexer,
                                           const bool *valid_symbols) {
  Scanner *scanner = payload;
  bool offsets_ok = true;
  Call call = {lexer, scanner, NULL, &offsets_ok};

  if (scanner && !scanner->read) {
    /* The first call reads the whole text, recording as it goes. */
    scanner->read = true;
    uint32_t offset = lexer_offset(lexer);
    line_reader_init(&scanner->reader, offset,
                     offset == 0 || lexer->get_column(lexer) == 0);
    scanner->first = offset;
    call.reader = &scanner->reader;
  } else if (!scanner) {
    static Scanner none; /* allocation failed: no records */
    call.scanner = &none;
  }

  bool found;
  if (valid_symbols[ERROR_RECOVERY] || !valid_symbols[SECTION_COMMENT]) {
    found = scan_claimed(&call, valid_symbols);
  } else {
    found = scan_where_heading_may_begin(&call, valid_symbols);
  }

  if (call.reader) {
    /* Read the rest of the text; the token, if any, has its end marked. */
    while (!lexer->eof(lexer)) step(&call, false);
    scanner->usable = offsets_ok && !scanner->reader.failed;
  }
  return found;
}
