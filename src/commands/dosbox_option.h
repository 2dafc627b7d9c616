// --dosbox FILE (or --dosbox=FILE): the drives of a DOSBox configuration,
// an option of the upgrade and of every command alike. It is taken out of
// the command line before the others read it.
#ifndef PRTUPG_COMMANDS_DOSBOX_OPTION_H_
#define PRTUPG_COMMANDS_DOSBOX_OPTION_H_

#include <optional>
#include <string>
#include <vector>

namespace prtupg {

struct DosboxOption {
  std::optional<std::string> file;  // the configuration, when given
  std::string error;                // what is wrong with the option, when it is
};

// Removes every --dosbox option from the arguments before "--" (args[0] is
// the program) and returns its file.
DosboxOption take_dosbox_option(std::vector<std::string>& args);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_DOSBOX_OPTION_H_
