#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lzw_dynamic.h"
#include "lzw_hashed.h"
#include "test_encoders.h"

namespace pkxarc {
namespace {

using test::Bytes;

// Inputs that exercise the table: nothing, one byte, strings defined and used
// in the same step ("aaaa..."), growth through every code width, a full table.
std::vector<std::pair<std::string, Bytes>> sample_inputs() {
  Bytes text;
  for (int i = 0; i < 4000; ++i) {
    const std::string line = "line " + std::to_string(i * 7919 % 1000) + " of the printer table\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  return {
      {"empty", {}},
      {"one byte", {'x'}},
      {"repeated byte", Bytes(5000, 'a')},
      {"abab", test::to_bytes("abababababababababababab")},
      {"noise", test::pseudo_random(30000, 11)},
      {"text", text},
  };
}

TEST(LzwHashed, RoundTripsBothHashes) {
  for (const HashVariant variant : {HashVariant::midsquare, HashVariant::multiplicative}) {
    for (const auto& [label, data] : sample_inputs()) {
      SCOPED_TRACE(label + (variant == HashVariant::midsquare ? " midsquare" : " multiplicative"));
      VectorSink out;
      ASSERT_EQ(lzw_hashed_decode(test::lzw_hashed_encode(data, variant), variant, out),
                Status::ok);
      EXPECT_EQ(out.data, data);
    }
  }
}

TEST(LzwHashed, TableHoldsSingleBytesAndFillsUp) {
  HashedStringTable table(HashVariant::midsquare);
  for (unsigned byte = 0; byte < 256; ++byte) {
    const int code = table.find(HashedStringTable::kNoPrefix, static_cast<std::uint8_t>(byte));
    ASSERT_GE(code, 0) << byte;
    EXPECT_EQ(table.suffix(static_cast<unsigned>(code)), byte);
  }
  unsigned added = 256;
  for (unsigned prefix = 0; !table.full(); ++prefix) {
    table.add(static_cast<std::uint16_t>(prefix % 4096), static_cast<std::uint8_t>(prefix / 4096));
    ++added;
  }
  EXPECT_EQ(added, HashedStringTable::kSize);
}

unsigned first_unused_code(HashVariant variant) {
  const HashedStringTable table(variant);
  unsigned code = 0;
  while (table.used(code)) {
    ++code;
  }
  return code;
}

Bytes pack12(const std::vector<unsigned>& codes) {
  Bytes out;
  for (std::size_t i = 0; i < codes.size(); i += 2) {
    const unsigned a = codes[i];
    const unsigned b = i + 1 < codes.size() ? codes[i + 1] : 0;
    out.push_back(static_cast<std::uint8_t>(a >> 4));
    out.push_back(static_cast<std::uint8_t>(((a & 0x0FU) << 4) | (b >> 8)));
    if (i + 1 < codes.size()) {
      out.push_back(static_cast<std::uint8_t>(b));
    }
  }
  return out;
}

TEST(LzwHashed, RejectsCodesOutsideTheTable) {
  const HashVariant variant = HashVariant::midsquare;
  const unsigned unused = first_unused_code(variant);
  const HashedStringTable table(variant);
  const auto code_of = [&](char c) {
    return static_cast<unsigned>(
        table.find(HashedStringTable::kNoPrefix, static_cast<std::uint8_t>(c)));
  };
  VectorSink out;
  EXPECT_EQ(lzw_hashed_decode(pack12({unused}), variant, out), Status::corrupt);
  // Only the slot the next string lands in may be used before it is defined.
  EXPECT_EQ(lzw_hashed_decode(pack12({code_of('a'), unused}), variant, out), Status::corrupt);
  // A trailing half code is ignored.
  VectorSink partial;
  Bytes stream = pack12({code_of('a'), code_of('b')});
  stream.pop_back();
  EXPECT_EQ(lzw_hashed_decode(stream, variant, partial), Status::ok);
  EXPECT_EQ(partial.data, test::to_bytes("a"));
}

TEST(LzwDynamic, RoundTripsWithAndWithoutClears) {
  for (const unsigned bits : {kCrunchMaxBits, kSquashMaxBits}) {
    for (const std::size_t clear_every :
         {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{5000}}) {
      for (const auto& [label, data] : sample_inputs()) {
        SCOPED_TRACE(label + " bits " + std::to_string(bits) + " clear every " +
                     std::to_string(clear_every));
        VectorSink out;
        ASSERT_EQ(lzw_dynamic_decode(test::lzw_dynamic_encode(data, bits, clear_every), bits, out),
                  Status::ok);
        EXPECT_EQ(out.data, data);
      }
    }
  }
}

struct DynamicCase {
  const char* label;
  std::vector<unsigned> codes;
  Status status;
  Bytes decoded;
};

TEST(LzwDynamic, DecodesCodeSequences) {
  const std::vector<DynamicCase> cases = {
      {"literals", {'a', 'b', 'c'}, Status::ok, test::to_bytes("abc")},
      // 257 = "ab", 258 = "ba"; 259 is defined by its own use: "aba" + 'a'.
      {"string defined in use", {'a', 'b', 257, 259}, Status::ok, test::to_bytes("abababa")},
      {"clear restarts the table",
       {'a', 'b', 256, 'c', 'd', 257},
       Status::ok,
       test::to_bytes("abcdcd")},
      {"first code not a byte", {257}, Status::corrupt, {}},
      {"first code is clear", {256}, Status::corrupt, {}},
      {"code beyond the next string", {'a', 'b', 259}, Status::corrupt, {}},
      {"two clears in a row", {'a', 256, 256}, Status::corrupt, {}},
      {"string code right after clear", {'a', 'b', 256, 257}, Status::corrupt, {}},
  };
  for (const DynamicCase& c : cases) {
    SCOPED_TRACE(c.label);
    VectorSink out;
    EXPECT_EQ(
        lzw_dynamic_decode(test::pack_dynamic_codes(c.codes, kCrunchMaxBits), kCrunchMaxBits, out),
        c.status);
    if (c.status == Status::ok) {
      EXPECT_EQ(out.data, c.decoded);
    }
  }
}

TEST(LzwDynamic, RejectsUnsupportedWidths) {
  VectorSink out;
  EXPECT_EQ(lzw_dynamic_decode(test::to_bytes("ab"), 9, out), Status::corrupt);
  EXPECT_EQ(lzw_dynamic_decode(test::to_bytes("ab"), 14, out), Status::corrupt);
}

TEST(LzwDynamic, GarbageNeverOverrunsTheLimit) {
  // Whatever the bytes, decoding ends, and never past what the sink allows.
  class Limited final : public ByteSink {
   public:
    Status write(std::span<const std::uint8_t> bytes) override {
      total += bytes.size();
      return total > 100000 ? Status::too_long : Status::ok;
    }
    std::size_t total = 0;
  };
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    const Bytes noise = test::pseudo_random(2000, seed);
    Limited a;
    (void)lzw_dynamic_decode(noise, kSquashMaxBits, a);
    Limited b;
    (void)lzw_hashed_decode(noise, HashVariant::multiplicative, b);
    EXPECT_LE(a.total, 100000U + 8192U);
    EXPECT_LE(b.total, 100000U + 4097U);
  }
}

}  // namespace
}  // namespace pkxarc
