/*
 * Follows an upgrade run through its callbacks and builds the preview report from them.
 * driver_started makes one driver current, the conversion callbacks fill that driver's record, and
 * driver_finished or run_ending settles it; conversion callbacks that come while no driver is
 * current are ignored. Fetches are kept in a list of their own, each start being completed by the
 * finish that follows it. report joins these records with the view's final paths and changes, so
 * it belongs after the run's last callback.
 */
#include "commands/preview_collector.h"

#include <map>

#include "records/keyword_records.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

// The text between a slot's quotes, as reports show names.
std::optional<std::string> shown_text(const TextSlot& slot) {
  // A missing slot stays apart from an empty quoted text, so a change from one to the other is
  // still reported.
  if (!slot) return std::nullopt;
  return std::string(extract_quoted(slot->view()));
}

// Visits the fonts group by group in list order. The positions kept for the first pass rest on
// this order.
template <class Visit>
void for_each_font(const DriverRecord& record, Visit visit) {
  for (const FontGroup* group = record.font_groups.get(); group; group = group->next.get()) {
    for (const FontEntry* font = group->fonts.get(); font; font = font->next.get()) visit(*font);
  }
}

// Cuts at the first dot; a name without one is returned whole.
std::string base_name(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace

// The pointer leads into drivers_ and would dangle if the vector grew, so it is fetched anew in
// each callback and not stored.
PreviewCollector::Watched* PreviewCollector::current() {
  return current_ ? &drivers_[*current_] : nullptr;
}

void PreviewCollector::drivers_found(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    Watched watched;
    watched.preview.name = name;
    // Remembers which file object held the driver at the start, so that a later replacement can be
    // told by comparing pointers.
    watched.file = view_.file_at(name);
    drivers_.push_back(std::move(watched));
  }
}

void PreviewCollector::driver_started(std::string_view name) {
  // The run takes the drivers in the order it found them.
  while (next_ < drivers_.size() && drivers_[next_].preview.name != name) ++next_;
  // The search goes forward only. Drivers passed over keep an empty code and are reported as not
  // reached, and stepping past the match lets a repeated name find its next entry. A name not
  // found leaves no driver current.
  current_ = next_ < drivers_.size() ? std::optional<size_t>(next_++) : std::nullopt;
  // Before the run reaches a driver only a fetch replaces its file.
  Watched* watched = current();
  if (watched && view_.file_at(name) != watched->file) watched->file = nullptr;
}

void PreviewCollector::driver_finished(std::string_view, StatusCode code) {
  finish_current(code, false);
}

void PreviewCollector::run_ending(StatusCode code) {
  run_code_ = code;
  // A driver still current here is the one whose failure ended the run. If it was already settled,
  // just the run's code is recorded.
  if (current_) finish_current(code, true);
}

void PreviewCollector::finish_current(StatusCode code, bool ended_run) {
  Watched* watched = current();
  if (watched == nullptr) return;
  DriverPreview& preview = watched->preview;
  preview.code = code;
  preview.ended_run = ended_run;
  // A converted driver is its NAME.$$$; one that failed is the NAME.DRV the
  // run leaves, the run's own rewrite of it included, but not a file that
  // a fetch of its conversion unpacked over it.
  if (watched->file) {
    std::shared_ptr<const ViewFile> now =
        view_.file_at(code == kOk ? base_name(preview.name) + ".$$$" : preview.name);
    // A different file that was not unpacked is the run's own work and is adopted. A missing or an
    // unpacked one clears the pointer, and once null it stays null, so the report names no final
    // file.
    bool replaced = now != watched->file && (!now || now->unpacked);
    watched->file = replaced ? nullptr : now;
  }
  // Only a converted driver is written; a driver that fails keeps its file.
  if (code == kOk) {
    // The index is shared by both arrays and driver_string_keywords, so all three must keep the
    // same order.
    for (size_t i = 0; i < watched->original.size(); ++i) {
      if (watched->original[i] == watched->final_strings[i]) continue;
      preview.strings.push_back({std::string(driver_string_keywords[i]), watched->original[i],
                                 watched->final_strings[i]});
    }
    preview.fonts = watched->fonts;
  }
  // From here until the next start, conversion callbacks are ignored, and run_ending cannot settle
  // this driver a second time.
  current_.reset();
}

void PreviewCollector::driver_read(const DriverRecord& record, bool first_pass) {
  Watched* watched = current();
  if (watched == nullptr) return;
  // The second pass reads what the first one wrote, so taking its strings would lose the true
  // originals.
  if (!first_pass) {
    watched->preview.second_pass = true;
    return;
  }
  for (size_t i = 0; i < record.strings.size(); ++i) {
    watched->original[i] = shown_text(record.strings[i]);
  }
  // Starting from equal values means that a driver whose strings are not touched later reports no
  // change.
  watched->final_strings = watched->original;
  watched->first_pass_fonts.clear();
  for_each_font(record, [watched](const FontEntry& font) {
    watched->first_pass_fonts.push_back({shown_text(font.strings[kFS]), std::nullopt, false});
  });
}

// Printer and model are recorded whether or not the lookup found anything. The strings are then
// taken over as they stand in the record after it.
void PreviewCollector::printer_looked_up(const DriverRecord& record, bool) {
  Watched* watched = current();
  if (watched == nullptr) return;
  watched->preview.printer = shown_text(record.strings[kMFG]);
  watched->preview.model = shown_text(record.strings[kMOD]);
  model_copied(record);
}

// Each call overwrites the final strings, so the last one before the driver is settled decides.
void PreviewCollector::model_copied(const DriverRecord& record) {
  Watched* watched = current();
  if (watched == nullptr) return;
  for (size_t i = 0; i < record.strings.size(); ++i) {
    watched->final_strings[i] = shown_text(record.strings[i]);
  }
}

void PreviewCollector::fonts_matched(const DriverRecord& record, bool first_pass) {
  Watched* watched = current();
  if (watched == nullptr) return;
  std::vector<FirstPassFont>& first = watched->first_pass_fonts;
  // Each pass builds the list afresh, so after two passes the report holds the second one's fonts.
  watched->fonts.clear();
  size_t position = 0;
  for_each_font(record, [&](const FontEntry& font) {
    std::optional<std::string> name = shown_text(font.strings[kFS]);
    if (first_pass) {
      if (position < first.size()) {
        first[position].written = name;
        first[position].replaced = font.matched;
      }
      ++position;
      // The position has already moved on, so the font's own entry is at position - 1. With three
      // fonts read, a fourth gets position 4 and its present name serves as the old one.
      watched->fonts.push_back({position <= first.size() ? first[position - 1].original : name,
                                font.matched ? name : std::nullopt});
      return;
    }
    // The second pass reads what the first wrote: a font's ordinal is its
    // place in the first pass's order.
    size_t earlier = static_cast<size_t>(font.ordinal) - 1;
    bool known = font.ordinal > 0 && earlier < first.size();
    // A font replaced in the first pass may find no match in the second; it still counts as
    // replaced, under the name it has now.
    bool replaced = font.matched || (known && first[earlier].replaced);
    watched->fonts.push_back(
        {known ? first[earlier].original : name, replaced ? name : std::nullopt});
  });
}

void PreviewCollector::fetch_started(const FileEntry& entry, bool stale) {
  FetchPreview fetch;
  fetch.file = entry.name;
  fetch.stale = stale;
  if (entry.diskette) {
    fetch.diskette = entry.diskette->label;
    fetch.archive = entry.diskette->archive;
  }
  fetches_.push_back(std::move(fetch));
}

void PreviewCollector::fetch_finished(const FileEntry&, StatusCode result) {
  if (fetches_.empty()) return;
  FetchPreview& fetch = fetches_.back();
  const std::vector<ViewExtraction>& extractions = view_.extractions();
  // The view's list grows across fetches. If it is no longer than at the last finish, this fetch
  // extracted nothing and the last entry belongs to an earlier one.
  const ViewExtraction* extraction =
      extractions.size() > extractions_seen_ ? &extractions.back() : nullptr;
  extractions_seen_ = extractions.size();
  if (extraction) fetch.unpacked = extraction->unpacked;
  if (result == kOk) {
    fetch.outcome = "unpacked";
  } else if (result == kUserQuit) {
    fetch.outcome = "diskette not in drive";
  } else if (extraction && extraction->outcome.kind == ChildOutcome::Kind::kExited) {
    fetch.outcome = "extractor failed (status " + std::to_string(extraction->outcome.status) + ")";
  } else {
    fetch.outcome = "extractor not started";
  }
}

PreviewReport PreviewCollector::report(int exit_status, const std::string& driver_directory,
                                       const std::string& diskette_drive) {
  PreviewReport report;
  report.driver_directory = driver_directory;
  report.diskette_drive = diskette_drive;
  // If the view cannot resolve the directory, the name as given is used to find the changes.
  std::string folder = view_.absolute_path(driver_directory).value_or(driver_directory);
  std::map<const ViewFile*, std::string> paths = view_.paths();
  for (Watched& watched : drivers_) {
    // Works on a copy, so the collected records stay as they were.
    DriverPreview preview = watched.preview;
    auto path = paths.find(watched.file.get());
    // Keeps what follows the last backslash. A driver whose file has no path in the view leaves
    // ends_as empty.
    if (path != paths.end()) preview.ends_as = path->second.substr(path->second.rfind('\\') + 1);
    report.drivers.push_back(std::move(preview));
  }
  std::string prefix = folder + "\\";
  for (const auto& [key, file] : view_.changes()) {
    if (file && key.starts_with(prefix) && key.find('\\', prefix.size()) == std::string::npos &&
        key.ends_with(".OLD")) {
      report.old_drivers.push_back(key.substr(prefix.size()));
    }
  }
  report.fetches = fetches_;
  report.run_code = run_code_;
  report.exit_status = exit_status;
  report.notes = view_.reports();
  return report;
}

}  // namespace prtupg
