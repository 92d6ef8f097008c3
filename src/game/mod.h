// The game of one W x H board: its state, and every rule the engine knows, declared here and
// defined in the neighbouring headers (state, check_pin, movegen, legal, make_move, status,
// notation, fen_out, action, and ../encode). The 144 sizes are compiled once each, in the
// instance translation units; every other file uses them through the extern declarations below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../board.h"
#include "../move.h"
#include "../outcome.h"
#include "../result.h"
#include "../siphash.h"
#include "sizes.h"

namespace vg {

// Twelve counters, index type*2 + (0 White, 1 Black).
struct PieceCounts {
  uint8_t counts[12];

  static constexpr int index(PieceType t, Color c) { return type_index(t) * 2 + color_index(c); }
  uint8_t get(PieceType t, Color c) const { return counts[index(t, c)]; }
  uint8_t& at(PieceType t, Color c) { return counts[index(t, c)]; }

  template <int W, int H>
  static PieceCounts from_board(const Board<W, H>& board) {
    PieceCounts pc{};
    for (int t = 0; t < PIECE_TYPE_COUNT; ++t) {
      pc.counts[t * 2] = static_cast<uint8_t>((board.by_type[t] & board.white_pieces).count());
      pc.counts[t * 2 + 1] = static_cast<uint8_t>((board.by_type[t] & board.black_pieces).count());
    }
    return pc;
  }

  friend bool operator==(const PieceCounts&, const PieceCounts&) = default;
};

// What unmake needs that it cannot recompute from the move itself. Written in place on the
// history by the make step, and by the legality trial on the stack.
struct MoveHistoryEntry {
  Move mv;
  Piece mover;     // the piece that stood on the source square
  Piece captured;  // what stood on the destination; type None when nothing did
  Position prev_king;  // the mover colour's stored king square before the move
  CastlingRights prev_castling_rights;
  uint32_t prev_halfmove_clock;
  std::optional<Position> prev_en_passant;
  // Which of the move's side effects were carried out. A position read from FEN may lack the
  // castling rook or the en-passant victim, and a hand-made move may carry PROMOTION on a piece
  // that is not a pawn or CASTLING with the rook's square taken; such effects are skipped, and
  // unmake must know which ones happened.
  uint8_t effects;

  friend bool operator==(const MoveHistoryEntry&, const MoveHistoryEntry&) = default;
};

namespace MoveEffect {
inline constexpr uint8_t ROOK_MOVED = 0x01;
inline constexpr uint8_t VICTIM_TAKEN = 0x02;
inline constexpr uint8_t PROMOTED = 0x04;
}  // namespace MoveEffect

// The analysis of the side to move that the legal-move walk starts from.
template <int W, int H>
struct CheckPinInfo {
  using BB = Bitboard<W * H>;
  // One ray per square, written for pinned squares and read only for them. The entries are left
  // uninitialised: clearing N bitboards on every walk would cost more than the rest of the
  // analysis on large boards.
  struct PinRays {
    union {
      BB rays[W * H];
    };
    PinRays() {}
    BB& operator[](int sq) { return rays[sq]; }
    const BB& operator[](int sq) const { return rays[sq]; }
  };
  PinRays pin_rays;
  BB check_mask;
  BB pinned;
  BB king_danger;
  uint8_t checker_count;
};

template <int W, int H>
struct Game {
  static constexpr int WIDTH = W;
  static constexpr int HEIGHT = H;
  static constexpr int N = W * H;
  using BB = Bitboard<N>;

  SmallVector<MoveHistoryEntry, 256> history;
  Board<W, H> board;
  CastlingRights castling_rights;
  uint32_t halfmove_clock;
  uint32_t fullmove_number;
  PieceCounts piece_counts;
  Position white_king;
  Position black_king;
  bool castling_enabled;
  std::optional<Position> en_passant_square;
  Color turn;

  // --- construction and pieces (state.h) ---
  static Result<Game> from_fen(std::string_view fen, bool castling_enabled);
  std::optional<Piece> get_piece(Position p) const;
  void set_piece(Position p, std::optional<Piece> piece);
  std::vector<std::pair<Position, Piece>> pieces(Color c) const;
  Game clone() const { return *this; }
  void board_hash(SipHasher13& hasher) const;

  static constexpr int square_index(Position p) { return p.row * W + p.col; }
  static constexpr bool on_board(Position p) { return p.col < W && p.row < H; }
  Position king_square(Color c) const { return c == Color::White ? white_king : black_king; }
  // The piece on a square when it is on the board and belongs to the side to move.
  std::optional<Piece> mover_at(Position p) const {
    if (!on_board(p)) return std::nullopt;
    auto piece = board.piece_at(square_index(p));
    if (!piece || piece->color != turn) return std::nullopt;
    return piece;
  }
  // The stored en-passant square when it names a square of this board; a FEN may store one that
  // does not, and such a square takes part in no move.
  std::optional<int> en_passant_index() const {
    if (!en_passant_square || !on_board(*en_passant_square)) return std::nullopt;
    return square_index(*en_passant_square);
  }

  // --- attacks, check and pins (check_pin.h) ---
  bool is_square_attacked_on(int sq, Color attacker, const BB& occupancy) const;
  // Every square that a piece of `attacker` attacks, sliders stopped by `occupancy`.
  BB attacked_squares(Color attacker, const BB& occupancy) const;
  CheckPinInfo<W, H> compute_check_pin_info() const;
  // The analysis without king_danger, for the walk, which asks about the king's few target
  // squares one by one instead.
  template <bool WithKingDanger>
  CheckPinInfo<W, H> analyse_checks_and_pins() const;

  // --- pseudo-legal moves (movegen.h) ---
  void generate_pseudo_legal_moves_for_piece_into(uint8_t col, uint8_t row, Color color, PieceType type,
                                                  MoveList& list) const;
  // The castling move between these columns when the path to the rook is empty and no square
  // the king crosses or lands on is attacked (attacked(square) answers that).
  template <class Attacked>
  std::optional<Move> try_castle_legal(uint8_t king_col, uint8_t row, size_t target_col, size_t rook_col,
                                       const BB& occupancy, Attacked&& attacked) const;
  // The one generator of the pieces' rules, shared by the pseudo-legal list, the legal walk and
  // the move count; emit(move) answers whether to stop, and so do these functions.
  // Castling of the king on `king` (kingside first), for a king not in check.
  template <class Attacked, class Emit>
  bool castling_moves(int king, Color us, const BB& occ_without_king, Attacked&& attacked, Emit&& emit) const;
  // The legal moves of the stored king: its steps onto squares not attacked, then castling when
  // castling_allowed (the king is not in check).
  template <class Emit>
  bool king_moves(int king, Color us, bool castling_allowed, Emit&& emit) const;
  // The moves of a piece other than a king onto targets within `mask`; an en-passant capture is
  // produced when en_passant_ok(move) holds, whatever the mask.
  template <class EnPassantOk, class Emit>
  bool piece_moves(int sq, PieceType type, Color us, const BB& mask, EnPassantOk&& en_passant_ok, Emit&& emit) const;
  MoveList pseudo_legal_moves() const;

  // --- legal moves (legal.h); these test moves in place and restore the game ---
  template <class Visitor>
  bool for_each_legal_move(Visitor&& visitor);
  MoveList legal_moves();
  bool has_any_legal_move();
  // legal_moves().size() without producing the moves (count_moves.h).
  uint64_t count_legal_moves();
  bool is_pseudo_legal_move_legal(const Move& move, Color color, PieceType type);
  bool is_legal_move(const Move& move);
  MoveList legal_moves_for_position(uint8_t col, uint8_t row);

  // --- the mutation core (make_move.h): the only code that edits the bitboards of a game in
  // play. Each primitive keeps the bitboards, the piece counts and the stored king squares in step.
  void put_piece(int sq, Piece piece);
  void remove_piece(int sq, Piece piece);
  void move_piece(int from, int to, Piece piece);
  // The castling rook between its corner and the square beside the king's destination.
  void move_castling_rook(const Move& move, Color mover, bool forward);
  // The board part of a move (pieces, counts, king square), recording in `undo` what it did.
  void place_move(const Move& move, Piece mover, MoveHistoryEntry& undo);
  // Exactly undoes place_move.
  void take_back_move(const MoveHistoryEntry& undo);

  // --- make and unmake (make_move.h) ---
  void apply_move(const Move& move, Color mover, PieceType mover_type);
  bool make_move(const Move& move);
  void make_move_unchecked(const Move& move);
  // The message make_move_unchecked stops with for this move, or nullptr when it can make it;
  // for callers whose moves come from outside (an engine's reply) and must not stop.
  const char* unchecked_move_refusal(const Move& move) const;
  bool unmake_move();

  // --- status (status.h) ---
  bool is_check() const;
  bool is_checkmate();
  bool is_stalemate();
  bool is_insufficient_material() const;
  bool is_over();
  std::optional<GameOutcome> outcome();
  TurnState turn_state();

  // --- SAN and LAN (notation.h) ---
  std::string move_to_san(const Move& move);
  Result<Move> move_from_san(std::string_view san);
  Result<Move> move_from_lan(std::string_view lan) const;
  uint8_t infer_move_flags(uint8_t from_col, uint8_t from_row, uint8_t to_col, uint8_t to_row,
                           PieceType type) const;
  // Whether a king's step from `from` two columns left onto column 0 is the castling move that
  // the generator makes on a narrow board: the side to move's king, its queenside right, and its
  // own rook in that corner.
  bool is_generated_corner_castling(Position from, Position to) const;

  // --- FEN output and text (fen_out.h) ---
  std::string to_fen();
  bool has_legal_en_passant();
  std::string board_text() const;
  std::string to_string() const;

  // --- learning encodings (action.h, ../encode.h) ---
  std::optional<Move> decode_action(uint64_t index) const;
  bool apply_action(uint64_t index);
  std::vector<float> encode_game_planes();
  void fill_chess_planes(float* buffer, Color us, int slot) const;
};

// Every size is compiled once, in its width's instance translation unit (instances/width.cpp).
#define VG_EXTERN_GAME(W, H) extern template struct Game<W, H>;
VG_FOR_EACH_SIZE(VG_EXTERN_GAME)
#undef VG_EXTERN_GAME

}  // namespace vg
