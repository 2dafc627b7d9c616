#include "test_encoders.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <queue>
#include <utility>

#include "crc16.h"
#include "lzw_dynamic.h"

namespace pkxarc::test {

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes pseudo_random(std::size_t size, std::uint32_t seed) {
  Bytes out(size);
  std::uint32_t state = seed * 2654435761U + 1;
  for (auto& byte : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return out;
}

Bytes rle90_encode(std::span<const std::uint8_t> data) {
  Bytes out;
  const auto literal = [&](std::uint8_t byte) {
    out.push_back(byte);
    if (byte == 0x90) {
      out.push_back(0);
    }
  };
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t run = 1;
    while (i + run < data.size() && data[i + run] == data[i] && run < 255) {
      ++run;
    }
    literal(data[i]);
    if (run >= 3) {
      out.push_back(0x90);
      out.push_back(static_cast<std::uint8_t>(run));
    } else if (run == 2) {
      literal(data[i]);
    }
    i += run;
  }
  return out;
}

Bytes squeeze_encode(std::span<const std::uint8_t> data) {
  constexpr int kEnd = 256;
  struct Node {
    std::uint64_t weight;
    int symbol;  // a leaf's byte value or kEnd; -1 for an inner node
    int zero = -1;
    int one = -1;
  };
  std::vector<Node> nodes;
  std::array<std::uint64_t, 257> counts{};
  for (const std::uint8_t byte : data) {
    ++counts[byte];
  }
  counts[kEnd] = 1;
  // The two lightest nodes join until one is left; ties go to the earlier node.
  using Entry = std::pair<std::uint64_t, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> lightest;
  for (int symbol = 0; symbol <= kEnd; ++symbol) {
    if (counts[static_cast<std::size_t>(symbol)] != 0) {
      lightest.push({counts[static_cast<std::size_t>(symbol)], static_cast<int>(nodes.size())});
      nodes.push_back({counts[static_cast<std::size_t>(symbol)], symbol});
    }
  }
  if (lightest.size() == 1) {  // only the end: one inner node, the end on both sides
    nodes.push_back({1, -1, 0, 0});
    lightest = {};
    lightest.push({1, 1});
  }
  while (lightest.size() > 1) {
    const auto [zero_weight, zero] = lightest.top();
    lightest.pop();
    const auto [one_weight, one] = lightest.top();
    lightest.pop();
    lightest.push({zero_weight + one_weight, static_cast<int>(nodes.size())});
    nodes.push_back({zero_weight + one_weight, -1, zero, one});
  }
  // The inner nodes numbered breadth first, the root 0; each leaf's code.
  std::vector<int> inner{lightest.top().second};
  std::map<int, int> number;
  std::array<std::vector<bool>, 257> codes;
  std::map<int, std::vector<bool>> path{{inner[0], {}}};
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const Node& node = nodes[static_cast<std::size_t>(inner[i])];
    number[inner[i]] = static_cast<int>(i);
    for (const auto& [child, bit] : {std::pair{node.zero, false}, std::pair{node.one, true}}) {
      std::vector<bool> code = path[inner[i]];
      code.push_back(bit);
      if (nodes[static_cast<std::size_t>(child)].symbol < 0) {
        path[child] = code;
        inner.push_back(child);
      } else {
        codes[static_cast<std::size_t>(nodes[static_cast<std::size_t>(child)].symbol)] = code;
      }
    }
  }
  Bytes out;
  const auto i16 = [&](int value) {
    const auto raw = static_cast<unsigned>(value) & 0xFFFFU;
    out.push_back(static_cast<std::uint8_t>(raw));
    out.push_back(static_cast<std::uint8_t>(raw >> 8));
  };
  i16(static_cast<int>(inner.size()));
  for (const int index : inner) {
    const Node& node = nodes[static_cast<std::size_t>(index)];
    for (const int child : {node.zero, node.one}) {
      const int symbol = nodes[static_cast<std::size_t>(child)].symbol;
      i16(symbol < 0 ? number.at(child) : -(symbol + 1));
    }
  }
  // The bits, least significant first in each byte.
  unsigned bit = 0;
  const auto put = [&](const std::vector<bool>& code) {
    for (const bool one : code) {
      if (bit % 8 == 0) {
        out.push_back(0);
      }
      if (one) {
        out.back() = static_cast<std::uint8_t>(out.back() | (1U << (bit % 8)));
      }
      ++bit;
    }
  };
  for (const std::uint8_t byte : data) {
    put(codes[byte]);
  }
  put(codes[kEnd]);
  return out;
}

Bytes lzw_hashed_encode(std::span<const std::uint8_t> data, HashVariant variant) {
  Bytes out;
  bool odd = false;
  const auto put = [&](unsigned code) {
    if (!odd) {
      out.push_back(static_cast<std::uint8_t>(code >> 4));
      out.push_back(static_cast<std::uint8_t>((code & 0x0FU) << 4));
    } else {
      out.back() = static_cast<std::uint8_t>(out.back() | (code >> 8));
      out.push_back(static_cast<std::uint8_t>(code));
    }
    odd = !odd;
  };
  if (data.empty()) {
    return out;
  }
  HashedStringTable table(variant);
  int current = table.find(HashedStringTable::kNoPrefix, data[0]);
  for (std::size_t i = 1; i < data.size(); ++i) {
    const int longer = table.find(static_cast<std::uint16_t>(current), data[i]);
    if (longer >= 0) {
      current = longer;
      continue;
    }
    put(static_cast<unsigned>(current));
    if (!table.full()) {
      table.add(static_cast<std::uint16_t>(current), data[i]);
    }
    current = table.find(HashedStringTable::kNoPrefix, data[i]);
  }
  put(static_cast<unsigned>(current));
  return out;
}

namespace {

// Packs codes the way the dynamic LZW reader expects: groups of `bits` bytes,
// a group cut short (padded) whenever the width changes or the table clears.
class GroupedCodeWriter {
 public:
  explicit GroupedCodeWriter(unsigned max_bits) : max_bits_(max_bits) {}

  void put(unsigned code, unsigned next_free, bool clearing) {
    for (unsigned i = 0; i < bits_; ++i) {
      const std::size_t bit = group_bits_ + i;
      if (bit % 8 == 0) {
        group_.push_back(0);
      }
      group_[bit / 8] =
          static_cast<std::uint8_t>(group_[bit / 8] | (((code >> i) & 1U) << (bit % 8)));
    }
    group_bits_ += bits_;
    if (group_bits_ == 8 * bits_) {
      end_group(false);
    }
    if (clearing || next_free > max_code_) {
      if (group_bits_ > 0) {
        end_group(true);
      }
      bits_ = clearing ? 9 : bits_ + 1;
      max_code_ = bits_ == max_bits_ ? 1U << max_bits_ : (1U << bits_) - 1;
    }
  }

  Bytes finish() {
    if (group_bits_ > 0) {
      end_group(false);
    }
    return std::move(out_);
  }

 private:
  void end_group(bool pad) {
    if (pad) {
      group_.resize(bits_, 0);
    }
    out_.insert(out_.end(), group_.begin(), group_.end());
    group_.clear();
    group_bits_ = 0;
  }

  unsigned max_bits_;
  unsigned bits_ = 9;
  unsigned max_code_ = 511;
  Bytes group_;
  std::size_t group_bits_ = 0;
  Bytes out_;
};

}  // namespace

Bytes lzw_dynamic_encode(std::span<const std::uint8_t> data, unsigned max_bits,
                         std::size_t clear_every) {
  GroupedCodeWriter writer(max_bits);
  if (data.empty()) {
    return writer.finish();
  }
  const unsigned table_size = 1U << max_bits;
  std::map<std::pair<unsigned, std::uint8_t>, unsigned> strings;
  unsigned next_free = 257;
  std::size_t codes = 0;
  unsigned current = data[0];
  for (std::size_t i = 1; i < data.size(); ++i) {
    const auto found = strings.find({current, data[i]});
    if (found != strings.end()) {
      current = found->second;
      continue;
    }
    writer.put(current, next_free, false);
    ++codes;
    if (next_free < table_size) {
      strings[{current, data[i]}] = next_free++;
    }
    if (clear_every > 0 && codes % clear_every == 0) {
      strings.clear();
      next_free = 257;
      writer.put(256, next_free, true);
    }
    current = data[i];
  }
  writer.put(current, next_free, false);
  return writer.finish();
}

Bytes pack_dynamic_codes(const std::vector<unsigned>& codes, unsigned max_bits) {
  GroupedCodeWriter writer(max_bits);
  const unsigned table_size = 1U << max_bits;
  unsigned next_free = 257;
  for (unsigned code : codes) {
    if (code == 256) {
      next_free = 257;
      writer.put(code, next_free, true);
      continue;
    }
    writer.put(code, next_free, false);
    if (next_free < table_size) {
      ++next_free;
    }
  }
  return writer.finish();
}

Bytes encode_for_method(std::uint8_t method, std::span<const std::uint8_t> original,
                        std::size_t clear_every) {
  switch (method) {
    case 1:
    case 2:
      return Bytes(original.begin(), original.end());
    case 3:
      return rle90_encode(original);
    case 4:
      return squeeze_encode(rle90_encode(original));
    case 5:
      return lzw_hashed_encode(original, HashVariant::midsquare);
    case 6:
      return lzw_hashed_encode(rle90_encode(original), HashVariant::midsquare);
    case 7:
      return lzw_hashed_encode(rle90_encode(original), HashVariant::multiplicative);
    case 8: {
      Bytes out{static_cast<std::uint8_t>(kCrunchMaxBits)};
      const Bytes coded = lzw_dynamic_encode(rle90_encode(original), kCrunchMaxBits, clear_every);
      out.insert(out.end(), coded.begin(), coded.end());
      return out;
    }
    case 9:
      return lzw_dynamic_encode(original, kSquashMaxBits, clear_every);
    default:
      return {};
  }
}

Member make_member(std::uint8_t method, std::string name, std::span<const std::uint8_t> original) {
  Member member;
  member.method = method;
  member.name = std::move(name);
  member.data = encode_for_method(method, original);
  member.crc = crc16(original);
  member.original_size = static_cast<std::uint32_t>(original.size());
  return member;
}

Bytes member_bytes(const Member& member) {
  Bytes out{0x1A, member.method};
  for (std::size_t i = 0; i < 13; ++i) {
    out.push_back(i < member.name.size() ? static_cast<std::uint8_t>(member.name[i]) : 0);
  }
  const auto u16 = [&](unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  const auto u32 = [&](std::uint32_t value) {
    u16(value & 0xFFFFU);
    u16(value >> 16);
  };
  u32(static_cast<std::uint32_t>(member.data.size()));
  u16(member.dos_date);
  u16(member.dos_time);
  u16(member.crc);
  if (member.method != 1) {
    u32(member.original_size);
  }
  out.insert(out.end(), member.data.begin(), member.data.end());
  return out;
}

Bytes archive_of(const std::vector<Member>& members) {
  Bytes out;
  for (const Member& member : members) {
    const Bytes bytes = member_bytes(member);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.push_back(0x1A);
  out.push_back(0);
  return out;
}

}  // namespace pkxarc::test
