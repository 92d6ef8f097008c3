// SipHash-1-3 under two zero keys, against the published reference vectors (messages 00 01 02 ...
// of growing length) and a text message.
#include <gtest/gtest.h>

#include <cstring>

#include "siphash.h"

namespace vg {
namespace {

// Hashes a whole buffer in one write with a default-constructed hasher; the other tests compare
// streamed writes against this one-shot form.
uint64_t hash_bytes(const void* data, size_t length) {
  SipHasher13 h;
  h.write(data, length);
  return h.finish();
}

TEST(SipHash13, ReferenceVectorsWithZeroKeys) {
  const uint64_t expected[] = {
      0xd1fba762150c532cULL, 0x68a914128e01e473ULL, 0x010bac45c41e3669ULL, 0x4d4c9a4a8ef6e0adULL,
      0x7cc43f98813e4dbdULL, 0x5abe2169dff36275ULL, 0xe3c25f87624f1cdbULL, 0x2f098ab0c751325aULL,
      0xead411e67ebe2eeaULL, 0x75927f9d95124362ULL, 0xaf9f77a65ab51a1dULL, 0xfe64ce8b6617fcffULL,
      0xa6baf4fb0f9fe1c2ULL, 0xa0cf3211850f8e0dULL, 0x7f86049379fbfe67ULL, 0xf30eb725bb91c9eaULL,
      0x8972188433a5c5b7ULL, 0x4883c49a2c009c1dULL,
  };
  // Byte i holds i, so expected[len] is the hash of the prefix 00 01 ... of length len; with 18
  // entries the lengths run 0 to 17, and length 0 hashes empty input.
  uint8_t message[32];
  for (int i = 0; i < 32; ++i) message[i] = static_cast<uint8_t>(i);
  for (size_t len = 0; len < std::size(expected); ++len) {
    EXPECT_EQ(hash_bytes(message, len), expected[len]) << "length " << len;
  }
  // Seven bytes of the text, without its terminating zero.
  EXPECT_EQ(hash_bytes("siphash", 7), 0x8264ceeccb16bcbeULL);
}

// The pieces 3 + 1 + 11 cover all 15 characters, with the middle byte fed through write_u8, so
// partial blocks must be carried across writes exactly as one write would.
TEST(SipHash13, SplittingTheStreamDoesNotChangeTheHash) {
  const char* text = "digest-sip_hash";
  SipHasher13 h;
  h.write(text, 3);
  h.write_u8(static_cast<uint8_t>(text[3]));
  h.write(text + 4, 11);
  EXPECT_EQ(h.finish(), 0xce31007e34130c0aULL);
  EXPECT_EQ(hash_bytes(text, std::strlen(text)), 0xce31007e34130c0aULL);
}

TEST(SipHash13, IntegersAreFedLittleEndian) {
  SipHasher13 a, b;
  a.write_u64(0x0706050403020100ULL);
  a.write_u32(0x0b0a0908U);
  const uint8_t bytes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  b.write(bytes, sizeof bytes);
  EXPECT_EQ(a.finish(), b.finish());
  // The 12 bytes 00 to 0b are the length-12 input of the table above, so this equals expected[12];
  // a second finish on a must also give the same value.
  EXPECT_EQ(a.finish(), 0xa6baf4fb0f9fe1c2ULL);
}

// The square feeds its column then its row, and the rights feed one byte per flag, 1 for true, in
// initializer order.
TEST(SipHash13, PositionsAndRightsFeedOneBytePerField) {
  SipHasher13 a, b;
  hash_position(a, Position{2, 5});
  hash_castling_rights(a, CastlingRights{true, false, false, true});
  const uint8_t bytes[] = {2, 5, 1, 0, 0, 1};
  b.write(bytes, sizeof bytes);
  EXPECT_EQ(a.finish(), b.finish());
}

}  // namespace
}  // namespace vg
