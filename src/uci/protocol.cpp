#include "protocol.h"

#include <array>
#include <limits>

namespace vg::uci {

namespace {

// The code points with the White_Space property (Unicode 15).
constexpr bool is_white_space(uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

constexpr bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that a lead byte announces; 0 for a byte that cannot lead.
constexpr size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes the code point of a valid sequence of the given length.
uint32_t decode(std::string_view text, size_t at, size_t length) {
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

constexpr bool is_token_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Digits after an optional sign, accumulated while the value stays within `limit`.
std::optional<uint64_t> read_magnitude(std::string_view digits, uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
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

bool is_valid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t length = sequence_length(lead);
    if (length == 0 || i + length > bytes.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if (!is_continuation(static_cast<unsigned char>(bytes[i + k]))) return false;
    }
    const uint32_t c = decode(bytes, i, length);
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    i += length;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  // Leading: decode forward.
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t length = sequence_length(static_cast<unsigned char>(text[begin]));
    if (length == 0 || begin + length > text.size() || !is_white_space(decode(text, begin, length))) break;
    begin += length;
  }
  // Trailing: step back over continuation bytes to each lead byte.
  size_t end = text.size();
  while (end > begin) {
    size_t lead = end - 1;
    while (lead > begin && is_continuation(static_cast<unsigned char>(text[lead]))) --lead;
    const size_t length = sequence_length(static_cast<unsigned char>(text[lead]));
    if (length != end - lead || !is_white_space(decode(text, lead, length))) break;
    end = lead;
  }
  return text.substr(begin, end - begin);
}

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
      if (!kind || (*kind != "cp" && *kind != "mate")) continue;
      auto value = value_of(read_i32);
      (*kind == "cp" ? info.score_cp : info.score_mate) = value;
    } else if (key == "pv") {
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
  if (tokens.size() >= 3 && tokens[1] == "ponder") line.ponder = tokens[2];
  return line;
}

}  // namespace vg::uci
