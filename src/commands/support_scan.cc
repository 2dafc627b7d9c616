#include "commands/support_scan.h"

#include "diskettes/catalogue.h"
#include "diskettes/catalogue_line.h"
#include "platform/dos_names.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

std::optional<std::string> whole_text(const TextSlot& slot) {
  return slot ? std::optional<std::string>(slot->str()) : std::nullopt;
}

// A line a reader stops at or passes over by design: blank, a comment, a
// marker line or END.
bool is_structure(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  std::string_view rest = line.substr(skip_blanks(line));
  while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.remove_suffix(1);
  if (rest.empty() || rest.starts_with("..") || rest.starts_with(';')) return true;
  if (rest[0] == '-' || rest[0] == '#') return true;
  return line.size() >= 3 && (line[0] | 0x20) == 'e' && (line[1] | 0x20) == 'n' &&
         (line[2] | 0x20) == 'd';
}

// Finds the first line of the rest of the file that holds records: no
// reader ever reads it.
void find_unread_rest(LineCountingStream& lines, const std::string& path, Findings& findings,
                      Severity severity, std::string_view why) {
  std::string piece;
  while (lines.read_line(&piece, kLinePieceBytes)) {
    if (is_structure(piece)) continue;
    findings.add(
        path, lines.line_number(), severity,
        "never read: " + quoted_line(piece) + " and the lines after it: " + std::string(why));
    return;
  }
}

void no_keyword_section(const LineCountingStream& lines, const std::string& path,
                        Findings& findings, std::string_view consequence) {
  findings.add(path, lines.line_number(), Severity::kWarning,
               "the section ending here holds no known keyword: " + std::string(consequence));
}

}  // namespace

std::vector<ScannedModel> scan_manufacturers(MemoryBudget& memory, Stream& file,
                                             const std::string& path, Findings& findings) {
  LineCountingStream lines(file);
  FindingNotes notes(findings, path, lines);
  std::vector<ScannedModel> models;
  int end_kind = kSectionEndedAtHash;
  while (end_kind == kSectionEndedAtHash) {
    std::array<TextSlot, 1> maker;
    end_kind = read_keyword_section(memory, lines, maker_string_keywords, maker_value_keywords,
                                    maker, {}, &notes);
    while (end_kind == kSectionEndedAtDash) {
      std::array<TextSlot, 6> strings;
      std::array<int16_t, 1> values{};
      end_kind = read_keyword_section(memory, lines, model_string_keywords, model_value_keywords,
                                      strings, values, &notes);
      if (end_kind < 0) break;
      ScannedModel model;
      model.maker = whole_text(maker[0]);
      for (size_t i = 0; i < strings.size(); ++i) model.strings[i] = whole_text(strings[i]);
      models.push_back(std::move(model));
    }
  }
  if (end_kind < 0) {
    no_keyword_section(lines, path, findings,
                       "every printer search ends at it, so no model after it is ever found");
    find_unread_rest(lines, path, findings, Severity::kWarning, "the search ended before them");
  } else {
    find_unread_rest(lines, path, findings, Severity::kNote, "they follow the END line");
  }
  return models;
}

const ScannedModel* find_scanned_model(const std::vector<ScannedModel>& models,
                                       const std::optional<std::string>& maker,
                                       const std::optional<std::string>& model) {
  if (!maker || !model) return nullptr;
  for (const ScannedModel& scanned : models) {
    if (scanned.maker == maker && scanned.strings[0] == model) return &scanned;
  }
  return nullptr;
}

ScannedList scan_name_list(MemoryBudget& memory, Stream& file, const std::string& path,
                           Findings& findings) {
  LineCountingStream lines(file);
  FindingNotes notes(findings, path, lines);
  ScannedList list;
  int end_kind = kSectionEndedAtDash;
  while (end_kind == kSectionEndedAtDash) {
    std::array<TextSlot, 2> section;
    end_kind = read_keyword_section(memory, lines, font_list_string_keywords,
                                    font_list_value_keywords, section, {}, &notes);
    if (end_kind < 0) break;
    if (section[kNAM]) list.emplace(section[kNAM]->str(), whole_text(section[kListFF]));
  }
  if (end_kind < 0) {
    no_keyword_section(lines, path, findings, "every search of the list ends at it");
    find_unread_rest(lines, path, findings, Severity::kWarning, "the search ended before them");
  } else if (end_kind == kSectionEndedAtHash) {
    find_unread_rest(lines, path, findings, Severity::kWarning,
                     "a section that ends at a '#' marker line ends every search of the list");
  } else {
    find_unread_rest(lines, path, findings, Severity::kNote, "they follow the END line");
  }
  return list;
}

bool scan_font_file(MemoryBudget& memory, Stream& file, const std::string& path,
                    Findings& findings) {
  LineCountingStream lines(file);
  FindingNotes notes(findings, path, lines);
  while (true) {
    std::array<TextSlot, 9> strings;
    std::array<int16_t, 13> values{};
    int end_kind = read_keyword_section(memory, lines, font_string_keywords, font_value_keywords,
                                        strings, values, &notes);
    if (end_kind < 0) {
      no_keyword_section(lines, path, findings,
                         "loading the font file fails here (a marker line just before END "
                         "leaves such a section)");
      return false;
    }
    if (end_kind == kSectionEndedAtEnd) break;
  }
  find_unread_rest(lines, path, findings, Severity::kNote, "they follow the END line");
  return true;
}

void scan_catalogue(Stream& file, const std::string& path, Findings& findings) {
  LineCountingStream lines(file);
  bool in_group = false;
  int group_line = 0;
  std::string piece;
  auto note = [&](std::string text, Severity severity = Severity::kWarning) {
    findings.add(path, lines.line_number(), severity, std::move(text));
  };
  while (lines.read_line(&piece, kLinePieceBytes)) {
    std::string_view text = catalogue_line_text(piece);
    if (text.size() < piece.size())
      note("a NUL byte ends the line's text: what follows is ignored");
    if (piece.size() == kLinePieceBytes && piece.back() != '\n') {
      note("longer than 253 characters: the rest is read as a line of its own");
    }
    switch (classify_catalogue_line(text)) {
      case CatalogueLineKind::kBlank:
        continue;
      case CatalogueLineKind::kEnd:
        find_unread_rest(lines, path, findings, Severity::kNote, "they follow the END line");
        return;
      case CatalogueLineKind::kGroupMarker:
        in_group = true;
        group_line = 1;
        continue;
      case CatalogueLineKind::kGroupLine:
        break;
    }
    if (!in_group) {
      note("ignored: " + quoted_line(text) + ": it stands before the first group marker (#)");
      continue;
    }
    ++group_line;
    std::string_view rest = text;
    std::string word(take_word(&rest));
    if (group_line == 2) {
      if (word.size() > kArchiveNameMax) note("the archive name is cut to 31 characters");
      std::string archive = fit_to_field(word, kArchiveNameMax);
      if (!is_valid_dos_name(archive)) {
        note("unsafe name: the archive \"" + archive +
             "\" is not a plain 8.3 file name: it is "
             "never looked for, so the files of its group cannot be fetched");
      }
    } else if (group_line == 3) {
      if (word.empty()) note("no diskette label: the insert prompt names none", Severity::kNote);
      if (word.size() > kLabelMax) {
        note("the label is cut to 3 characters: the prompt asks for diskette " +
                 fit_to_field(word, kLabelMax),
             Severity::kNote);
      }
    } else {
      std::string name = fit_to_field(word, kCatalogueFileNameMax);
      if (word.size() > kCatalogueFileNameMax) note("the file name is cut to 13 characters");
      if (!is_valid_dos_name(name)) {
        note("unsafe name: \"" + name +
             "\" is not a plain 8.3 file name: no support file is "
             "ever fetched by it");
      }
      std::string_view stamp = take_word(&rest);
      size_t digits = stamp.find_first_not_of("0123456789ABCDEFabcdef");
      if (digits == std::string_view::npos) digits = stamp.size();
      if (digits == 0) note("no hexadecimal stamp after the name: it counts as 0");
      if (digits > 4) note("the stamp has more than four digits: only the first four count");
    }
  }
  findings.add(path, 0, Severity::kError,
               "no END line: the run would end with -112 before it enters \\QUILLDIR");
}

}  // namespace prtupg
