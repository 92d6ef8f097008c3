// Parsing a PGN text with the grammar and reading its game nodes into records. The reader looks
// only where it expects its nodes (tag pairs in the header, moves directly in the movetext, the
// result code); error nodes and anything else are passed over like any node it does not read.
#include <cstring>
#include <limits>
#include <string>

#include "coordinate_move.h"
#include "pgn.h"
#include "pgn_language.h"
#include "text.h"

namespace vg::pgn {

namespace {

constexpr uint32_t MIN_ABI = 13;
constexpr uint32_t MAX_ABI = 15;

PgnError parse_error(std::string text) { return PgnError{PgnError::Parse{std::move(text)}}; }

// The field ids the walk asks for, looked up once per language.
struct Fields {
  const TSLanguage* language = nullptr;
  TSFieldId header, tagpair, tagpair_key, tagpair_value_contents, movetext, result_code;

  static Fields of(const TSLanguage* language) {
    auto id = [&](const char* name) {
      return ts_language_field_id_for_name(language, name, static_cast<uint32_t>(std::strlen(name)));
    };
    return {language,           id("header"),   id("tagpair"),    id("tagpair_key"),
            id("tagpair_value_contents"), id("movetext"), id("result_code")};
  }
};

Fields fields_of(const TSLanguage* language) {
  static const Fields pgn = Fields::of(tree_sitter_pgn());
  return language == pgn.language ? pgn : Fields::of(language);
}

// A field lookup that gives nothing for the id 0 of a name the language does not have.
std::optional<TSNode> child_with_field(TSNode node, TSFieldId field) {
  if (field == 0) return std::nullopt;
  TSNode child = ts_node_child_by_field_id(node, field);
  if (ts_node_is_null(child)) return std::nullopt;
  return child;
}

std::string_view node_text(TSNode node, std::string_view text) {
  const uint32_t start = ts_node_start_byte(node), end = ts_node_end_byte(node);
  if (start >= end || end > text.size()) return {};
  return text.substr(start, end - start);
}

bool is_kind(TSNode node, std::string_view kind) { return ts_node_type(node) == kind; }

// A cursor over the children of one node at a time, deleted on every way out.
class ChildCursor {
 public:
  explicit ChildCursor(TSNode node) : cursor_(ts_tree_cursor_new(node)) {}
  ChildCursor(const ChildCursor&) = delete;
  ChildCursor& operator=(const ChildCursor&) = delete;
  ~ChildCursor() { ts_tree_cursor_delete(&cursor_); }

  // Calls f(child, field id) for every child of the node, in document order.
  template <class F>
  void each_child(TSNode node, F&& f) {
    ts_tree_cursor_reset(&cursor_, node);
    if (!ts_tree_cursor_goto_first_child(&cursor_)) return;
    do {
      if (!f(ts_tree_cursor_current_node(&cursor_), ts_tree_cursor_current_field_id(&cursor_))) return;
    } while (ts_tree_cursor_goto_next_sibling(&cursor_));
  }

 private:
  TSTreeCursor cursor_;
};

void read_headers(TSNode game_node, std::string_view text, const Fields& fields, ChildCursor& cursor,
                  PgnHeaders& headers) {
  const auto header = child_with_field(game_node, fields.header);
  if (!header || fields.tagpair == 0) return;
  cursor.each_child(*header, [&](TSNode child, TSFieldId field) {
    if (field != fields.tagpair) return true;
    const auto key = child_with_field(child, fields.tagpair_key);
    if (!key) return true;  // a tag pair without a key is left out
    const auto value = child_with_field(child, fields.tagpair_value_contents);
    headers.pairs.emplace_back(node_text(*key, text), value ? node_text(*value, text) : std::string_view{});
    return true;
  });
}

// Number of characters (not bytes) of a UTF-8 text.
size_t char_count(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The SAN the rules engine reads: check marks off, and a promotion written without "=" ('e8Q')
// given one.
std::string san_for_engine(std::string_view move_text) {
  std::string_view san = move_text;
  while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.remove_suffix(1);
  std::string out(san);
  if (char_count(san) >= 3 && san.find('=') == std::string_view::npos) {
    const char last = san.back(), before = san[san.size() - 2];
    if ((last == 'B' || last == 'N' || last == 'Q' || last == 'R') && before >= '0' && before <= '9') {
      out.insert(out.size() - 1, 1, '=');
    }
  }
  return out;
}

PgnError invalid_move(uint32_t number, std::string_view move_text, std::string message) {
  return PgnError{PgnError::InvalidMove{number, std::string(move_text), std::move(message)}};
}

// Reads and plays one main-line move; nothing on success.
std::optional<PgnError> play_move(Game8& game, bool coordinate, std::string_view move_text, uint32_t number,
                                  std::vector<Move>& moves) {
  if (!coordinate) {
    auto move = game.move_from_san(san_for_engine(move_text));
    if (!move) return invalid_move(number, move_text, move.error());
    // The engine returned one of the legal moves of this position.
    game.make_move_unchecked(move.value());
    moves.push_back(move.value());
    return std::nullopt;
  }
  // A text of another shape goes to the LAN reader as it stands, which names what is wrong.
  const auto lan = coordinate_move_to_lan(move_text);
  auto move = game.move_from_lan(lan ? std::string_view(*lan) : move_text);
  if (!move) return invalid_move(number, move_text, move.error());
  if (!game.make_move(move.value())) return invalid_move(number, move_text, "Illegal move");
  moves.push_back(move.value());
  return std::nullopt;
}

std::optional<PgnError> read_main_line(TSNode game_node, std::string_view text, const Fields& fields,
                                       ChildCursor& cursor, Game8& game, std::vector<Move>& moves) {
  const auto movetext = child_with_field(game_node, fields.movetext);
  if (!movetext) return std::nullopt;
  std::optional<PgnError> error;
  uint32_t index = 0;
  cursor.each_child(*movetext, [&](TSNode child, TSFieldId) {
    const bool san = is_kind(child, "san_move");
    if (!san && !is_kind(child, "lan_move")) return true;
    const std::string_view move_text = trim_unicode_space(node_text(child, text));
    error = play_move(game, !san, move_text, index / 2 + 1, moves);
    ++index;
    return !error;
  });
  return error;
}

PgnRead<PgnResult> read_result(TSNode game_node, std::string_view text, const Fields& fields) {
  const auto code = child_with_field(game_node, fields.result_code);
  if (!code) return PgnResult::Undecided;
  const std::string_view written = trim_unicode_space(node_text(*code, text));
  if (auto result = result_from_text(written)) return *result;
  return PgnError{PgnError::InvalidResult{std::string(written)}};
}

// The parser and its language handle, released on every way out.
struct Parser {
  TSParser* parser = ts_parser_new();
  ~Parser() { ts_parser_delete(parser); }
};

struct TextInput {
  std::string_view text;

  static const char* read(void* payload, uint32_t offset, TSPoint, uint32_t* bytes_read) {
    const std::string_view text = static_cast<TextInput*>(payload)->text;
    if (offset >= text.size()) {
      *bytes_read = 0;
      return "";
    }
    *bytes_read = static_cast<uint32_t>(text.size() - offset);
    return text.data() + offset;
  }
};

}  // namespace

PgnRead<PgnGame> parse_game_node(TSNode game_node, std::string_view text) {
  const Fields fields = fields_of(ts_node_language(game_node));
  ChildCursor cursor(game_node);
  PgnHeaders headers;
  read_headers(game_node, text, fields, cursor, headers);

  PgnGame record{std::move(headers), {}, Game8{}, PgnResult::Undecided};
  auto start = record.starting_game();
  if (!start) return std::move(start).error();
  record.game = std::move(start).value();

  if (auto error = read_main_line(game_node, text, fields, cursor, record.game, record.moves)) return std::move(*error);
  auto result = read_result(game_node, text, fields);
  if (!result) return std::move(result).error();
  record.result = result.value();
  return record;
}

PgnRead<PgnIter> PgnIter::parse(std::string_view input) {
  // Byte offsets in the tree are 32-bit.
  if (input.size() > std::numeric_limits<uint32_t>::max()) return parse_error("Failed to parse PGN");
  std::string text(input);

  Parser parser;
  const TSLanguage* language = tree_sitter_pgn();
  const uint32_t abi = ts_language_abi_version(language);
  if (abi < MIN_ABI || abi > MAX_ABI) {
    ts_language_delete(language);
    return parse_error("Failed to set language: Incompatible language version " + std::to_string(abi) +
                       ". Expected minimum 13, maximum 15");
  }
  const bool set = ts_parser_set_language(parser.parser, language);
  ts_language_delete(language);
  if (!set) return parse_error("Failed to set language");

  TextInput payload{text};
  const TSInput input_spec{&payload, TextInput::read, TSInputEncodingUTF8, nullptr};
  TSTree* tree = ts_parser_parse_with_options(parser.parser, nullptr, input_spec, TSParseOptions{});
  if (!tree) return parse_error("Failed to parse PGN");
  return PgnIter(std::move(text), tree);
}

PgnIter::PgnIter(PgnIter&& other) noexcept
    : text_(std::move(other.text_)), tree_(std::exchange(other.tree_, nullptr)), index_(other.index_) {}

PgnIter& PgnIter::operator=(PgnIter&& other) noexcept {
  if (this != &other) {
    if (tree_) ts_tree_delete(tree_);
    text_ = std::move(other.text_);
    tree_ = std::exchange(other.tree_, nullptr);
    index_ = other.index_;
  }
  return *this;
}

PgnIter::~PgnIter() {
  if (tree_) ts_tree_delete(tree_);
}

std::optional<PgnRead<PgnGame>> PgnIter::next() {
  if (!tree_) return std::nullopt;
  const TSNode root = ts_tree_root_node(tree_);
  const uint32_t count = ts_node_child_count(root);
  while (index_ < count) {
    const TSNode child = ts_node_child(root, index_++);
    if (is_kind(child, "game")) return parse_game_node(child, text_);
  }
  return std::nullopt;
}

PgnRead<std::vector<PgnGame>> parse_pgn(std::string_view text) {
  std::vector<PgnGame> records;
  {
    auto iter = PgnIter::parse(text);
    if (!iter) return std::move(iter).error();
    while (auto record = iter.value().next()) {
      if (!*record) return std::move(*record).error();
      records.push_back(std::move(*record).value());
    }
  }  // the tree and the text copy go before the records are handed on
  return records;
}

}  // namespace vg::pgn
