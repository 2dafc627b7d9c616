// Loads the input as the catalogue PRTUPG.001 in a test world with a small
// memory budget (so that long inputs also reach the end of memory), then
// walks both lists and checks what every entry must hold. Only running out
// of memory (-118) may end the run, and releasing the catalogue gives back
// every block.
#include <cstdint>
#include <string>

#include "diskettes/catalogue.h"
#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prtupg;
  InputWorld input_world;
  TestWorld& world = *input_world;
  Run& run = *world.run;
  Catalogue& catalogue = run.diskettes.catalogue;
  run.directory_switched = false;  // the end of memory only logs and exits
  run.memory.set_total(kSafetyMargin + 4000);
  const long charged_at_start = run.memory.charged();
  world.platform.put_file("A:\\PRTUPG.001", std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<Stream> file =
      world.platform.open_file("A:\\PRTUPG.001", OpenMode::kRead, FileMode::kBinary);
  require(file != nullptr);
  std::optional<StatusCode> ended = ending_of(world, [&] {
    StatusCode result = load_catalogue(run.memory, *file, catalogue);
    require(result == kOk || result == kCatalogueNoEndLine);
  });
  require(!ended || *ended == kMemoryShort);

  long charged = charged_at_start;
  for (const DisketteEntry* d = catalogue.diskette_list.get(); d != nullptr; d = d->next.get()) {
    require(d->archive.size() <= kArchiveNameMax && d->label.size() <= kLabelMax);
    require(d->block.size() == kDisketteEntryBlock);
    charged += static_cast<long>(kDisketteEntryBlock);
  }
  for (const FileEntry* f = catalogue.file_list.get(); f != nullptr; f = f->next.get()) {
    require(f->name.size() <= kCatalogueFileNameMax);
    require(f->block.size() == kFileEntryBlock);
    // Every file can be fetched: its diskette is one of the list.
    bool listed = false;
    for (const DisketteEntry* d = catalogue.diskette_list.get(); d != nullptr && !listed;
         d = d->next.get()) {
      listed = d == f->diskette;
    }
    require(listed);
    charged += static_cast<long>(kFileEntryBlock);
  }
  require(run.memory.charged() == charged);
  catalogue.file_list.reset();
  catalogue.diskette_list.reset();
  require(run.memory.charged() == charged_at_start);
  return 0;
}
