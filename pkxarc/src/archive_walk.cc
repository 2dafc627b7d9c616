#include "archive_walk.h"

#include <cstdio>
#include <cstring>

#include "archive_file.h"
#include "platform/dos_names.h"

namespace pkxarc {
namespace {

const char* load_error_text(ArchiveFile::Error error, int error_number) {
  switch (error) {
    case ArchiveFile::Error::not_regular:
      return "not a regular file";
    case ArchiveFile::Error::too_large:
      return "archive too large";
    case ArchiveFile::Error::no_memory:
      return "out of memory";
    case ArchiveFile::Error::open:
    case ArchiveFile::Error::read:
    case ArchiveFile::Error::none:
      break;
  }
  return std::strerror(error_number);
}

bool matches_any(const Options& options, std::string_view name) {
  for (const std::string& pattern : options.patterns) {
    if (prtupg::matches_dos_pattern(pattern, name)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c < 0x20 || c > 0x7E) {
      c = '?';
    }
  }
  return result;
}

WalkResult walk_archive(const Options& options,
                        const std::function<Visit(const ArchiveEntry&)>& visit) {
  ArchiveFile file;
  if (const ArchiveFile::Error error = file.load(options.archive.c_str());
      error != ArchiveFile::Error::none) {
    std::printf("pkxarc: %s: %s\n", options.archive.c_str(),
                load_error_text(error, file.error_number()));
    return WalkResult::damaged;
  }
  if (file.bytes().empty()) {
    std::printf("pkxarc: %s: an empty file, not an archive\n", options.archive.c_str());
    return WalkResult::damaged;
  }
  ArchiveReader reader(file.bytes());
  for (;;) {
    ArchiveEntry entry;
    const Status status = reader.next(entry);
    if (status == Status::corrupt && reader.offset() == 0) {
      std::printf("pkxarc: %s: not an ARC archive (no member header at its start)\n",
                  options.archive.c_str());
      return WalkResult::damaged;
    }
    if (status != Status::ok) {
      std::printf("pkxarc: %s: %s in archive at offset %zu, stopping\n", options.archive.c_str(),
                  status == Status::truncated ? "truncated header or data" : "no member header",
                  reader.offset());
      return WalkResult::damaged;
    }
    const MethodKind kind = classify_method(entry.header.method);
    if (kind == MethodKind::end) {
      return WalkResult::complete;
    }
    if (kind == MethodKind::information || !matches_any(options, entry.header.name)) {
      continue;
    }
    if (visit(entry) == Visit::stop) {
      return WalkResult::stopped;
    }
  }
}

}  // namespace pkxarc
