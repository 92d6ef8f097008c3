// libFuzzer target for the engine's text readers: FEN, SAN and LAN.
//
// Input: byte 0 picks the board width and byte 1 the height (modulo the number of sizes), byte 2
// bit 0 the castling switch; the rest is lines, the first a FEN and each later one a move text,
// read both as SAN and as LAN against the game as it stands. A move either reader returns is made
// with the checked make_move; when that plays it, unmake must restore every field (FEN and hash
// included), and the move stays made for the next line. A SAN text names a legal move, so a move
// read from SAN must be playable. Each position's legal moves are also written as SAN and LAN and
// read back (on boards of at most nine rows, since the readers take one digit for the row).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/all.h"
#include "siphash.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "notation_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The value Python hashes a game by: board, side to move, castling rights, en-passant square and
// halfmove clock.
template <int W, int H>
uint64_t game_hash(const vg::Game<W, H>& game) {
  vg::SipHasher13 hasher(0, 0);
  game.board_hash(hasher);
  hasher.write_u8(static_cast<uint8_t>(game.turn));
  vg::hash_castling_rights(hasher, game.castling_rights);
  if (game.en_passant_square) vg::hash_position(hasher, *game.en_passant_square);
  hasher.write_u32(game.halfmove_clock);
  return hasher.finish();
}

// The first field in which two games differ, or nullptr.
template <int W, int H>
const char* first_difference(const vg::Game<W, H>& a, const vg::Game<W, H>& b) {
  if (!(a.board == b.board)) return "board";
  if (!(a.castling_rights == b.castling_rights)) return "castling rights";
  if (a.halfmove_clock != b.halfmove_clock) return "halfmove clock";
  if (a.fullmove_number != b.fullmove_number) return "fullmove number";
  if (!(a.piece_counts == b.piece_counts)) return "piece counts";
  if (a.white_king != b.white_king || a.black_king != b.black_king) return "king squares";
  if (a.castling_enabled != b.castling_enabled) return "castling switch";
  if (a.en_passant_square != b.en_passant_square) return "en-passant square";
  if (a.turn != b.turn) return "side to move";
  if (!(a.history == b.history)) return "history";
  return nullptr;
}

template <int W, int H>
bool same_state(const vg::Game<W, H>& a, const vg::Game<W, H>& b) {
  return first_difference(a, b) == nullptr;
}

// Everything a reader of the game may ask must work on it.
template <int W, int H>
void read_everything(vg::Game<W, H>& game) {
  for (vg::Color c : {vg::Color::White, vg::Color::Black}) (void)game.pieces(c);
  (void)game.encode_game_planes();
  (void)game.to_string();
  (void)game.outcome();
}

// Plays `move` with the checked make_move; if played, checks that unmake restores the game exactly
// and then plays it again. Returns whether it was played.
template <int W, int H>
bool play_checked(vg::Game<W, H>& game, const vg::Move& move, const char* source, std::string_view text) {
  const vg::Game<W, H> before = game;
  const std::string fen_before = game.to_fen();
  const uint64_t hash_before = game_hash(game);
  if (!game.make_move(move)) {
    if (!same_state(game, before)) fail("a refused make_move changed the game", std::string(text));
    return false;
  }
  read_everything(game);
  const vg::Game<W, H> after = game;
  if (!game.unmake_move()) fail("unmake_move after a made move returned false", std::string(text));
  if (const char* field = first_difference(game, before)) {
    fail(source, std::string("unmake did not restore the ") + field + " of " + fen_before + " after " + std::string(text));
  }
  if (game.to_fen() != fen_before || game_hash(game) != hash_before) {
    fail(source, "unmake did not restore the FEN or hash of " + fen_before + " after " + std::string(text));
  }
  if (!game.make_move(move)) fail("make_move refused a move it played before", std::string(text));
  if (!same_state(game, after)) fail("make_move played a move differently the second time", std::string(text));
  return true;
}

// Positions with one king of each colour, where the side not to move is not in check: the ones on
// which moves are played. The FEN reader accepts more (several kings of a colour, the side not to
// move in check, kings side by side), and on those the engine is known not to keep every game
// readable: a legal move may capture a king, the walk and the one-move legality test disagree
// about a king next to the other, and make and unmake keep one stored king square per side. Such
// positions are read and written, but no move is played on them.
template <int W, int H>
bool playable(const vg::Game<W, H>& game) {
  if (game.piece_counts.get(vg::PieceType::King, vg::Color::White) != 1 ||
      game.piece_counts.get(vg::PieceType::King, vg::Color::Black) != 1) {
    return false;
  }
  const vg::Color other = game.turn == vg::Color::White ? vg::Color::Black : vg::Color::White;
  const int other_king = vg::Game<W, H>::square_index(game.king_square(other));
  return !game.is_square_attacked_on(other_king, game.turn, game.board.white_pieces | game.board.black_pieces);
}

// FEN written from a game reads back to a game that writes the same FEN.
template <int W, int H>
void check_fen_round_trip(vg::Game<W, H>& game) {
  const std::string fen = game.to_fen();
  auto again = vg::Game<W, H>::from_fen(fen, game.castling_enabled);
  if (!again) fail("written FEN refused", fen + ": " + again.error());
  if (again.value().to_fen() != fen) fail("FEN round trip", fen + " -> " + again.value().to_fen());
}

// Whether a stored en-passant square has a pawn of the side not to move behind it, as after its
// double push. A FEN may store one without; the generator then offers an en-passant "capture" of
// nothing, whose SAN ("exd6") the reader takes also for the push of a pawn standing behind the
// square ("d6"), so the written push cannot be read back there.
template <int W, int H>
bool en_passant_square_sound(const vg::Game<W, H>& game) {
  if (!game.en_passant_index()) return true;
  const vg::Position ep = *game.en_passant_square;
  const int behind = game.turn == vg::Color::White ? ep.row - 1 : ep.row + 1;
  const auto piece = game.get_piece(vg::Position{ep.col, static_cast<uint8_t>(behind)});
  return piece && piece->piece_type == vg::PieceType::Pawn && piece->color != game.turn;
}

template <int W, int H>
void check_move_texts_round_trip(vg::Game<W, H>& game) {
  if (H > 9 || !en_passant_square_sound(game)) return;
  const vg::MoveList moves = game.legal_moves();
  for (const vg::Move& m : moves) {
    const std::string san = game.move_to_san(m);
    auto from_san = game.move_from_san(san);
    if (!from_san) fail("written SAN refused", san + ": " + from_san.error() + " in " + game.to_fen());
    if (from_san.value().src != m.src || from_san.value().dst != m.dst ||
        from_san.value().promotion != m.promotion) {
      fail("SAN round trip", san + " in " + game.to_fen());
    }
    const std::string lan = vg::to_lan(m);
    auto from_lan = game.move_from_lan(lan);
    if (!from_lan) fail("written LAN refused", lan + ": " + from_lan.error() + " in " + game.to_fen());
    if (from_lan.value().src != m.src || from_lan.value().dst != m.dst ||
        from_lan.value().promotion != m.promotion) {
      fail("LAN round trip", lan + " in " + game.to_fen());
    }
  }
}

template <int W, int H>
void fuzz_game(std::string_view text, bool castling) {
  const size_t fen_end = text.find('\n');
  auto parsed = vg::Game<W, H>::from_fen(text.substr(0, fen_end), castling);
  if (!parsed) return;
  vg::Game<W, H>& game = parsed.value();
  const vg::Game<W, H> start = game;
  read_everything(game);
  check_fen_round_trip(game);
  check_move_texts_round_trip(game);

  const bool play = playable(game);
  int made = 0;
  std::string_view rest = fen_end == std::string_view::npos ? std::string_view{} : text.substr(fen_end + 1);
  for (int line_count = 0; !rest.empty() && line_count < 16; ++line_count) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);

    auto san = game.move_from_san(line);
    auto lan = game.move_from_lan(line);
    if (!play) continue;
    if (san) {
      if (!play_checked(game, san.value(), "SAN", line)) {
        fail("a move read from SAN was refused", std::string(line) + " in " + game.to_fen());
      }
      ++made;
      check_fen_round_trip(game);
      check_move_texts_round_trip(game);
      lan = game.move_from_lan(line);  // read again on the position after the move
    }
    if (lan) {
      if (play_checked(game, lan.value(), "LAN", line)) {
        ++made;
        check_fen_round_trip(game);
      }
    }
  }
  for (int i = 0; i < made; ++i) {
    if (!game.unmake_move()) fail("unmake_move of the line's moves", std::to_string(i));
  }
  if (!same_state(game, start)) fail("taking back every move did not restore the start", start.to_string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint64_t width = vg::MIN_BOARD_SIZE + data[0] % vg::BOARD_DIMENSION_COUNT;
  const uint64_t height = vg::MIN_BOARD_SIZE + data[1] % vg::BOARD_DIMENSION_COUNT;
  const bool castling = data[2] & 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  vg::with_size(width, height, [&]<int W, int H>() { fuzz_game<W, H>(text, castling); }, [] {});
  return 0;
}
