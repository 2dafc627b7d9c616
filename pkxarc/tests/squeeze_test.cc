#include "squeeze.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_encoders.h"

namespace pkxarc {
namespace {

using test::Bytes;

// Encodings of tree children.
constexpr int leaf(int value) { return -(value + 1); }
constexpr int kEnd = leaf(256);

Bytes table(const std::vector<std::pair<int, int>>& nodes, const Bytes& bits) {
  Bytes out;
  const auto i16 = [&](int value) {
    const auto raw = static_cast<unsigned>(value) & 0xFFFFU;
    out.push_back(static_cast<std::uint8_t>(raw));
    out.push_back(static_cast<std::uint8_t>(raw >> 8));
  };
  i16(static_cast<int>(nodes.size()));
  for (const auto& [zero, one] : nodes) {
    i16(zero);
    i16(one);
  }
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

struct SqueezeCase {
  const char* label;
  Bytes input;
  Status status;
  Bytes decoded;
};

TEST(Unsqueeze, DecodesTable) {
  // Node 0: 0 -> 'A', 1 -> node 1; node 1: 0 -> 'B', 1 -> end.
  const std::vector<std::pair<int, int>> two_level = {{leaf('A'), 1}, {leaf('B'), kEnd}};
  const std::vector<SqueezeCase> cases = {
      {"empty table is empty data", table({}, {}), Status::ok, {}},
      // Bits are taken least significant first: 0, 0, 1 -> "AA", end.
      {"one node", table({{leaf('A'), kEnd}}, {0x04}), Status::ok, {'A', 'A'}},
      // 0 | 1 0 | 1 0 | 0 | 1 1 -> A B B A end.
      {"two levels", table(two_level, {0b11'0'01'01'0, 0}), Status::ok, {'A', 'B', 'B', 'A'}},
      {"code after the end is ignored",
       table({{leaf('A'), kEnd}}, {0xFE, 0x00}),
       Status::ok,
       {'A'}},
      {"data without end code", table({{leaf('A'), kEnd}}, {0x00}), Status::ok, Bytes(8, 'A')},
      {"byte 255 and byte 0",
       table({{leaf(255), 1}, {leaf(0), kEnd}}, {0b11010}),
       Status::ok,
       {255, 0}},
      {"no count", {}, Status::truncated, {}},
      {"half a count", {1}, Status::truncated, {}},
      {"table cut short", Bytes{2, 0, 0xFE, 0xFF, 0xFF, 0xFE}, Status::truncated, {}},
      {"too many nodes", Bytes{1, 1}, Status::corrupt, {}},
      {"negative count", Bytes{0xFF, 0xFF}, Status::corrupt, {}},
      {"child beyond the table", table({{1, kEnd}}, {0}), Status::corrupt, {}},
      {"leaf beyond the end code", table({{leaf(257), kEnd}}, {0}), Status::corrupt, {}},
  };
  for (const SqueezeCase& c : cases) {
    SCOPED_TRACE(c.label);
    VectorSink out;
    EXPECT_EQ(unsqueeze(c.input, out), c.status);
    if (c.status == Status::ok) {
      EXPECT_EQ(out.data, c.decoded);
    }
  }
}

TEST(Unsqueeze, CyclicTreeEndsWithTheInput) {
  // A tree without leaves reachable from node 0 consumes bits and yields nothing.
  VectorSink out;
  const Bytes input = table({{0, 0}}, Bytes(1000, 0x55));
  EXPECT_EQ(unsqueeze(input, out), Status::ok);
  EXPECT_TRUE(out.data.empty());
}

TEST(Unsqueeze, DecodesTheLargestTree) {
  // Every byte value and the end: 257 leaves, so 256 inner nodes, the most
  // a table may hold; each code reaches its leaf through the last nodes too.
  Bytes data;
  for (int round = 0; round < 3; ++round) {
    for (int value = 0; value < 256; ++value) {
      data.push_back(static_cast<std::uint8_t>((value * 7 + round) % 256));
    }
  }
  const Bytes input = test::squeeze_encode(data);
  ASSERT_EQ(input[0] | (input[1] << 8), 256);
  VectorSink out;
  EXPECT_EQ(unsqueeze(input, out), Status::ok);
  EXPECT_EQ(out.data, data);
}

}  // namespace
}  // namespace pkxarc
