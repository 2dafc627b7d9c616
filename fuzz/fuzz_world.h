// A whole world from one fuzz input, for the targets that run the program
// or one of its commands on it: the files of the driver directory and of
// the diskette drive, what each archive unpacks and how the extractor ends
// with it, the diskettes the user inserts and the keys the user types.
//
// The input is text in parts. A part begins with a header line starting
// with '@' (a CR before its LF is dropped); its contents are the bytes
// after the header line up to the next header line:
//   @C NAME [STAMP [R]]     a file of C:\QUILLDIR; STAMP (hexadecimal) is
//                           its DOS time word (the date word is 0), so its
//                           stamp; R makes it read-only
//   @A NAME                 a file of A:\ (the catalogue PRTUPG.001, or an
//                           archive in any form)
//   @X ARCHIVE NAME [STAMP] a member the archive ARCHIVE unpacks
//   @E ARCHIVE OUTCOME      how the extractor ends with ARCHIVE: an exit
//                           status (decimal), N (not started) or D (the
//                           null device cannot be opened); unset: 0, or 1
//                           when a member has a name it refuses
//   @I ARCHIVE [WAIT]       ARCHIVE is not in A: until the program waits
//                           for a key the WAIT-th time (from 1, the default)
//   @K                      the contents are the keys the user types
// Bytes ahead of the first header, and parts of any other form, are left
// out. An archive with members or an outcome is the file A:\ARCHIVE (from
// the start, or once inserted) whose bytes hold them; the extractor that
// the world plays unpacks from those bytes alone, so it serves the run and
// the preview (which hands it a private copy) alike. An archive in another
// form is not one: the extractor ends with 1 and unpacks nothing.
#ifndef PRTUPG_FUZZ_FUZZ_WORLD_H_
#define PRTUPG_FUZZ_FUZZ_WORLD_H_

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"
#include "support/test_world.h"

namespace prtupg {

struct WorldFile {
  std::string name;  // as the header gives it
  std::string data;
  DosDateTime date_time;
  bool read_only = false;
};

struct WorldArchive {
  std::vector<WorldFile> members;
  std::optional<ChildOutcome> outcome;
  int inserted_at_wait = 0;  // 0: in the drive from the start
};

struct WorldInput {
  std::vector<WorldFile> driver_directory;       // C:\QUILLDIR
  std::vector<WorldFile> diskette;               // A:\ (archives with members excepted)
  std::map<std::string, WorldArchive> archives;  // by name in capitals
  std::string keys;
};

WorldInput parse_world(std::string_view input);

// The bytes of an archive file that holds the members and the outcome.
std::string archive_bytes(const WorldArchive& archive);

// Puts the input's world into the test world's platform: its files, the
// extractor, the inserted diskettes and the keys. The current directory
// is C:\, where the user starts the program.
void load_world(TestWorld& world, const WorldInput& input);

// The files of a drive as the platform holds them (key, then contents and
// stamp), for comparing one state of the drives with another.
std::map<std::string, std::string> drive_files(FakePlatform& platform, char drive);

}  // namespace prtupg

#endif  // PRTUPG_FUZZ_FUZZ_WORLD_H_
