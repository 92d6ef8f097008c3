// Streaming SipHash-1-3 with both keys zero: the one hash of every value the library exposes.
// Everything written is one continuous byte stream, so the result depends only on the bytes,
// not on how they were split into calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "outcome.h"
#include "position.h"

namespace vg {

class SipHasher13 {
 public:
  explicit SipHasher13(uint64_t key0 = 0, uint64_t key1 = 0);

  void write(const void* bytes, size_t length);
  void write_u8(uint8_t v) { write(&v, 1); }
  void write_u32(uint32_t v);
  void write_u64(uint64_t v);
  uint64_t finish() const;

 private:
  void compress(uint64_t m);

  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;  // bytes not yet forming a whole word, little-endian
  size_t ntail_ = 0;
  size_t length_ = 0;
};

inline void hash_position(SipHasher13& h, Position p) {
  h.write_u8(p.col);
  h.write_u8(p.row);
}

inline void hash_castling_rights(SipHasher13& h, CastlingRights r) {
  h.write_u8(r.white_kingside);
  h.write_u8(r.white_queenside);
  h.write_u8(r.black_kingside);
  h.write_u8(r.black_queenside);
}

}  // namespace vg
