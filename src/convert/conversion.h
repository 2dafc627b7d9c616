// The conversion's part of a run: what it works with (the run's context and
// the diskettes that support files come from) and what it keeps from one
// driver to the next: the manufacturers file, the manufacturer and model
// read last, the default font file's name and the support files' indexes.
#ifndef PRTUPG_CONVERT_CONVERSION_H_
#define PRTUPG_CONVERT_CONVERSION_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/memory_guard.h"
#include "convert/conversion_observer.h"
#include "convert/support_indexes.h"
#include "diskettes/diskettes.h"
#include "platform/platform.h"

namespace prtupg {

struct RunContext;

struct Conversion {
  Conversion(RunContext& c, Diskettes& d) : context(c), diskettes(d) {}
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  RunContext& context;
  Diskettes& diskettes;

  std::unique_ptr<Stream> mfg_file;  // PRINTER.MFG, open for the whole run

  // The manufacturer name read last and the strings of the model section
  // read last (MOD, TBL, CLST, SLST, FF, DOWN; then CART), and the base name
  // of the default font file.
  TextSlot mfg_name;
  std::array<TextSlot, 6> model_strings;
  std::array<int16_t, 1> model_values{};
  std::string default_font_name;

  SupportIndexes indexes;

  // Told of every pass, when set.
  ConversionObserver* observer = nullptr;
};

}  // namespace prtupg

#endif  // PRTUPG_CONVERT_CONVERSION_H_
