#include "commands/preview_report.h"

#include <algorithm>

#include "commands/json_text.h"
#include "commands/status_explanations.h"

namespace prtupg {

namespace {

std::string meaning_of(int code) {
  if (code == 0) return "converted";
  const StatusExplanation* explanation = find_status_explanation(code);
  return explanation ? std::string(explanation->summary) : "a code the program does not give";
}

std::string exit_meaning(int status) {
  const StatusExplanation* explanation = find_exit_status_explanation(status);
  return explanation ? std::string(explanation->summary) : "";
}

std::string shown(const std::optional<std::string>& value) { return value ? *value : "(none)"; }

std::string driver_text(const DriverPreview& driver) {
  std::string out = driver.name + ": ";
  if (!driver.code) {
    out += "not reached: the run would end before it\n";
  } else {
    out += std::to_string(*driver.code) + ", " + meaning_of(*driver.code);
    if (*driver.code == 0 && driver.second_pass) out += " in two passes";
    if (driver.ended_run) out += "; this ends the run";
    out += "\n";
  }
  if (driver.printer || driver.model) {
    out += "  printer " + shown(driver.printer) + ", model " + shown(driver.model) + "\n";
  }
  for (const StringChange& change : driver.strings) {
    out += "  " + change.keyword + ": " + shown(change.old_value) + " -> " +
           shown(change.new_value) + "\n";
  }
  for (const FontChange& font : driver.fonts) {
    out += "  font " + shown(font.old_name) + " -> " +
           (font.new_name ? *font.new_name : "no replacement") + "\n";
  }
  out += "  ends as " +
         driver.ends_as.value_or("nothing: a file unpacked from a diskette replaces it") + "\n";
  return out;
}

std::string fetch_text(const FetchPreview& fetch) {
  std::string out = "  " + fetch.file + (fetch.stale ? " (stale)" : " (missing)") + ": diskette " +
                    fetch.diskette + ", archive " + fetch.archive + ": " + fetch.outcome;
  if (fetch.outcome == "diskette not in drive") {
    out += " (the run would ask for it; the preview goes on as if X was answered)";
  }
  if (!fetch.unpacked.empty()) {
    out += " (";
    for (size_t i = 0; i < fetch.unpacked.size(); ++i) {
      out += (i > 0 ? " " : "") + fetch.unpacked[i];
    }
    out += ")";
  }
  return out + "\n";
}

std::string optional_number(const std::optional<int>& value) {
  return value ? std::to_string(*value) : "null";
}

}  // namespace

namespace {

std::string heading_text(const PreviewReport& report) {
  return "Preview of the upgrade of " + report.driver_directory + " from " + report.diskette_drive +
         "; nothing on any drive was changed.\n\n";
}

// The support files, the drivers that end as .OLD (as `old_drivers` gives
// them), what the run would say and how it would end.
std::string closing_text(const PreviewReport& report, const std::string& old_drivers) {
  std::string out = "Support files that would be fetched or replaced:";
  out += report.fetches.empty() ? " none\n" : "\n";
  for (const FetchPreview& fetch : report.fetches) out += fetch_text(fetch);

  out += "Drivers that would end as .OLD:" + (old_drivers.empty() ? " none" : old_drivers) + "\n";

  if (!report.notes.empty()) out += "On standard error the run would say:\n";
  for (const std::string& note : report.notes) out += "  " + note + "\n";
  if (report.run_code) {
    out += "The run's code would be " + std::to_string(*report.run_code) +
           (*report.run_code == 0 ? "" : " (" + meaning_of(*report.run_code) + ")") + ".\n";
  }
  out += "Exit status: " + std::to_string(report.exit_status) + " (" +
         exit_meaning(report.exit_status) + ")\n";
  return out;
}

// " A B C and 12 more": the first names of a group.
std::string first_names(const std::vector<std::string>& names) {
  constexpr size_t kShown = 5;
  std::string out;
  for (size_t i = 0; i < names.size() && i < kShown; ++i) out += " " + names[i];
  if (names.size() > kShown) out += " and " + std::to_string(names.size() - kShown) + " more";
  return out;
}

// One line for the drivers of one outcome.
struct OutcomeGroup {
  std::optional<int> code;
  bool ended_run = false;
  size_t second_pass = 0;
  std::vector<std::string> names;
};

std::string group_text(const OutcomeGroup& group) {
  std::string out = "  " + std::to_string(group.names.size()) +
                    (group.names.size() == 1 ? " driver " : " drivers ");
  if (!group.code) {
    out += "not reached: the run would end before them";
  } else if (*group.code == 0) {
    out += "converted (0)";
    if (group.second_pass > 0) out += ", " + std::to_string(group.second_pass) + " in two passes";
  } else {
    out += "with " + std::to_string(*group.code) + ", " + meaning_of(*group.code) +
           (group.ended_run ? "; this ends the run" : "");
  }
  return out + ":" + first_names(group.names) + "\n";
}

}  // namespace

std::string format_preview_text(const PreviewReport& report) {
  std::string out = heading_text(report);
  for (const DriverPreview& driver : report.drivers) out += driver_text(driver) + "\n";
  if (report.drivers.empty()) out += "No driver would be converted.\n\n";
  std::string old_drivers;
  for (const std::string& name : report.old_drivers) old_drivers += " " + name;
  return out + closing_text(report, old_drivers);
}

std::string format_preview_summary(const PreviewReport& report) {
  std::vector<OutcomeGroup> groups;  // in the order their first driver comes
  for (const DriverPreview& driver : report.drivers) {
    auto group = std::find_if(groups.begin(), groups.end(), [&](const OutcomeGroup& known) {
      return known.code == driver.code && known.ended_run == driver.ended_run;
    });
    if (group == groups.end()) {
      groups.push_back({driver.code, driver.ended_run, 0, {}});
      group = groups.end() - 1;
    }
    group->names.push_back(driver.name);
    if (driver.second_pass) ++group->second_pass;
  }
  std::string out = heading_text(report);
  out += report.drivers.empty() ? "No driver would be converted.\n"
                                : "Drivers by outcome, in the order the run takes them:\n";
  for (const OutcomeGroup& group : groups) out += group_text(group);
  std::string old_drivers;
  if (!report.old_drivers.empty()) {
    old_drivers =
        " " + std::to_string(report.old_drivers.size()) + ":" + first_names(report.old_drivers);
  }
  return out + "\n" + closing_text(report, old_drivers);
}

std::string format_preview_json(const PreviewReport& report) {
  std::vector<std::string> drivers;
  for (const DriverPreview& driver : report.drivers) {
    std::vector<std::string> strings;
    for (const StringChange& change : driver.strings) {
      strings.push_back(JsonObject()
                            .add_string("keyword", change.keyword)
                            .add("old", json_string_or_null(change.old_value))
                            .add("new", json_string_or_null(change.new_value))
                            .text());
    }
    std::vector<std::string> fonts;
    for (const FontChange& font : driver.fonts) {
      fonts.push_back(JsonObject()
                          .add("old", json_string_or_null(font.old_name))
                          .add("new", json_string_or_null(font.new_name))
                          .text());
    }
    drivers.push_back(
        JsonObject()
            .add_string("name", driver.name)
            .add("code", optional_number(driver.code))
            .add("meaning", driver.code ? json_string(meaning_of(*driver.code)) : "null")
            .add_bool("ends_run", driver.ended_run)
            .add("printer", json_string_or_null(driver.printer))
            .add("model", json_string_or_null(driver.model))
            .add_bool("second_pass", driver.second_pass)
            .add("strings", json_array(strings))
            .add("fonts", json_array(fonts))
            .add("ends_as", json_string_or_null(driver.ends_as))
            .text());
  }
  std::vector<std::string> fetches;
  for (const FetchPreview& fetch : report.fetches) {
    fetches.push_back(JsonObject()
                          .add_string("file", fetch.file)
                          .add_string("reason", fetch.stale ? "stale" : "missing")
                          .add_string("diskette", fetch.diskette)
                          .add_string("archive", fetch.archive)
                          .add_string("outcome", fetch.outcome)
                          .add("unpacked", json_string_array(fetch.unpacked))
                          .text());
  }
  return JsonObject()
             .add_number("format_version", kPreviewJsonVersion)
             .add_string("driver_directory", report.driver_directory)
             .add_string("diskette_drive", report.diskette_drive)
             .add("drivers", json_array(drivers))
             .add("fetches", json_array(fetches))
             .add("old_drivers", json_string_array(report.old_drivers))
             .add("run_code", optional_number(report.run_code))
             .add_number("exit_status", report.exit_status)
             .add("notes", json_string_array(report.notes))
             .text() +
         "\n";
}

}  // namespace prtupg
