// What an interrupted run (Ctrl-C, SIGTERM, SIGHUP) says on standard error
// as it ends: what stands where in the driver directory at that stage of
// the run, and how to go on. The signal's end can build no text, so the
// run sets the note as it enters each stage.
#ifndef PRTUPG_RUN_INTERRUPTION_NOTE_H_
#define PRTUPG_RUN_INTERRUPTION_NOTE_H_

namespace prtupg {

struct Run;

enum class RunStage {
  kConverting,  // in the driver directory, converting drivers
  kExchanging,  // giving the drivers their final names
  kExchanged,   // every driver has its final name
};

void prepare_interruption_note(Run& run, RunStage stage);

}  // namespace prtupg

#endif  // PRTUPG_RUN_INTERRUPTION_NOTE_H_
