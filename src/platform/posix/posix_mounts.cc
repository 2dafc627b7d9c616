/*
 * Finds out from the kernel's mount table whether a device is mounted with the discard option.
 * mounted_with_discard takes the device number of an open descriptor, reads the table and leaves
 * the search to mountinfo_says_discard, which cuts each line into fields with next_field and tests
 * option lists with has_option. Outside Linux, or when the table cannot be opened, the answer is
 * false.
 */
#include "platform/posix/posix_mounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <string>

#include "platform/posix/posix_io.h"

namespace prtupg {

namespace {

// Whether the comma-separated options have exactly that one.
bool has_option(std::string_view options, std::string_view wanted) {
  while (!options.empty()) {
    size_t comma = options.find(',');
    // Whole items are compared, so nodiscard and discard_x do not match; without a comma, substr
    // takes all that is left.
    if (options.substr(0, comma) == wanted) return true;
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return false;
}

// The next field of a line, separated by spaces.
std::string_view next_field(std::string_view& line) {
  size_t start = line.find_first_not_of(' ');
  // A used-up line gives an empty field however often it is asked, so a line cut short fails the
  // comparisons instead of being read past its end.
  if (start == std::string_view::npos) {
    line = {};
    return {};
  }
  line.remove_prefix(start);
  size_t end = line.find(' ');
  std::string_view field = line.substr(0, end);
  line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  return field;
}

}  // namespace

bool mountinfo_says_discard(std::string_view mountinfo, unsigned major, unsigned minor) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  while (!mountinfo.empty()) {
    size_t end = mountinfo.find('\n');
    std::string_view line = mountinfo.substr(0, end);
    mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
    // ID, parent, major:minor, root, mount point, its options, optional
    // fields up to "-", then the type, the source and the file system's
    // options.
    next_field(line);
    next_field(line);
    if (next_field(line) != device) continue;
    next_field(line);
    next_field(line);
    if (has_option(next_field(line), "discard")) return true;
    // The optional fields vary in number, so the lone dash is searched for: in "shared:5 - ext4
    // /dev/loop0 rw" one field is passed, then the type and source are skipped and rw is tested.
    for (std::string_view field = next_field(line); !field.empty(); field = next_field(line)) {
      if (field != "-") continue;
      next_field(line);
      next_field(line);
      if (has_option(next_field(line), "discard")) return true;
      break;
    }
  }
  return false;
}

bool mounted_with_discard(int fd) {
#ifdef __linux__
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  int table = open_for_reading("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  if (table < 0) return false;
  std::string text;
  char buffer[16384];
  for (ssize_t count; (count = read_retrying(table, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(count));
  }
  close(table);
  return mountinfo_says_discard(text, major(info.st_dev), minor(info.st_dev));
#else
  (void)fd;
  return false;
#endif
}

}  // namespace prtupg
