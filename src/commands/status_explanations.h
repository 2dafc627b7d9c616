// Words for every status code and exit status of the program: what it
// means, what usually causes it and what to do, for --explain.
#ifndef PRTUPG_COMMANDS_STATUS_EXPLANATIONS_H_
#define PRTUPG_COMMANDS_STATUS_EXPLANATIONS_H_

#include <span>
#include <string>
#include <string_view>

namespace prtupg {

// Whether a code that arises ends the whole run.
enum class RunEffect { kGoesOn, kEndsRun };
inline constexpr RunEffect kGoesOn = RunEffect::kGoesOn;
inline constexpr RunEffect kEndsRun = RunEffect::kEndsRun;

struct StatusExplanation {
  int code;
  RunEffect effect;
  std::string_view summary;  // one line, for a log line's explanation
  std::string_view meaning;  // what happened and what became of it
  std::string_view cause;    // what usually brings it about
  std::string_view remedy;   // what to do
};

// Every status code, from 0 downwards.
std::span<const StatusExplanation> status_explanations();
// The exit statuses of the process (0, 1, 2, 129, 130, 143, 255).
std::span<const StatusExplanation> exit_status_explanations();

// The explanation of a status code; null when the program has no such code.
const StatusExplanation* find_status_explanation(int code);
// The explanation of an exit status; null for one the program never gives.
const StatusExplanation* find_exit_status_explanation(int status);

// The explanation as a text of lines: "KIND CODE: summary", then the
// meaning, the cause and the remedy, each under its heading and wrapped to
// 76 columns. A code that ends the run says what that leaves and how to go
// on.
std::string format_explanation(const StatusExplanation& explanation, std::string_view kind);

}  // namespace prtupg

#endif  // PRTUPG_COMMANDS_STATUS_EXPLANATIONS_H_
