#include "platform/posix/posix_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/farewell_reports.h"
#include "platform/handler_text.h"
#include "platform/temporary_slots.h"

namespace prtupg {

namespace {

// Room for two whole pending batches of replacements (a batch may grow
// past its bound by the files of one driver) and the files being written
// beside them.
TemporarySlots<char, 2048> temporaries;

std::atomic<bool> terminal_saved{false};
int terminal_fd = -1;
termios terminal_settings = {};
std::atomic<bool> active_saved{false};
termios active_settings = {};

// The farewell: a cursor sequence for the terminal and the waiting reports.
constexpr size_t kFarewellCursorSize = 64;
std::atomic<bool> farewell_cursor_set{false};
int farewell_fd = -1;
char farewell_cursor[kFarewellCursorSize] = {};
size_t farewell_cursor_length = 0;
FarewellReports farewell_reports;
std::atomic<bool> farewell_written{false};

// What the interrupted run leaves and how to go on.
HandlerText<2048> interruption_note;

void write_fully(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
  }
}

// The terminating signals that have the handler, written once before any
// is caught.
bool terminating_handled = false;
sigset_t terminating_handled_set;

volatile sig_atomic_t window_changed = 0;
volatile sig_atomic_t continued = 0;

static_assert(std::atomic<bool>::is_always_lock_free);
void remove_temporaries() {
  temporaries.visit_all([](const char* path) { unlink(path); }, false);
}

extern "C" void on_terminating_signal(int signal_number) {
  int saved_errno = errno;
  restore_terminal();
  write_farewell();
  std::string_view note = interruption_note.get();
  write_fully(STDERR_FILENO, note.data(), note.size());
  remove_temporaries();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, signal_number);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(signal_number);
  errno = saved_errno;
}

void set_handler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: the shell gets the terminal as it was, then the process stops as
// the default action would stop it. Installed without SA_RESTART, like the
// continuation's handler, so that a wait for a key returns and the screen is
// drawn again at once.
extern "C" void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  restore_terminal();
  set_handler(signal_number, SIG_DFL, 0);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, signal_number);
  sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  raise(signal_number);
  // Continued.
  set_handler(signal_number, on_stop_signal, 0);
  errno = saved_errno;
}

extern "C" void on_continue(int) {
  int saved_errno = errno;
  if (active_saved.load(std::memory_order_acquire)) {
    tcsetattr(terminal_fd, TCSANOW, &active_settings);
  }
  continued = 1;
  errno = saved_errno;
}

extern "C" void on_window_change(int) { window_changed = 1; }

extern "C" void restore_terminal_at_exit() { restore_terminal(); }

// False when the signal was left as it was.
bool install(int signal_number, void (*handler)(int), bool keep_ignored, int flags = SA_RESTART) {
  struct sigaction previous = {};
  if (sigaction(signal_number, nullptr, &previous) != 0) return false;
  if (keep_ignored && previous.sa_handler == SIG_IGN) return false;
  set_handler(signal_number, handler, flags);
  return true;
}

}  // namespace

void install_exit_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restore_terminal_at_exit);
  sigemptyset(&terminating_handled_set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    if (install(signal_number, on_terminating_signal, true)) {
      sigaddset(&terminating_handled_set, signal_number);
    }
  }
  terminating_handled = true;
  install(SIGTSTP, on_stop_signal, true, 0);
  install(SIGCONT, on_continue, false, 0);
  install(SIGWINCH, on_window_change, false);
  // A reader that goes away (`prtupg C: A: | head`) must not end the run
  // midway: a write to a broken pipe fails with EPIPE instead, and the
  // output is dropped. Children get the default back (see run_host_program).
  set_handler(SIGPIPE, SIG_IGN, 0);
}

sigset_t terminating_signals() {
  sigset_t signals;
  if (terminating_handled) return terminating_handled_set;
  sigemptyset(&signals);
  return signals;
}

TerminatingSignalsHeld::TerminatingSignalsHeld() {
  sigset_t signals = terminating_signals();
  pthread_sigmask(SIG_BLOCK, &signals, &before_);
}

TerminatingSignalsHeld::~TerminatingSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void remember_terminal(int fd, const termios& settings) {
  terminal_saved.store(false, std::memory_order_release);
  terminal_fd = fd;
  terminal_settings = settings;
  terminal_saved.store(true, std::memory_order_release);
}

void remember_active_terminal(const termios& settings) {
  active_saved.store(false, std::memory_order_release);
  active_settings = settings;
  active_saved.store(true, std::memory_order_release);
}

void restore_terminal() {
  if (terminal_saved.load(std::memory_order_acquire)) {
    tcsetattr(terminal_fd, TCSANOW, &terminal_settings);
  }
}

void forget_terminal() {
  active_saved.store(false, std::memory_order_release);
  restore_terminal();
  terminal_saved.store(false, std::memory_order_release);
}

int register_temporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  return temporaries.add(path);
}

void unregister_temporary(int slot) { temporaries.remove(slot); }

void set_farewell_cursor(int fd, std::string_view sequence) {
  farewell_cursor_set.store(false, std::memory_order_release);
  if (sequence.empty() || sequence.size() > kFarewellCursorSize) return;
  farewell_fd = fd;
  std::memcpy(farewell_cursor, sequence.data(), sequence.size());
  farewell_cursor_length = sequence.size();
  farewell_cursor_set.store(true, std::memory_order_release);
}

void add_farewell_report(std::string_view line) { farewell_reports.add(line); }

void write_farewell() {
  if (farewell_written.exchange(true)) return;
  if (farewell_cursor_set.load(std::memory_order_acquire)) {
    write_fully(farewell_fd, farewell_cursor, farewell_cursor_length);
  }
  std::string_view reports = farewell_reports.text();
  write_fully(STDERR_FILENO, reports.data(), reports.size());
  if (farewell_reports.dropped()) {
    write_fully(STDERR_FILENO, FarewellReports::kDropped.data(), FarewellReports::kDropped.size());
  }
}

void set_interruption_note(std::string_view lines) { interruption_note.set(lines); }

bool take_window_size_change() {
  if (window_changed == 0) return false;
  window_changed = 0;
  return true;
}

bool take_continued() {
  if (continued == 0) return false;
  continued = 0;
  return true;
}

}  // namespace prtupg
