// What the process puts right when Ctrl-C, Ctrl-Break or the closing of
// its console window ends it: the console's modes, the temporary files of
// replacements in progress, the private folder of a preview's extraction
// (once the extractor, which the same event ends, has gone), and the
// farewell (below).
//
// The system runs the console control handler on a thread of its own. It
// stops the main thread, so that nothing is written meanwhile, does that
// work and ends the process with STATUS_CONTROL_C_EXIT, the status the
// default handler gives. A normal exit restores the console through atexit.
//
// While a child runs (watch_child), the handler leaves the ending to the
// thread that waits for the child: it sets the watch's event and lets that
// thread end the process (end_by_control_event) once the child is gone.
//
// The state is process-wide and kept in fixed storage, so that the handler
// needs no allocation while the main thread may hold the heap's lock.
#ifndef PRTUPG_PLATFORM_WIN32_WIN32_CLEANUP_H_
#define PRTUPG_PLATFORM_WIN32_WIN32_CLEANUP_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace prtupg {

// Installs the control handler and the atexit restoration, and keeps the
// system from showing dialog boxes for a drive without a disk. Later calls
// do nothing.
void install_exit_handlers();

// Records the mode a console handle had before the program changed it, to
// be put back on exit (one input and one output handle).
void remember_console_mode(HANDLE console, DWORD mode, bool input);
// Puts the recorded modes back. Nothing when none are recorded.
void restore_console();
// Puts the modes back and forgets them.
void forget_console();

// Starts the watch of a child: returns the event (auto-reset) that a
// control event sets from now on, or null when there is none.
HANDLE watch_child();
// Ends the watch; true when a control event came during it, which the
// caller then ends the process for.
bool end_child_watch();
// What the handler does: puts the console back, removes the temporary
// files and the private folder, writes the farewell and the interruption
// note and ends the process with the status of
// Ctrl-C.
[[noreturn]] void end_by_control_event();

// Records a temporary file (its path as DeleteFileW takes it) to be removed
// if the process is ended. Returns its slot, or -1 when the path is too
// long or every slot is taken.
int register_temporary(const std::wstring& path);
// Drops the record of the slot (-1 is ignored).
void unregister_temporary(int slot);

// Records the private folder (its path as the file functions take it) to
// be removed with its files if the process is ended; false when the path
// is too long or a folder is recorded already.
bool register_private_folder(const std::wstring& path);
// Drops the record.
void unregister_private_folder();
// Removes the recorded folder's files and the folder, as the control
// handler does, and drops the record.
void remove_private_folder();

// What the process leaves in the console however it ends, kept in fixed
// storage for the control handler: the cursor on a fresh line below the
// lowest text of the screen (80 columns of the console's window from the
// screen's top left in its buffer, as they stand at the end), and the
// reports that waited for the end of the run (written to the error
// handle). Ctrl-C writes both; a normal exit writes them with
// write_farewell().
void set_farewell_screen(HANDLE console, COORD origin);
// Adds a report line; a line that no longer fits is dropped, and the
// reports end with a note that some were.
void add_farewell_report(std::string_view line);
// Writes the cursor and the reports, once.
void write_farewell(HANDLE error);
// The lines a console control event writes to standard error after the
// farewell: what the interrupted run leaves and how to go on. Replaces the
// lines set before (from one thread); lines that do not fit are cut.
void set_interruption_note(std::string_view lines);

}  // namespace prtupg

#endif  // PRTUPG_PLATFORM_WIN32_WIN32_CLEANUP_H_
