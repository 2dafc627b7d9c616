// A FAT12 or FAT16 volume in a disk image, read and never written: a
// diskette image (160 KB to 2.88 MB) or a superfloppy without a partition
// table. The image's bytes come through ImageSource, so the same reader
// serves every host.
//
// Opening the volume checks the boot sector's geometry against the file
// and walks every directory and every cluster chain once, so that a chain
// that loops, leaves the volume, crosses another or is too short for its
// file is known before any of its bytes are read. Memory is bounded by the
// volume's cluster count, never by what its entries claim.
#ifndef PRTUPG_PLATFORM_FAT_IMAGE_H_
#define PRTUPG_PLATFORM_FAT_IMAGE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace prtupg {

// The bytes of an image file, as the host reads them.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  // The size of the file in bytes.
  virtual uint64_t size() const = 0;
  // Reads exactly `size` bytes at `offset`; false, with the host's words
  // in *reason, when they cannot all be read.
  virtual bool read_at(uint64_t offset, char* data, size_t size, std::string* reason) = 0;
};

// The attribute bits of a directory entry.
inline constexpr uint8_t kFatHidden = 0x02;
inline constexpr uint8_t kFatSystem = 0x04;
inline constexpr uint8_t kFatLabel = 0x08;
inline constexpr uint8_t kFatDirectory = 0x10;

// One entry of a directory on the image: a file or a subdirectory.
struct ImageEntry {
  std::string name;  // "PRTUPG.001": the 8.3 name in capitals
  uint8_t attributes = 0;
  uint32_t size = 0;           // in bytes; 0 for a directory
  DosDateTime date_time;       // the last write, as the entry holds it
  uint32_t first_cluster = 0;  // 0 for an empty file
  uint64_t location = 0;       // the entry's offset in the image, which identifies it

  bool is_directory() const { return (attributes & kFatDirectory) != 0; }
  // A file that a directory search for normal files returns.
  bool is_normal_file() const {
    return (attributes & (kFatDirectory | kFatHidden | kFatSystem)) == 0;
  }
};

// A file ready to be read: its entry and the clusters its size needs.
struct ImageFile {
  ImageEntry entry;
  std::vector<uint32_t> clusters;
};

// What a lookup found. For kDamaged, `error` says what is wrong.
enum class ImageLookup { kFound, kMissing, kDamaged };

class FatVolume {
 public:
  // Reads the volume of the image. Null, with what is wrong in *error
  // ("cut short: ..."), when it is no FAT12 or FAT16 volume that fits the
  // file or its FAT cannot be read.
  static std::unique_ptr<FatVolume> open(std::shared_ptr<ImageSource> source, std::string* error);

  // The entries of the directory at the absolute path (components in
  // capitals; none for the root), in the order they stand: files and
  // directories with valid 8.3 names, the first of each name; long-name
  // entries, deleted entries, the volume label, "." and ".." passed over.
  ImageLookup list(const std::vector<std::string>& components, std::vector<ImageEntry>* entries,
                   std::string* error) const;
  // The file (not a directory) at the path, with its clusters.
  ImageLookup find_file(const std::vector<std::string>& components, ImageFile* file,
                        std::string* error) const;
  // Reads `size` bytes of the file from `offset` (within its size); false
  // with the host's words in *error.
  bool read(const ImageFile& file, uint64_t offset, char* data, size_t size,
            std::string* error) const;

  int fat_bits() const { return fat_bits_; }
  uint32_t cluster_count() const { return cluster_count_; }
  uint32_t cluster_bytes() const { return cluster_bytes_; }

 private:
  // What is wrong with an entry's chain, found when the volume was opened.
  struct Damage {
    enum class Kind { kLoops, kLeaves, kFree, kBad, kShort, kCrossed, kTooLong };
    Kind kind = Kind::kLoops;
    uint32_t cluster = 0;  // where it shows
    uint64_t other = 0;    // kCrossed: the location of the other entry
  };

  FatVolume() = default;
  bool read_geometry(std::string* error);
  bool read_fat(std::string* error);
  // Walks every directory from the root, recording each chain's owner and
  // each entry's damage.
  bool survey(std::string* error);

  // The FAT's entry for the cluster.
  uint32_t next_of(uint32_t cluster) const { return fat_[cluster]; }
  bool is_data_cluster(uint32_t value) const { return value >= 2 && value < cluster_count_ + 2; }
  bool is_end(uint32_t value) const { return value >= end_marker_; }
  // Reads every entry of a directory that is still in use: the root
  // region (no entry) or the chain of a subdirectory's entry.
  bool read_directory(const ImageEntry* directory, std::vector<ImageEntry>* entries,
                      std::string* error) const;
  // The entries in use in a directory's bytes, which stand in the image in
  // runs of `run` bytes at the offsets.
  std::vector<ImageEntry> parse_entries(const std::string& raw,
                                        const std::vector<uint64_t>& offsets, uint32_t run) const;
  // The entries a listing gives of a directory (see list()).
  ImageLookup entries_of(const ImageEntry* directory, std::vector<ImageEntry>* entries,
                         std::string* error) const;
  // The offsets in the image of a directory's runs of bytes.
  bool directory_runs(const ImageEntry* directory, std::vector<uint64_t>* offsets, uint32_t* run,
                      std::string* error) const;
  // The clusters of an entry's chain, up to `limit` of them.
  std::vector<uint32_t> chain(const ImageEntry& entry, size_t limit) const;
  // The text for an entry's damage.
  std::string describe(const ImageEntry& entry, const Damage& damage) const;
  // The name of the entry at the location, for a message.
  std::string name_at(uint64_t location) const;
  // Descends from the root to the directory of the components; no entry
  // for the root.
  ImageLookup walk_to(const std::vector<std::string>& components,
                      std::optional<ImageEntry>* directory, std::string* error) const;

  std::shared_ptr<ImageSource> source_;
  uint32_t cluster_bytes_ = 0;
  uint32_t cluster_count_ = 0;
  uint32_t root_entries_ = 0;
  uint64_t fat_offset_ = 0;
  uint64_t root_offset_ = 0;
  uint64_t data_offset_ = 0;
  int fat_bits_ = 12;
  uint32_t end_marker_ = 0xFF8;  // this value and above end a chain
  uint32_t bad_marker_ = 0xFF7;
  std::vector<uint16_t> fat_;  // an entry for each cluster number, 0 and 1 included
  std::unordered_map<uint64_t, Damage> damage_;  // by entry location
};

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_FAT_IMAGE_H_
