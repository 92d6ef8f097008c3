/**
 * PGN (Portable Game Notation) grammar for tree-sitter.
 *
 * The grammar is deliberately lenient: it accepts Unicode look-alikes of the
 * ASCII punctuation that PGN uses, HTML character references for them, LAN
 * moves, drops, null moves and a few other spellings seen in the wild. The
 * reader on top of the tree decides what it actually accepts.
 *
 * All patterns are written in Rust regex syntax (RustRegex) so that code
 * points can be spelled as \x{...} escapes without JavaScript getting in the
 * way. The generator rewrites `\s` and `\S` to the six ASCII whitespace
 * characters, so the whitespace class W below is always written out.
 */

/* ------------------------------------------------------------------------ */
/* Regex building helpers                                                    */
/* ------------------------------------------------------------------------ */

/** One code point as a regex atom (safe inside and outside classes). */
const cp = (n) => `\\x{${n.toString(16).toUpperCase()}}`;

/** A code point range inside a character class. */
const range = (a, b) => `${cp(a)}-${cp(b)}`;

/** Hexadecimal digits of n without leading zeros, letters in either case. */
const hexEitherCase = (n) =>
  n
    .toString(16)
    .toUpperCase()
    .split('')
    .map((c) => (/[A-F]/.test(c) ? `[${c}${c.toLowerCase()}]` : c))
    .join('');

/**
 * The HTML character references of one code point: decimal and hexadecimal
 * numeric references (no leading zeros, "x" or "X", hex letters in either
 * case) and the given named references, spelled exactly.
 */
const refAlternatives = (n, names = []) => [
  `&#${n};`,
  `&#[xX]${hexEitherCase(n)};`,
  ...names.map((name) => `&${name};`),
];

/** Pattern source matching only the references of one code point. */
const refsOf = (n, names = []) => refAlternatives(n, names).join('|');

/** A set of [codePoint, names] entries: each character or any of its references. */
const charOrRef = (entries) =>
  `(?:[${entries.map(([n]) => cp(n)).join('')}]|${entries
    .map(([n, names]) => refsOf(n, names))
    .join('|')})`;

/** Build a pattern from Rust-regex source. */
const rx = (source) => new RustRegex(source);

/* ------------------------------------------------------------------------ */
/* Character classes                                                         */
/* ------------------------------------------------------------------------ */

// W: the 25 whitespace characters that separate tokens.
const W_BODY = [
  range(0x09, 0x0d),
  cp(0x20),
  cp(0x85),
  cp(0xa0),
  cp(0x1680),
  range(0x2000, 0x200a),
  cp(0x2028),
  cp(0x2029),
  cp(0x202f),
  cp(0x205f),
  cp(0x3000),
].join('');
const W = `[${W_BODY}]`;
// W without carriage return and line feed.
const W_NOT_LINE_BREAK_BODY = W_BODY.replace(range(0x09, 0x0d), `${cp(0x09)}${range(0x0b, 0x0c)}`);

// Quote characters, in the order in which their tokens are declared.
const QUOTES = [
  [0x22, ['quot']],
  [0xff02, []],
  [0x201c, ['ldquo']],
  [0x201d, ['rdquo']],
  [0x201f, []],
  [0x2033, []],
  [0x2036, []],
  [0x3003, []],
  [0x05f4, []],
  [0x02dd, []],
  [0x02ba, []],
  [0x02f6, []],
  [0x02ee, []],
  [0x05f2, []],
  [0x00ab, ['laquo']],
  [0x00bb, ['raquo']],
];

const DASHES = [
  [0x2d, []],
  [0x2212, ['minus']],
  [0x2010, ['dash', 'hyphen']],
  [0x2011, []],
  [0x2012, []],
  [0x2013, ['ndash']],
  [0x2014, ['mdash']],
  [0x2796, []],
];

const SLASHES = [
  [0x2f, ['sol']],
  [0x2215, []],
  [0x2044, []],
  [0x27cb, []],
  [0x29f8, []],
];

const HALF = [0xbd, ['frac12', 'half']];

const STARS = [
  [0x2a, ['ast', 'midast']],
  [0x2217, ['lowast']],
  [0x2731, []],
  [0x204e, []],
  [0x066d, []],
];

const PLUSES = [
  [0x2b, ['plus']],
  [0x16ed, []],
  [0x2795, []],
];

const EQUALS = [
  [0x3d, ['equals']],
  [0x2e40, []],
  [0xff1d, []],
];

const INFINITY = [0x221e, ['infin']];

// Symbolic annotation glyphs; each also accepts its numeric references.
const GLYPHS = [
  [0x00b1, ['PlusMinus', 'plusmn', 'pm']],
  [0x00d8, ['Oslash']],
  [0x00f8, ['oslash']],
  [0x203c, []],
  [0x203d, []],
  [0x2047, []],
  [0x2048, []],
  [0x2049, []],
  [0x2191, ['uarr', 'UpArrow', 'uparrow', 'ShortUpArrow']],
  [0x2192, ['rarr', 'RightArrow', 'rightarrow', 'ShortRightArrow', 'srarr']],
  [0x21c6, ['lrarr']],
  [0x21c8, []],
  [0x21d4, []],
  [0x21d7, []],
  [0x2206, []],
  [0x2207, ['Del', 'nabla']],
  [0x2213, ['MinusPlus', 'mnplus', 'mp']],
  [0x2264, ['le', 'leq']],
  [0x2295, ['oplus']],
  [0x2299, ['odot']],
  [0x229e, ['boxplus', 'plusb']],
  [0x22a5, ['bot', 'bottom', 'perp', 'UpTee']],
  [0x2313, ['profsurf']],
  [0x2514, ['boxur']],
  [0x2518, ['boxul']],
  [0x25a1, ['squ', 'Square', 'square']],
  [0x25cb, ['cir']],
  [0x25fa, ['lltri']],
  [0x25ff, []],
  [0x2612, []],
  [0x2642, ['male']],
  [0x2715, []],
  [0x27ea, ['Lang']],
  [0x27eb, ['Rang']],
  [0x27f3, []],
  [0x2a00, ['bigodot', 'xodot']],
  [0x2a01, ['bigoplus', 'xoplus']],
  [0x2a71, ['eplus']],
  [0x2a72, ['pluse']],
  [0x2b12, []],
  [0x2b13, []],
];

// Arrows that count as glyphs only when written with one of these names;
// the characters themselves are not annotations.
const NAMED_ONLY_ARROWS = [
  'LeftArrow',
  'leftarrow',
  'ShortLeftArrow',
  'slarr',
  'harr',
  'LeftRightArrow',
  'leftrightarrow',
  'nearr',
  'nearrow',
  'UpperRightArrow',
];

const D = charOrRef(DASHES);
const S = charOrRef(SLASHES);
const PLUS = charOrRef(PLUSES);
const EQ = charOrRef(EQUALS);
const INF = charOrRef([INFINITY]);
const GLYPH = charOrRef(GLYPHS);
const ZERO = '[0Oo]';
const HALF_ANY = charOrRef([HALF]);
// At most one whitespace character at each joint of a whole result.
const J = `${W}?`;

const PIECE = `[BKNQR${range(0x2654, 0x2658)}${range(0x265a, 0x265e)}]`;

const SEP = `[${W_BODY}${[
  0x2e, 0x0660, 0x06f0, 0x0701, 0x0702, 0x200e, 0x2024, 0xa4f8, 0xa60e,
  0x1d16d,
]
  .map(cp)
  .join('')}]`;

// "!" and "?" as references only; a two-character assessment is written
// either wholly in plain characters or wholly in references.
const EXCL_REF = `(?:${refsOf(0x21, ['excl'])})`;
const QUEST_REF = `(?:${refsOf(0x3f, ['quest'])})`;
const EQ_ASCII_REF = `(?:${refsOf(0x3d, ['equals'])})`;
const LT_REF = `(?:${refsOf(0x3c, ['lt'])})`;

const ANNOTATION = [
  // Numeric annotation glyph.
  `\\$[0-9]+`,
  // Move assessments, plain.
  `!!|!\\?|\\?!|\\?\\?|!|\\?`,
  // Move assessments, references only.
  `${EXCL_REF}${EXCL_REF}|${EXCL_REF}${QUEST_REF}|${QUEST_REF}${EXCL_REF}|${QUEST_REF}${QUEST_REF}|${EXCL_REF}|${QUEST_REF}`,
  // "<=" wholly plain or wholly referenced.
  `<=|${LT_REF}${EQ_ASCII_REF}`,
  // "==": only the ASCII equals sign may be doubled.
  `==|${EQ_ASCII_REF}${EQ_ASCII_REF}`,
  EQ,
  D,
  `${PLUS}(?:${D}|${EQ})`,
  `${PLUS}${S}${D}`,
  `${D}${PLUS}`,
  `${D}${S}${PLUS}`,
  `${S}${EQ}`,
  `${EQ}${PLUS}`,
  `${EQ}${S}${INF}`,
  INF,
  `${INF}${W}*${S}${W}*${EQ}`,
  // Novelty written as "N" plus one whitespace character, which it keeps.
  `N${W}`,
  'RR',
  'TN',
  'e\\.p\\.',
  'ep',
  GLYPH,
  NAMED_ONLY_ARROWS.map((name) => `&${name};`).join('|'),
].join('|');

/** The choice of a character's string token and the token of its references. */
const withRefTokens = (entries) =>
  entries.flatMap(([n, names]) => [String.fromCodePoint(n), rx(refsOf(n, names))]);

module.exports = grammar({
  name: 'pgn',

  extras: (_) => [rx(W)],

  // The section comment is recognised by the external scanner (see
  // old_style_twic_section_comment below). The last two tokens are never
  // produced: they only tell the scanner where it is called (after the text
  // of a rest-of-line comment; during error recovery).
  externals: ($) => [
    $._full_line_comment_delimiter_bol_assertion,
    $._novelty_glyph_before_punctuation,
    $.old_style_twic_section_comment,
    $._rest_of_line_comment_end_admissible,
    $._error_recovery,
  ],

  conflicts: ($) => [
    // "e4xd5" is both a SAN pawn capture and a coordinate move; the dynamic
    // precedence of lan_move settles it at run time.
    [$._san_move_pawn, $._lan_move_by_coordinates],
    // A comment in front of a game without tag pairs may belong to that
    // game's movetext or stand on its own; either reading is fine.
    [$._movetext_element, $.freestanding_comment],
    // A quote inside a value may close it or be part of it; only the rest
    // of the text can tell. Where both readings survive, the dynamic
    // precedence of tagpair settles it.
    [$.tagpair_value_contents],
  ],

  rules: {
    series_of_games: ($) =>
      seq(
        repeat(
          seq(
            optional(field('freestanding_comment', $.freestanding_comment)),
            field('game', $.game),
          ),
        ),
        optional(field('freestanding_comment', $.freestanding_comment)),
      ),

    game: ($) =>
      choice(
        seq(
          field('header', $.header),
          field('movetext', $.movetext),
          optional(
            seq(optional($.trailing_garbage), field('result_code', $.result_code)),
          ),
        ),
        seq(field('header', $.header), field('result_code', $.result_code)),
        seq(
          field('movetext', $.movetext),
          optional($.trailing_garbage),
          field('result_code', $.result_code),
        ),
      ),

    // Greedy: once a run of comments outside the games has started, every
    // following comment joins it.
    freestanding_comment: ($) =>
      prec.right(
        repeat1(
          choice(
            $.old_style_twic_section_comment,
            // Never matches; the alias keeps the node types as they were.
            alias($._section_comment_stand_in, $.old_style_twic_section_comment),
            $.rest_of_line_comment,
            $.inline_comment,
          ),
        ),
      ),

    // Two line breaks with nothing between them; only headers use it.
    _empty_line: (_) => rx('\\r?\\n\\r?\\n'),

    // "%" opens a comment only in the first column; the external scanner
    // asserts that with a zero-width token.
    rest_of_line_comment_delimiter_open: ($) =>
      choice(';', seq($._full_line_comment_delimiter_bol_assertion, '%')),

    rest_of_line_comment: ($) =>
      seq(
        field('comment_delimiter', $.rest_of_line_comment_delimiter_open),
        field('comment_content', $.rest_of_line_comment_text),
        optional(choice(rx('\\r?\\n'), $._rest_of_line_comment_end_admissible)),
      ),

    rest_of_line_comment_text: (_) => token.immediate(rx('[^\\r\\n]*')),

    // Old-style section heading between games: a line underlined by dashes,
    // `[^\r\n]+\r?\n-{4,120}\r?\n`. It is recognised by the external
    // scanner, which reads each line only once; the generated lexer would read
    // to the end of the line at every token where a heading may begin.
    //
    // The token below never matches: it is that pattern with a first line of
    // one character and spaces, closed by an empty character class. Where a
    // heading may begin it keeps the generated lexer's treatment of
    // whitespace exactly as with the whole pattern (whitespace that may begin
    // a heading stays in the span of the next token), while the lexer reads no
    // further than one character, the spaces after it and a line of dashes.
    // It must not match anything: the generator also places it in lexer
    // states of parse states where no heading is admissible.
    _section_comment_stand_in: (_) =>
      rx(`[^\\r\\n][${W_NOT_LINE_BREAK_BODY}]*\\r?\\n-{4,120}\\r?\\n[^\\x{0}-\\x{10FFFF}]`),

    // Greedy: blank lines and rest-of-line comments after a tag pair stay in
    // the header instead of starting the movetext.
    header: ($) =>
      prec.right(
        seq(
          field('tagpair', $.tagpair),
          repeat(
            choice(
              field('tagpair', $.tagpair),
              field('comment', $.rest_of_line_comment),
              $._empty_line,
            ),
          ),
        ),
      ),

    tagpair_delimiter_open: (_) => repeat1('['),

    tagpair_delimiter_close: (_) => repeat1(']'),

    double_quote: (_) => choice(...withRefTokens(QUOTES)),

    // On a line with several tag pairs, a quote may close a value or stay
    // inside it, and both readings can last to the end of the text: the text
    // from one value's opening quote to a later value's closing quote is also
    // a value. The reading with more tag pairs is the one in which each quote
    // that ends a tag pair closes its value, so every tag pair counts one.
    // Without this the parser breaks the tie by comparing the two readings
    // node by node, over everything they share, at every tag pair: time
    // grows with the square of the line, and the reading it keeps joins tag
    // pairs, and even games, into one value.
    tagpair: ($) =>
      prec.dynamic(
        1,
        seq(
          field('tagpair_delimiter', $.tagpair_delimiter_open),
          field('tagpair_key', $.tagpair_key),
          $._tagpair_value,
          field('tagpair_delimiter', $.tagpair_delimiter_close),
        ),
      ),

    tagpair_key: (_) => rx(`[^${W_BODY}\\[%][^${W_BODY}]*`),

    _tagpair_value: ($) =>
      seq(
        field('tagpair_value_delimiter', $.double_quote),
        optional(field('tagpair_value_contents', $.tagpair_value_contents)),
        field('tagpair_value_delimiter', $.double_quote),
      ),

    // Value text runs up to the next quote or line break; quotes inside the
    // value are kept as children.
    tagpair_value_contents: (_) =>
      repeat1(
        choice(
          token.immediate(
            rx(`[^\\r\\n${QUOTES.map(([n]) => cp(n)).join('')}]+`),
          ),
          ...withRefTokens(QUOTES),
        ),
      ),

    // Greedy: in a game with tag pairs, anything that can continue the
    // movetext does, so a game without a result never ends early.
    movetext: ($) => prec.right(repeat1($._movetext_element)),

    variation_movetext: ($) => repeat1($._variation_movetext_element),

    variation_delimiter_open: (_) => '(',

    variation_delimiter_close: (_) => ')',

    inline_comment_delimiter_open: (_) => '{',

    inline_comment_delimiter_close: (_) => '}',

    _recursive_inline_comment_delimiter_open: (_) => '{',

    _recursive_inline_comment_delimiter_close: (_) => '}',

    command_delimiter_open: (_) => '[%',

    command_delimiter_close: (_) => ']',

    // Stray closing parentheses and braces before a result.
    trailing_garbage: (_) => repeat1(choice(')', '}')),

    _movetext_element: ($) =>
      choice(
        field('move_number', $.move_number),
        field('san_move', $.san_move),
        field('lan_move', $.lan_move),
        field('annotation', $.annotation),
        field('comment', choice($.inline_comment, $.rest_of_line_comment)),
        $.variation,
      ),

    _variation_movetext_element: ($) =>
      choice(
        field('variation_move_number', $.move_number),
        field('variation_san_move', $.san_move),
        field('variation_lan_move', $.lan_move),
        field('variation_annotation', $.annotation),
        field('variation_comment', choice($.inline_comment, $.rest_of_line_comment)),
        $.recursive_variation,
      ),

    variation: ($) =>
      seq(
        field('variation_delimiter', $.variation_delimiter_open),
        optional(field('variation_content', $.variation_movetext)),
        field('variation_delimiter', $.variation_delimiter_close),
      ),

    recursive_variation: ($) =>
      seq(
        field('recursive_variation_delimiter', $.variation_delimiter_open),
        optional(field('recursive_variation_content', $.variation_movetext)),
        field('recursive_variation_delimiter', $.variation_delimiter_close),
      ),

    inline_comment: ($) =>
      seq(
        field('comment_delimiter', $.inline_comment_delimiter_open),
        optional(field('comment_content', $.inline_comment_text)),
        field('comment_delimiter', $.inline_comment_delimiter_close),
      ),

    command: ($) =>
      seq(
        field('command_delimiter', $.command_delimiter_open),
        $._command_text,
        field('command_delimiter', $.command_delimiter_close),
      ),

    _recursive_inline_comment: ($) =>
      seq(
        $._recursive_inline_comment_delimiter_open,
        optional($._recursive_inline_comment_text),
        $._recursive_inline_comment_delimiter_close,
      ),

    // Braces nest inside comments; a nested group must be closed before the
    // comment can end.
    inline_comment_text: ($) =>
      repeat1(choice(rx('[^{}]'), $.command, $._recursive_inline_comment)),

    _recursive_inline_comment_text: ($) =>
      repeat1(choice(rx('[^{}]'), $.command, $._recursive_inline_comment)),

    _command_text: ($) =>
      seq(
        field('command_name', $.command_name),
        field('command_parameters', $.command_parameters),
      ),

    command_name: (_) => rx('[0-9A-Za-z]+'),

    command_parameters: (_) => rx('[^\\]{}]*'),

    move_number: (_) => rx(`[0-9]+[ABab]?${SEP}+`),

    san_move: ($) =>
      seq(
        choice($._san_move_castle, $._san_null_move, $._san_move_piece),
        optional($.check_or_mate_condition),
      ),

    _san_move_piece: ($) =>
      choice(
        $._san_move_pawn,
        $._san_drop_pawn,
        $._san_move_major_or_minor_piece,
        $._san_drop_major_or_minor_piece,
      ),

    // When a text is both a SAN pawn move and a coordinate move, the SAN
    // reading wins.
    lan_move: ($) =>
      prec.dynamic(
        -1,
        seq($._lan_move_by_coordinates, optional($.check_or_mate_condition)),
      ),

    _san_file: (_) => rx('[a-h]'),

    _san_file_immediate: (_) => token.immediate(rx('[a-h]')),

    _san_rank_promoting: (_) => token.immediate(rx('[18]')),

    _san_rank_nonpromoting: (_) => token.immediate(rx('[2-7]')),

    _san_rank_any: ($) => choice($._san_rank_promoting, $._san_rank_nonpromoting),

    _san_square_any: ($) => seq($._san_file, $._san_rank_any),

    _san_square_promoting: ($) => seq($._san_file, $._san_rank_promoting),

    _san_square_nonpromoting: ($) => seq($._san_file, $._san_rank_nonpromoting),

    _san_square_any_immediate: ($) => seq($._san_file_immediate, $._san_rank_any),

    _san_square_promoting_immediate: ($) =>
      seq($._san_file_immediate, $._san_rank_promoting),

    _san_square_nonpromoting_immediate: ($) =>
      seq($._san_file_immediate, $._san_rank_nonpromoting),

    _san_promotable_piece: (_) => token.immediate(rx(PIECE)),

    _san_major_or_minor_piece: (_) => rx(PIECE),

    _san_capture_symbol: (_) => token.immediate(rx('[xX:]')),

    _san_promotion_symbol: (_) => token.immediate(rx(EQ)),

    _san_promotion: ($) => seq($._san_promotion_symbol, $._san_promotable_piece),

    // A pawn move reaching the last rank must name its promotion piece.
    _san_move_pawn: ($) =>
      choice(
        $._san_square_nonpromoting,
        seq(
          $._san_square_promoting,
          choice($._san_promotable_piece, $._san_promotion),
        ),
        seq(
          choice($._san_file, $._san_square_any),
          optional($._san_capture_symbol),
          choice(
            $._san_square_nonpromoting_immediate,
            seq(
              $._san_square_promoting_immediate,
              choice($._san_promotable_piece, $._san_promotion),
            ),
          ),
        ),
      ),

    _san_drop_pawn: ($) =>
      choice(
        seq(
          choice('P', '\u2659', '\u265F\uFE0E'),
          token.immediate('@'),
          $._san_square_any_immediate,
        ),
        seq('@', $._san_square_any_immediate),
      ),

    _san_move_major_or_minor_piece: ($) =>
      seq(
        $._san_major_or_minor_piece,
        optional($._san_file_immediate),
        optional($._san_rank_any),
        optional($._san_capture_symbol),
        $._san_square_any_immediate,
      ),

    _san_drop_major_or_minor_piece: ($) =>
      seq(
        $._san_major_or_minor_piece,
        token.immediate('@'),
        $._san_square_any_immediate,
      ),

    // A coordinate move needs a dash or capture mark between its squares and
    // may reach the last rank without a promotion.
    _lan_move_by_coordinates: ($) =>
      seq(
        $._san_square_any,
        choice(token.immediate(rx(D)), $._san_capture_symbol),
        choice(
          $._san_square_nonpromoting_immediate,
          seq(
            $._san_square_promoting_immediate,
            optional(choice($._san_promotable_piece, $._san_promotion)),
          ),
        ),
      ),

    _san_move_castle: (_) => rx(`${ZERO}${D}${ZERO}(?:${D}${ZERO})?`),

    _san_null_move: (_) => rx(`${D}${D}|[Zz]${ZERO}|[pP][aA][sS][sS]`),

    check_or_mate_condition: (_) => token.immediate(rx(`#|${PLUS}${PLUS}?`)),

    annotation: ($) =>
      choice(rx(ANNOTATION), $._novelty_glyph_before_punctuation),

    result_code: (_) => {
      const dash = withRefTokens(DASHES);
      const zero = ['O', '0', 'o'];
      const slash = withRefTokens(SLASHES);
      const half = withRefTokens([HALF]);
      return choice(
        seq('1', choice(...dash), choice(...zero)),
        seq(choice(...zero), choice(...dash), '1'),
        seq(
          '1',
          choice(...slash),
          '2',
          choice(...dash),
          '1',
          choice(...slash),
          '2',
        ),
        seq(choice(...half), choice(...dash), choice(...half)),
        choice(...withRefTokens(STARS)),
        // Whole results in one token, with at most one whitespace character
        // at each joint; longer than any token they begin with.
        rx(`1${J}${D}${J}${ZERO}`),
        rx(`${ZERO}${J}${D}${J}1`),
        rx(`1${J}${S}${J}2${J}${D}${J}1${J}${S}${J}2`),
        rx(`${HALF_ANY}${J}${D}${J}${HALF_ANY}`),
      );
    },
  },
});
