// Writing a DriverRecord as a complete driver file.
#include <array>
#include <string>

#include "base/run_context.h"
#include "records/driver_file.h"
#include "records/keyword_records.h"

namespace prtupg {

namespace {

// The file name with everything after its first "." replaced by the
// extension; a name without a "." gets the extension appended.
std::string output_name(std::string_view file_name, std::string_view extension) {
  size_t dot = file_name.find('.');
  std::string name(file_name.substr(0, dot == std::string_view::npos ? dot : dot + 1));
  name += extension;
  return name;
}

// Appends a symbol-set or font section. A section whose slots are all
// empty or 0 has no record line, and a section without one does not read
// back (it would end the second pass of the conversion, and the run); it
// gets a line that names its first keyword and stores nothing.
template <size_t S, size_t V>
void append_kept_section(std::string& out, KeywordTable string_keywords,
                         KeywordTable value_keywords, const std::array<TextSlot, S>& strings,
                         const std::array<int16_t, V>& values) {
  size_t before = out.size();
  append_keyword_section(out, string_keywords, value_keywords, strings, values);
  if (out.size() == before) {
    out += "S-";
    out += string_keywords.front();
    out += ": :{none}\r\n";
  }
}

// The whole driver file: the main section, the symbol sets, the fonts in
// grouped order with their numbered marker lines, an empty line and END.
std::string driver_text(const DriverRecord& record) {
  std::string out;
  out.reserve(16 * 1024);  // most drivers; a larger one grows as it needs
  append_keyword_section(out, driver_string_keywords, driver_value_keywords, record.strings,
                         record.values);
  bool first_set = true;
  for (const SymbolSetEntry* set = record.symbol_sets.get(); set; set = set->next.get()) {
    out += first_set ? "######\r\n" : "------\r\n";
    first_set = false;
    append_kept_section(out, symbol_set_string_keywords, symbol_set_value_keywords, set->strings,
                        set->values);
  }
  long position = 0;
  for (const FontGroup* group = record.font_groups.get(); group; group = group->next.get()) {
    for (const FontEntry* font = group->fonts.get(); font; font = font->next.get()) {
      bool first_of_group = font == group->fonts.get();
      out += first_of_group ? '#' : '-';
      out += std::to_string(++position);
      out += first_of_group ? "####\r\n" : "----\r\n";
      append_kept_section(out, font_string_keywords, font_value_keywords, font->strings,
                          font->values);
    }
  }
  out += "\r\nEND\r\n";
  return out;
}

enum class Written { kWhole, kNotCreated, kFailed };

// Writes the text as the new contents of the file, with the permissions of
// the model. The file takes its name only once it is complete; an
// uncommitted file is removed when dropped. A trial write never takes the
// name: the file is only written whole, closed and removed.
Written write_whole(Platform& platform, const std::string& name, const std::string& model,
                    const std::string& text, bool trial) {
  std::unique_ptr<ReplacementFile> file = platform.create_replacement(name, model);
  if (!file) return Written::kNotCreated;
  if (!file->write(text)) return Written::kFailed;
  bool whole = trial ? file->close() : file->commit();
  return whole ? Written::kWhole : Written::kFailed;
}

}  // namespace

std::string converted_driver_name(std::string_view driver_name) {
  return output_name(driver_name, "$$$");
}

StatusCode write_driver(RunContext& context, const DriverRecord& record, FirstPassCopy* in_place) {
  Platform& platform = context.platform;
  std::string name = output_name(record.file_name, in_place ? "DRV" : "$$$");
  std::string text = driver_text(record);
  bool trial = in_place != nullptr;
  // NAME.$$$ takes the permissions of the driver it is converted from.
  Written written = write_whole(platform, name, record.file_name, text, trial);
  if (written == Written::kNotCreated) return kOutputCannotBeCreated;
  bool complete = written == Written::kWhole;
  if (in_place) {
    if (!complete) return kWriteFailed;
    in_place->text = std::move(text);
    return kOk;
  }
  return complete ? kOk : kFinalWriteFailed;
}

}  // namespace prtupg
