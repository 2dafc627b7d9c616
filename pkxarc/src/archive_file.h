// Reads an archive file whole into memory, refusing anything but a regular
// file of at most a given size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "status.h"

namespace pkxarc {

inline constexpr std::uint64_t kMaxArchiveSize = std::uint64_t{1} << 30;

class ArchiveFile {
 public:
  enum class Error { none, open, not_regular, too_large, no_memory, read };

  Error load(const char* path, std::uint64_t max_size = kMaxArchiveSize);

  std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
  int error_number() const { return error_number_; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  int error_number_ = 0;
};

}  // namespace pkxarc
