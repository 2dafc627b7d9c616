/*
 * Opens a FAT12 or FAT16 volume held by an ImageSource and serves directory listings and file
 * contents from it. Opening works out the layout, loads the FAT into memory and walks the
 * directory tree once, noting broken cluster chains in damage_ under the byte offset of the
 * directory entry concerned. Later lookups read the directories from the source again, follow
 * chains through the FAT in memory and refuse to enter or open an entry noted in damage_.
 * find_file fills an ImageFile with the clusters of a file, and read then works from that list.
 */
#include "platform/fat_image.h"

#include <algorithm>
#include <deque>
#include <set>

#include "platform/dos_names.h"

namespace prtupg {

namespace {

constexpr size_t kEntryBytes = 32;
constexpr size_t kBootSectorBytes = 512;
// MS-DOS numbers a directory's entries in 16 bits.
constexpr uint64_t kMostDirectoryEntries = 65536;
// Fewer clusters than these make FAT12, then FAT16; more are FAT32's.
constexpr uint32_t kFat12Clusters = 4085;
constexpr uint32_t kFat16Clusters = 65525;

// Little-endian, as FAT stores its numbers. The cast through uint8_t matters where char is signed:
// a byte of F0 would otherwise spread its sign over the upper bits. The caller makes sure that at
// + 1 lies inside the string.
uint32_t le16(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}
uint32_t le32(const std::string& bytes, size_t at) {
  return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

// Zero needs its own test, since 0 & (0 - 1) is 0 as well.
bool power_of_two(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::string cut_short(uint64_t wanted, uint64_t held) {
  return "cut short: the volume needs " + std::to_string(wanted) + " bytes, the file holds " +
         std::to_string(held);
}

// The name an entry's 11 bytes give: base and extension without their
// padding, joined by a dot, in capitals.
std::string entry_name(const std::string& raw, size_t at) {
  std::string base = raw.substr(at, 8);
  std::string extension = raw.substr(at + 8, 3);
  // 05 stands for a first byte of E5, which marks deleted entries.
  if (base[0] == '\x05') base[0] = '\xE5';
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!extension.empty() && extension.back() == ' ') extension.pop_back();
  // Without an extension no dot is added: "README" padded to eight bytes and three blanks gives
  // "README", not "README.".
  return dos_upper(extension.empty() ? base : base + "." + extension);
}

}  // namespace

std::unique_ptr<FatVolume> FatVolume::open(std::shared_ptr<ImageSource> source,
                                           std::string* error) {
  std::unique_ptr<FatVolume> volume(new FatVolume());
  volume->source_ = std::move(source);
  // The order matters: read_fat needs the cluster count and offsets from read_geometry, and survey
  // needs the loaded FAT. A damaged chain does not fail the opening; survey fails when a directory
  // cannot be read.
  if (!volume->read_geometry(error) || !volume->read_fat(error) || !volume->survey(error)) {
    return nullptr;
  }
  return volume;
}

bool FatVolume::read_geometry(std::string* error) {
  uint64_t file_size = source_->size();
  if (file_size < kBootSectorBytes) {
    *error = "cut short: " + std::to_string(file_size) + " bytes, less than a boot sector";
    return false;
  }
  std::string boot(kBootSectorBytes, '\0');
  std::string reason;
  if (!source_->read_at(0, boot.data(), boot.size(), &reason)) {
    *error = "the boot sector cannot be read: " + reason;
    return false;
  }
  const uint32_t bytes_per_sector = le16(boot, 11);
  const uint32_t sectors_per_cluster = static_cast<uint8_t>(boot[13]);
  const uint32_t reserved = le16(boot, 14);
  const uint32_t fats = static_cast<uint8_t>(boot[16]);
  const uint32_t root_entries = le16(boot, 17);
  const uint32_t fat_sectors = le16(boot, 22);
  // The 16-bit sector count is zero when the volume's size is held in the 32-bit field instead.
  const uint64_t total = le16(boot, 19) != 0 ? le16(boot, 19) : le32(boot, 32);
  const std::string not_fat = "not a FAT12 or FAT16 volume: the boot sector gives ";
  if (!power_of_two(bytes_per_sector) || bytes_per_sector < 512 || bytes_per_sector > 4096) {
    *error = not_fat + std::to_string(bytes_per_sector) + " bytes per sector";
    return false;
  }
  if (!power_of_two(sectors_per_cluster) || sectors_per_cluster > 128) {
    *error = not_fat + std::to_string(sectors_per_cluster) + " sectors per cluster";
    return false;
  }
  if (reserved == 0 || fats == 0 || total == 0) {
    *error = not_fat + (reserved == 0 ? "no reserved sector" : fats == 0 ? "no FAT" : "no sectors");
    return false;
  }
  // FAT32 sets both of these fields to zero, having no fixed root directory and a wider field for
  // its FAT size.
  if (root_entries == 0 || fat_sectors == 0) {
    *error = "a FAT32 volume, which is not read (only FAT12 and FAT16)";
    return false;
  }
  // Rounded up to whole sectors: 224 entries of 32 bytes are 7168 bytes, which fill 14 sectors of
  // 512.
  const uint64_t root_sectors =
      (static_cast<uint64_t>(root_entries) * kEntryBytes + bytes_per_sector - 1) / bytes_per_sector;
  const uint64_t fat_end = reserved + static_cast<uint64_t>(fats) * fat_sectors;
  const uint64_t data_start = fat_end + root_sectors;
  if (fat_end >= total) {
    *error = "its " + std::to_string(fats) + " FATs of " + std::to_string(fat_sectors) +
             " sectors do not fit in its " + std::to_string(total) + " sectors";
    return false;
  }
  if (data_start >= total) {
    *error = "its root directory claims " + std::to_string(root_entries) +
             " entries, more than its " + std::to_string(total) + " sectors hold";
    return false;
  }
  // Sectors left over after the last whole cluster are not counted. With 2880 sectors, data from
  // sector 33 and one sector per cluster, this gives 2847 clusters.
  const uint64_t clusters = (total - data_start) / sectors_per_cluster;
  if (clusters == 0) {
    *error = "it holds no data cluster";
    return false;
  }
  if (clusters >= kFat16Clusters) {
    *error = "a FAT32 volume of " + std::to_string(clusters) +
             " clusters, which is not read (only FAT12 and FAT16)";
    return false;
  }
  cluster_count_ = static_cast<uint32_t>(clusters);
  // The cluster count alone decides the width of a FAT entry. The limits also keep cluster numbers
  // clear of the markers: a FAT12 volume has at most 4084 clusters, so its highest number is 4085
  // (FF5), below the bad marker FF7.
  fat_bits_ = cluster_count_ < kFat12Clusters ? 12 : 16;
  end_marker_ = fat_bits_ == 12 ? 0xFF8 : 0xFFF8;
  bad_marker_ = end_marker_ - 1;
  // Clusters are numbered from 2, so the last is the count plus 1. A FAT12 entry takes one and a
  // half bytes but is read as two from its starting byte: for 2847 clusters, 2848 * 3 / 2 + 2 =
  // 4274 bytes, which nine sectors of 512 hold.
  const uint64_t last = cluster_count_ + 1;
  const uint64_t fat_needed = fat_bits_ == 12 ? last * 3 / 2 + 2 : (last + 1) * 2;
  if (fat_needed > static_cast<uint64_t>(fat_sectors) * bytes_per_sector) {
    *error = "its FAT of " + std::to_string(fat_sectors) + " sectors is too small for its " +
             std::to_string(cluster_count_) + " clusters";
    return false;
  }
  // Tested after the other fields, so that a file of another format is named as such before it is
  // called cut short. Once it passes, the FAT, the root directory and each data cluster lie inside
  // the size the source gave.
  if (total * bytes_per_sector > file_size) {
    *error = cut_short(total * bytes_per_sector, file_size) + " (" + std::to_string(total) +
             " sectors of " + std::to_string(bytes_per_sector) + " bytes)";
    return false;
  }
  cluster_bytes_ = bytes_per_sector * sectors_per_cluster;
  root_entries_ = root_entries;
  fat_offset_ = static_cast<uint64_t>(reserved) * bytes_per_sector;
  root_offset_ = fat_end * bytes_per_sector;
  data_offset_ = data_start * bytes_per_sector;
  return true;
}

bool FatVolume::read_fat(std::string* error) {
  // Entries 0 and 1 stand for no cluster but are loaded too, so that a cluster number indexes fat_
  // directly.
  const size_t entries = static_cast<size_t>(cluster_count_) + 2;
  std::string bytes(fat_bits_ == 12 ? (entries - 1) * 3 / 2 + 2 : entries * 2, '\0');
  std::string reason;
  if (!source_->read_at(fat_offset_, bytes.data(), bytes.size(), &reason)) {
    *error = "its FAT cannot be read: " + reason;
    return false;
  }
  fat_.resize(entries);
  for (size_t n = 0; n < entries; ++n) {
    if (fat_bits_ == 16) {
      fat_[n] = static_cast<uint16_t>(le16(bytes, n * 2));
    } else {
      // Two FAT12 entries share three bytes. Entry 2 starts at byte 3 and takes the low 12 bits of
      // the pair; entry 3 starts at byte 4, in the middle of the group, and takes the high 12
      // bits.
      uint32_t pair = le16(bytes, n * 3 / 2);
      fat_[n] = static_cast<uint16_t>(n % 2 == 0 ? pair & 0xFFF : pair >> 4);
    }
  }
  return true;
}

// Gives the places on the image that hold a directory, each *run bytes long. A null directory
// means the root, which is one fixed area outside the clusters; others are a chain, with a run for
// each cluster.
bool FatVolume::directory_runs(const ImageEntry* directory, std::vector<uint64_t>* offsets,
                               uint32_t* run, std::string* error) const {
  if (directory == nullptr) {
    *offsets = {root_offset_};
    *run = root_entries_ * static_cast<uint32_t>(kEntryBytes);
    return true;
  }
  // One cluster more than the largest directory may fill: with clusters of 512 bytes, 4096 + 1. A
  // chain that reaches this length is too long or loops, and the limit is also what ends the walk
  // along a loop.
  const size_t most = kMostDirectoryEntries * kEntryBytes / cluster_bytes_ + 1;
  std::vector<uint32_t> clusters = chain(*directory, most);
  if (clusters.empty() || clusters.size() >= most) {
    *error = "the directory " + directory->name + " has changed on the image";
    return false;
  }
  offsets->clear();
  for (uint32_t cluster : clusters) {
    offsets->push_back(data_offset_ + static_cast<uint64_t>(cluster - 2) * cluster_bytes_);
  }
  *run = cluster_bytes_;
  return true;
}

// Joins the runs into one string before parsing, since a directory's entries go on from one
// cluster to the next wherever those lie. *entries is replaced on success and left alone on
// failure.
bool FatVolume::read_directory(const ImageEntry* directory, std::vector<ImageEntry>* entries,
                               std::string* error) const {
  std::vector<uint64_t> offsets;
  uint32_t run = 0;
  if (!directory_runs(directory, &offsets, &run, error)) return false;
  std::string raw(offsets.size() * run, '\0');
  std::string reason;
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (!source_->read_at(offsets[i], raw.data() + i * run, run, &reason)) {
      *error = "the directory " + (directory ? directory->name : std::string("\\")) +
               " cannot be read: " + reason;
      return false;
    }
  }
  *entries = parse_entries(raw, offsets, run);
  return true;
}

std::vector<ImageEntry> FatVolume::parse_entries(const std::string& raw,
                                                 const std::vector<uint64_t>& offsets,
                                                 uint32_t run) const {
  std::vector<ImageEntry> entries;
  for (size_t at = 0; at + kEntryBytes <= raw.size(); at += kEntryBytes) {
    const uint8_t first = static_cast<uint8_t>(raw[at]);
    if (first == 0x00) break;  // the end of the directory
    const uint8_t attributes = static_cast<uint8_t>(raw[at + 11]);
    if (first == 0xE5 || (attributes & 0x3F) == 0x0F) continue;  // deleted, long name
    ImageEntry entry;
    entry.name = entry_name(raw, at);
    entry.attributes = attributes;
    entry.date_time.time = static_cast<uint16_t>(le16(raw, at + 22));
    entry.date_time.date = static_cast<uint16_t>(le16(raw, at + 24));
    entry.first_cluster = le16(raw, at + 26);
    // A directory's size field is not used; its extent comes from its cluster chain.
    entry.size = entry.is_directory() ? 0 : le32(raw, at + 28);
    // The entry's byte offset on the image, which serves as its identity in damage_ and in survey.
    // With runs of 512 bytes, an entry at 1056 in raw lies 32 bytes into the third run.
    entry.location = offsets[at / run] + at % run;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Stops at the first value that is not a data cluster, whether that is a proper end or damage, and
// at the limit. It does not tell these apart, so callers compare the length with what they need.
std::vector<uint32_t> FatVolume::chain(const ImageEntry& entry, size_t limit) const {
  std::vector<uint32_t> clusters;
  for (uint32_t cluster = entry.first_cluster; clusters.size() < limit && is_data_cluster(cluster);
       cluster = next_of(cluster)) {
    clusters.push_back(cluster);
  }
  return clusters;
}

// Walks the tree breadth first and claims each cluster for the entry whose chain reaches it first.
// A directory is queued when its own chain is sound, so its clusters belong to it alone; this is
// what ends the walk on an image whose directories point back at each other.
bool FatVolume::survey(std::string* error) {
  // Indexed by cluster number, holding the location of the entry that owns the cluster. Zero means
  // unclaimed, which no entry's location can be, as the boot sector lies there.
  std::vector<uint64_t> owner(fat_.size(), 0);
  std::deque<std::optional<ImageEntry>> directories{std::nullopt};
  std::vector<ImageEntry> entries;
  while (!directories.empty()) {
    std::optional<ImageEntry> directory = std::move(directories.front());
    directories.pop_front();
    if (!read_directory(directory ? &*directory : nullptr, &entries, error)) return false;
    for (const ImageEntry& entry : entries) {
      // "." and ".." name the clusters of the directory itself and its parent, which would look
      // cross-linked if they were followed.
      if (entry.name == "." || entry.name == ".." || (entry.attributes & kFatLabel) != 0) continue;
      std::optional<Damage> damage;
      uint64_t count = 0;
      uint32_t cluster = entry.first_cluster;
      // Cluster 0 is how an empty file says it has no chain, so it is left to the size checks
      // below.
      if (cluster != 0 && !is_data_cluster(cluster))
        damage = Damage{Damage::Kind::kLeaves, cluster};
      while (!damage && cluster != 0) {
        uint64_t& holder = owner[cluster];
        // An entry is visited once, so finding its own location here means that this chain has
        // come round to a cluster it already passed.
        if (holder == entry.location) {
          damage = Damage{Damage::Kind::kLoops, cluster};
        } else if (holder != 0) {
          damage = Damage{Damage::Kind::kCrossed, cluster, holder};
          // Both entries that share a cluster are damaged, and the earlier one was passed as sound
          // before. try_emplace keeps damage already noted for it.
          damage_.try_emplace(holder, Damage{Damage::Kind::kCrossed, cluster, entry.location});
        } else {
          holder = entry.location;
          ++count;
          uint32_t next = next_of(cluster);
          if (is_end(next)) break;
          // A zero or bad value is the FAT's mark on the current cluster itself, so that number is
          // kept. A value outside the volume is a link, so there the target is kept instead.
          if (next == 0) {
            damage = Damage{Damage::Kind::kFree, cluster};
          } else if (next == bad_marker_) {
            damage = Damage{Damage::Kind::kBad, cluster};
          } else if (!is_data_cluster(next)) {
            damage = Damage{Damage::Kind::kLeaves, next};
          }
          cluster = next;
        }
      }
      // A directory must have at least one cluster and no more than 65536 entries' worth. A file's
      // chain may be longer than its size needs, but not shorter: 1500 bytes on two clusters of
      // 512 are damaged, as those hold 1024.
      if (!damage && entry.is_directory()) {
        if (count == 0) {
          damage = Damage{Damage::Kind::kLeaves, 0};
        } else if (count * cluster_bytes_ > kMostDirectoryEntries * kEntryBytes) {
          damage = Damage{Damage::Kind::kTooLong, 0};
        }
      } else if (!damage && count * cluster_bytes_ < entry.size) {
        // For this kind the cluster field carries the length of the chain, which describe prints
        // as a count.
        damage = Damage{Damage::Kind::kShort, static_cast<uint32_t>(count)};
      }
      if (damage) {
        damage_.insert_or_assign(entry.location, *damage);
      } else if (entry.is_directory()) {
        directories.push_back(entry);
      }
    }
  }
  return true;
}

// Damage keeps just the other entry's location, so its name is read from the image when a message
// needs it. A failed read gives a general phrase, and the message about the damage is still made.
std::string FatVolume::name_at(uint64_t location) const {
  std::string raw(11, '\0');
  std::string reason;
  if (!source_->read_at(location, raw.data(), raw.size(), &reason)) return "another entry";
  return entry_name(raw, 0);
}

std::string FatVolume::describe(const ImageEntry& entry, const Damage& damage) const {
  const std::string name = entry.name;
  const std::string chain_of = "the cluster chain of " + name;
  switch (damage.kind) {
    case Damage::Kind::kLoops:
      return chain_of + " loops back to cluster " + std::to_string(damage.cluster);
    case Damage::Kind::kLeaves:
      // survey uses cluster 0 with this kind for a directory without a chain, as no link to 0 is
      // recorded as leaving the volume.
      if (damage.cluster == 0) return "the directory " + name + " has no cluster";
      return chain_of + " runs to cluster " + std::to_string(damage.cluster) +
             ", outside the volume's clusters 2 to " + std::to_string(cluster_count_ + 1);
    case Damage::Kind::kFree:
      return chain_of + " runs into cluster " + std::to_string(damage.cluster) +
             ", which the FAT marks free";
    case Damage::Kind::kBad:
      return chain_of + " runs into cluster " + std::to_string(damage.cluster) +
             ", which the FAT marks bad";
    case Damage::Kind::kShort:
      return name + " claims " + std::to_string(entry.size) + " bytes, more than its chain of " +
             std::to_string(damage.cluster) + " clusters of " + std::to_string(cluster_bytes_) +
             " bytes holds";
    case Damage::Kind::kCrossed:
      return name + " and " + name_at(damage.other) + " share cluster " +
             std::to_string(damage.cluster) + " (cross-linked)";
    case Damage::Kind::kTooLong:
      return "the directory " + name + " claims more than " +
             std::to_string(kMostDirectoryEntries) + " entries";
  }
  return name + " is damaged";
}

// Leaves out what a DOS path cannot name: the dot entries, labels and names that are not valid. Of
// entries with the same name the first one wins. Damaged entries are still listed; walk_to and
// find_file refuse them.
ImageLookup FatVolume::entries_of(const ImageEntry* directory, std::vector<ImageEntry>* entries,
                                  std::string* error) const {
  std::vector<ImageEntry> all;
  if (!read_directory(directory, &all, error)) return ImageLookup::kDamaged;
  entries->clear();
  std::set<std::string> names;
  for (ImageEntry& entry : all) {
    if (entry.name == "." || entry.name == ".." || (entry.attributes & kFatLabel) != 0 ||
        !is_valid_dos_name(entry.name) || !names.insert(entry.name).second) {
      continue;
    }
    entries->push_back(std::move(entry));
  }
  return ImageLookup::kFound;
}

// Follows the components from the root, leaving *directory empty when there are none, which stands
// for the root itself. Names are compared exactly, so the components must be in capitals as
// entry_name gives them.
ImageLookup FatVolume::walk_to(const std::vector<std::string>& components,
                               std::optional<ImageEntry>* directory, std::string* error) const {
  directory->reset();
  std::vector<ImageEntry> entries;
  for (const std::string& component : components) {
    ImageLookup found = entries_of(*directory ? &**directory : nullptr, &entries, error);
    if (found != ImageLookup::kFound) return found;
    auto entry = std::find_if(entries.begin(), entries.end(), [&](const ImageEntry& candidate) {
      return candidate.name == component && candidate.is_directory();
    });
    if (entry == entries.end()) return ImageLookup::kMissing;
    // Checked before stepping in, so that a directory with a broken chain is never read, and
    // nothing below it can be reached.
    auto damage = damage_.find(entry->location);
    if (damage != damage_.end()) {
      *error = describe(*entry, damage->second);
      return ImageLookup::kDamaged;
    }
    *directory = *entry;
  }
  return ImageLookup::kFound;
}

ImageLookup FatVolume::list(const std::vector<std::string>& components,
                            std::vector<ImageEntry>* entries, std::string* error) const {
  std::optional<ImageEntry> directory;
  ImageLookup found = walk_to(components, &directory, error);
  if (found != ImageLookup::kFound) return found;
  return entries_of(directory ? &*directory : nullptr, entries, error);
}

ImageLookup FatVolume::find_file(const std::vector<std::string>& components, ImageFile* file,
                                 std::string* error) const {
  if (components.empty()) return ImageLookup::kMissing;
  std::vector<std::string> folder(components.begin(), components.end() - 1);
  std::vector<ImageEntry> entries;
  ImageLookup found = list(folder, &entries, error);
  if (found != ImageLookup::kFound) return found;
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const ImageEntry& candidate) {
    return candidate.name == components.back() && !candidate.is_directory();
  });
  if (entry == entries.end()) return ImageLookup::kMissing;
  auto damage = damage_.find(entry->location);
  if (damage != damage_.end()) {
    *error = describe(*entry, damage->second);
    return ImageLookup::kDamaged;
  }
  // Rounded up: 1025 bytes on clusters of 512 need 3. An empty file needs none, so its list is
  // empty whatever its first cluster says.
  const size_t needed = (static_cast<size_t>(entry->size) + cluster_bytes_ - 1) / cluster_bytes_;
  file->entry = *entry;
  file->clusters = chain(*entry, needed);
  // survey found the chain long enough at opening, but the entry has just been read again and may
  // now give another size or first cluster.
  if (file->clusters.size() < needed) {
    *error = "the cluster chain of " + entry->name + " has changed on the image";
    return ImageLookup::kDamaged;
  }
  return ImageLookup::kFound;
}

// Copies piece by piece, as neighbouring clusters of a file may lie apart on the image. With
// clusters of 1024 bytes, 1000 bytes from offset 1500 take 548 from the second cluster and 452
// from the third. The bound is the chain, not the file's size, so the caller keeps to entry.size.
// On failure, earlier pieces may already be in data.
bool FatVolume::read(const ImageFile& file, uint64_t offset, char* data, size_t size,
                     std::string* error) const {
  while (size > 0) {
    const uint64_t index = offset / cluster_bytes_;
    const uint64_t within = offset % cluster_bytes_;
    if (index >= file.clusters.size()) {
      *error = "a read beyond the chain of " + file.entry.name;
      return false;
    }
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size, cluster_bytes_ - within));
    const uint64_t at =
        data_offset_ + static_cast<uint64_t>(file.clusters[index] - 2) * cluster_bytes_ + within;
    if (!source_->read_at(at, data, count, error)) return false;
    data += count;
    offset += count;
    size -= count;
  }
  return true;
}

}  // namespace prtupg
