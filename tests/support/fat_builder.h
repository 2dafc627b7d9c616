// Disk images made in memory for the tests of the image reader: a FAT12 or
// FAT16 volume laid out by hand, whose FAT, entries and clusters a test can
// set one by one (and so damage), and an ImageSource over its bytes.
#ifndef PRTUPG_TESTS_SUPPORT_FAT_BUILDER_H_
#define PRTUPG_TESTS_SUPPORT_FAT_BUILDER_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/fat_image.h"

namespace prtupg {

// The bytes of an image; a read beyond them fails as on a short file.
class MemoryImageSource final : public ImageSource {
 public:
  explicit MemoryImageSource(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read_at(uint64_t offset, char* data, size_t size, std::string* reason) override {
    ++reads;
    if (offset > bytes_.size() || size > bytes_.size() - offset) {
      *reason = "read beyond the end of the file";
      return false;
    }
    std::memcpy(data, bytes_.data() + offset, size);
    return true;
  }
  int reads = 0;

 private:
  std::string bytes_;
};

// A volume of 512-byte sectors, one reserved sector, two FATs and one
// sector per cluster: 320 sectors (160 KB, FAT12) by default.
class FatBuilder {
 public:
  explicit FatBuilder(uint32_t total_sectors = 320, uint32_t root_entries = 64,
                      uint32_t fat_sectors = 1)
      : bytes_(static_cast<size_t>(total_sectors) * 512, '\0'),
        root_entries_(root_entries),
        fat_sectors_(fat_sectors) {
    bytes_[0] = '\xEB';
    bytes_[1] = '\x3C';
    bytes_[2] = '\x90';
    put16(11, 512);
    bytes_[13] = 1;
    put16(14, 1);
    bytes_[16] = 2;
    put16(17, root_entries);
    if (total_sectors < 65536) {
      put16(19, total_sectors);
    } else {
      put32(32, total_sectors);
    }
    bytes_[21] = '\xF0';
    put16(22, fat_sectors);
    bytes_[510] = '\x55';
    bytes_[511] = '\xAA';
    uint32_t data = 1 + 2 * fat_sectors + (root_entries * 32 + 511) / 512;
    clusters_ = total_sectors - data;
    bits_ = clusters_ < 4085 ? 12 : 16;
    set_fat(0, bits_ == 12 ? 0xFF0 : 0xFFF0);
    set_fat(1, bits_ == 12 ? 0xFFF : 0xFFFF);
  }

  uint32_t end_of_chain() const { return bits_ == 12 ? 0xFFF : 0xFFFF; }
  uint64_t root_offset() const { return 512 + 2ull * fat_sectors_ * 512; }
  uint64_t data_offset() const { return root_offset() + (root_entries_ * 32 + 511) / 512 * 512; }
  uint64_t cluster_offset(uint32_t cluster) const { return data_offset() + (cluster - 2) * 512ull; }

  // Sets the entry of the cluster in both FATs.
  void set_fat(uint32_t cluster, uint32_t value) {
    for (uint32_t copy = 0; copy < 2; ++copy) {
      size_t fat = 512 + static_cast<size_t>(copy) * fat_sectors_ * 512;
      if (bits_ == 16) {
        put16(fat + cluster * 2, value);
        continue;
      }
      size_t at = fat + cluster * 3 / 2;
      uint32_t pair = get16(at);
      pair = cluster % 2 == 0 ? (pair & 0xF000) | value : (pair & 0x000F) | (value << 4);
      put16(at, pair);
    }
  }
  // Links the clusters from `first` on into a chain of `count`.
  void chain(uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      set_fat(first + i, i + 1 == count ? end_of_chain() : first + i + 1);
    }
  }
  // Writes an entry: the name as its 11 bytes ("PRTUPG  001").
  void entry(uint64_t offset, const std::string& name11, uint8_t attributes, uint32_t cluster,
             uint32_t size) {
    std::memcpy(&bytes_[offset], name11.data(), 11);
    bytes_[offset + 11] = static_cast<char>(attributes);
    put16(offset + 22, 0x6000);  // 12:00:00
    put16(offset + 24, 0x16C1);  // 1991-06-01
    put16(offset + 26, cluster);
    put32(offset + 28, size);
  }
  void root_entry(uint32_t index, const std::string& name11, uint8_t attributes, uint32_t cluster,
                  uint32_t size) {
    entry(root_offset() + index * 32ull, name11, attributes, cluster, size);
  }
  // A file of the bytes in the root at the index, in clusters from `first`.
  void file(uint32_t index, const std::string& name11, uint32_t first, const std::string& data) {
    uint32_t count = static_cast<uint32_t>((data.size() + 511) / 512);
    root_entry(index, name11, 0x20, data.empty() ? 0 : first, static_cast<uint32_t>(data.size()));
    chain(first, count);
    std::memcpy(&bytes_[cluster_offset(first)], data.data(), data.size());
  }
  void put16(size_t at, uint32_t value) {
    bytes_[at] = static_cast<char>(value & 0xFF);
    bytes_[at + 1] = static_cast<char>((value >> 8) & 0xFF);
  }
  void put32(size_t at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
  }
  uint32_t get16(size_t at) const {
    return static_cast<uint8_t>(bytes_[at]) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at + 1])) << 8;
  }

  std::string& bytes() { return bytes_; }
  std::shared_ptr<MemoryImageSource> source() const {
    return std::make_shared<MemoryImageSource>(bytes_);
  }

 private:
  std::string bytes_;
  uint32_t root_entries_;
  uint32_t fat_sectors_;
  uint32_t clusters_ = 0;
  int bits_ = 12;
};

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_FAT_BUILDER_H_
