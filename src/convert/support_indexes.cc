#include "convert/support_indexes.h"

#include <limits>
#include <optional>
#include <span>

#include "base/run_context.h"
#include "convert/conversion.h"
#include "convert/font_lists.h"
#include "convert/font_matching.h"
#include "convert/named_support_file.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

std::optional<std::string> text_of(const TextSlot& slot) {
  return slot ? std::optional<std::string>(slot->view()) : std::nullopt;
}

// A file read for an index: charged to a budget of its own, which never
// runs short, with every charge recorded in the trace. Whatever the
// reading holds must be released before the reading ends.
class IndexReading {
 public:
  IndexReading(const EndOfRun& end_of_run, ChargeTrace& trace) : memory_(end_of_run) {
    memory_.start(kUnbounded);
    memory_.record_into(&trace);
  }
  MemoryBudget& memory() { return memory_; }

 private:
  // As much as a long holds, halved so that no charge can overflow it (a
  // long has 32 bits on Windows).
  static constexpr long kUnbounded = std::numeric_limits<long>::max() / 2;
  MemoryBudget memory_;
};

// Reads the whole manufacturers file as the lookup reads it, recording
// every model section it reaches and the charges of a lookup that stops
// there. A file that cannot be read from its start to its end gives the
// end of the run with -121.
Status index_manufacturers_file(Conversion& conversion) {
  SupportIndexes& indexes = conversion.indexes;
  indexes.mfg_indexed = true;
  Stream& file = *conversion.mfg_file;
  if (!file.rewind()) return Status::end_of_run(conversion.context.memory, kMfgFileUnavailable);
  IndexReading reading(conversion.context.end_of_run, indexes.mfg_reading);
  MemoryBudget& memory = reading.memory();
  LinePieces pieces(file, LinePieces::Reading::kAhead);
  int end_kind = kSectionEndedAtHash;
  while (end_kind == kSectionEndedAtHash) {
    // The name read last is released as the next maker section is read.
    TextSlot maker_slot;
    end_kind = read_keyword_section(memory, pieces, maker_string_keywords, maker_value_keywords,
                                    std::span<TextSlot>(&maker_slot, 1), {});
    std::optional<std::string> maker = text_of(maker_slot);
    indexes.last_maker = maker;
    while (end_kind == kSectionEndedAtDash) {
      std::array<TextSlot, 6> strings;  // released when the model does not match
      std::array<int16_t, 1> values{};
      end_kind = read_keyword_section(memory, pieces, model_string_keywords, model_value_keywords,
                                      strings, values);
      IndexedModel model;
      model.maker = maker;
      for (size_t i = 0; i < strings.size(); ++i) model.strings[i] = text_of(strings[i]);
      model.cart = values[0];
      model.found = indexes.mfg_reading.mark();
      if (model.maker && model.strings[kModelMOD]) {
        indexes.first_model[*model.maker].try_emplace(*model.strings[kModelMOD],
                                                      indexes.models.size());
      }
      indexes.models.push_back(std::move(model));
    }
    indexes.mfg_not_found = indexes.mfg_reading.mark();
  }
  // A file read only in part cannot be had: its rest may hold the model.
  if (file.read_failed()) return Status::end_of_run(conversion.context.memory, kMfgFileUnavailable);
  return kOk;
}

// The fonts of a loaded list with their texts and blocks no longer charged.
void uncharge(FontEntry* font) {
  for (; font != nullptr; font = font->next.get()) {
    font->block.release();
    for (TextSlot& slot : font->strings) {
      if (slot) slot = Text(Block(), slot->view());
    }
  }
}

// The key of the candidates the scored step compares with a font: those of
// its OR and SCI values and, for a font with a TF text, of that text too (as
// the first candidate with the text; kNoText: a font without one).
uint64_t comparable_key(int16_t orientation, int16_t sci, uint32_t tf) {
  return uint64_t{static_cast<uint16_t>(orientation)} << 48 |
         uint64_t{static_cast<uint16_t>(sci)} << 32 | tf;
}

// The first candidate with the font's text in the slot; kNoText when the
// font has none, `absent` when no candidate has it.
uint32_t first_with(const TextIndex& index, const FontEntry& font, size_t slot, uint32_t absent) {
  if (!font.strings[slot]) return kNoText;
  std::span<const uint32_t> found = index.find(font.strings[slot]->view());
  return found.empty() ? absent : found.front();
}

// Reads the open font file for its index, recording what loading it
// charges, with what a choice compares of each candidate.
void index_font_file(Conversion& conversion, Stream& file, IndexedFontFile& indexed) {
  ChargeTrace trace(ChargeTrace::Events::kSummedOnly);
  IndexReading reading(conversion.context.end_of_run, trace);
  indexed.result = read_font_file(reading.memory(), file, indexed.fonts);
  indexed.loading = trace.mark();
  uncharge(indexed.fonts.get());
  std::array<std::vector<std::pair<std::string_view, uint32_t>>, 3> texts;  // FS, SS, TF
  for (FontEntry* font = indexed.fonts.get(); font != nullptr; font = font->next.get()) {
    auto position = static_cast<uint32_t>(indexed.candidates.size());
    IndexedCandidate& candidate = indexed.candidates.emplace_back();
    candidate.font = font;
    candidate.orientation = font->values[kOR];
    candidate.ht = font->values[kHT];
    candidate.wd = font->values[kWD];
    candidate.st = font->values[kST];
    candidate.wt = font->values[kWT];
    indexed.packed.push_back(pack_font(*font, indexed.packed_texts));
    size_t kind = 0;
    for (size_t slot : {kFS, kStringSS, kTF}) {
      if (font->strings[slot]) texts[kind].emplace_back(font->strings[slot]->view(), position);
      ++kind;
    }
  }
  indexed.by_fs.build(texts[0]);
  indexed.by_ss.build(texts[1]);
  indexed.by_tf.build(texts[2]);
  for (uint32_t position = 0; position < indexed.candidates.size(); ++position) {
    IndexedCandidate& candidate = indexed.candidates[position];
    const FontEntry& font = *candidate.font;
    candidate.ss = first_with(indexed.by_ss, font, kStringSS, kNoText);
    int16_t sci = font.values[kSCI];
    indexed.comparable[comparable_key(candidate.orientation, sci, kNoText)].push_back(position);
    uint32_t tf = first_with(indexed.by_tf, font, kTF, kNoText);
    if (tf != kNoText) {
      indexed.comparable[comparable_key(candidate.orientation, sci, tf)].push_back(position);
    }
  }
  indexed.matched.assign(indexed.candidates.size(), 0);
}

}  // namespace

void CandidateList::clear(MemoryBudget& memory) {
  release_font_list(memory, owned);
  charge.release();
  first = nullptr;
  indexed = nullptr;
}

StatusCode choose_candidate(const FontEntry& font, const CandidateList* list,
                            CandidateChoice* choice) {
  if (list == nullptr || list->indexed == nullptr) {
    *choice = CandidateChoice();
    return choose_font(font, list ? list->first : nullptr, &choice->font);
  }
  const IndexedFontFile& indexed = *list->indexed;
  const int16_t orientation = font.values[kOR];
  if (font.strings[kFS]) {
    for (uint32_t position : indexed.by_fs.find(font.strings[kFS]->view())) {
      const IndexedCandidate& candidate = indexed.candidates[position];
      if (!indexed.matched[position] && candidate.orientation == orientation) {
        *choice = {candidate.font, position};
        return kOk;
      }
    }
  }
  // Only the candidates of the same OR and SCI values (and TF text) can
  // qualify, and they stand in file order; the font's SS text is looked up
  // once, each candidate's is a number.
  constexpr uint32_t kNoCandidate = kNoText - 1;
  uint32_t tf = first_with(indexed.by_tf, font, kTF, kNoCandidate);
  auto group = tf == kNoCandidate
                   ? indexed.comparable.end()
                   : indexed.comparable.find(comparable_key(orientation, font.values[kSCI], tf));
  uint32_t ss = first_with(indexed.by_ss, font, kStringSS, kNoCandidate);
  bool found = false;
  long best_score = 0;
  if (group != indexed.comparable.end()) {
    for (uint32_t position : group->second) {
      if (indexed.matched[position]) continue;
      const IndexedCandidate& candidate = indexed.candidates[position];
      long score = font_score(font, candidate.ht, candidate.wd, candidate.st, candidate.wt,
                              candidate.ss == ss);
      if (!found || score <= best_score) {
        *choice = {candidate.font, position};
        best_score = score;
        found = true;
      }
    }
  }
  return found ? kOk : kNoCandidateFont;
}

void transfer_candidate(MemoryBudget& memory, CandidateList& list, const CandidateChoice& choice,
                        FontEntry& font) {
  if (list.indexed == nullptr) {
    transfer_font(memory, *choice.font, font);
    return;
  }
  take_font(memory, list.indexed->packed[choice.position], list.indexed->packed_texts, font);
  list.indexed->matched[choice.position] = 1;
  list.indexed->chosen.push_back(choice.position);
}

Status find_printer_model_indexed(Conversion& conversion, const DriverRecord& record) {
  if (!conversion.mfg_file) return kPrinterModelNotFound;
  MemoryBudget& memory = conversion.context.memory;
  SupportIndexes& indexes = conversion.indexes;
  if (!indexes.mfg_indexed) {
    Status indexed = index_manufacturers_file(conversion);
    if (indexed.ends_run()) return indexed;
  }

  const IndexedModel* found = nullptr;
  const TextSlot& maker = record.strings[kMFG];
  const TextSlot& model = record.strings[kMOD];
  if (maker && model) {
    auto models = indexes.first_model.find(maker->view());
    if (models != indexes.first_model.end()) {
      auto position = models->second.find(model->view());
      if (position != models->second.end()) found = &indexes.models[position->second];
    }
  }
  // Charged as the lookup reads the file from its start, which first
  // replaces the name read last; what it holds at its end goes to the name
  // and the model strings.
  release_text(conversion.mfg_name);
  Block held =
      charge_again(memory, indexes.mfg_reading, found ? found->found : indexes.mfg_not_found);
  const std::optional<std::string>& maker_read = found ? found->maker : indexes.last_maker;
  if (maker_read) conversion.mfg_name = Text(held.split(maker_read->size() + 1), *maker_read);
  if (!found) return kPrinterModelNotFound;
  for (size_t i = 0; i < found->strings.size(); ++i) {
    release_text(conversion.model_strings[i]);
    const std::optional<std::string>& text = found->strings[i];
    if (text) conversion.model_strings[i] = Text(held.split(text->size() + 1), *text);
  }
  conversion.model_values[0] = found->cart;
  return kOk;
}

Status load_font_candidates(Conversion& conversion, FontListRole role, std::string_view base_name,
                            CandidateList& list) {
  MemoryBudget& memory = conversion.context.memory;
  Diskettes& diskettes = conversion.diskettes;
  if (!conversion.indexes.enabled) {
    Status loaded = load_font_file(diskettes, list.owned, base_name);
    list.first = list.owned.get();
    list.indexed = nullptr;
    return loaded;
  }
  auto& files = conversion.indexes.font_files[static_cast<size_t>(role)];
  auto it = files.find(base_name);
  IndexedFontFile* indexed = nullptr;
  std::optional<IndexedFontFile> unread;  // a file read only in part, which is not indexed
  if (it != files.end() && it->second.generation == diskettes.fetch_generation) {
    indexed = &it->second;
  } else {
    unsigned before = diskettes.fetch_generation;
    SupportFile opened = open_named_support_file(diskettes, base_name, ".FFF");
    if (opened.status.ends_run()) return opened.status;
    std::unique_ptr<Stream>& file = opened.file;
    if (!file) return kFontFileUnavailable;  // the list keeps what it held
    IndexedFontFile fresh;
    // An open that fetched the file is not taken as current: the next use
    // opens it again, with its stamp test.
    fresh.generation = before;
    index_font_file(conversion, *file, fresh);
    if (fresh.result == kFontFileUnavailable) {
      indexed = &unread.emplace(std::move(fresh));
    } else {
      file->close_after_reading();
      indexed = &(files[std::string(base_name)] = std::move(fresh));
    }
  }

  // The list it replaces goes once the file is open; the new one is
  // charged as loading it charges, while it is held.
  list.clear(memory);
  if (!memory.grants(indexed->loading.asks)) {
    // Memory runs short while the file loads: it is loaded for real, so
    // that the run ends, or the load fails, at the same allocation with the
    // same blocks held.
    Status loaded = load_font_file(diskettes, list.owned, base_name);
    list.first = list.owned.get();
    return loaded;
  }
  memory.account(indexed->loading.asks);
  list.charge = Block(&memory, static_cast<size_t>(indexed->loading.held));
  if (indexed->result == kFontFileUnavailable) return kFontFileUnavailable;
  // Only the candidates a choice marked since the list was last handed out
  // have their flags set.
  for (uint32_t position : indexed->chosen) indexed->matched[position] = 0;
  indexed->chosen.clear();
  list.first = indexed->fonts.get();
  list.indexed = indexed;
  return indexed->result;
}

Status index_name_list(Conversion& conversion, std::string_view base_name,
                       const IndexedNameList** list) {
  Diskettes& diskettes = conversion.diskettes;
  auto& lists = conversion.indexes.name_lists;
  *list = nullptr;
  auto it = lists.find(base_name);
  if (it != lists.end() && it->second.generation == diskettes.fetch_generation) {
    *list = &it->second;
    return kOk;
  }

  unsigned before = diskettes.fetch_generation;
  SupportFile opened = open_named_support_file(diskettes, base_name, ".LST");
  std::unique_ptr<Stream>& file = opened.file;
  if (!file) return opened.status;
  IndexedNameList index;
  index.generation = before;
  {
    IndexReading reading(conversion.context.end_of_run, index.reading);
    LinePieces pieces(*file, LinePieces::Reading::kAhead);
    int end_kind = kSectionEndedAtDash;
    while (end_kind == kSectionEndedAtDash) {
      std::array<TextSlot, 2> section;  // released when the search goes on, or stops here
      end_kind = read_keyword_section(reading.memory(), pieces, font_list_string_keywords,
                                      font_list_value_keywords, section, {});
      if (section[kNAM]) {
        index.sections.push_back(IndexedNameList::Section{
            std::string(section[kNAM]->view()), text_of(section[kListFF]), index.reading.mark()});
      }
    }
  }
  index.not_found = index.reading.mark();
  std::vector<std::pair<std::string_view, uint32_t>> names;
  for (const IndexedNameList::Section& section : index.sections) {
    names.emplace_back(section.name, static_cast<uint32_t>(names.size()));
  }
  index.by_name.build(names);
  if (file->read_failed()) return kOk;  // a list read only in part cannot be had
  file->close_after_reading();
  IndexedNameList& stored = lists[std::string(base_name)];
  stored = std::move(index);
  *list = &stored;
  return kOk;
}

}  // namespace prtupg
