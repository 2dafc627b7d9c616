#include "test_encoders.h"

#include <algorithm>
#include <map>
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
