// The bundled sample drives (examples/C and examples/A) loaded into a fake
// platform, with the diskette's archive played by a child that puts the
// archived files (examples/diskette) into the current directory.
#ifndef PRTUPG_TESTS_SUPPORT_SAMPLE_WORLD_H_
#define PRTUPG_TESTS_SUPPORT_SAMPLE_WORLD_H_

#include <string>

#include "support/fake_platform.h"

namespace prtupg {

// The stamp time of the sample's support files: 1 June 1991, 12:00.
inline constexpr DosDateTime kSampleTime{12 * 2048, 11 * 512 + 6 * 32 + 1};

// Copies every file under the host folder into the fake drive folder
// ("C:\"), names in capitals, each with the date and time given.
void load_host_tree(FakePlatform& platform, const std::string& host_folder,
                    const std::string& dos_folder, DosDateTime date_time);

// Loads the sample drives C: and A: and installs the child that unpacks
// DISK1.ARC. The current drive and directory are C:\ (the user's start).
void load_sample_world(FakePlatform& platform);

}  // namespace prtupg

#endif  // PRTUPG_TESTS_SUPPORT_SAMPLE_WORLD_H_
