/*
 * Turns the engine's response lines into tokens, bounded numbers and small records, with no state
 * shared between calls. split_tokens cuts a line into views. read_u32, read_u64 and read_i32 strip
 * a sign and pass the digits to read_magnitude, which refuses values past the type's limit. The
 * id, info and bestmove readers return views or copies taken from the trimmed line they are given.
 * The views in IdLine and BestMoveLine are only valid while that line's storage is unchanged.
 */
#include "protocol.h"

#include <array>
#include <limits>

namespace vg::uci {

namespace {

constexpr bool is_token_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Digits after an optional sign, accumulated while the value stays within `limit`.
std::optional<uint64_t> read_magnitude(std::string_view digits, uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // value * 10 + digit stays within limit exactly when value <= (limit - digit) / 10, so the
    // test never overflows. For the u32 limit 4294967295 and value 429496729, digit 5 gives
    // (4294967290) / 10 = 429496729 and is accepted; digit 6 gives 429496728 and is refused.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<uint64_t> read_unsigned(std::string_view token, uint64_t limit) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  return read_magnitude(token, limit);
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::vector<std::string_view> split_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_token_space(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !is_token_space(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

std::optional<uint32_t> read_u32(std::string_view token) {
  auto value = read_unsigned(token, std::numeric_limits<uint32_t>::max());
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

std::optional<uint64_t> read_u64(std::string_view token) {
  return read_unsigned(token, std::numeric_limits<uint64_t>::max());
}

std::optional<int32_t> read_i32(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token.front() == '+' || token.front() == '-')) {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  constexpr uint64_t max_positive = std::numeric_limits<int32_t>::max();
  // A negative magnitude may reach 2147483648, so "-2147483648" reads. The negation below is done
  // in 64 bits, where that value cannot overflow.
  auto magnitude = read_magnitude(token, negative ? max_positive + 1 : max_positive);
  if (!magnitude) return std::nullopt;
  const auto value = static_cast<int64_t>(*magnitude);
  return static_cast<int32_t>(negative ? -value : value);
}

std::optional<IdLine> parse_id_line(std::string_view trimmed) {
  if (trimmed.size() <= 3 || !starts_with(trimmed, "id ")) return std::nullopt;
  const std::string_view rest = trimmed.substr(3);
  if (starts_with(rest, "name ")) return IdLine{IdKey::Name, rest.substr(5)};
  if (starts_with(rest, "author ")) return IdLine{IdKey::Author, rest.substr(7)};
  return std::nullopt;
}

std::optional<InfoLine> parse_info_line(std::string_view trimmed) {
  if (!starts_with(trimmed, "info ")) return std::nullopt;
  const std::vector<std::string_view> tokens = split_tokens(trimmed.substr(5));
  InfoLine info;
  size_t i = 0;
  // The token after a key, consumed; none at the end of the line.
  auto next = [&]() -> std::optional<std::string_view> {
    if (i >= tokens.size()) return std::nullopt;
    return tokens[i++];
  };
  // The field is assigned even when the value is missing or unreadable, so a repeated key with a
  // bad value clears an earlier good one.
  auto value_of = [&](auto reader) -> decltype(reader(std::string_view{})) {
    auto token = next();
    if (!token) return std::nullopt;
    return reader(*token);
  };
  while (i < tokens.size()) {
    const std::string_view key = tokens[i++];
    if (key == "depth") {
      info.depth = value_of(read_u32);
    } else if (key == "nodes") {
      info.nodes = value_of(read_u64);
    } else if (key == "nps") {
      info.nps = value_of(read_u64);
    } else if (key == "time") {
      info.time = value_of(read_u64);
    } else if (key == "score") {
      auto kind = next();
      // Only the kind token is consumed here; after an unknown kind, its value is read as the next
      // key.
      if (!kind || (*kind != "cp" && *kind != "mate")) continue;
      auto value = value_of(read_i32);
      (*kind == "cp" ? info.score_cp : info.score_mate) = value;
    } else if (key == "pv") {
      // Every token after "pv" becomes a move, so no key that follows it on the line is read.
      for (; i < tokens.size(); ++i) info.pv.emplace_back(tokens[i]);
    }
  }
  return info;
}

std::optional<BestMoveLine> parse_bestmove_line(std::string_view trimmed) {
  if (!starts_with(trimmed, "bestmove ")) return std::nullopt;
  const std::vector<std::string_view> tokens = split_tokens(trimmed.substr(9));
  // A trimmed line that passed the prefix test always has a token; guard all the same.
  if (tokens.empty()) return std::nullopt;
  BestMoveLine line{tokens[0], std::nullopt};
  // A lone "ponder" with no move after it leaves ponder empty rather than failing the line.
  if (tokens.size() >= 3 && tokens[1] == "ponder") line.ponder = tokens[2];
  return line;
}

}  // namespace vg::uci
