/*
 * Words the reason for a program found nowhere, and recognises such a reason by the opening both
 * functions share.
 */
#include "platform/program_search.h"

namespace prtupg {

namespace {

constexpr std::string_view kNotFound = "not found ";

}  // namespace

std::string program_not_found(const std::optional<std::string>& own_folder, bool own_searched) {
  std::string reason(kNotFound);
  if (!own_folder) return reason + "in PATH";
  if (own_searched) return reason + "beside the program (in " + *own_folder + ") or in PATH";
  // The folder is known but was left out, so the reason says why.
  return reason + "in PATH; the program's folder " + *own_folder +
         " is the current or the driver directory, where no program is looked for";
}

bool is_program_not_found(std::string_view reason) { return reason.starts_with(kNotFound); }

}  // namespace prtupg
