// Piece types and pieces. A piece type of 6 stands for "no piece" wherever one is optional.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "color.h"

namespace vg {

enum class PieceType : uint8_t { Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5, None = 6 };

inline constexpr int PIECE_TYPE_COUNT = 6;

constexpr int type_index(PieceType t) { return static_cast<int>(t); }

// FEN and LAN letter, lower case.
constexpr char piece_letter(PieceType t) { return "pnbrqk?"[type_index(t) < 6 ? type_index(t) : 6]; }

// The type named by a lower-case FEN/LAN letter, or None.
constexpr PieceType piece_type_from_letter(char c) {
  switch (c) {
    case 'p': return PieceType::Pawn;
    case 'n': return PieceType::Knight;
    case 'b': return PieceType::Bishop;
    case 'r': return PieceType::Rook;
    case 'q': return PieceType::Queen;
    case 'k': return PieceType::King;
    default: return PieceType::None;
  }
}

constexpr std::string_view piece_type_name(PieceType t) {
  constexpr std::string_view names[] = {"Pawn", "Knight", "Bishop", "Rook", "Queen", "King", "None"};
  return names[type_index(t) < 6 ? type_index(t) : 6];
}

struct Piece {
  PieceType piece_type;
  Color color;

  friend constexpr bool operator==(const Piece&, const Piece&) = default;
};

// The piece's FEN letter: upper case for White.
constexpr char fen_letter(Piece p) {
  char c = piece_letter(p.piece_type);
  return p.color == Color::White ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace vg
