/*
 * Searches the private folder with new listings per call, so nothing is cached.
 */
#include "platform/host_private_folder.h"

#include "platform/host_system.h"

namespace prtupg {

std::vector<std::string> HostPrivateFolder::find_files() {
  HostListings listings;
  return find_host_files(listings, path_, "*.*");
}

}  // namespace prtupg
