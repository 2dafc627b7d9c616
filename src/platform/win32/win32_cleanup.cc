#include "platform/win32/win32_cleanup.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/farewell_reports.h"
#include "platform/handler_text.h"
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

// The private folder of a preview's extraction.
std::atomic<bool> private_folder_used{false};
wchar_t private_folder[kMaxTemporaryPath] = {};

SavedMode input_mode;
SavedMode output_mode;
HANDLE main_thread = nullptr;

// The farewell: the screen the cursor goes below and the waiting reports.
constexpr SHORT kScreenColumns = 80;
std::atomic<bool> farewell_screen_set{false};
HANDLE farewell_console = INVALID_HANDLE_VALUE;
COORD farewell_origin = {0, 0};
FarewellReports farewell_reports;
std::atomic<bool> farewell_written{false};

// What the interrupted run leaves and how to go on.
HandlerText<2048> interruption_note;

void write_fully(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr) || written == 0)
      return;
    data += written;
    size -= written;
  }
}

// Writes report text to the error handle: on a console each byte as its
// code page 437 character, as report() writes them, a line feed as itself,
// in pieces of a fixed buffer; elsewhere the bytes.
void write_report_text(HANDLE error, const char* data, size_t length) {
  DWORD mode = 0;
  if (GetConsoleMode(error, &mode)) {
    wchar_t text[256];
    for (size_t done = 0; done < length;) {
      size_t count = 0;
      for (; count < 256 && done + count < length; ++count) {
        auto byte = static_cast<uint8_t>(data[done + count]);
        text[count] = byte == '\n' ? L'\n' : static_cast<wchar_t>(cp437_to_unicode(byte));
      }
      DWORD written = 0;
      WriteConsoleW(error, text, static_cast<DWORD>(count), &written, nullptr);
      done += count;
    }
  } else {
    write_fully(error, data, length);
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

// Removes the files of the recorded private folder and the folder, with
// fixed storage only: the pattern and each file's path are built in place.
void remove_private_folder_now() {
  if (!private_folder_used.load(std::memory_order_acquire)) return;
  static wchar_t path[kMaxTemporaryPath + MAX_PATH + 2];
  size_t length = wcslen(private_folder);
  std::memcpy(path, private_folder, length * sizeof(wchar_t));
  path[length] = L'\\';
  path[length + 1] = L'*';
  path[length + 2] = L'\0';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path, &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      size_t name = wcslen(found.cFileName);
      std::memcpy(path + length + 1, found.cFileName, (name + 1) * sizeof(wchar_t));
      SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(private_folder);
  private_folder_used.store(false, std::memory_order_release);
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
  remove_private_folder_now();
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  write_farewell(error);
  std::string_view note = interruption_note.get();
  if (error != nullptr && error != INVALID_HANDLE_VALUE) {
    write_report_text(error, note.data(), note.size());
  }
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  while (true) Sleep(INFINITE);
}

// Puts the cursor at the start of the row below the lowest text of the
// screen as the console holds it now, whatever the program last flushed;
// a line feed opens that row when the text reaches the window's last row.
void place_farewell_cursor() {
  if (!farewell_screen_set.load(std::memory_order_acquire)) return;
  HANDLE console = farewell_console;
  COORD origin = farewell_origin;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return;
  int rows = std::min(info.srWindow.Bottom - info.srWindow.Top + 1, info.dwSize.Y - origin.Y);
  int width = std::min({info.srWindow.Right - info.srWindow.Left + 1, info.dwSize.X - origin.X,
                        static_cast<int>(kScreenColumns)});
  if (rows < 1 || width < 1) return;
  static wchar_t cells[kScreenColumns];
  int lowest = -1;
  for (int row = rows - 1; row >= 0 && lowest < 0; --row) {
    DWORD got = 0;
    COORD at = {origin.X, static_cast<SHORT>(origin.Y + row)};
    if (!ReadConsoleOutputCharacterW(console, cells, static_cast<DWORD>(width), at, &got)) continue;
    for (DWORD i = 0; i < got && lowest < 0; ++i) {
      if (cells[i] != L' ') lowest = row;
    }
  }
  int below = std::min(lowest + 1, rows - 1);
  SetConsoleCursorPosition(console, {origin.X, static_cast<SHORT>(origin.Y + below)});
  DWORD done = 0;
  if (lowest + 1 >= rows) WriteConsoleW(console, L"\n", 1, &done, nullptr);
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

bool register_private_folder(const std::wstring& path) {
  if (path.size() >= kMaxTemporaryPath || private_folder_used.load(std::memory_order_acquire)) {
    return false;
  }
  std::memcpy(private_folder, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  private_folder_used.store(true, std::memory_order_release);
  return true;
}

void unregister_private_folder() { private_folder_used.store(false, std::memory_order_release); }

void remove_private_folder() { remove_private_folder_now(); }

void set_farewell_screen(HANDLE console, COORD origin) {
  farewell_screen_set.store(false, std::memory_order_release);
  farewell_console = console;
  farewell_origin = origin;
  farewell_screen_set.store(true, std::memory_order_release);
}

void set_interruption_note(std::string_view lines) { interruption_note.set(lines); }

void add_farewell_report(std::string_view line) { farewell_reports.add(line); }

void write_farewell(HANDLE error) {
  if (farewell_written.exchange(true)) return;
  place_farewell_cursor();
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  std::string_view reports = farewell_reports.text();
  write_report_text(error, reports.data(), reports.size());
  if (farewell_reports.dropped()) {
    write_fully(error, FarewellReports::kDropped.data(), FarewellReports::kDropped.size());
  }
}

void unregister_temporary(int slot) { temporaries.remove(slot); }

}  // namespace prtupg
