// A record written back as PGN text: the tag pairs as stored, then the main line in SAN with move
// numbers counted from the record's first move, wrapped at 80 columns, and the result.
#include <string>

#include "pgn.h"
#include "../stop.h"

namespace vg::pgn {

namespace {

constexpr size_t LINE_LIMIT = 80;

// Tokens on a line are separated by one blank; a token that would pass the limit starts a line.
class MovetextWriter {
 public:
  explicit MovetextWriter(std::string& out) : out_(out) {}

  void place(std::string_view token) {
    if (line_ == 0) {
      line_ = token.size();
    } else if (line_ + 1 + token.size() > LINE_LIMIT) {
      out_ += '\n';
      line_ = token.size();
    } else {
      out_ += ' ';
      line_ += 1 + token.size();
    }
    out_ += token;
  }

 private:
  std::string& out_;
  size_t line_ = 0;
};

}  // namespace

std::string to_pgn_text(const PgnGame& record) {
  std::string out;
  for (const auto& [key, value] : record.headers.pairs) {
    out += '[';
    out += key;
    out += " \"";
    out += value;
    out += "\"]\n";
  }
  out += '\n';

  // The reader built this game from the same tags when it read the record, which never changes.
  auto start = record.starting_game();
  if (!start) vg::stop("record's starting position no longer builds");
  Game8 replay = std::move(start).value();

  MovetextWriter writer(out);
  std::string token;
  for (size_t i = 0; i < record.moves.size(); ++i) {
    token.clear();
    if (i % 2 == 0) {
      token += std::to_string(i / 2 + 1);
      token += ". ";
    }
    token += replay.move_to_san(record.moves[i]);
    (void)replay.make_move(record.moves[i]);  // every move of a record is legal in its turn
    writer.place(token);
  }
  writer.place(result_text(record.result));
  out += '\n';
  return out;
}

}  // namespace vg::pgn
