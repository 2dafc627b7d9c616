// Looking into an archive without writing anything: the listing (-l) and the
// CRC test (-t), both on standard output.
#pragma once

#include <string>

#include "arc_header.h"
#include "cli.h"

namespace pkxarc {

// Exit 0 when the archive could be walked to its end, 1 otherwise.
int list_archive(const Options& options);

// Decodes every matching member and checks its size and CRC. Exit 0 when
// every one is good, 1 otherwise.
int test_archive(const Options& options);

// One row of the listing: name, size, packed size, method, date and time, CRC.
std::string format_member_row(const MemberHeader& header);

// The name of a storage method, e.g. "squeezed", or "type N" for one unknown.
std::string method_name(std::uint8_t method);

}  // namespace pkxarc
