// What prtupg --restore would do in the current directory: the renames that
// put each NAME.OLD back as NAME.DRV, planned only once every name they
// touch has been looked at in every spelling and of every kind, so that no
// driver is left half put back by a name that something else holds.
#ifndef PRTUPG_COMMANDS_RESTORE_PLAN_H_
#define PRTUPG_COMMANDS_RESTORE_PLAN_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace prtupg {

struct Rename {
  std::string from;
  std::string to;
  bool operator==(const Rename&) const = default;
};

struct RestorePlan {
  std::vector<std::string> lines;      // the list shown before the question
  std::vector<Rename> renames;         // in order
  std::vector<std::string> obstacles;  // why each NAME.OLD that stays cannot be put back
};

// A NAME.OLD goes back as NAME.DRV when that name is free; where a single
// file holds it, that file is first kept as NAME.NEW, when that name is
// free. Anything else at those names (a second spelling of one of them, a
// folder, a link, a device), or a second spelling of NAME.OLD itself, keeps
// the NAME.OLD where it is. A leftover NAME.$$$ is named and left alone.
RestorePlan make_restore_plan(Platform& platform);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_RESTORE_PLAN_H_
