// Loading an archive and visiting the members the patterns select, shared by
// unpacking, listing and testing. Load failures and a damaged member header
// are reported on standard output here.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "arc_reader.h"
#include "cli.h"

namespace pkxarc {

enum class Visit { go_on, stop };

enum class WalkResult {
  complete,  // every member up to the end marker was visited
  damaged,   // the archive could not be read, or a member header is damaged
  stopped,   // the visitor asked to stop
};

// Calls `visit` for each member (not comments) whose name matches a pattern;
// members of an unknown storage method are visited too.
WalkResult walk_archive(const Options& options,
                        const std::function<Visit(const ArchiveEntry&)>& visit);

// Member names come from the archive: control and non-ASCII bytes shown as '?'.
std::string printable(std::string_view text);

}  // namespace pkxarc
