/*
 * Puts the lines of an error log into words and adds up what they tell of the run. parse_log_line
 * splits a line into label and number; explain_log_line picks the wording and the group by the
 * label, and records counts, memory and the run's code in the caller's RunFacts. Lines must be
 * explained in log order, because the later memory lines are worded from the starting figure an
 * earlier line left there. group_heading words a whole group, and run_summary reads the facts, so
 * it belongs after the last line.
 */
#include "commands/log_lines.h"

#include <charconv>

#include "commands/status_explanations.h"
#include "platform/dos_names.h"

namespace prtupg {

namespace {

constexpr long kMemoryUnit = 16;  // the log's memory figures count 16 bytes each

// Strips spaces and no other white space. The result points into the caller's text, so it must be
// copied before that text goes away; a blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The extension is compared in upper case, so epson.drv counts as a driver too.
bool is_driver_name(const std::string& label) {
  return is_valid_dos_name(label) && dos_upper(label).ends_with(".DRV");
}

// Cuts at the last dot: epson.drv gives EPSON.OLD. The name must have passed is_driver_name, which
// guarantees the dot.
std::string old_name_of(const std::string& driver) {
  return dos_upper(driver.substr(0, driver.rfind('.'))) + ".OLD";
}

std::string code_words(int code) {
  const StatusExplanation* explanation = find_status_explanation(code);
  std::string words = std::to_string(code);
  return explanation ? words + ", " + std::string(explanation->summary)
                     : words + ", a code the program does not give";
}

// A code without an explanation counts as one that does not end the run.
bool ends_the_run(int code) {
  const StatusExplanation* explanation = find_status_explanation(code);
  return explanation && explanation->effect == RunEffect::kEndsRun;
}

// The count is widened before the multiplication, not after it, so the product is worked out as a
// long: 256 units give 4096 bytes.
std::string memory_words(int units) {
  return std::to_string(units) + " units of 16 bytes (" +
         std::to_string(static_cast<long>(units) * kMemoryUnit) + " bytes)";
}

// Both forms carry their verb, so the sentence agrees with the count: "1 driver was", but "0
// drivers were".
std::string plural(long count, const char* one, const char* more) {
  return std::to_string(count) + " " + (count == 1 ? one : more);
}

// A line of the run's end, each of its own kind.
LineWords run_line(std::string words) { return {std::move(words), LineGroup::kRunLine, 0, ""}; }

}  // namespace

LogLine parse_log_line(std::string text, size_t cut) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  LogLine line;
  line.text = std::move(text);
  line.cut = cut;
  // A cut line keeps its text but gets no label or number, which makes explain_log_line report it
  // as foreign.
  if (cut > 0) return line;
  std::string_view view = line.text;
  // The last separator is the one that counts, so a label may hold " : " itself: "A : B : 5" has
  // the label "A : B" and the number 5.
  size_t colon = view.rfind(" : ");
  if (colon == std::string_view::npos) return line;
  line.label = std::string(trimmed(view.substr(0, colon)));
  std::string_view digits = view.substr(colon + 3);
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must fill the rest of the line. "-118" is taken; "12x", "+5", "5 " and a value too
  // large for an int leave it empty, and the line then counts as foreign.
  if (error == std::errc() && end == digits.data() + digits.size()) line.number = value;
  return line;
}

std::string shown_line(const LogLine& line) {
  if (line.cut == 0) return line.text;
  return line.text + " [and " + std::to_string(line.cut) + " bytes more]";
}

LineWords explain_log_line(const LogLine& line, const LogLine* next, const LogLine* driver_after,
                           bool after_font_failure, RunFacts& facts) {
  LineWords foreign{"Not a line the program writes.", LineGroup::kForeign, 0, shown_line(line)};
  if (!line.number) return foreign;
  int number = *line.number;
  const std::string& label = line.label;
  // This test comes before the label tests because the label is now a source's name, which could
  // look like a driver or another known label. A number other than 0 falls through to those tests.
  if (after_font_failure && number == 0) {
    return {"The font source " + label + " was not found in its font-name list.",
            LineGroup::kFontSource, 0, ""};
  }
  if (label == "Font name failure on" && number == 0) {
    std::string driver =
        driver_after && is_driver_name(driver_after->label) ? " of " + driver_after->label : "";
    // An empty number does not equal 0, so a foreign next line yields the general words "a
    // source". With both lines present the item reads like "SRC of EPSON.DRV".
    std::string source = next && next->number == 0 ? next->label : "a source";
    return {"A font" + driver +
                " names a source (S-SRCN) that its font-name list does not "
                "hold; the next line names the source.",
            LineGroup::kFontFailure, 0, source + driver};
  }
  if (is_driver_name(label)) {
    std::string words = label + " was not converted: " + code_words(number) + ". It was kept as " +
                        old_name_of(label) + ".";
    // Explained codes are counted per code, and the group carries the code. The others share one
    // counter and one group, so their item is the whole line, which still shows the code.
    if (find_status_explanation(number)) {
      ++facts.failures[number];
      return {std::move(words), LineGroup::kDriver, number, label};
    }
    ++facts.other_failures;
    return {std::move(words), LineGroup::kOtherCode, 0, line.text};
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
    return run_line(std::move(words));
  }
  if (label == "_was_good returned") {
    return run_line(plural(number, "driver was", "drivers were") +
                    " not updated and kept as NAME.OLD.");
  }
  if (label == "MYEXIT =") {
    // If the log holds several such lines, the last one explained decides the code in the summary.
    facts.run_code = number;
    return run_line(number == 0 ? "The run's code: 0, the upgrade completed."
                                : "The run's code: " + code_words(number) + ".");
  }
  if (label == "starting free memory:") {
    facts.start_memory = number;
    return run_line("Free memory at the start: " + memory_words(number) + ".");
  }
  if (label == "minimum available during run:") {
    std::string words = "The least free memory during the run: " + memory_words(number) + ".";
    // The difference needs the starting figure, so it is left out if that line has not been
    // explained yet. A start of 30000 and a minimum of 10000 give 20000 units, or 320000 bytes.
    if (facts.start_memory) {
      words += " At most " + memory_words(*facts.start_memory - number) +
               " were in use at once; the run ends with -118 when fewer than 256 units "
               "(4096 bytes) would remain after an allocation.";
    }
    return run_line(std::move(words));
  }
  if (label == "free memory at exit:") {
    std::string words = "Free memory at the end: " + memory_words(number) + ".";
    if (facts.start_memory) {
      words += " The run still held " + memory_words(*facts.start_memory - number) + ".";
    }
    return run_line(std::move(words));
  }
  return foreign;
}

// The code matters for kDriver alone; the other groups ignore it.
std::string group_heading(LineGroup group, int code, long count) {
  switch (group) {
    case LineGroup::kDriver:
      return plural(count, "driver was", "drivers were") + " not converted: " + code_words(code) +
             (count == 1 ? ". It was" : ". Each was") + " kept as NAME.OLD.";
    case LineGroup::kOtherCode:
      return plural(count, "driver was", "drivers were") +
             " logged with a code the program does not give.";
    case LineGroup::kFontFailure:
      return plural(count, "font names", "fonts name") +
             " a source (S-SRCN) that its font-name list does not hold.";
    case LineGroup::kForeign:
      return plural(count, "line is not a line", "lines are not lines") + " the program writes.";
    // These two kinds have no heading: a run line speaks for itself and a source is told with its
    // font.
    case LineGroup::kRunLine:
    case LineGroup::kFontSource:
      break;
  }
  return "";
}

std::string run_summary(const RunFacts& facts) {
  std::string words;
  // Starts from the drivers with unexplained codes, so the total covers both kinds of failure.
  long failed = facts.other_failures;
  for (const auto& [code, count] : facts.failures) failed += count;
  if (failed == 0) {
    words = "No driver failed on its own.";
  } else {
    words = plural(failed, "driver", "drivers") + " failed:";
    bool first = true;
    // The map is sorted upwards, so walking it backwards puts codes nearest zero first when they
    // are negative: {-118: 1, -3: 2} reads "2 with -3, 1 with -118".
    for (auto it = facts.failures.rbegin(); it != facts.failures.rend(); ++it) {
      words += std::string(first ? " " : ", ") + std::to_string(it->second) + " with " +
               std::to_string(it->first);
      first = false;
    }
    // If the map was empty, `first` is still true here and this part opens the list without a
    // comma.
    if (facts.other_failures > 0) {
      words += std::string(first ? " " : ", ") + std::to_string(facts.other_failures) +
               " with codes the program does not give";
    }
    words += ".";
  }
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

}  // namespace prtupg
