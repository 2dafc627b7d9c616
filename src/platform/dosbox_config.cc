#include "platform/dosbox_config.h"

#include <optional>
#include <set>

#include "platform/dos_names.h"

namespace prtupg {

namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return result;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The words of a command line; a double-quoted run is one word, without
// its quotes. nullopt when a quote is not closed.
std::optional<std::vector<std::string>> words_of(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    std::string word;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
      if (line[at] != '"') {
        word += line[at++];
        continue;
      }
      size_t end = line.find('"', at + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word.append(line.substr(at + 1, end - at - 1));
      at = end + 1;
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string expand_home(const std::string& path, std::string_view home) {
  if (path == "~" || path.starts_with("~/") || path.starts_with("~\\")) {
    return std::string(home) + path.substr(1);
  }
  return path;
}

// The drive of "c" or "c:"; -1 for anything else.
int drive_of(std::string_view word) {
  if (word.size() == 2 && word[1] == ':') word.remove_suffix(1);
  if (word.size() != 1) return -1;
  char letter = dos_upper(word[0]);
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

// Commands that map no drive and need not be named.
const std::set<std::string, std::less<>> kQuietCommands = {"cd",   "chdir",  "cls", "echo",
                                                           "exit", "prompt", "rem"};

// Reads a mount or imgmount command; the reason it cannot be used, or ""
// with the mapping filled.
std::string read_mount(const std::vector<std::string>& words, std::string_view home,
                       DosboxMount* mount) {
  const bool images = lower(words[0]) == "imgmount";
  static const std::set<std::string, std::less<>> kWithValue = {
      "-t", "-label", "-freesize", "-size", "-fs", "-usecd", "-ide"};
  static const std::set<std::string, std::less<>> kFlags = {"-ro", "-ioctl", "-noioctl", "-aspi",
                                                            "-nocachedir"};
  std::vector<std::string> operands;
  std::string type;
  for (size_t i = 1; i < words.size(); ++i) {
    std::string option = lower(words[i]);
    if (option.empty() || option[0] != '-') {
      operands.push_back(words[i]);
    } else if (option == "-u") {
      return "unmounting is not followed";
    } else if (kWithValue.contains(option)) {
      if (++i == words.size()) return words[i - 1] + " needs a value";
      if (option == "-t") type = lower(words[i]);
    } else if (!kFlags.contains(option)) {
      return "unknown option " + words[i];
    }
  }
  if (images && type != "floppy") return "only diskette images (-t floppy) are read";
  if (!images && type == "overlay") return "an overlay is not followed";
  if (operands.size() < 2 || (!images && operands.size() > 2)) {
    return images ? "a drive and one or more images are needed"
                  : "a drive and one folder are needed";
  }
  mount->drive = drive_of(operands[0]);
  if (mount->drive < 0) return "not a drive letter: " + operands[0];
  mount->images = images;
  for (size_t i = 1; i < operands.size(); ++i)
    mount->paths.push_back(expand_home(operands[i], home));
  return "";
}

}  // namespace

DosboxConfig parse_dosbox_config(std::string_view text, std::string_view home) {
  DosboxConfig config;
  bool in_autoexec = false;
  std::set<int> mapped;
  int number = 0;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimmed(text.substr(start, end - start));
    start = end + 1;
    ++number;
    if (line.starts_with("[")) {
      in_autoexec = lower(line) == "[autoexec]";
      continue;
    }
    if (!in_autoexec || line.empty() || line.starts_with("#") || line.starts_with("::")) continue;
    if (line.starts_with("@")) line = trimmed(line.substr(1));
    auto passed = [&](std::string_view why) {
      config.passed_over.push_back(std::to_string(number) + ": " + std::string(line) + " (" +
                                   std::string(why) + ")");
    };
    std::optional<std::vector<std::string>> words = words_of(line);
    if (!words) {
      passed("a quote is not closed");
      continue;
    }
    if (words->empty()) continue;
    std::string command = lower((*words)[0]);
    if (command == "mount" || command == "imgmount") {
      DosboxMount mount;
      mount.line = number;
      std::string why = read_mount(*words, home, &mount);
      if (!why.empty()) {
        passed(why);
      } else if (!mapped.insert(mount.drive).second) {
        passed(std::string("drive ") + static_cast<char>('A' + mount.drive) +
               ": is mapped already");
      } else {
        config.mounts.push_back(std::move(mount));
      }
    } else if (!kQuietCommands.contains(command) && drive_of(command) < 0) {
      passed("not a drive mapping");
    }
  }
  return config;
}

}  // namespace prtupg
