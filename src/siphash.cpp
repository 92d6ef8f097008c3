/*
 * Computes SipHash-1-3 over one byte stream: four 64-bit state words seeded from the two keys, one
 * round per full 8-byte little-endian word, and three finishing rounds. write collects bytes in
 * tail_ until a word is full. finish works on copies of the state, so it can be called repeatedly
 * and writing may go on afterwards.
 */
#include "siphash.h"

namespace vg {

namespace {

// b is only ever 13, 16, 17, 21 or 32 here, so both shifts stay within 1 to 63.
constexpr uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
  v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
  v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
  v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
  v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
}

}  // namespace

SipHasher13::SipHasher13(uint64_t key0, uint64_t key1)
    : v0_(key0 ^ 0x736f6d6570736575ULL),
      v1_(key1 ^ 0x646f72616e646f6dULL),
      v2_(key0 ^ 0x6c7967656e657261ULL),
      v3_(key1 ^ 0x7465646279746573ULL) {}

void SipHasher13::compress(uint64_t m) {
  v3_ ^= m;
  sip_round(v0_, v1_, v2_, v3_);
  v0_ ^= m;
}

void SipHasher13::write(const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  length_ += length;
  for (size_t i = 0; i < length; ++i) {
    tail_ |= static_cast<uint64_t>(p[i]) << (8 * ntail_);
    if (++ntail_ == 8) {
      compress(tail_);
      tail_ = 0;
      ntail_ = 0;
    }
  }
}

void SipHasher13::write_u32(uint32_t v) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  write(b, 4);
}

void SipHasher13::write_u64(uint64_t v) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  write(b, 8);
}

uint64_t SipHasher13::finish() const {
  uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // The final word puts the low byte of the total length above the up to seven pending bytes. For
  // example, after 11 bytes, ntail_ is 3 and 11 sits in bits 56–63.
  uint64_t last = (static_cast<uint64_t>(length_ & 0xff) << 56) | tail_;
  v3 ^= last;
  sip_round(v0, v1, v2, v3);
  v0 ^= last;
  v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace vg
