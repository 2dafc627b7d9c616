// What the process puts right on every way out: the terminal's settings and
// the temporary files of replacements in progress. The terminating signals
// (SIGINT, SIGTERM, SIGHUP) do that work in their handler and then end the
// process by the same signal, as the shell expects; a normal exit restores
// the terminal through atexit. While a child runs, the wait for it takes
// those signals instead and ends the process so once the child is gone
// (see run_host_program).
//
// A stop by Ctrl-Z (SIGTSTP) gives the terminal its settings back for the
// shell; when the process is continued (SIGCONT) the program's own settings
// are put in force again, and take_continued() tells the console to draw
// the screen anew, since others have used the terminal meanwhile.
//
// The state is process-wide and kept in fixed storage, so that the signal
// handler touches nothing but async-signal-safe calls.
#ifndef PRTUPG_PLATFORM_POSIX_POSIX_CLEANUP_H_
#define PRTUPG_PLATFORM_POSIX_POSIX_CLEANUP_H_

#include <signal.h>
#include <termios.h>

#include <string>
#include <string_view>

namespace prtupg {

// Installs the handlers of the terminating signals and of SIGTSTP (a signal
// that is being ignored, as under nohup, stays ignored), of SIGCONT and
// SIGWINCH, and the atexit restoration of the terminal. Later calls do
// nothing.
void install_exit_handlers();

// The terminating signals whose handler install_exit_handlers() installed
// (none before it ran).
sigset_t terminating_signals();

// While it lives, the terminating signals wait on the calling thread; one
// that came meanwhile takes effect when the object goes. For a time in
// which the process must not end halfway, but that ends by itself soon.
class TerminatingSignalsHeld {
 public:
  TerminatingSignalsHeld();
  ~TerminatingSignalsHeld();
  TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
  TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Records the settings the terminal on fd had before the program changed
// them, to be put back on exit.
void remember_terminal(int fd, const termios& settings);
// Records the settings the program runs the terminal with, put in force
// again when the process continues after a stop.
void remember_active_terminal(const termios& settings);
// Puts the recorded settings back (async-signal-safe). Nothing when none are
// recorded.
void restore_terminal();
// Puts the settings back and forgets them (and the active ones).
void forget_terminal();

// Records a temporary file to be removed if a signal ends the process.
// Returns its slot, or -1 when the path is too long or every slot is taken.
int register_temporary(const std::string& path);
// Drops the record of the slot (-1 is ignored).
void unregister_temporary(int slot);

// What the process leaves on the terminal however it ends, kept in fixed
// storage for the signal handler: the sequence that puts the cursor on a
// fresh line below the screen (written to the terminal's descriptor), and
// the reports that waited for the end of the run (written to standard
// error). A terminating signal writes both, then the interruption note; a
// normal exit writes the first two with write_farewell().
void set_farewell_cursor(int fd, std::string_view sequence);
// Adds a report line; a line that no longer fits is dropped, and the
// reports end with a note that some were.
void add_farewell_report(std::string_view line);
// Writes the cursor sequence and the reports once (async-signal-safe).
void write_farewell();
// The lines a terminating signal writes to standard error after the
// farewell: what the interrupted run leaves and how to go on. Replaces the
// lines set before (from one thread); lines that do not fit are cut.
void set_interruption_note(std::string_view lines);

// True once after each change of the terminal's window size.
bool take_window_size_change();
// True once after each continuation of the process after a stop.
bool take_continued();

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_POSIX_POSIX_CLEANUP_H_
