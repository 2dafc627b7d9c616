// Fuzzes font-file loading and font matching: the input is a .FFF file,
// loaded as a candidate list both from the file and through its index; a
// few driver fonts choose from each list and take over their choice. Both
// ways give the same list, the same choices and the same fonts; a choice is
// the candidate the matching rules pick, and the font takes its strings. The budget is
// small, so that long files run out of memory: that (-118) is the only way
// the run may end, and every block is given back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/font_lists.h"
#include "convert/font_matching.h"
#include "convert/support_indexes.h"
#include "fuzz_checks.h"
#include "records/driver_record.h"
#include "records/keyword_tables.h"

namespace {

using namespace prtupg;

struct DriverFont {
  const char* tf;
  const char* fs;
  const char* ss;
  int16_t ht;
  int16_t orientation;
};

constexpr DriverFont kDriverFonts[] = {
    {nullptr, nullptr, nullptr, 12, 0},
    {"\"Roman\"", "\"Pica\"", "\"US\"", -32768, 0},
    {"\"Roman\"", nullptr, nullptr, 32767, 1},
    {nullptr, "\"Elite\"", "\"UK\"", 10, 0},
};

// A font as matching sees it: its ordinal, texts, values and matched flag.
struct FontView {
  int16_t ordinal;
  std::vector<std::optional<std::string>> strings;
  std::vector<int16_t> values;
  bool matched;
  bool operator==(const FontView&) const = default;
};

FontView view_of(const FontEntry& font) {
  FontView view{font.ordinal, {}, {font.values.begin(), font.values.end()}, font.matched};
  for (const TextSlot& slot : font.strings) {
    view.strings.push_back(slot ? std::optional<std::string>(slot->view()) : std::nullopt);
  }
  return view;
}

std::vector<FontView> view_of_list(const FontEntry* first) {
  std::vector<FontView> views;
  for (const FontEntry* font = first; font != nullptr; font = font->next.get()) {
    views.push_back(view_of(*font));
  }
  return views;
}

bool same_text(const TextSlot& a, const TextSlot& b) { return a && b && a->view() == b->view(); }

// What choose_font promises of its choice (null: none) among the
// candidates: an unused candidate of the font's orientation, the first with
// the font's FS; without one, of those that share its SCI (and its TF, when
// it has one), one with the lowest score, and no later one scores as low.
void require_choice(const FontEntry& font, const FontEntry* candidates, const FontEntry* choice) {
  auto available = [&font](const FontEntry& c) {
    return !c.matched && c.values[kOR] == font.values[kOR];
  };
  auto same_fs = [&font](const FontEntry& c) {
    return font.strings[kFS] && same_text(c.strings[kFS], font.strings[kFS]);
  };
  auto comparable = [&font](const FontEntry& c) {
    return c.values[kSCI] == font.values[kSCI] &&
           (!font.strings[kTF] || same_text(c.strings[kTF], font.strings[kTF]));
  };
  const bool by_fs = choice != nullptr && same_fs(*choice);
  if (choice != nullptr) require(available(*choice) && (by_fs || comparable(*choice)));
  bool after_choice = false;
  for (const FontEntry* c = candidates; c != nullptr; c = c->next.get()) {
    if (c == choice) {
      after_choice = true;
      continue;
    }
    if (!available(*c)) continue;
    if (by_fs) {
      require(after_choice || !same_fs(*c));
      continue;
    }
    require(!same_fs(*c));
    if (!comparable(*c)) continue;
    require(choice != nullptr);
    long score = font_score(font, *c);
    long chosen = font_score(font, *choice);
    require(after_choice ? score > chosen : score >= chosen);
  }
}

void make_driver_font(MemoryBudget& memory, const DriverFont& wanted, FontEntry& font) {
  if (wanted.tf != nullptr) font.strings[kTF] = make_text(memory, wanted.tf);
  if (wanted.fs != nullptr) font.strings[kFS] = make_text(memory, wanted.fs);
  if (wanted.ss != nullptr) font.strings[kStringSS] = make_text(memory, wanted.ss);
  font.values[kHT] = wanted.ht;
  font.values[kOR] = wanted.orientation;
}

// The font takes over its choice from the list, if any; returns the
// chosen candidate's ordinal (0: none).
int16_t match(MemoryBudget& memory, FontEntry& font, FontEntry* candidates) {
  FontEntry* choice = nullptr;
  StatusCode chosen = choose_font(font, candidates, &choice);
  require(chosen == kOk || chosen == kNoCandidateFont);
  require_choice(font, candidates, chosen == kOk ? choice : nullptr);
  if (chosen != kOk) return 0;
  transfer_font(memory, *choice, font);
  for (size_t i = 0; i < font.strings.size(); ++i) {
    if (choice->strings[i]) require(same_text(font.strings[i], choice->strings[i]));
  }
  require(font.matched && choice->matched);
  return choice->ordinal;
}

// As match, the choice made through the list's index, which keeps the
// candidates' marks itself.
int16_t match_indexed(MemoryBudget& memory, FontEntry& font, CandidateList& list) {
  CandidateChoice choice;
  StatusCode chosen = choose_candidate(font, &list, &choice);
  require(chosen == kOk || chosen == kNoCandidateFont);
  if (chosen != kOk) return 0;
  transfer_candidate(memory, list, choice, font);
  require(font.matched);
  return choice.font->ordinal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputWorld input_world;
  TestWorld& world = *input_world;
  world.platform.put_file("C:\\QUILLDIR\\FUZZ.FFF",
                          std::string(reinterpret_cast<const char*>(data), size));
  Run& run = *world.run;
  run.memory.set_total(kSafetyMargin + 20000);
  const long charged_at_start = run.memory.charged();
  std::optional<StatusCode> ended = ending_of(world, [&] {
    std::unique_ptr<FontEntry> read;
    Status status = load_font_file(run.diskettes, read, "FUZZ");
    require(!status.ends_run());
    StatusCode loaded = status.code();
    require(loaded == kOk || loaded == kSectionNoKeyword);
    CandidateList indexed;
    require(load_font_candidates(run.conversion, FontListRole::kNamed, "FUZZ", indexed) == loaded);
    const std::vector<FontView> fonts = view_of_list(read.get());
    require(view_of_list(indexed.first) == fonts);
    for (size_t i = 0; i < fonts.size(); ++i) {
      require(fonts[i].ordinal == static_cast<int16_t>(i + 1) && !fonts[i].matched);
    }

    for (const DriverFont& wanted : kDriverFonts) {
      FontEntry from_file;
      FontEntry from_index;
      make_driver_font(run.memory, wanted, from_file);
      make_driver_font(run.memory, wanted, from_index);
      require(match(run.memory, from_file, read.get()) ==
              match_indexed(run.memory, from_index, indexed));
      require(view_of(from_file) == view_of(from_index));
    }
    release_font_list(run.memory, read);
    indexed.clear(run.memory);
  });
  require(!ended || *ended == kMemoryShort);
  require(run.memory.charged() == charged_at_start);
  return 0;
}
