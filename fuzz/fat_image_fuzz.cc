// Reads the input as a disk image: the volume, every directory it lists
// (to a bounded depth) and every file whole, as the drives of images read
// them. A damaged image may fail any step with a reason; what is read must
// keep to the reader's promises: names in capitals of valid 8.3 form, no
// directory of a file, reads that stop at the file's size.
//
// The input is the image with its trailing zero bytes cut off, so that the
// seeds (images made by mkfs.fat and mcopy) stay small: it is padded with
// zeros to the size its boot sector gives, up to 4 MiB. An input that is
// larger than that size, or gives a larger one, is read as it is (and so
// is cut short).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "platform/dos_names.h"
#include "platform/fat_image.h"
#include "support/fat_builder.h"

namespace {

using namespace prtupg;

constexpr uint64_t kMostPadded = 4u << 20;
constexpr int kMostDepth = 8;
constexpr size_t kChunk = 4096;

uint32_t little(const std::string& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

// The image the input stands for (see the top of the file).
std::string image_of(std::string bytes) {
  if (bytes.size() < 36) return bytes;
  uint64_t sectors = little(bytes, 19, 2);
  if (sectors == 0) sectors = little(bytes, 32, 4);
  const uint64_t size = sectors * little(bytes, 11, 2);
  if (size > bytes.size() && size <= kMostPadded) bytes.resize(static_cast<size_t>(size), '\0');
  return bytes;
}

void read_whole(const FatVolume& volume, const std::vector<std::string>& path) {
  ImageFile file;
  std::string error;
  ImageLookup found = volume.find_file(path, &file, &error);
  require(found != ImageLookup::kMissing);  // it was listed
  if (found == ImageLookup::kDamaged) {
    require(!error.empty());
    return;
  }
  require(!file.entry.is_directory());
  std::vector<char> buffer(kChunk);
  for (uint64_t at = 0; at < file.entry.size; at += kChunk) {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(kChunk, file.entry.size - at));
    if (!volume.read(file, at, buffer.data(), count, &error)) {
      require(!error.empty());
      return;
    }
  }
}

void walk(const FatVolume& volume, std::vector<std::string>& path, int depth) {
  std::vector<ImageEntry> entries;
  std::string error;
  ImageLookup found = volume.list(path, &entries, &error);
  if (found != ImageLookup::kFound) {
    require(found == ImageLookup::kMissing || !error.empty());
    return;
  }
  for (const ImageEntry& entry : entries) {
    require(is_valid_dos_name(entry.name));
    for (char c : entry.name) require(c < 'a' || c > 'z');
    path.push_back(entry.name);
    if (!entry.is_directory()) {
      read_whole(volume, path);
    } else if (depth < kMostDepth) {
      walk(volume, path, depth + 1);
    }
    path.pop_back();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::unique_ptr<FatVolume> volume =
      FatVolume::open(std::make_shared<MemoryImageSource>(
                          image_of(std::string(reinterpret_cast<const char*>(data), size))),
                      &error);
  if (!volume) {
    require(!error.empty());
    return 0;
  }
  require(volume->fat_bits() == 12 || volume->fat_bits() == 16);
  std::vector<std::string> path;
  walk(*volume, path, 0);
  return 0;
}
