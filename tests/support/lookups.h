// The two ways the conversion looks things up in its support files, as a
// test parameter that prints as its name (and so names the test): reading
// the files afresh, or through their indexes.
#ifndef PRTUPG_TESTS_SUPPORT_LOOKUPS_H_
#define PRTUPG_TESTS_SUPPORT_LOOKUPS_H_

#include <ostream>

namespace prtupg {

enum class Lookups { kUnindexed, kIndexed };

inline bool indexed(Lookups lookups) { return lookups == Lookups::kIndexed; }

inline void PrintTo(Lookups lookups, std::ostream* out) {
  *out << (indexed(lookups) ? "indexed" : "unindexed");
}

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_LOOKUPS_H_
