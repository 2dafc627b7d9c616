#include "crc16.h"

#include <gtest/gtest.h>

#include "test_encoders.h"

namespace pkxarc {
namespace {

using test::to_bytes;

TEST(Crc16, MatchesKnownValues) {
  EXPECT_EQ(crc16(to_bytes("")), 0x0000);
  EXPECT_EQ(crc16(to_bytes("123456789")), 0xBB3D);  // the CRC-16/ARC check value
  EXPECT_EQ(crc16(to_bytes("hi\n")), 0x8B2F);       // as the archiver stored it
}

TEST(Crc16, UpdateInPiecesEqualsWhole) {
  const auto data = test::pseudo_random(1000, 7);
  const std::span<const std::uint8_t> all(data);
  EXPECT_EQ(crc16_update(crc16(all.first(333)), all.subspan(333)), crc16(all));
}

}  // namespace
}  // namespace pkxarc
