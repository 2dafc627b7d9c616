#include "lzw_hashed.h"

#include <cstddef>
#include <memory>

namespace pkxarc {

HashedStringTable::HashedStringTable(HashVariant variant) : variant_(variant) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    add(kNoPrefix, static_cast<std::uint8_t>(byte));
  }
}

unsigned HashedStringTable::home(std::uint16_t prefix, std::uint8_t suffix) const {
  const std::uint32_t key = (static_cast<std::uint32_t>(prefix) + suffix) & 0xFFFFU;
  if (variant_ == HashVariant::midsquare) {
    const std::uint32_t widened = key | 0x0800U;
    return ((widened * widened) >> 6) & 0x0FFFU;
  }
  return (key * 15073U) & 0x0FFFU;
}

unsigned HashedStringTable::add(std::uint16_t prefix, std::uint8_t suffix) {
  unsigned slot = home(prefix, suffix);
  if (used_[slot]) {
    for (unsigned steps = 0; next_[slot] != 0 && steps < kSize; ++steps) {
      slot = next_[slot];
    }
    unsigned probe = (slot + 101) % kSize;
    while (used_[probe]) {
      probe = (probe + 1) % kSize;
    }
    next_[slot] = static_cast<std::uint16_t>(probe);
    slot = probe;
  }
  used_[slot] = true;
  next_[slot] = 0;
  prefix_[slot] = prefix;
  suffix_[slot] = suffix;
  ++count_;
  return slot;
}

int HashedStringTable::find(std::uint16_t prefix, std::uint8_t suffix) const {
  unsigned slot = home(prefix, suffix);
  for (unsigned steps = 0; steps < kSize; ++steps) {
    if (!used_[slot]) {
      return -1;
    }
    if (prefix_[slot] == prefix && suffix_[slot] == suffix) {
      return static_cast<int>(slot);
    }
    if (next_[slot] == 0) {
      return -1;
    }
    slot = next_[slot];
  }
  return -1;
}

namespace {

// Reads 12-bit codes packed two to three bytes.
class CodeReader {
 public:
  explicit CodeReader(std::span<const std::uint8_t> input) : input_(input) {}

  bool next(unsigned& code) {
    if (!odd_) {
      if (input_.size() - pos_ < 2) {
        return false;
      }
      code = (static_cast<unsigned>(input_[pos_]) << 4) | (input_[pos_ + 1] >> 4U);
      held_ = input_[pos_ + 1];
      pos_ += 2;
    } else {
      if (pos_ >= input_.size()) {
        return false;
      }
      code = ((held_ & 0x0FU) << 8) | input_[pos_];
      ++pos_;
    }
    odd_ = !odd_;
    return true;
  }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t pos_ = 0;
  bool odd_ = false;
  unsigned held_ = 0;
};

struct HashedDecoder {
  explicit HashedDecoder(HashVariant variant) : table(variant) {}

  // Writes the string of `code` (plus `extra` when given) into the end of
  // `text`; returns where it starts, or kNone if the chain is broken.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t spell(unsigned code, int extra) {
    std::size_t start = text.size();
    if (extra >= 0) {
      text[--start] = static_cast<std::uint8_t>(extra);
    }
    for (;;) {
      if (start == 0 || !table.used(code)) {
        return kNone;
      }
      text[--start] = table.suffix(code);
      const unsigned prefix = table.prefix(code);
      if (prefix == HashedStringTable::kNoPrefix) {
        return start;
      }
      code = prefix;
    }
  }

  HashedStringTable table;
  std::array<std::uint8_t, HashedStringTable::kSize + 1> text{};
};

}  // namespace

Status lzw_hashed_decode(std::span<const std::uint8_t> input, HashVariant variant, ByteSink& out) {
  auto decoder = std::make_unique<HashedDecoder>(variant);
  CodeReader reader(input);
  const auto emit = [&](std::size_t start) {
    return out.write(std::span(decoder->text).subspan(start));
  };

  unsigned code = 0;
  if (!reader.next(code)) {
    return Status::ok;
  }
  std::size_t start = decoder->spell(code, -1);
  if (start == HashedDecoder::kNone) {
    return Status::corrupt;
  }
  std::uint8_t first = decoder->text[start];
  if (const Status status = emit(start); status != Status::ok) {
    return status;
  }
  unsigned previous = code;

  while (reader.next(code)) {
    // A code not yet in the table can only be the string being defined now:
    // the previous string followed by its own first byte.
    const bool pending = !decoder->table.used(code);
    start = pending ? decoder->spell(previous, first) : decoder->spell(code, -1);
    if (start == HashedDecoder::kNone) {
      return Status::corrupt;
    }
    first = decoder->text[start];
    if (const Status status = emit(start); status != Status::ok) {
      return status;
    }
    if (!decoder->table.full()) {
      decoder->table.add(static_cast<std::uint16_t>(previous), first);
    }
    if (pending && !decoder->table.used(code)) {
      return Status::corrupt;
    }
    previous = code;
  }
  return Status::ok;
}

}  // namespace pkxarc
