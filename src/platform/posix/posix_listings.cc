#include "platform/posix/posix_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/posix/posix_io.h"

namespace prtupg {

namespace {

char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Compares the names in capitals, byte by byte: negative, 0 or positive.
// The names of a folder mostly share long runs of the same bytes, which are
// passed over eight at a time.
int compare_capitals(std::string_view a, std::string_view b) {
  size_t common = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) {
      // The bytes before the first that differs are the same: the byte
      // loop starts there (the lowest byte is the first of a name here).
      if constexpr (std::endian::native == std::endian::little) {
        i += static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
      }
      break;
    }
  }
  for (; i < common; ++i) {
    if (a[i] == b[i]) continue;
    auto x = static_cast<unsigned char>(capital(a[i]));
    auto y = static_cast<unsigned char>(capital(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

HostKind kind_of(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return HostKind::kRegular;
  if (S_ISDIR(info.st_mode)) return HostKind::kFolder;
  if (S_ISLNK(info.st_mode)) return HostKind::kLink;
  return HostKind::kOther;
}

// The kind of the entry, looked up on the disk.
HostKind lookup_kind(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? kind_of(info) : HostKind::kNone;
}

HostKind kind_of(unsigned char type, const std::string& folder, const char* name) {
  switch (type) {
    case DT_REG:
      return HostKind::kRegular;
    case DT_DIR:
      return HostKind::kFolder;
    case DT_LNK:
      return HostKind::kLink;
    case DT_UNKNOWN:
      // A file system that does not tell the kind in its listing.
      return lookup_kind(folder, name);
    default:
      return HostKind::kOther;
  }
}

}  // namespace

bool HostListings::ByCapitals::operator()(const std::string& a, const std::string& b) const {
  int order = compare_capitals(a, b);
  return order != 0 ? order < 0 : a < b;
}

bool HostListings::ByCapitals::operator()(const std::string& a, Capitals b) const {
  return compare_capitals(a, b.name) < 0;
}

bool HostListings::ByCapitals::operator()(Capitals a, const std::string& b) const {
  return compare_capitals(a.name, b) < 0;
}

// The name in capitals: the key of its spellings.
std::string capitals_of(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = capital(c);
  return key;
}

void HostListings::Listing::index(std::string_view name) {
  std::string key = capitals_of(name);
  auto first = entries.lower_bound(ByCapitals::Capitals{name});
  if (first != entries.end() && compare_capitals(first->first, name) == 0) {
    first_spelling[key] = first;
  } else {
    first_spelling.erase(key);
  }
}

HostListings::Listing& HostListings::listing(const std::string& folder) {
  if (last_folder_ != nullptr && *last_folder_ == folder) return *last_listing_;
  auto it = folders_.find(folder);
  if (it == folders_.end()) it = folders_.try_emplace(folder, read_listing(folder)).first;
  // Elements of the map stay where they are as it grows.
  last_folder_ = &it->first;
  last_listing_ = &it->second;
  return it->second;
}

HostListings::Listing HostListings::read_listing(const std::string& folder) {
  Listing names;
  int fd = open_for_reading(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* directory = fd < 0 ? nullptr : fdopendir(fd);
  if (directory == nullptr && fd >= 0) close(fd);
  if (directory != nullptr) {
    names.readable = true;
    while (dirent* entry = readdir(directory)) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      HostKind kind = kind_of(entry->d_type, folder, entry->d_name);
      if (kind != HostKind::kNone) names.entries.emplace(std::string(name), kind);
    }
    closedir(directory);
  }
  // Each name's first spelling: the first of its run in the map's order.
  for (auto entry = names.entries.begin(); entry != names.entries.end(); ++entry) {
    names.first_spelling.try_emplace(capitals_of(entry->first), entry);
  }
  return names;
}

HostListings::Listing* HostListings::readable_listing(const std::string& folder) {
  if (last_folder_ != nullptr && *last_folder_ == folder) {
    return last_listing_->readable ? last_listing_ : nullptr;
  }
  auto it = folders_.find(folder);
  if (it == folders_.end()) return nullptr;
  last_folder_ = &it->first;
  last_listing_ = &it->second;
  return it->second.readable ? &it->second : nullptr;
}

std::vector<std::string> HostListings::spellings(const std::string& folder,
                                                 std::string_view dos_name) {
  std::vector<std::string> names;
  Listing& listed = listing(folder);
  if (!listed.readable) {
    if (lookup_kind(folder, dos_name) != HostKind::kNone) names.emplace_back(dos_name);
    return names;
  }
  auto [first, last] = listed.entries.equal_range(ByCapitals::Capitals{dos_name});
  for (auto it = first; it != last; ++it) names.push_back(it->first);
  return names;
}

std::optional<std::string> HostListings::find(const std::string& folder,
                                              std::string_view dos_name) {
  Listing* listed = readable_listing(folder);
  if (listed == nullptr) {
    // The spelling in capitals sorts before every other, so only a missing
    // one needs the listing.
    if (lookup_kind(folder, dos_name) != HostKind::kNone) return std::string(dos_name);
    listed = &listing(folder);
    if (!listed->readable) return std::nullopt;
  }
  auto first = listed->first_spelling.find(capitals_of(dos_name));
  if (first == listed->first_spelling.end()) return std::nullopt;
  return first->second->first;
}

HostKind HostListings::kind(const std::string& folder, std::string_view name) {
  Listing* listed = readable_listing(folder);
  if (listed == nullptr) return lookup_kind(folder, name);
  auto first = listed->first_spelling.find(capitals_of(name));
  if (first == listed->first_spelling.end()) return HostKind::kNone;
  // The spellings of the name stand together from its first one.
  for (auto it = first->second; it != listed->entries.end(); ++it) {
    if (it->first == name) return it->second;
    if (compare_capitals(it->first, name) != 0) break;
  }
  return HostKind::kNone;
}

void HostListings::added(const std::string& folder, const std::string& name, HostKind kind) {
  changed(folder, name);
  if (Listing* listed = readable_listing(folder)) {
    listed->entries[name] = kind;
    listed->index(name);
  }
}

void HostListings::removed(const std::string& folder, const std::string& name) {
  changed(folder, name);
  if (Listing* listed = readable_listing(folder)) {
    // The index may point at the entry: it is mended once the entry goes.
    if (listed->entries.erase(name) != 0) listed->index(name);
  }
}

void HostListings::opened(const std::string& path, const FileStatus& status) {
  // The files a conversion opens between its driver and its replacement
  // are few; a run that opens many without changing them keeps a few.
  constexpr size_t kMostKept = 64;
  if (opened_.size() >= kMostKept) opened_.clear();
  opened_[path] = status;
}

std::optional<HostListings::FileStatus> HostListings::status_of(const std::string& path) const {
  auto found = opened_.find(path);
  if (found == opened_.end()) return std::nullopt;
  return found->second;
}

void HostListings::changed(const std::string& folder, const std::string& name) {
  if (opened_.empty()) return;
  // The path made in storage kept from the last change.
  changed_path_.assign(folder);
  if (changed_path_.empty() || changed_path_.back() != '/') changed_path_ += '/';
  changed_path_ += name;
  opened_.erase(changed_path_);
}

}  // namespace prtupg
