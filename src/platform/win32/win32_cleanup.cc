#include "platform/win32/win32_cleanup.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/farewell_reports.h"
#include "platform/temporary_slots.h"

namespace prtupg {

namespace {

constexpr size_t kMaxTemporaryPath = 4096;
// The status of a process that Ctrl-C ended (STATUS_CONTROL_C_EXIT).
constexpr UINT kControlCExit = 0xC000013A;

// Room for two whole pending batches of replacements and the files being
// written beside them.
TemporarySlots<wchar_t, 2048> temporaries;

struct SavedMode {
  std::atomic<bool> saved{false};
  HANDLE console = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
};

SavedMode input_mode;
SavedMode output_mode;
HANDLE main_thread = nullptr;

// The farewell: the cursor's place below the screen and the waiting reports.
std::atomic<bool> farewell_cursor_set{false};
HANDLE farewell_console = INVALID_HANDLE_VALUE;
COORD farewell_position = {0, 0};
bool farewell_scroll = false;
FarewellReports farewell_reports;
std::atomic<bool> farewell_written{false};

void write_fully(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr) || written == 0)
      return;
    data += written;
    size -= written;
  }
}

void restore(SavedMode& saved) {
  if (saved.saved.load(std::memory_order_acquire)) SetConsoleMode(saved.console, saved.mode);
}

void remove_temporaries() {
  // The handler runs beside the run's thread: it takes the paths out. Open
  // with FILE_SHARE_DELETE, a file goes once the process's handle to it is
  // closed, as ending the process does.
  temporaries.visit_all([](const wchar_t* path) { DeleteFileW(path); }, true);
}

// The watch of a child (see watch_child): the handler sets the request,
// then looks whether a watch is on; the watching thread ends the watch,
// then looks at the request. Of the two, at least one sees the other's
// store, so a request is never lost.
HANDLE child_event = nullptr;
std::atomic<bool> watching{false};
std::atomic<bool> requested{false};
// Taken by whichever thread ends the process first.
std::atomic<bool> ending{false};

[[noreturn]] void finish() {
  restore_console();
  remove_temporaries();
  write_farewell(GetStdHandle(STD_ERROR_HANDLE));
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  while (true) Sleep(INFINITE);
}

BOOL WINAPI on_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  requested.store(true);
  if (watching.load()) {
    // The watching thread ends the process once the child is gone; the
    // child, on the same console, has had the event too.
    SetEvent(child_event);
    while (true) Sleep(INFINITE);
  }
  if (ending.exchange(true)) {
    while (true) Sleep(INFINITE);
  }
  if (main_thread != nullptr) SuspendThread(main_thread);
  finish();
}

void restore_console_at_exit() { restore_console(); }

}  // namespace

void install_exit_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread,
                  THREAD_SUSPEND_RESUME, FALSE, 0);
  std::atexit(restore_console_at_exit);
  child_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_control, TRUE);
}

HANDLE watch_child() {
  if (child_event == nullptr) return nullptr;
  ResetEvent(child_event);
  watching.store(true);
  return child_event;
}

bool end_child_watch() {
  watching.store(false);
  return requested.load();
}

void end_by_control_event() {
  if (ending.exchange(true)) {
    while (true) Sleep(INFINITE);
  }
  finish();
}

void remember_console_mode(HANDLE console, DWORD mode, bool input) {
  SavedMode& saved = input ? input_mode : output_mode;
  saved.saved.store(false, std::memory_order_release);
  saved.console = console;
  saved.mode = mode;
  saved.saved.store(true, std::memory_order_release);
}

void restore_console() {
  restore(input_mode);
  restore(output_mode);
}

void forget_console() {
  restore_console();
  input_mode.saved.store(false, std::memory_order_release);
  output_mode.saved.store(false, std::memory_order_release);
}

int register_temporary(const std::wstring& path) {
  if (path.size() >= kMaxTemporaryPath) return -1;
  return temporaries.add(path);
}

void set_farewell_cursor(HANDLE console, COORD position, bool scroll) {
  farewell_cursor_set.store(false, std::memory_order_release);
  farewell_console = console;
  farewell_position = position;
  farewell_scroll = scroll;
  farewell_cursor_set.store(true, std::memory_order_release);
}

void add_farewell_report(std::string_view line) { farewell_reports.add(line); }

void write_farewell(HANDLE error) {
  if (farewell_written.exchange(true)) return;
  if (farewell_cursor_set.load(std::memory_order_acquire)) {
    SetConsoleCursorPosition(farewell_console, farewell_position);
    DWORD done = 0;
    if (farewell_scroll) WriteConsoleW(farewell_console, L"\n", 1, &done, nullptr);
  }
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  std::string_view reports = farewell_reports.text();
  size_t length = reports.size();
  DWORD mode = 0;
  if (GetConsoleMode(error, &mode)) {
    // Each byte as its code page 437 character, as report() writes them,
    // a line feed as itself; in pieces of a fixed buffer.
    wchar_t text[256];
    for (size_t done = 0; done < length;) {
      size_t count = 0;
      for (; count < 256 && done + count < length; ++count) {
        auto byte = static_cast<uint8_t>(reports[done + count]);
        text[count] = byte == '\n' ? L'\n' : static_cast<wchar_t>(cp437_to_unicode(byte));
      }
      DWORD written = 0;
      WriteConsoleW(error, text, static_cast<DWORD>(count), &written, nullptr);
      done += count;
    }
  } else {
    write_fully(error, reports.data(), length);
  }
  if (farewell_reports.dropped()) {
    write_fully(error, FarewellReports::kDropped.data(), FarewellReports::kDropped.size());
  }
}

void unregister_temporary(int slot) { temporaries.remove(slot); }

}  // namespace prtupg
