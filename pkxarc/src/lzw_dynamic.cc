#include "lzw_dynamic.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

namespace pkxarc {
namespace {

constexpr unsigned kInitialBits = 9;
constexpr unsigned kClear = 256;
constexpr unsigned kFirstFree = 257;
constexpr unsigned kMaxTable = 1U << kSquashMaxBits;

class GroupedCodeReader {
 public:
  GroupedCodeReader(std::span<const std::uint8_t> input, unsigned max_bits)
      : input_(input), max_bits_(max_bits), max_code_((1U << kInitialBits) - 1) {}

  // Returns false at the end of the data.
  bool next(unsigned& code, unsigned next_free) {
    if (restart_ || offset_ + bits_ > group_bits_ || next_free > max_code_) {
      if (next_free > max_code_ && bits_ < max_bits_) {
        ++bits_;
        max_code_ = bits_ == max_bits_ ? 1U << max_bits_ : (1U << bits_) - 1;
      }
      if (restart_) {
        bits_ = kInitialBits;
        max_code_ = (1U << bits_) - 1;
        restart_ = false;
      }
      const std::size_t take = std::min<std::size_t>(bits_, input_.size() - pos_);
      std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(pos_), take, group_.begin());
      pos_ += take;
      group_bits_ = 8 * take;
      offset_ = 0;
      if (offset_ + bits_ > group_bits_) {
        return false;
      }
    }
    // A code of at most 13 bits spans at most three bytes.
    const std::size_t first = offset_ / 8;
    std::uint32_t window = 0;
    for (std::size_t i = 0; i < 3 && first + i < group_.size(); ++i) {
      window |= static_cast<std::uint32_t>(group_[first + i]) << (8 * i);
    }
    code = (window >> (offset_ % 8)) & ((1U << bits_) - 1);
    offset_ += bits_;
    return true;
  }

  // The next code is read at 9 bits from a fresh group.
  void restart() { restart_ = true; }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t pos_ = 0;
  unsigned max_bits_;
  unsigned bits_ = kInitialBits;
  unsigned max_code_;
  bool restart_ = false;
  std::array<std::uint8_t, kSquashMaxBits> group_{};
  std::size_t group_bits_ = 0;
  std::size_t offset_ = 0;
};

struct Tables {
  std::array<std::uint16_t, kMaxTable> prefix{};
  std::array<std::uint8_t, kMaxTable> suffix{};
  std::array<std::uint8_t, kMaxTable + 1> text{};
};

}  // namespace

Status lzw_dynamic_decode(std::span<const std::uint8_t> input, unsigned max_bits, ByteSink& out) {
  if (max_bits < kInitialBits + 1 || max_bits > kSquashMaxBits) {
    return Status::corrupt;
  }
  const unsigned table_size = 1U << max_bits;
  auto tables = std::make_unique<Tables>();
  for (unsigned byte = 0; byte < 256; ++byte) {
    tables->suffix[byte] = static_cast<std::uint8_t>(byte);
  }
  GroupedCodeReader reader(input, max_bits);
  unsigned next_free = kFirstFree;

  unsigned code = 0;
  if (!reader.next(code, next_free)) {
    return Status::ok;
  }
  if (code >= 256) {
    return Status::corrupt;
  }
  std::uint8_t first = static_cast<std::uint8_t>(code);
  if (const Status status = out.write(std::span(&first, 1)); status != Status::ok) {
    return status;
  }
  unsigned previous = code;
  bool after_clear = false;

  while (reader.next(code, next_free)) {
    if (code == kClear) {
      if (after_clear) {
        return Status::corrupt;
      }
      reader.restart();
      next_free = kFirstFree;
      after_clear = true;
      continue;
    }
    if (after_clear && code >= 256) {
      return Status::corrupt;  // the first string after a clear is a single byte
    }
    if (code > next_free || (code == next_free && next_free >= table_size)) {
      return Status::corrupt;
    }

    std::size_t start = tables->text.size();
    unsigned walk = code;
    if (code == next_free) {
      // Not defined yet: the previous string followed by its first byte.
      tables->text[--start] = first;
      walk = previous;
    }
    while (walk >= 256) {
      if (start == 1) {
        return Status::corrupt;
      }
      tables->text[--start] = tables->suffix[walk];
      walk = tables->prefix[walk];
    }
    tables->text[--start] = static_cast<std::uint8_t>(walk);
    first = static_cast<std::uint8_t>(walk);
    if (const Status status = out.write(std::span(tables->text).subspan(start));
        status != Status::ok) {
      return status;
    }

    // The code right after a clear defines no string: there is no previous one.
    if (!after_clear && next_free < table_size) {
      tables->prefix[next_free] = static_cast<std::uint16_t>(previous);
      tables->suffix[next_free] = first;
      ++next_free;
    }
    after_clear = false;
    previous = code;
  }
  return Status::ok;
}

}  // namespace pkxarc
