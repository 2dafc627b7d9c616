#include "convert/support_indexes.h"

#include <span>

#include "base/run_context.h"
#include "convert/conversion.h"
#include "convert/font_lists.h"
#include "convert/named_support_file.h"
#include "records/keyword_records.h"
#include "records/keyword_tables.h"

namespace prtupg {

namespace {

std::optional<std::string> text_of(const TextSlot& slot) {
  return slot ? std::optional<std::string>(slot->str()) : std::nullopt;
}

// Reads the whole manufacturers file as the lookup reads it, recording
// every model section it reaches.
void index_manufacturers_file(Conversion& conversion) {
  MemoryBudget& memory = conversion.context.memory;
  SupportIndexes& indexes = conversion.indexes;
  indexes.mfg_indexed = true;
  Stream& file = *conversion.mfg_file;
  if (!file.rewind()) conversion.context.end_of_run.raise(kMfgFileUnavailable);
  int end_kind = kSectionEndedAtHash;
  while (end_kind == kSectionEndedAtHash) {
    TextSlot maker_slot;
    end_kind = read_keyword_section(memory, file, maker_string_keywords, maker_value_keywords,
                                    std::span<TextSlot>(&maker_slot, 1), {});
    std::optional<std::string> maker = text_of(maker_slot);
    indexes.last_maker = maker;
    while (end_kind == kSectionEndedAtDash) {
      std::array<TextSlot, 6> strings;
      std::array<int16_t, 1> values{};
      end_kind = read_keyword_section(memory, file, model_string_keywords, model_value_keywords,
                                      strings, values);
      IndexedModel model;
      model.maker = maker;
      for (size_t i = 0; i < strings.size(); ++i) model.strings[i] = text_of(strings[i]);
      model.cart = values[0];
      if (model.maker && model.strings[kModelMOD]) {
        indexes.first_model[*model.maker].try_emplace(*model.strings[kModelMOD],
                                                      indexes.models.size());
      }
      indexes.models.push_back(std::move(model));
    }
  }
  // A file read only in part cannot be had: its rest may hold the model.
  if (file.read_failed()) conversion.context.end_of_run.raise(kMfgFileUnavailable);
}

// The fonts of a loaded list with their texts and blocks no longer charged.
void uncharge(FontEntry* font) {
  for (; font != nullptr; font = font->next.get()) {
    font->block.release();
    for (TextSlot& slot : font->strings) {
      if (slot) slot = Text(Block(), slot->str());
    }
  }
}

void clear_matched(FontEntry* font) {
  for (; font != nullptr; font = font->next.get()) font->matched = false;
}

}  // namespace

void CandidateList::clear(MemoryBudget& memory) {
  release_font_list(memory, owned);
  first = nullptr;
}

bool find_printer_model_indexed(Conversion& conversion, const DriverRecord& record) {
  if (!conversion.mfg_file) return false;
  MemoryBudget& memory = conversion.context.memory;
  SupportIndexes& indexes = conversion.indexes;
  if (!indexes.mfg_indexed) index_manufacturers_file(conversion);

  const IndexedModel* found = nullptr;
  const TextSlot& maker = record.strings[kMFG];
  const TextSlot& model = record.strings[kMOD];
  if (maker && model) {
    auto models = indexes.first_model.find(maker->str());
    if (models != indexes.first_model.end()) {
      auto position = models->second.find(model->str());
      if (position != models->second.end()) found = &indexes.models[position->second];
    }
  }
  release_text(conversion.mfg_name);
  const std::optional<std::string>& maker_read = found ? found->maker : indexes.last_maker;
  if (maker_read) conversion.mfg_name = make_text(memory, *maker_read);
  if (!found) return false;
  for (size_t i = 0; i < found->strings.size(); ++i) {
    release_text(conversion.model_strings[i]);
    if (found->strings[i]) conversion.model_strings[i] = make_text(memory, *found->strings[i]);
  }
  conversion.model_values[0] = found->cart;
  return true;
}

StatusCode load_font_candidates(Conversion& conversion, FontListRole role,
                                std::string_view base_name, CandidateList& list) {
  MemoryBudget& memory = conversion.context.memory;
  Diskettes& diskettes = conversion.diskettes;
  if (!conversion.indexes.enabled) {
    StatusCode loaded = load_font_file(diskettes, list.owned, base_name);
    list.first = list.owned.get();
    return loaded;
  }
  auto& files = conversion.indexes.font_files[static_cast<size_t>(role)];
  auto it = files.find(std::string(base_name));
  if (it == files.end() || it->second.generation != diskettes.fetch_generation) {
    unsigned before = diskettes.fetch_generation;
    std::unique_ptr<FontEntry> fonts;
    StatusCode loaded = load_font_file(diskettes, fonts, base_name);
    if (loaded != kOk && loaded != kSectionNoKeyword) {
      if (loaded == kFontFileUnavailable) return loaded;  // the list keeps what it held
      list.clear(memory);
      list.owned = std::move(fonts);
      list.first = list.owned.get();
      return loaded;
    }
    uncharge(fonts.get());
    IndexedFontFile& indexed = files[std::string(base_name)];
    // An open that fetched the file is not taken as current: the next use
    // opens it again, with its stamp test.
    indexed.generation = before;
    indexed.result = loaded;
    indexed.fonts = std::move(fonts);
    it = files.find(std::string(base_name));
  }
  list.clear(memory);
  clear_matched(it->second.fonts.get());
  list.first = it->second.fonts.get();
  return it->second.result;
}

const IndexedNameList* index_name_list(Conversion& conversion, std::string_view base_name) {
  Diskettes& diskettes = conversion.diskettes;
  auto& lists = conversion.indexes.name_lists;
  auto it = lists.find(std::string(base_name));
  if (it != lists.end() && it->second.generation == diskettes.fetch_generation) {
    return &it->second;
  }

  unsigned before = diskettes.fetch_generation;
  std::unique_ptr<Stream> file = open_named_support_file(diskettes, base_name, ".LST");
  if (!file) return nullptr;
  MemoryBudget& memory = conversion.context.memory;
  IndexedNameList index;
  index.generation = before;
  int end_kind = kSectionEndedAtDash;
  while (end_kind == kSectionEndedAtDash) {
    std::array<TextSlot, 2> section;
    end_kind = read_keyword_section(memory, *file, font_list_string_keywords,
                                    font_list_value_keywords, section, {});
    if (section[kNAM]) {
      index.first_font_file.try_emplace(section[kNAM]->str(), text_of(section[kListFF]));
    }
  }
  if (file->read_failed()) return nullptr;  // a list read only in part cannot be had
  file->close();
  IndexedNameList& stored = lists[std::string(base_name)];
  stored = std::move(index);
  return &stored;
}

}  // namespace prtupg
