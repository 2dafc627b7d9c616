/*
 * Turns one fuzz input into a fake DOS machine and plays the extractor that runs on it.
 * parse_world cuts the text into parts, and take_part sorts each into a WorldInput. load_world
 * then puts the files on the fake drives and sets the key-wait hook, the child process and the
 * keys. Archives cross from loading to extraction only as bytes: archive_bytes writes what
 * read_archive takes apart later, so a change to one format needs the same change in the other.
 * drive_files gives a snapshot for comparing states.
 */
#include "fuzz_world.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/dos_names.h"

namespace prtupg {

namespace {

// The first bytes of an archive file made by archive_bytes.
constexpr std::string_view kArchiveMark =
    "\x1A"
    "FAKEARC ";

// The words are views into the line, so they last only as long as the text behind it. A run of
// blanks counts as one separator and gives no empty word.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

// Text that does not start with a hexadecimal number gives 0, and a longer number keeps its low 16
// bits: "12345" becomes 0x2345.
uint16_t hex_word(std::string_view text) {
  return static_cast<uint16_t>(std::strtoul(std::string(text).c_str(), nullptr, 16));
}

// Text of any other form gives nullopt, which also covers the "-" that outcome_text writes for an
// unset outcome.
std::optional<ChildOutcome> outcome_of(std::string_view text) {
  if (text == "N") return ChildOutcome{ChildOutcome::Kind::kNotStarted, 0};
  if (text == "D") return ChildOutcome{ChildOutcome::Kind::kNullDeviceFailed, 0};
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos ||
      text.size() > 3) {
    return std::nullopt;
  }
  // At most three digits get here, so atoi cannot overflow. The mask keeps the status in one byte:
  // "300" becomes 44.
  return ChildOutcome{ChildOutcome::Kind::kExited, std::atoi(std::string(text).c_str()) & 0xFF};
}

// Takes one part: its header's words and its contents.
void take_part(WorldInput& world, const std::vector<std::string_view>& words,
               std::string_view contents) {
  if (words.empty()) return;
  std::string_view kind = words[0];
  // The caller must have checked that words[name_at] exists. The stamp and the R count by
  // position, so in "@C NAME R" the R is read as a stamp of 0 and the file stays writable.
  auto file = [&](size_t name_at) {
    WorldFile f;
    f.name = std::string(words[name_at]);
    f.data = std::string(contents);
    if (words.size() > name_at + 1) f.date_time.time = hex_word(words[name_at + 1]);
    f.read_only = words.size() > name_at + 2 && words[name_at + 2] == "R";
    return f;
  };
  if (kind == "@C" && words.size() >= 2) {
    world.driver_directory.push_back(file(1));
  } else if (kind == "@A" && words.size() >= 2) {
    world.diskette.push_back(file(1));
  } else if (kind == "@X" && words.size() >= 3) {
    world.archives[dos_upper(words[1])].members.push_back(file(2));
  } else if (kind == "@E" && words.size() >= 3) {
    world.archives[dos_upper(words[1])].outcome = outcome_of(words[2]);
  } else if (kind == "@I" && words.size() >= 2) {
    // Three characters keep the number within 999. Zero, a negative number or plain text is raised
    // to 1, because a wait of 0 would mean that the archive is in the drive from the start.
    int wait = words.size() >= 3 ? std::atoi(std::string(words[2].substr(0, 3)).c_str()) : 1;
    world.archives[dos_upper(words[1])].inserted_at_wait = std::max(wait, 1);
  } else if (kind == "@K") {
    world.keys += contents;
  }
}

// What an archive file made by archive_bytes holds; nullopt for bytes of
// another form.
struct ArchiveContents {
  std::optional<ChildOutcome> outcome;
  std::vector<WorldFile> members;
};

// Bad bytes after the outcome line do not reject the archive: the members read up to that point
// are kept.
std::optional<ArchiveContents> read_archive(std::string_view bytes) {
  if (!bytes.starts_with(kArchiveMark)) return std::nullopt;
  bytes.remove_prefix(kArchiveMark.size());
  ArchiveContents contents;
  size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  contents.outcome = outcome_of(bytes.substr(0, end));
  bytes.remove_prefix(end + 1);
  // Each member: NAME NUL TIME(hex) SPACE SIZE LF DATA.
  while (!bytes.empty()) {
    size_t nul = bytes.find('\0');
    // When there is no NUL, this search starts at npos and finds nothing, so testing both results
    // afterwards is enough.
    size_t line_end = bytes.find('\n', nul);
    if (nul == std::string_view::npos || line_end == std::string_view::npos) break;
    std::vector<std::string_view> words = words_of(bytes.substr(nul + 1, line_end - nul - 1));
    if (words.size() != 2) break;
    size_t size = std::strtoul(std::string(words[1]).c_str(), nullptr, 10);
    // The stated size is checked against the bytes left, so a damaged header cannot claim data
    // that is not there.
    if (size > bytes.size() - line_end - 1) break;
    WorldFile member;
    member.name = std::string(bytes.substr(0, nul));
    member.date_time.time = hex_word(words[0]);
    member.data = std::string(bytes.substr(line_end + 1, size));
    contents.members.push_back(std::move(member));
    bytes.remove_prefix(line_end + 1 + size);
  }
  return contents;
}

std::string outcome_text(const std::optional<ChildOutcome>& outcome) {
  if (!outcome) return "-";
  switch (outcome->kind) {
    case ChildOutcome::Kind::kNotStarted:
      return "N";
    case ChildOutcome::Kind::kNullDeviceFailed:
      return "D";
    case ChildOutcome::Kind::kExited:
      break;
  }
  return std::to_string(outcome->status);
}

// The extractor, "pkxarc.exe -r ARCHIVE *.*", as the world plays it: it
// reads the archive (a file, or the private copy the preview gives it) and
// puts its members into the current directory. Exit status 7 (the disk
// ran full) comes after the first half of the members.
ChildOutcome play_extractor(FakePlatform& platform, const std::vector<ChildArgument>& argv) {
  const ChildOutcome failed{ChildOutcome::Kind::kExited, 1};
  if (argv.size() != 4) return failed;
  std::optional<std::string> bytes;
  if (argv[2].is_dos_path) {
    bytes = platform.file(argv[2].text);
  } else if (auto copy = platform.private_copies.find(argv[2].text);
             copy != platform.private_copies.end()) {
    bytes = copy->second;
  }
  std::optional<ArchiveContents> archive = bytes ? read_archive(*bytes) : std::nullopt;
  if (!archive) return failed;
  // These outcomes mean that the extractor never ran, so they return before any member is written.
  if (archive->outcome && archive->outcome->kind != ChildOutcome::Kind::kExited) {
    return *archive->outcome;
  }
  size_t count = archive->members.size();
  // The half is rounded down: of five members, two are written.
  if (archive->outcome && archive->outcome->status == 7) count /= 2;
  bool refused = false;
  for (size_t i = 0; i < count; ++i) {
    const WorldFile& member = archive->members[i];
    // A refused name skips only that member; the later ones are still unpacked.
    if (!is_valid_dos_name(member.name)) {
      refused = true;
      continue;
    }
    platform.put_file(member.name, member.data, member.date_time);
  }
  // A given outcome wins over refused names; only without one do they turn the status into 1.
  if (archive->outcome) return *archive->outcome;
  return {ChildOutcome::Kind::kExited, refused ? 1 : 0};
}

}  // namespace

WorldInput parse_world(std::string_view input) {
  constexpr size_t npos = std::string_view::npos;
  WorldInput world;
  // A header line starts the input or follows an LF.
  size_t header = input.starts_with('@') ? 0 : input.find("\n@");
  // The search stops at the LF ahead of the '@', so this steps onto the '@' itself.
  if (header != npos && !input.starts_with('@')) ++header;
  while (header != npos) {
    size_t line_end = input.find('\n', header);
    std::string_view line = input.substr(header, line_end == npos ? npos : line_end - header);
    if (line.ends_with('\r')) line.remove_suffix(1);
    size_t contents = line_end == npos ? input.size() : line_end + 1;
    // The search starts at the header's own LF, so that a header directly after this one is found
    // and this part is empty. The LF ahead of the next header belongs to the contents: "@K", LF,
    // "ab", LF, "@A X" gives the three keys "ab" and LF.
    size_t next = line_end == npos ? npos : input.find("\n@", line_end);
    size_t contents_end = next == npos ? input.size() : next + 1;
    take_part(world, words_of(line), input.substr(contents, contents_end - contents));
    header = next == npos ? npos : next + 1;
  }
  return world;
}

std::string archive_bytes(const WorldArchive& archive) {
  std::string bytes = std::string(kArchiveMark) + outcome_text(archive.outcome) + "\n";
  for (const WorldFile& member : archive.members) {
    char time[8];
    std::snprintf(time, sizeof time, "%04X", member.date_time.time);
    // A NUL ends the name in the archive's bytes, so the name is cut at its first one. The data
    // may hold any bytes, since its size goes ahead of it.
    bytes += member.name.substr(0, member.name.find('\0'));
    bytes += '\0';
    bytes += std::string(time) + " " + std::to_string(member.data.size()) + "\n" + member.data;
  }
  return bytes;
}

void load_world(TestWorld& world, const WorldInput& input) {
  FakePlatform& platform = world.platform;
  for (const WorldFile& file : input.driver_directory) {
    std::string path = "C:\\QUILLDIR\\" + file.name;
    platform.put_file(path, file.data, file.date_time);
    if (FakeFile* entry = platform.file_entry(path)) entry->read_only = file.read_only;
  }
  // The diskettes inserted while the program waits for a key: the files
  // of their archives' names appear then.
  struct Insertion {
    int wait;
    WorldFile file;
  };
  // The hook below runs after this function has returned, so it shares ownership of the list,
  // which holds copies of the files.
  auto insertions = std::make_shared<std::vector<Insertion>>();
  auto inserted_at = [&input](const std::string& name) {
    auto archive = input.archives.find(dos_upper(name));
    return archive == input.archives.end() ? 0 : archive->second.inserted_at_wait;
  };
  for (const WorldFile& file : input.diskette) {
    if (int wait = inserted_at(file.name); wait > 0) {
      insertions->push_back({wait, file});
    } else {
      platform.put_file("A:\\" + file.name, file.data, file.date_time);
    }
  }
  for (const auto& [name, archive] : input.archives) {
    if (archive.members.empty() && !archive.outcome) continue;
    WorldFile file{name, archive_bytes(archive), {}, false};
    if (archive.inserted_at_wait > 0) {
      insertions->push_back({archive.inserted_at_wait, std::move(file)});
    } else {
      platform.put_file("A:\\" + name, file.data);
    }
  }
  if (!insertions->empty()) {
    // The count lives in the hook and is raised before the comparison, so the first wait is number
    // 1.
    platform.on_key_wait = [insertions, waits = 0](FakePlatform& p) mutable {
      ++waits;
      for (const Insertion& insertion : *insertions) {
        if (insertion.wait == waits) {
          p.put_file("A:\\" + insertion.file.name, insertion.file.data, insertion.file.date_time);
        }
      }
    };
  }
  platform.child = play_extractor;
  platform.type(input.keys);
  platform.change_directory("C:\\");
}

std::map<std::string, std::string> drive_files(FakePlatform& platform, char drive) {
  std::map<std::string, std::string> files;
  const std::string root = std::string(1, drive) + ":\\";
  for (const auto& [key, file] : platform.files()) {
    if (!key.starts_with(root)) continue;
    // The read-only flag is part of the value too, so a change of it alone shows up: a writable
    // file "ab" with time 5 and date 0 gives "ab|5|0|W".
    files[key] = file->data + "|" + std::to_string(file->date_time.time) + "|" +
                 std::to_string(file->date_time.date) + (file->read_only ? "|R" : "|W");
  }
  return files;
}

}  // namespace prtupg
