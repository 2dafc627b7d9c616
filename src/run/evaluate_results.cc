#include "run/evaluate_results.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/dos_names.h"
#include "run/interruption_note.h"
#include "run/run_state.h"

namespace prtupg {

namespace {

constexpr std::array<std::string_view, 3> kWriteFailure = {
    "A failure occurred writing to disk during driver upgrading,",
    "probably because of insufficient disk space.",
    " ",
};
constexpr std::array<std::string_view, 4> kNotUpdated = {
    "One or more of your printer drivers were not successfully",
    "updated.  They have been saved in your \\QUILLDIR directory",
    "with the file extension .OLD.  You should create new drivers",
    "to replace them.",
};
constexpr std::array<std::string_view, 2> kQuestion = {
    "Would you like to see a list of the files that were not",
    "updated? (Y/N) ",
};
constexpr std::array<std::string_view, 1> kListHeading = {"The following files were not updated: "};
constexpr std::string_view kPause = "Press a key to continue";

// Moves the spinner on: "+" for odd counts, "*" for even ones.
void spin(Run& run, int& counter) {
  ++counter;
  run.console.set_cursor(20, 5);
  run.console.put_char_repeat(static_cast<uint8_t>('*' + counter % 2), 1);
}

std::string with_extension(const std::string& name, std::string_view extension) {
  return name.substr(0, name.find('.')) + std::string(extension);
}

// The first failed rename of the exchange tells why.
void note_failure(Platform& platform, ExchangeResults& results) {
  if (results.first_failure.empty()) results.first_failure = platform.last_error().describe();
}

// Gives a driver not updated the extension .OLD. An earlier NAME.OLD that
// stands in the way is replaced in one atomic rename, never deleted first:
// had the driver gone meanwhile, that NAME.OLD would be the only copy.
// Returns the new name.
std::string keep_as_old(Platform& platform, const std::string& name, ExchangeResults& results) {
  std::string old_name = with_extension(name, ".OLD");
  if (platform.rename_file(name, old_name) || platform.replace_file(name, old_name)) {
    results.kept_as_old.push_back(old_name);
  } else {
    note_failure(platform, results);
    results.not_renamed.push_back(name);
  }
  return old_name;
}

// A converted driver takes the extension .DRV; when that fails (a NAME.DRV
// that could not be moved aside stands there), both stay.
void put_in_place(Platform& platform, const std::string& name, ExchangeResults& results) {
  if (platform.rename_file(name, with_extension(name, ".DRV"))) return;
  note_failure(platform, results);
  results.not_placed.push_back(name);
}

void discard_waiting_keys(Platform& platform) {
  while (platform.key_waiting()) platform.read_key(true);
}

void show_not_updated_list(Run& run, const NotUpdatedEntry* entries) {
  Console& console = run.console;
  console.clear_window();
  console.show_message_list(3, kListHeading);
  int slot = 4;
  for (const NotUpdatedEntry* entry = entries; entry != nullptr; entry = entry->next.get()) {
    console.set_cursor(6 + 36 * (slot % 2), 4 + slot / 2);
    console.print(entry->name);
    ++slot;
    discard_waiting_keys(run.platform);
    if (slot / 2 > 11) {
      console.set_cursor(6, 16);
      console.print(kPause);
      slot = 4;
      if (!run.platform.read_key(true)) run.platform.console_note(" (end of input)");
      console.clear_window();
      // The pause stands below the window: it goes with the page it ended.
      console.clear_rows(16, 6, 0, 6 + static_cast<int>(kPause.size()));
    }
  }
}

}  // namespace

NotUpdatedEntry::~NotUpdatedEntry() {
  std::unique_ptr<NotUpdatedEntry> rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

void NotUpdatedList::append(std::unique_ptr<NotUpdatedEntry> entry) {
  NotUpdatedEntry* added = entry.get();
  if (tail == nullptr) {
    head = std::move(entry);
  } else {
    tail->next = std::move(entry);
  }
  tail = added;
}

int evaluate_results(Run& run) {
  Platform& platform = run.platform;
  Console& console = run.console;
  console.clear_window();
  console.show_line("Upgrade process completed, evaluating results...");
  console.show_line("working...               ");

  int spinner = 0;
  int not_updated = 0;
  for (const std::string& name : platform.find_files("*.drv")) {
    spin(run, spinner);
    std::string old_name = keep_as_old(platform, name, run.results.exchange);
    ++not_updated;
    auto entry = std::make_unique<NotUpdatedEntry>();
    entry->block = checked_alloc(run.memory, kNotUpdatedEntryBlock);
    entry->name = old_name;
    run.not_updated.append(std::move(entry));
  }
  for (const std::string& name : platform.find_files("*.$$$")) {
    spin(run, spinner);
    put_in_place(platform, name, run.results.exchange);
  }
  prepare_interruption_note(run, RunStage::kExchanged);

  console.message_line = 5;
  if (run.disk_write_failed) console.show_message_list(5, kWriteFailure);
  if (not_updated == 0) return 0;

  discard_waiting_keys(platform);
  int question_row = console.message_line;
  uint8_t answer = 0;
  while (answer != 'Y' && answer != 'N') {
    console.show_message_list(question_row, kNotUpdated);
    console.show_message_list(console.message_line, kQuestion);
    // The end of the input answers "N", so a closed input never hangs.
    std::optional<uint8_t> key = platform.read_key(true);
    if (!key) platform.console_note("N (end of input)");
    answer = static_cast<uint8_t>(dos_upper(static_cast<char>(key.value_or('N'))));
  }
  if (answer == 'Y') show_not_updated_list(run, run.not_updated.head.get());
  return not_updated;
}

void finish_exchange(Run& run) {
  Platform& platform = run.platform;
  ExchangeResults& results = run.results.exchange;
  for (const std::string& name : platform.find_files("*.drv")) keep_as_old(platform, name, results);
  for (const std::string& name : platform.find_files("*.$$$"))
    put_in_place(platform, name, results);
}

}  // namespace prtupg
