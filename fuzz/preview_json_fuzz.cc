// Runs "prtupg --preview C: A:", with --json and with --summary, on a
// world the input makes (fuzz_world.h). All three end with the same exit
// status and leave every drive as it was, with no file on them opened for
// writing (the private folders of the unpackings gone too). The JSON, as
// the platform writes it (every byte but the line end as the UTF-8 form of
// its code page 437 character), is one valid JSON object on one line with
// every member the report has, of its type, and the format version; and
// its texts are intact: the report read back from the JSON, its strings
// turned back into the bytes they show, gives the plain text report byte
// for byte (a NUL byte shows as a blank in both), and the summary that
// --summary prints.
//
// libFuzzer dictionary: fuzz/world.dict
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_request.h"
#include "commands/commands.h"
#include "commands/preview_report.h"
#include "fuzz_checks.h"
#include "fuzz_world.h"
#include "json_value.h"
#include "platform/cp437.h"

namespace {

using namespace prtupg;

// The bytes whose characters the text holds: code page 437, but for the
// characters below U+0020 that an escape gives, which stand for
// themselves. Aborts on a character no byte shows.
std::string bytes_of(const std::u32string& text) {
  static const std::map<char32_t, char> bytes = [] {
    std::map<char32_t, char> table;
    for (int byte = 255; byte >= 0; --byte) {
      table[cp437_to_unicode(static_cast<uint8_t>(byte))] = static_cast<char>(byte);
    }
    table[U' '] = ' ';  // byte 00 shows as a blank too
    return table;
  }();
  std::string out;
  for (char32_t c : text) {
    if (c < 0x20) {
      out += static_cast<char>(c);
      continue;
    }
    auto byte = bytes.find(c);
    require(byte != bytes.end());
    out += byte->second;
  }
  return out;
}

const JsonValue& member(const JsonValue& object, std::u32string_view name, JsonValue::Kind kind) {
  require(object.kind == JsonValue::Kind::kObject);
  const JsonValue* value = object.member(name);
  require(value != nullptr && value->kind == kind);
  return *value;
}

std::string text_member(const JsonValue& object, std::u32string_view name) {
  return bytes_of(member(object, name, JsonValue::Kind::kString).text);
}

std::optional<std::string> optional_text(const JsonValue& object, std::u32string_view name) {
  const JsonValue* value = object.member(name);
  require(value != nullptr);
  if (value->kind == JsonValue::Kind::kNull) return std::nullopt;
  require(value->kind == JsonValue::Kind::kString);
  return bytes_of(value->text);
}

std::optional<int> optional_number(const JsonValue& object, std::u32string_view name) {
  const JsonValue* value = object.member(name);
  require(value != nullptr);
  if (value->kind == JsonValue::Kind::kNull) return std::nullopt;
  require(value->kind == JsonValue::Kind::kNumber &&
          value->number.find_first_of(".eE") == std::string::npos);
  return std::stoi(value->number);
}

bool bool_member(const JsonValue& object, std::u32string_view name) {
  return member(object, name, JsonValue::Kind::kBool).boolean;
}

const std::vector<JsonValue>& array_member(const JsonValue& object, std::u32string_view name) {
  return member(object, name, JsonValue::Kind::kArray).items;
}

std::vector<std::string> text_array(const JsonValue& object, std::u32string_view name) {
  std::vector<std::string> texts;
  for (const JsonValue& item : array_member(object, name)) {
    require(item.kind == JsonValue::Kind::kString);
    texts.push_back(bytes_of(item.text));
  }
  return texts;
}

// Every object of the value has each member name once.
void require_unique_names(const JsonValue& value) {
  for (size_t i = 0; i < value.members.size(); ++i) {
    for (size_t k = i + 1; k < value.members.size(); ++k) {
      require(value.members[i].name != value.members[k].name);
    }
    require_unique_names(value.members[i].value);
  }
  for (const JsonValue& item : value.items) require_unique_names(item);
}

PreviewReport report_of(const JsonValue& json) {
  PreviewReport report;
  std::optional<int> version = optional_number(json, U"format_version");
  require(version == kPreviewJsonVersion);
  report.driver_directory = text_member(json, U"driver_directory");
  report.diskette_drive = text_member(json, U"diskette_drive");
  for (const JsonValue& item : array_member(json, U"drivers")) {
    DriverPreview driver;
    driver.name = text_member(item, U"name");
    driver.code = optional_number(item, U"code");
    require(optional_text(item, U"meaning").has_value() == driver.code.has_value());
    driver.ended_run = bool_member(item, U"ends_run");
    driver.printer = optional_text(item, U"printer");
    driver.model = optional_text(item, U"model");
    driver.second_pass = bool_member(item, U"second_pass");
    for (const JsonValue& change : array_member(item, U"strings")) {
      driver.strings.push_back({text_member(change, U"keyword"), optional_text(change, U"old"),
                                optional_text(change, U"new")});
    }
    for (const JsonValue& font : array_member(item, U"fonts")) {
      driver.fonts.push_back({optional_text(font, U"old"), optional_text(font, U"new")});
    }
    driver.ends_as = optional_text(item, U"ends_as");
    report.drivers.push_back(std::move(driver));
  }
  for (const JsonValue& item : array_member(json, U"fetches")) {
    FetchPreview fetch;
    fetch.file = text_member(item, U"file");
    std::string reason = text_member(item, U"reason");
    require(reason == "stale" || reason == "missing");
    fetch.stale = reason == "stale";
    fetch.diskette = text_member(item, U"diskette");
    fetch.archive = text_member(item, U"archive");
    fetch.outcome = text_member(item, U"outcome");
    fetch.unpacked = text_array(item, U"unpacked");
    report.fetches.push_back(std::move(fetch));
  }
  report.old_drivers = text_array(json, U"old_drivers");
  report.run_code = optional_number(json, U"run_code");
  std::optional<int> exit_status = optional_number(json, U"exit_status");
  require(exit_status.has_value());
  report.exit_status = *exit_status;
  report.notes = text_array(json, U"notes");
  return report;
}

// The preview on the world the input makes: its exit status, with the
// drives checked to be as they were.
int preview(TestWorld& world, const WorldInput& input, const char* form) {
  world.reset();
  load_world(world, input);
  FakePlatform& platform = world.platform;
  const std::map<std::string, std::string> diskette = drive_files(platform, 'A');
  const std::map<std::string, std::string> disk = drive_files(platform, 'C');
  std::vector<std::string> args = {"prtupg", "--preview", "C:", "A:"};
  if (form) args.insert(args.begin() + 2, form);
  CommandRequest request = parse_command_request(args);
  require(request.kind == CommandRequest::Kind::kCommand);
  std::optional<int> status = world.exit_status_of([&] { run_command(platform, request); });
  require(status.has_value());
  require(drive_files(platform, 'A') == diskette && drive_files(platform, 'C') == disk);
  require(drive_files(platform, 'Z').empty() && platform.private_folders_alive == 0 &&
          platform.private_copies.empty());
  for (const std::string& key : platform.opened_for_writing) require(key.starts_with("Z:"));
  return *status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WorldInput input = parse_world(std::string_view(reinterpret_cast<const char*>(data), size));
  InputWorld input_world;
  TestWorld& world = *input_world;

  const int status = preview(world, input, nullptr);
  std::string text = world.platform.plain_output;
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }

  require(preview(world, input, "--json") == status);
  std::string shown;
  for (char c : world.platform.plain_output) {
    if (c == '\n') {
      shown += c;
    } else {
      append_cp437_utf8(&shown, static_cast<uint8_t>(c));
    }
  }
  require(shown.ends_with("}\n") && shown.find('\n') == shown.size() - 1);
  std::optional<JsonValue> json = parse_json(shown);
  require(json.has_value() && json->kind == JsonValue::Kind::kObject);
  require_unique_names(*json);
  PreviewReport report = report_of(*json);
  require(report.exit_status == status);
  require(format_preview_text(report) == text);

  require(preview(world, input, "--summary") == status);
  std::string summary = world.platform.plain_output;
  for (char& c : summary) {
    if (c == '\0') c = ' ';
  }
  require(format_preview_summary(report) == summary);
  return 0;
}
