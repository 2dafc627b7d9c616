/*
 * Splits the error log into lines, reads each as a label and a number, and writes each line back,
 * numbered, with an indented explanation and a summary at the end. explain_log parses all lines
 * before explaining the first, because a font failure is explained with the driver named two lines
 * further down. explain_line picks its sentence by the label and also records failures, starting
 * memory and run code in RunFacts. Later lines and summary() draw on these facts, so the lines
 * must be explained in the order of the log.
 */
#include "commands/log_explanation.h"

#include <charconv>
#include <map>
#include <optional>

#include "commands/status_explanations.h"
#include "commands/text_wrap.h"
#include "platform/dos_names.h"

namespace prtupg {

namespace {

constexpr long kMemoryUnit = 16;  // the log's memory figures count 16 bytes each

// One line of the log: "label : number".
struct LogLine {
  std::string text;   // the line without its line end
  std::string label;  // trimmed of blanks at both ends
  std::optional<int> number;
};

std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

LogLine parse_line(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  LogLine line;
  line.text = std::string(text);
  // The last " : " splits the line, since a label may end in a colon of its own: "minimum
  // available during run:  : 29916" gives the label "minimum available during run:" and the number
  // 29916.
  size_t colon = text.rfind(" : ");
  if (colon == std::string_view::npos) return line;
  line.label = std::string(trimmed(text.substr(0, colon)));
  std::string_view digits = text.substr(colon + 3);
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number counts only when it reaches to the end of the line. For "5x", an empty rest or a
  // value too large for int it stays unset, and explain_line then names the line as not the
  // program's.
  if (error == std::errc() && end == digits.data() + digits.size()) line.number = value;
  return line;
}

bool is_driver_name(const std::string& label) {
  return is_valid_dos_name(label) && dos_upper(label).ends_with(".DRV");
}

// Needs a name with an extension, which is_driver_name has checked before the call: "alpha.drv"
// becomes "ALPHA.OLD".
std::string old_name_of(const std::string& driver) {
  return dos_upper(driver.substr(0, driver.rfind('.'))) + ".OLD";
}

std::string code_words(int code) {
  const StatusExplanation* explanation = find_status_explanation(code);
  std::string words = std::to_string(code);
  return explanation ? words + ", " + std::string(explanation->summary)
                     : words + ", a code the program does not give";
}

// A code without an explanation counts as not ending the run, so the more general sentence is used
// for it.
bool ends_the_run(int code) {
  const StatusExplanation* explanation = find_status_explanation(code);
  return explanation && explanation->effect == RunEffect::kEndsRun;
}

std::string memory_words(int units) {
  return std::to_string(units) + " units of 16 bytes (" +
         std::to_string(static_cast<long>(units) * kMemoryUnit) + " bytes)";
}

// What the log's lines tell about the run, for the memory lines and the
// closing summary.
struct RunFacts {
  std::optional<int> start_memory;
  std::map<int, int> failures;  // code -> drivers
  std::optional<int> run_code;
};

// `driver_after` is the line that names the driver of a font failure: the
// one after the font's name.
std::string explain_line(const LogLine& line, const LogLine* driver_after, bool after_font_failure,
                         RunFacts& facts) {
  if (!line.number) return "Not a line the program writes.";
  int number = *line.number;
  const std::string& label = line.label;
  // Tested before the labels below, because the line after a font failure carries the name of a
  // font source and would otherwise be judged as a label.
  if (after_font_failure && number == 0) {
    return "The font source " + label + " was not found in its font-name list.";
  }
  if (label == "Font name failure on" && number == 0) {
    std::string driver =
        driver_after && is_driver_name(driver_after->label) ? " of " + driver_after->label : "";
    return "A font" + driver +
           " names a source (S-SRCN) that its font-name list does not "
           "hold; the next line names the source.";
  }
  if (is_driver_name(label)) {
    // The count per code starts at 0 on first use; summary() adds these counts up.
    ++facts.failures[number];
    return label + " was not converted: " + code_words(number) + ". It was kept as " +
           old_name_of(label) + ".";
  }
  if (label == "Terminated with") {
    std::string words = "The run ended with the code " + code_words(number) + ".";
    if (ends_the_run(number)) {
      words +=
          " That failure ended the run early: every driver not converted by then was "
          "kept as NAME.OLD; prtupg --restore D: brings them back.";
    } else {
      words += " It is the last driver's code, or the failure that ended the run.";
    }
    return words;
  }
  if (label == "_was_good returned") {
    return std::to_string(number) + (number == 1 ? " driver was" : " drivers were") +
           " not updated and kept as NAME.OLD.";
  }
  if (label == "MYEXIT =") {
    facts.run_code = number;
    return number == 0 ? "The run's code: 0, the upgrade completed."
                       : "The run's code: " + code_words(number) + ".";
  }
  if (label == "starting free memory:") {
    facts.start_memory = number;
    return "Free memory at the start: " + memory_words(number) + ".";
  }
  if (label == "minimum available during run:") {
    std::string words = "The least free memory during the run: " + memory_words(number) + ".";
    // The difference needs the starting figure from an earlier line and is left out without it.
    // From 30000 at the start and 29916 here come 84 units, or 1344 bytes.
    if (facts.start_memory) {
      words += " At most " + memory_words(*facts.start_memory - number) +
               " were in use at once; the run ends with -118 when fewer than 256 units "
               "(4096 bytes) would remain after an allocation.";
    }
    return words;
  }
  if (label == "free memory at exit:") {
    std::string words = "Free memory at the end: " + memory_words(number) + ".";
    if (facts.start_memory) {
      words += " The run still held " + memory_words(*facts.start_memory - number) + ".";
    }
    return words;
  }
  return "Not a line the program writes.";
}

std::string summary(const RunFacts& facts) {
  std::string words;
  int failed = 0;
  for (const auto& [code, count] : facts.failures) failed += count;
  if (failed == 0) {
    words = "No driver failed on its own.";
  } else {
    words = std::to_string(failed) + (failed == 1 ? " driver" : " drivers") + " failed:";
    bool first = true;
    // Walks the map from its highest key down, so that the negative codes come nearest to zero
    // first: -116 before -122.
    for (auto it = facts.failures.rbegin(); it != facts.failures.rend(); ++it) {
      words += std::string(first ? " " : ", ") + std::to_string(it->second) + " with " +
               std::to_string(it->first);
      first = false;
    }
    words += ".";
  }
  // An unset run code means that no MYEXIT line was read, which is not the same as a code of 0.
  if (facts.run_code) {
    words += *facts.run_code == 0 ? " The run completed."
                                  : " The run's code was " + std::to_string(*facts.run_code) + ".";
  } else {
    words +=
        " The log has no MYEXIT line: the run did not end normally (it was stopped, or "
        "its log could not be written to the end).";
  }
  words += " prtupg --explain CODE tells more about a code.";
  return words;
}

}  // namespace

std::string explain_log(std::string_view log_text) {
  std::vector<LogLine> lines;
  while (!log_text.empty()) {
    size_t end = log_text.find('\n');
    // The length takes in the line end, so each pass removes at least one byte and the loop comes
    // to an end. A last line without a line end is taken whole, and a closing line end adds no
    // empty line.
    size_t length = end == std::string_view::npos ? log_text.size() : end + 1;
    lines.push_back(parse_line(log_text.substr(0, length)));
    log_text.remove_prefix(length);
  }

  std::string out;
  RunFacts facts;
  bool after_font_failure = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const LogLine& line = lines[i];
    // Null when the log stops before that line; the font failure is then explained without a
    // driver's name.
    const LogLine* driver_after = i + 2 < lines.size() ? &lines[i + 2] : nullptr;
    out += std::to_string(i + 1) + ": " + line.text + "\n";
    append_wrapped(out, explain_line(line, driver_after, after_font_failure, facts), 4, 78);
    // Set only after this line has been explained, so that during the next call it tells about the
    // line before.
    after_font_failure = line.label == "Font name failure on" && line.number == 0;
  }
  if (lines.empty()) out += "The log is empty.\n";
  out += "\n";
  append_wrapped(out, summary(facts), 0, 78);
  return out;
}

}  // namespace prtupg
