/*
 * Plans a restore by looking at names only; nothing is renamed here. Each .OLD name found goes
 * through plan_driver, which either appends its renames or records why it stays, and leftovers of
 * an earlier run then add lines of their own. The restore command carries the renames out in the
 * order planned, and plans a second time after its question to compare the two lists, so planning
 * must leave the folder unchanged.
 */
#include "commands/restore_plan.h"

namespace prtupg {

namespace {

// Cuts at the first dot; a name without one comes back whole.
std::string base_name(const std::string& name) { return name.substr(0, name.find('.')); }

// "A", "A and B", "A, B and C".
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += words[i];
  }
  return text;
}

std::string entry_words(const NameEntry& entry) {
  switch (entry.kind) {
    case NameEntry::Kind::kFile:
      break;
    case NameEntry::Kind::kFolder:
      return "a folder " + entry.spelling;
    case NameEntry::Kind::kLink:
      return "a symbolic link " + entry.spelling;
    case NameEntry::Kind::kOther:
      return entry.spelling + " (not a regular file)";
  }
  // Reached by a regular file, which needs no words beyond its spelling.
  return entry.spelling;
}

// What stands at one name.
struct Holders {
  std::vector<NameEntry> entries;

  bool free() const { return entries.empty(); }
  // A single regular file, which one rename moves away.
  bool one_file() const { return entries.size() == 1 && entries[0].kind == NameEntry::Kind::kFile; }
  void add_words(std::vector<std::string>& words) const {
    for (const NameEntry& entry : entries) words.push_back(entry_words(entry));
  }
};

// Records the reason twice: for the list the user reads and as an obstacle, which makes the
// command end with status 1 even when other drivers are put back.
void keep(RestorePlan& plan, const std::string& old_name, const std::string& reason,
          const std::string& remedy) {
  plan.lines.push_back(old_name + " stays: " + reason);
  plan.obstacles.push_back(old_name + " is not put back: " + reason + "; " + remedy);
}

// Keeps the NAME.OLD for the things in the way, the case of their names
// explained where one name has several entries.
void keep_for(RestorePlan& plan, const std::string& old_name,
              const std::vector<std::string>& things, bool spellings) {
  bool one = things.size() == 1;
  keep(plan, old_name,
       joined(things) + (one ? " stands" : " stand") + " in the way" +
           (spellings ? " (names that differ only in case are one name)" : ""),
       std::string("once ") + (one ? "it is" : "they are") +
           " out of the way, prtupg --restore puts it back");
}

void plan_driver(Platform& platform, RestorePlan& plan, const std::string& old_name) {
  std::string base = base_name(old_name);
  std::string driver = base + ".DRV";
  std::string aside = base + ".NEW";
  Holders source{platform.entries_named(old_name)};
  // With two spellings of the same name there is no telling which one should become the driver, so
  // neither is moved.
  if (source.entries.size() > 1) {
    std::vector<std::string> spellings;
    source.add_words(spellings);
    keep(plan, old_name,
         joined(spellings) + (spellings.size() == 2 ? " are both" : " are all") +
             " there (names that differ only in case are one name)",
         "rename all but one of them, and prtupg --restore puts that one back");
    return;
  }
  Holders target{platform.entries_named(driver)};
  if (target.free()) {
    plan.renames.push_back({old_name, driver});
    plan.lines.push_back(old_name + " -> " + driver);
    return;
  }
  std::vector<std::string> things;
  target.add_words(things);
  if (!target.one_file()) {
    // The remark on case is added only when the driver's name has several entries, not for a lone
    // folder or link.
    keep_for(plan, old_name, things, target.entries.size() > 1);
    return;
  }
  Holders kept{platform.entries_named(aside)};
  if (!kept.free()) {
    // The words for the driver are already in the list, so both names are reported, as in "A.DRV
    // and A.NEW stand in the way".
    kept.add_words(things);
    keep_for(plan, old_name, things, kept.entries.size() > 1);
    return;
  }
  // The order matters: the driver must leave its name before the .OLD can take it, as a rename
  // never replaces a file. A.OLD beside A.DRV gives A.DRV -> A.NEW, then A.OLD -> A.DRV.
  plan.renames.push_back({driver, aside});
  plan.renames.push_back({old_name, driver});
  plan.lines.push_back(old_name + " -> " + driver + " (the " + driver +
                       " that stands there is kept as " + aside + ")");
}

}  // namespace

RestorePlan make_restore_plan(Platform& platform) {
  RestorePlan plan;
  std::vector<std::string> found = platform.find_files("*.*");
  for (const std::string& name : found) {
    if (name.ends_with(".OLD")) plan_driver(platform, plan, name);
  }
  // A NAME.$$$ appears only by a rename once it is written whole and
  // durable; what an interrupted write leaves is a temporary file.
  for (const std::string& name : found) {
    if (!name.ends_with(".$$$")) continue;
    // Goes to the list alone, not to the obstacles, so a leftover does not change the exit status.
    plan.lines.push_back(name + " is left as it is: a complete converted driver that has not " +
                         "taken its name yet; the next upgrade run puts it in place as " +
                         base_name(name) + ".DRV");
  }
  // A count of zero skips the block and adds no line.
  if (size_t temporaries = platform.count_stale_temporaries()) {
    bool one = temporaries == 1;
    plan.lines.push_back(
        std::to_string(temporaries) + (one ? " incomplete file" : " incomplete files") +
        " of an interrupted write (.prtupg-*): no driver is kept in " + (one ? "it" : "them") +
        " alone; the next upgrade run removes " + (one ? "it" : "them"));
  }
  return plan;
}

}  // namespace prtupg
