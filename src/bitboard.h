// Sets of squares for a board of N squares, as ceil(N/64) 64-bit words. Square i is bit i%64 of
// word i/64. No bit at N or above is ever set: the complement and the shifts mask them away, so
// counts and scans never see squares that are not on the board.
#pragma once

#include <bit>
#include <cstdint>

namespace vg {

template <int N>
struct Bitboard {
  static constexpr int WORDS = (N + 63) / 64;
  static constexpr uint64_t LAST_WORD_MASK = (N % 64) == 0 ? ~0ULL : (1ULL << (N % 64)) - 1;

  uint64_t words[WORDS] = {};

  static constexpr Bitboard square(int sq) {
    Bitboard b;
    b.set(sq);
    return b;
  }
  static constexpr Bitboard all() {
    Bitboard b;
    for (int i = 0; i < WORDS; ++i) b.words[i] = ~0ULL;
    b.words[WORDS - 1] = LAST_WORD_MASK;
    return b;
  }

  constexpr bool test(int sq) const { return (words[sq >> 6] >> (sq & 63)) & 1; }
  constexpr void set(int sq) { words[sq >> 6] |= 1ULL << (sq & 63); }
  constexpr void clear(int sq) { words[sq >> 6] &= ~(1ULL << (sq & 63)); }
  // The bit of one square as 0 or 1, for branch-free assembly of piece masks.
  constexpr unsigned bit(int sq) const { return static_cast<unsigned>((words[sq >> 6] >> (sq & 63)) & 1); }

  constexpr bool any() const {
    uint64_t acc = 0;
    for (int i = 0; i < WORDS; ++i) acc |= words[i];
    return acc != 0;
  }
  constexpr bool none() const { return !any(); }

  constexpr int count() const {
    int n = 0;
    for (int i = 0; i < WORDS; ++i) n += std::popcount(words[i]);
    return n;
  }

  // Lowest and highest square of a non-empty set.
  constexpr int lowest() const {
    for (int i = 0; i < WORDS; ++i) {
      if (words[i]) return i * 64 + std::countr_zero(words[i]);
    }
    return -1;
  }
  constexpr int highest() const {
    for (int i = WORDS - 1; i >= 0; --i) {
      if (words[i]) return i * 64 + 63 - std::countl_zero(words[i]);
    }
    return -1;
  }
  constexpr int pop_lowest() {
    for (int i = 0; i < WORDS; ++i) {
      if (words[i]) {
        int sq = i * 64 + std::countr_zero(words[i]);
        words[i] &= words[i] - 1;
        return sq;
      }
    }
    return -1;
  }

  constexpr Bitboard operator|(const Bitboard& o) const { Bitboard r; for (int i = 0; i < WORDS; ++i) r.words[i] = words[i] | o.words[i]; return r; }
  constexpr Bitboard operator&(const Bitboard& o) const { Bitboard r; for (int i = 0; i < WORDS; ++i) r.words[i] = words[i] & o.words[i]; return r; }
  constexpr Bitboard operator^(const Bitboard& o) const { Bitboard r; for (int i = 0; i < WORDS; ++i) r.words[i] = words[i] ^ o.words[i]; return r; }
  // Difference: the squares of this set that are not in o.
  constexpr Bitboard operator-(const Bitboard& o) const { Bitboard r; for (int i = 0; i < WORDS; ++i) r.words[i] = words[i] & ~o.words[i]; return r; }
  constexpr Bitboard& operator|=(const Bitboard& o) { for (int i = 0; i < WORDS; ++i) words[i] |= o.words[i]; return *this; }
  constexpr Bitboard& operator&=(const Bitboard& o) { for (int i = 0; i < WORDS; ++i) words[i] &= o.words[i]; return *this; }
  constexpr Bitboard& operator^=(const Bitboard& o) { for (int i = 0; i < WORDS; ++i) words[i] ^= o.words[i]; return *this; }
  constexpr Bitboard& operator-=(const Bitboard& o) { for (int i = 0; i < WORDS; ++i) words[i] &= ~o.words[i]; return *this; }

  // Complement within the board's N squares.
  constexpr Bitboard operator~() const {
    Bitboard r;
    for (int i = 0; i < WORDS; ++i) r.words[i] = ~words[i];
    r.words[WORDS - 1] &= LAST_WORD_MASK;
    return r;
  }

  // Every square moved up by k indices (k >= 0), across word boundaries; squares pushed past
  // the board are dropped.
  constexpr Bitboard shifted_up(int k) const {
    Bitboard r;
    int word_shift = k / 64, bit_shift = k % 64;
    for (int i = WORDS - 1; i >= word_shift; --i) {
      uint64_t v = words[i - word_shift] << bit_shift;
      if (bit_shift != 0 && i - word_shift - 1 >= 0) v |= words[i - word_shift - 1] >> (64 - bit_shift);
      r.words[i] = v;
    }
    r.words[WORDS - 1] &= LAST_WORD_MASK;
    return r;
  }
  // Every square moved down by k indices (k >= 0); squares pushed below 0 are dropped.
  constexpr Bitboard shifted_down(int k) const {
    Bitboard r;
    int word_shift = k / 64, bit_shift = k % 64;
    for (int i = 0; i + word_shift < WORDS; ++i) {
      uint64_t v = words[i + word_shift] >> bit_shift;
      if (bit_shift != 0 && i + word_shift + 1 < WORDS) v |= words[i + word_shift + 1] << (64 - bit_shift);
      r.words[i] = v;
    }
    return r;
  }

  friend constexpr bool operator==(const Bitboard&, const Bitboard&) = default;

  // Ascending walk: for (int sq : bitboard).
  struct Iterator {
    Bitboard rest;
    int current;
    constexpr int operator*() const { return current; }
    constexpr Iterator& operator++() {
      current = rest.pop_lowest();
      return *this;
    }
    constexpr bool operator!=(const Iterator& o) const { return current != o.current; }
  };
  constexpr Iterator begin() const {
    Iterator it{*this, -1};
    it.current = it.rest.pop_lowest();
    return it;
  }
  constexpr Iterator end() const { return Iterator{{}, -1}; }
};

}  // namespace vg
