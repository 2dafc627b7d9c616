#include "rle90.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_encoders.h"

namespace pkxarc {
namespace {

using test::Bytes;

struct RleCase {
  const char* label;
  Bytes coded;
  Status status;
  Bytes decoded;
};

Bytes repeat(std::uint8_t byte, std::size_t count) { return Bytes(count, byte); }

TEST(Rle90, DecodesTable) {
  const std::vector<RleCase> cases = {
      {"plain bytes", {'a', 'b', 'c'}, Status::ok, {'a', 'b', 'c'}},
      {"run counts the first byte", {'A', 0x90, 5}, Status::ok, repeat('A', 5)},
      {"count one adds nothing", {'A', 0x90, 1, 'B'}, Status::ok, {'A', 'B'}},
      {"literal marker", {0x90, 0}, Status::ok, {0x90}},
      {"run of the marker", {0x90, 0, 0x90, 4}, Status::ok, repeat(0x90, 4)},
      {"run continued", {'A', 0x90, 3, 0x90, 3}, Status::ok, repeat('A', 5)},
      {"long run", {'z', 0x90, 255}, Status::ok, repeat('z', 255)},
      {"run with nothing before", {0x90, 5}, Status::corrupt, {}},
      {"marker at the end", {'A', 0x90}, Status::truncated, {'A'}},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.label);
    VectorSink out;
    EXPECT_EQ(rle90_decode(c.coded, out), c.status);
    if (c.status == Status::ok) {
      EXPECT_EQ(out.data, c.decoded);
    }
  }
}

TEST(Rle90, RoundTripsAcrossBufferBoundaries) {
  Bytes data = repeat(0, 100000);  // many full runs, more than one output buffer
  const Bytes noise = test::pseudo_random(5000, 3);
  data.insert(data.end(), noise.begin(), noise.end());
  data.insert(data.end(), 3000, 0x90);
  VectorSink out;
  ASSERT_EQ(rle90_decode(test::rle90_encode(data), out), Status::ok);
  EXPECT_EQ(out.data, data);
}

TEST(Rle90, RefusesMoreInputThanAllowed) {
  // Pairs that expand to nothing must not let a stream run on unbounded.
  Bytes coded = {'A'};
  for (int i = 0; i < 100; ++i) {
    coded.insert(coded.end(), {0x90, 1});
  }
  VectorSink out;
  Rle90Sink sink(out, 50);
  EXPECT_EQ(sink.write(coded), Status::too_long);
  EXPECT_EQ(sink.finish(), Status::too_long);
}

TEST(Rle90, PassesOnDownstreamRefusal) {
  class Refusing final : public ByteSink {
   public:
    Status write(std::span<const std::uint8_t>) override { return Status::disk_full; }
  } refusing;
  Rle90Sink sink(refusing, 1000);
  const Bytes coded = {'A', 0x90, 200};
  (void)sink.write(coded);  // may still be buffered
  EXPECT_EQ(sink.finish(), Status::disk_full);
}

}  // namespace
}  // namespace pkxarc
