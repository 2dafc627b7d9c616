// Fuzz target: the walk over an archive file that unpacking, listing and
// testing share, the listing (-l) and the test (-t) on it, and the handling
// of member names and patterns. The input is the archive, read from a
// memory file so that nothing touches the disk; what the commands print is
// taken from standard output. The patterns are "*.*" and, for each of the
// first members, its name, its name in capitals and "*." with its
// extension. It checks that:
// - the walk visits exactly the members (comments and the end marker
//   left out) that a reader of the same bytes finds before the end marker
//   or the first damaged header and whose names match a pattern, in order,
//   and ends complete at the end marker, damaged at a damaged header, or
//   stopped when the visitor stops it;
// - the listing prints its two heading lines, one row per member visited,
//   a line for damage, and the count and sums of the members visited, and
//   exits 0 exactly when the walk is complete;
// - the test prints one line per member visited, named as the listing
//   names it, and the count of members tested, and exits 0 only when the
//   walk is complete and every member visited decodes with its size and
//   CRC, saying then that there were no errors, and never beside a failure;
// - both print nothing but printable ASCII and line ends;
// - a name that may be written holds no path, its capitals may be written
//   too and name the same file, and it matches itself as a pattern; a name
//   with '/', '\' or ':' holds a path; printable() keeps the length.
//
// libFuzzer dictionary: pkxarc/fuzz/arc.dict
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "arc_reader.h"
#include "archive_walk.h"
#include "cli.h"
#include "extract.h"
#include "inspect.h"
#include "member_name.h"
#include "platform/dos_names.h"

namespace {

using pkxarc::Status;

// A broken promise names its line, for the report of a failing input.
void require(bool condition, int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "broken promise at line %d\n", line);
  std::abort();
}

// A file in memory, named by its descriptor's path.
class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC)) {
    require(fd_ >= 0);
  }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  int fd() const { return fd_; }

  void set(std::span<const std::uint8_t> bytes) {
    require(ftruncate(fd_, 0) == 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n =
          pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      require(n > 0);
      done += static_cast<std::size_t>(n);
    }
  }

  std::string contents() const {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(fd_, buffer, sizeof buffer, at)) > 0; at += n) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  int fd_;
};

// Runs the command with standard output going to a memory file; returns
// its exit status and what it printed.
template <class F>
int printed_by(F&& command, std::string& output) {
  static MemoryFile out("stdout");
  require(std::fflush(stdout) == 0);
  const int saved = dup(STDOUT_FILENO);
  require(saved >= 0);
  out.set({});
  require(lseek(out.fd(), 0, SEEK_SET) == 0);
  require(dup2(out.fd(), STDOUT_FILENO) == STDOUT_FILENO);
  const int status = command();
  require(std::fflush(stdout) == 0);
  require(dup2(saved, STDOUT_FILENO) == STDOUT_FILENO);
  close(saved);
  output = out.contents();
  return status;
}

std::vector<std::string> lines_of(const std::string& text) {
  require(text.empty() || text.back() == '\n');
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

bool printable_only(const std::string& text) {
  for (const char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

void check_name(const std::string& name) {
  const std::string shown = pkxarc::printable(name);
  require(shown.size() == name.size() && printable_only(shown));
  const bool has_path = name.find_first_of("/\\:") != std::string::npos;
  const pkxarc::NameCheck check = pkxarc::check_member_name(name);
  require((check == pkxarc::NameCheck::has_path) == has_path);
  require(prtupg::matches_dos_pattern("*.*", name));
  if (check != pkxarc::NameCheck::ok) return;
  const std::string target = prtupg::dos_upper(name);
  require(pkxarc::check_member_name(target) == pkxarc::NameCheck::ok);
  require(prtupg::dos_names_equal(target, name) && name.size() <= 12);
  require(prtupg::matches_dos_pattern(name, name) && prtupg::matches_dos_pattern(target, name));
}

// What a reader of the bytes finds: the entries before the end marker or
// the first damaged header, and whether the end marker came.
struct Walk {
  std::vector<pkxarc::ArchiveEntry> entries;
  bool complete = false;
};

Walk read_all(std::span<const std::uint8_t> bytes) {
  Walk walk;
  pkxarc::ArchiveReader reader(bytes);
  for (;;) {
    pkxarc::ArchiveEntry entry;
    if (reader.next(entry) != Status::ok) return walk;
    if (pkxarc::classify_method(entry.header.method) == pkxarc::MethodKind::end) {
      walk.complete = true;
      return walk;
    }
    walk.entries.push_back(entry);
  }
}

bool matches_any(const pkxarc::Options& options, const std::string& name) {
  for (const std::string& pattern : options.patterns) {
    if (prtupg::matches_dos_pattern(pattern, name)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile archive("archive");
  const std::span<const std::uint8_t> input(data, size);
  archive.set(input);
  const Walk walk = read_all(input);

  pkxarc::Options options;
  options.archive = archive.path();
  options.patterns = {"*.*"};
  for (std::size_t i = 0; i < walk.entries.size() && i < 3; ++i) {
    const std::string& name = walk.entries[i].header.name;
    options.patterns.push_back(name);
    options.patterns.push_back(prtupg::dos_upper(name));
    const std::size_t dot = name.rfind('.');
    options.patterns.push_back("*." + (dot == std::string::npos ? "" : name.substr(dot + 1)));
  }
  // Only "*.*" matches every name; the walks with all the patterns and
  // with the names alone visit the members whose names match.
  std::vector<const pkxarc::ArchiveEntry*> expected;
  for (const pkxarc::ArchiveEntry& entry : walk.entries) {
    check_name(entry.header.name);
    if (pkxarc::classify_method(entry.header.method) != pkxarc::MethodKind::information) {
      expected.push_back(&entry);
    }
  }
  const pkxarc::WalkResult whole =
      walk.complete ? pkxarc::WalkResult::complete : pkxarc::WalkResult::damaged;

  // The walk itself, stopped by its visitor after a number of members the
  // input chooses (0: never).
  const std::size_t stop_after = size % 4;
  for (const bool names_only : {false, true}) {
    pkxarc::Options walked = options;
    if (names_only) walked.patterns.erase(walked.patterns.begin());
    std::vector<const pkxarc::ArchiveEntry*> wanted;
    for (const pkxarc::ArchiveEntry* entry : expected) {
      if (matches_any(walked, entry->header.name)) wanted.push_back(entry);
    }
    std::size_t visited = 0;
    std::string output;
    const pkxarc::WalkResult result = [&] {
      pkxarc::WalkResult r = pkxarc::WalkResult::complete;
      printed_by(
          [&] {
            r = pkxarc::walk_archive(walked, [&](const pkxarc::ArchiveEntry& entry) {
              require(visited < wanted.size());
              const pkxarc::ArchiveEntry& want = *wanted[visited];
              require(entry.header.name == want.header.name &&
                      entry.header.method == want.header.method &&
                      std::equal(entry.data.begin(), entry.data.end(), want.data.begin(),
                                 want.data.end()));
              ++visited;
              return visited == stop_after ? pkxarc::Visit::stop : pkxarc::Visit::go_on;
            });
            return 0;
          },
          output);
      return r;
    }();
    require(printable_only(output));
    if (stop_after != 0 && wanted.size() >= stop_after) {
      require(result == pkxarc::WalkResult::stopped && visited == stop_after);
    } else {
      require(result == whole && visited == wanted.size());
    }
  }

  // The listing.
  std::string listed;
  const int list_status = printed_by([&] { return pkxarc::list_archive(options); }, listed);
  require(printable_only(listed));
  std::vector<std::string> rows = lines_of(listed);
  const std::size_t damage_lines = walk.complete ? 0 : 1;
  require(rows.size() == 2 + expected.size() + damage_lines + 1);
  std::uint64_t length = 0;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    require(rows[2 + i] == pkxarc::format_member_row(expected[i]->header));
    length += expected[i]->header.original_size;
    packed += expected[i]->header.compressed_size;
  }
  if (!walk.complete) require(rows[2 + expected.size()].starts_with("pkxarc: " + options.archive));
  char summary[160];
  std::snprintf(summary, sizeof summary, "%zu member%s, %" PRIu64 " bytes, %" PRIu64 " packed%s",
                expected.size(), expected.size() == 1 ? "" : "s", length, packed,
                walk.complete ? "" : "; the archive could not be read to its end");
  require(rows.back() == summary);
  require((list_status == pkxarc::kExitOk) == walk.complete);

  // The test.
  std::string tested;
  const int test_status = printed_by([&] { return pkxarc::test_archive(options); }, tested);
  require(printable_only(tested));
  std::vector<std::string> lines = lines_of(tested);
  require(lines.size() == expected.size() + damage_lines + 1);
  bool all_good = true;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    require(lines[i].starts_with(pkxarc::printable(expected[i]->header.name) + ": "));
    pkxarc::NullSink nothing;
    all_good &=
        pkxarc::classify_method(expected[i]->header.method) == pkxarc::MethodKind::member &&
        pkxarc::decode_member(expected[i]->header, expected[i]->data, nothing) == Status::ok;
  }
  if (!walk.complete) require(lines[expected.size()].starts_with("pkxarc: " + options.archive));
  // Never "no errors" beside a failure; an archive that could not be read
  // at all tests no member.
  const std::string count = std::to_string(expected.size()) +
                            (expected.size() == 1 ? " member" : " members") + " tested, ";
  if (!walk.complete && expected.empty()) {
    require(lines.back() == "No member tested: the archive could not be read");
  } else {
    require(lines.back().starts_with(count));
  }
  require(test_status == pkxarc::kExitOk || lines.back().find("no errors") == std::string::npos);
  if (test_status == pkxarc::kExitOk) {
    require(walk.complete && all_good && lines.back() == count + "no errors");
  } else {
    require(test_status == pkxarc::kExitFailure && !(walk.complete && all_good));
  }
  return 0;
}
